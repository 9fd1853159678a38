/*
 * Runs the factions' frame update, and some of its steps on their own, in small worlds built for
 * each test. Think takes the elapsed time in milliseconds and spreads its work over frames: a
 * shared turn index picks the faction whose phases run, while goals, idle brigades and task forces
 * are handled a little in each call. The slower steps, intimidation, truce expiry and military
 * threat, are called directly with the game day or the threats set by hand. Results are read from
 * the faction, the relation record and the brigades' task force references.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "../ai/AITestKinds.h"
#include "FactionWorld.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/session/KVGame.h"

namespace {

using kvfactiontest::CostedType;
using kvfactiontest::FactionWorld;
using kvticktest::TickBrigade;
using Faction = KVEntityFaction;
using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;
using State = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// One call stands for one frame. Index order matters, because a faction that ends its turn passes
// it to a later one that has still to think in the same frame.
void ThinkAll(KVGame& game) {
    for (KVEntityFaction* faction : game.GetFactions()) faction->Think(16.0f);
}

TEST(factionThink, TheTurnVisitsEachFactionForFiveFramesInIndexOrder) {
    FactionWorld world;
    std::vector<int32_t> turns;
    std::vector<int32_t> phases;
    for (int frame = 0; frame < 20; ++frame) {
        // Turn and phase are read before the factions think, so each entry shows the state at the
        // start of its frame. Faction 1 is seen four times and not five because its first phase
        // already ran in the frame in which faction 0 finished.
        turns.push_back(world.game.GetFactionTable().GetTurnFactionIndex());
        phases.push_back(world.Faction(0).GetThinkPhase());
        ThinkAll(world.game);
    }
    // A faction that thinks after the one ending its turn starts its own in the same frame; the
    // turn that wraps to faction 0 starts a frame later. Each turn lasts five frames.
    EXPECT_EQ(turns, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0}));
    EXPECT_GE(world.Faction(1).GetMilitaryThreat(), 0.0f) << "its phase 2 has run";
}

// A goal that notes its updates in a shared log.
struct LoggingGoal : kvaitest::KindGoal {
    LoggingGoal(KVEntityFaction* faction, std::vector<std::string>& log, std::string name)
        : KindGoal(faction, 1), log(log), name(std::move(name)) {}
    int Update(float seconds) override {
        // std::to_string writes six decimals, hence the 0.500000 expected for half a second.
        log.push_back(name + " " + std::to_string(seconds));
        return 1;
    }
    std::vector<std::string>& log;
    std::string name;
};

TEST(factionThink, FinishedGoalsGoBeforeTheOthersAreUpdatedWithTheElapsedSeconds) {
    KVAISession ai;
    FactionWorld world;
    Faction& faction = world.Faction(1);
    ai.Join(faction);
    std::vector<std::string> log;
    // The pointer is not kept: constructing a goal with a faction enters it in that faction's
    // list, as the size check below shows.
    new LoggingGoal(&faction, log, "first");
    auto* done = new LoggingGoal(&faction, log, "done");
    new LoggingGoal(&faction, log, "last");
    // A cancelled goal must be gone before the updates start; if it were removed after them,
    // "done" would appear in the log.
    done->Cancel();
    faction.Think(500.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first 0.500000", "last 0.500000"}));
    EXPECT_EQ(faction.GetGoals().Size(), 2u);
    // Taking the AI away stops the updates but leaves the two remaining goals in the list.
    faction.SetAI(nullptr);
    faction.Think(500.0f);
    EXPECT_EQ(log.size(), 2u) << "without the AI the goals stand still";
}

TEST(factionThink, IdleBrigadesOfAComputerFactionEachBecomeATaskForce) {
    CostedType troops(1.0f);
    CostedType sheep(1.0f, Subclass::Sheep);
    CostedType migrants(1.0f, Subclass::Migrant);
    CostedType caravans(1.0f, Subclass::Caravan);
    const struct {
        const char* brigade;
        int32_t faction;
        KVBrigadeType* type;
        // Changes one thing about an otherwise idle brigade; null where the type or the faction
        // alone decides the case.
        std::function<void(FactionWorld&, TickBrigade&)> set;
        bool joins;
    } cases[] = {
        {"idle", 1, &troops, nullptr, true},
        {"sheep of a computer faction", 1, &sheep, nullptr, true},
        {"sheep of faction 0", 0, &sheep, nullptr, false},
        {"idle of faction 0", 0, &troops, nullptr, true},
        {"migrants", 1, &migrants, nullptr, false},
        {"a caravan", 1, &caravans, nullptr, false},
        {"the player's", 2, &troops, nullptr, false},
        {"routing", 1, &troops, [](FactionWorld&, TickBrigade& b) { b.SetCaptive(State::Routing); }, false},
        {"surrendered", 1, &troops, [](FactionWorld&, TickBrigade& b) { b.SetCaptive(State::Surrendered); }, false},
        {"removed", 1, &troops, [](FactionWorld&, TickBrigade& b) { b.SetPendingRemoval(); }, false},
        {"scripted", 1, &troops, [](FactionWorld&, TickBrigade& b) { b.SetFlags(b.GetFlags() | KVBrigade::kFlagScripted); }, false},
        {"in a city", 1, &troops, [](FactionWorld& w, TickBrigade& b) {
             KVCmdObject::Ref city;
             w.AddCity(1, 1.0f).GetTrackedSelf(city);
             b.SetContainerRef(city);
         }, false},
        {"in a task force", 1, &troops, [](FactionWorld& w, TickBrigade& b) {
             w.Faction(1).MakeTaskForceFromBrigades(L"kept", {&b}, 0.0f, 0.0f);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brigade);
        KVAISession ai;
        // Three factions with number 2 as the player's, so that factions 0 and 1 are both played
        // by the computer and differ in how they treat sheep.
        FactionWorld world(3, 2);
        Faction& faction = world.Faction(c.faction);
        ai.Join(faction);
        TickBrigade& brigade = world.AddBrigade(*c.type, c.faction);
        if (c.set) c.set(world, brigade);
        // Counted after the set-up, because the last case makes a task force itself: it starts
        // from 1 and must stay at 1.
        const uint32_t before = faction.GetTaskForces().Size();
        faction.Think(16.0f);
        EXPECT_EQ(faction.GetTaskForces().Size(), before + (c.joins ? 1u : 0u));
        if (c.joins) {
            ASSERT_TRUE(brigade.GetTaskForce().IsValid());
            EXPECT_EQ(brigade.GetTaskForce()->GetScriptTag(), L"");
        }
    }
}

TEST(factionThink, TheWalkLooksAtFiveBrigadesAFrameAndClearsDeadEntries) {
    CostedType troops(1.0f);
    KVAISession ai;
    FactionWorld world;
    Faction& faction = world.Faction(1);
    ai.Join(faction);
    std::vector<TickBrigade*> brigades;
    for (int i = 0; i < 12; ++i) brigades.push_back(&world.AddBrigade(troops, 1));
    std::vector<uint32_t> forces;
    for (int frame = 0; frame < 3; ++frame) {
        faction.Think(16.0f);
        forces.push_back(faction.GetTaskForces().Size());
    }
    // Twelve brigades at five a frame: 5, then 10, then the last two.
    EXPECT_EQ(forces, (std::vector<uint32_t>{5, 10, 12}));

    // Brigades of faction 2 that faction 1 lists: their end takes them out of faction 2's map only.
    FactionWorld dead;
    // No AI joins this faction, so dropping dead entries cannot depend on having one.
    Faction& emptied = dead.Faction(1);
    for (int i = 0; i < 5; ++i) {
        KVCmdObject::Ref ref;
        dead.AddBrigade(troops, 2).GetTrackedSelf(ref);
        emptied.AddBrigade(KVEntityFaction::BrigadeRef(ref));
    }
    dead.game.GetBrigades().Clear();
    // Confirms that the entries are still listed though their brigades are gone; otherwise the
    // emptiness check below would prove nothing.
    ASSERT_EQ(emptied.GetBrigades().size(), 5u);
    emptied.Think(16.0f);
    EXPECT_TRUE(emptied.GetBrigades().empty()) << "five dead entries go in one frame";
}

// The brigade map grows past the buckets it reserved while the walk stands in it: the walk
// finds its place again by key and, in time, gives every brigade a task force once.
TEST(factionThink, TheWalkSurvivesTheBrigadeMapRehashingUnderIt) {
    CostedType troops(1.0f);
    KVAISession ai;
    FactionWorld world;
    Faction& faction = world.Faction(1);
    ai.Join(faction);
    std::vector<TickBrigade*> brigades;
    for (int i = 0; i < 1000; ++i) brigades.push_back(&world.AddBrigade(troops, 1));
    // Moves the walk to the fifteenth entry, so that it stands inside the map when the new
    // brigades come in. A rehash invalidates the iterators of an unordered map, so a kept iterator
    // could not be used after it.
    for (int frame = 0; frame < 3; ++frame) faction.Think(16.0f);
    const std::size_t buckets = faction.GetBrigades().bucket_count();
    for (int i = 0; i < 100; ++i) brigades.push_back(&world.AddBrigade(troops, 1));
    EXPECT_NE(faction.GetBrigades().bucket_count(), buckets) << "the map rehashed";
    // One round of 1100 brigades takes 220 frames at five a frame, so 500 frames cover more than
    // two rounds. The second round would expose a brigade that is given another task force.
    for (int frame = 0; frame < 500; ++frame) faction.Think(16.0f);
    for (TickBrigade* brigade : brigades) ASSERT_TRUE(brigade->GetTaskForce().IsValid());
    EXPECT_EQ(faction.GetTaskForces().Size(), 1100u) << "no brigade was given two";
}

TEST(factionThink, AGoalLessTaskForceThatCannotActIsDeletedOneAFrame) {
    CostedType troops(1.0f);
    const struct {
        const char* taskForce;
        int cities;  // the brigades stand in that many cities; -1: no brigades at all
        bool kept;
    } cases[] = {
        {"empty", -1, false},
        {"all in one city", 1, false},
        {"in two cities", 2, true},
        {"in the field", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taskForce);
        FactionWorld world;
        Faction& faction = world.Faction(1);
        std::list<KVBrigade*> members;
        KVCmdObject::Ref shared;
        if (c.cities == 1) world.AddCity(1, 1.0f).GetTrackedSelf(shared);
        // Makes two brigades, or none when cities is -1.
        for (int i = 0; c.cities >= 0 && i < 2; ++i) {
            TickBrigade& brigade = world.AddBrigade(troops, 1);
            KVCmdObject::Ref own;
            if (c.cities == 2) world.AddCity(1, 1.0f).GetTrackedSelf(own);
            // With one city both brigades share a container; with two, each stands in its own.
            // With none the container is left unset, which counts as being in the field.
            if (c.cities > 0) brigade.SetContainerRef(c.cities == 1 ? shared : own);
            members.push_back(&brigade);
        }
        faction.MakeTaskForceFromBrigades(L"force", members, 0.0f, 0.0f);
        faction.Think(16.0f);
        EXPECT_EQ(faction.GetTaskForces().Size(), c.kept ? 1u : 0u);
    }
}

TEST(factionThink, IntimidationRisesAtOnceAndFallsByAtMostTheElapsedPartOfAYear) {
    FactionWorld world(2, 0);
    // A year of 100 days makes the allowed fall easy to follow: each day that passes permits 0.01.
    world.game.EditTuning().daysInYear = 100.0f;
    Faction& player = world.Faction(0);
    Faction& rival = world.Faction(1);
    Relation& relation = world.game.GetFactionRelation(0, 1);
    world.AddCity(0, 5.0f);
    // The player much the stronger: the target is near 1.
    player.SetMilitaryThreat(1000.0f);
    rival.SetMilitaryThreat(0.0f);
    relation.intimidation = -1.0f;
    // The rise from -1 to 1 is not limited by time, so a single call reaches the target.
    rival.UpdateIntimidation();
    EXPECT_FLOAT_EQ(relation.intimidation, 1.0f);
    EXPECT_EQ(world.events->refreshes, 1);
    // The player has no threat any more: the target is -1, and ten days of a hundred pass.
    player.SetMilitaryThreat(0.0f);
    // Ten days of a hundred allow a fall of 0.1, so the value goes from 1.0 to 0.9 although the
    // target is -1. The day of the update is stored, and the next fall is measured from it.
    world.game.SetGameDay(world.game.GetGameDay() + 10.0f);
    rival.UpdateIntimidation();
    EXPECT_NEAR(relation.intimidation, 0.9f, 1e-5f);
    EXPECT_EQ(world.events->refreshes, 2);
    EXPECT_FLOAT_EQ(rival.GetLastIntimidationDay(), world.game.GetGameDay());
    // Not yet counted: nothing changes.
    rival.SetMilitaryThreat(-1.0f);
    rival.UpdateIntimidation();
    EXPECT_NEAR(relation.intimidation, 0.9f, 1e-5f);
}

TEST(factionThink, ATruceBrokenMoreThanFifteenDaysAgoEndsOnThePlayerRelationPhase) {
    CostedType troops(1.0f);
    const struct {
        // The limit itself does not count: 15 days keep the truce, and 15.5 end it.
        float days;
        Status after;
    } cases[] = {{15.0f, Status::Truce}, {15.5f, Status::Hostile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        FactionWorld world(2, 0);
        Relation& relation = world.game.GetFactionRelation(0, 1);
        relation.status = Status::Truce;
        relation.fixedCost = true;
        KVCmdObject::Ref violator;
        world.AddBrigade(troops, 1).GetTrackedSelf(violator);
        // The violation is dated with the current game day, so it has to be reported before the
        // clock is moved on.
        relation.OnTruceViolation(violator);
        world.game.SetGameDay(world.game.GetGameDay() + c.days);
        world.Faction(1).UpdatePlayerRelation();
        EXPECT_EQ(relation.status, c.after);
        if (c.after == Status::Hostile) {
            EXPECT_TRUE(relation.violators.empty());
        }
    }
}

TEST(factionThink, TheMilitaryThreatSumsTheBrigadesByTheGamesTable) {
    CostedType troops(1.0f);
    FactionWorld world;
    std::array<float, 10> table{};
    table.fill(2.0f);
    world.game.SetBrigadeThreatTable(table);
    Faction& faction = world.Faction(1);
    TickBrigade& first = world.AddBrigade(troops, 1);
    TickBrigade& second = world.AddBrigade(troops, 1);
    first.SetUnitCount(4);
    second.SetUnitCount(6);
    faction.UpdateMilitaryThreat();
    // The expected sum uses each brigade's own table lookup, so the test checks the adding up and
    // not the formula for one brigade.
    EXPECT_FLOAT_EQ(faction.GetMilitaryThreat(), first.GetThreatFromTable(false, table.data()) +
                                                     second.GetThreatFromTable(false, table.data()));
    // Rules out that both sides of the comparison above are zero.
    EXPECT_GT(faction.GetMilitaryThreat(), 0.0f);
}

}  // namespace
