#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefenseManagerSession.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"

namespace kvdefensetest {
namespace {

using DMC = KVAIGoalDefenseManager;

// The manager's walk over its points while the list changes under it: points the walk itself
// drops, points dropped ahead of it, the one it would visit next dropped, points added at the end,
// and the wrap from evaluation to tasks and on to the next cycle.
class DefenseManagerCursorTest : public DefenseManagerSession {
protected:
    // A point's record marked so that its next visit shows: evaluation sets the threat again, the
    // tasks step of a target without a task (the mark takes it away) sets the assignment to 2.
    static constexpr float kUnvisitedThreat = -1.0f;
    static constexpr int32_t kUnvisitedAssignment = 7;

    struct WalkPoint {
        std::string      name;
        KVAIGoal::POIRef poi;
    };

    WalkPoint& Troop(DMC& manager, const std::string& name) {
        const RV3Vector at(12.0f + 4.0f * static_cast<float>(points.size()), 20.0f);
        kvticktest::TickBrigade& troop = session.AddBrigade(session.troops, at, 0);
        troop.SetUnitCount(20);
        WalkPoint& point = points.emplace_back(WalkPoint{name, Target(manager, troop)});
        Mark(point);
        return point;
    }
    WalkPoint& Find(const std::string& name) {
        for (WalkPoint& point : points)
            if (point.name == name) return point;
        ADD_FAILURE() << "no point " << name;
        return points.front();
    }
    // The point leaves the list as other hands would take it out.
    void EraseFromList(DMC& manager, const std::string& name) {
        KVAIGoal::POIRef poi = Find(name).poi;
        ASSERT_TRUE(poi.IsValid()) << name;
        poi->RemoveFromIndex(manager);
        manager.GetPOIs().Erase(poi);
        Find(name).name.clear();
    }
    static void Mark(WalkPoint& point) {
        if (!point.poi.IsValid()) return;
        KVAITargetRecord& record = *point.poi->GetTargetData(false);
        record.threat = kUnvisitedThreat;
        record.assignment = kUnvisitedAssignment;
        record.task = DMC::kTaskNone;
    }
    void MarkAll() {
        for (WalkPoint& point : points) Mark(point);
    }
    // One update; the names of the points it visited in the phase it ran (in the list's order),
    // and a point the walk dropped as "-name". The marks are set again after.
    std::string Step(DMC& manager) {
        const bool tasks = manager.GetPhase() == DMC::kPhaseTasks;
        manager.Update(0.1f);
        std::string visited;
        for (WalkPoint& point : points) {
            if (point.name.empty()) continue;
            std::string seen;
            if (!point.poi.IsValid()) {
                seen = "-" + point.name;
                point.name.clear();
            } else {
                const KVAITargetRecord& record = *point.poi->GetTargetData(false);
                if (tasks ? record.assignment != kUnvisitedAssignment : record.threat != kUnvisitedThreat) seen = point.name;
            }
            if (!seen.empty()) visited += (visited.empty() ? "" : " ") + seen;
        }
        MarkAll();
        return visited;
    }
    // Updates until the next evaluation pass has started (the call that starts it visits nothing).
    void StartEvaluation(DMC& manager, float day) {
        session.game.SetGameDay(day);
        for (int call = 0; call < 200 && manager.GetPhase() != DMC::kPhaseEvaluate; ++call) manager.Update(0.1f);
        ASSERT_EQ(manager.GetPhase(), DMC::kPhaseEvaluate);
        MarkAll();
    }

    std::vector<WalkPoint> points;
};

TEST_F(DefenseManagerCursorTest, TheWalkVisitsWhatIsLeftInOrderAsTheListChangesUnderIt) {
    DMC& manager = Manager(1);
    kvsynth::City* own = nullptr;
    for (kvsynth::City* city : session.cities)
        if (city->GetOwnFactionIndex() == 1) own = city;
    ASSERT_NE(own, nullptr);
    // A place first, so that its threat count files the points and the walk can read the file.
    points.push_back({"C", Target(manager, *own)});
    for (int t = 1; t <= 11; ++t) Troop(manager, "t" + std::to_string(t));
    // t3's brigade is killed: its point is kept by nothing and the walk drops it where it stands.
    auto& doomed = dynamic_cast<KVBrigade&>(*Find("t3").poi->object);
    session.game.GetBrigades().Erase(doomed.GetSelfRef());

    StartEvaluation(manager, 5.0f);
    // The dropped point counts as one of the call's five.
    EXPECT_EQ(Step(manager), "C t1 t2 -t3 t4");
    // Added behind the walk's place, and the last one taken out: the walk goes on to the new end.
    Troop(manager, "t12");
    EraseFromList(manager, "t11");
    EXPECT_EQ(Step(manager), "t5 t6 t7 t8 t9");
    // The point the walk would visit next is taken out: the pass ends there, t12 unvisited.
    EraseFromList(manager, "t10");
    EXPECT_EQ(Step(manager), "");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseToTasks);

    // The tasks walk starts again from the front.
    EXPECT_EQ(Step(manager), "");
    ASSERT_EQ(manager.GetPhase(), DMC::kPhaseTasks);
    EXPECT_EQ(Step(manager), "C t1 t2 t4 t5");
    Troop(manager, "t13");
    EXPECT_EQ(Step(manager), "t6 t7 t8 t9 t12");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseTasks);
    EXPECT_EQ(Step(manager), "t13");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseIdle);

    // The next cycle, the list unchanged since the last place was counted and then changed ahead of
    // the walk: a point taken out two ahead is not visited, and the pass ends on the fifth.
    StartEvaluation(manager, 6.0f);
    EXPECT_EQ(Step(manager), "C t1 t2 t4 t5");
    EraseFromList(manager, "t7");
    EXPECT_EQ(Step(manager), "t6 t8 t9 t12 t13");
    EXPECT_EQ(manager.GetPhase(), DMC::kPhaseToTasks);
}

// What the walk's evaluation leaves of a band, against what the whole evaluation of the same band
// gives (KeepPOI, then EvaluateTarget): kept or dropped, and its record's threat, owner, task,
// value and defence. Bands of every kind the manager tells apart, under war, a truce with the
// player and the phase before the last; and bands changed by the game's own operations after the
// file of points was made (killed, surrendered, taken into a city, gone over to another faction).
TEST_F(DefenseManagerCursorTest, AWalkedBandIsKeptAndRecordedAsTheWholeEvaluationHasIt) {
    using Captive = KVBrigade::BrigadeCaptiveState;
    using Subclass = KVBrigadeType::Subclass;
    using Relation = KVEntityFaction::FactionRelation::Status;
    DMC& manager = Manager(1);
    kvsynth::City* own = nullptr;
    kvsynth::City* players = nullptr;
    for (kvsynth::City* city : session.cities) {
        if (city->GetOwnFactionIndex() == 1) own = city;
        if (city->GetOwnFactionIndex() == 0) players = city;
    }
    ASSERT_TRUE(own && players);
    // A place first, so that its threat count files the points and the walk reads the file.
    const KVAIGoal::POIRef place = Target(manager, *own);
    static kvticktest::TickBrigadeType sheepType(Subclass::Sheep), escortType(Subclass::Escort),
        workerType(Subclass::Worker);
    struct Band {
        const char*                 what;
        kvticktest::TickBrigadeType* type;
        int32_t                     faction;
        Captive                     captive;
        KVAIGoal::POIRef            poi;
        kvticktest::TickBrigade*    brigade;
    };
    std::vector<Band> bands = {
        {"the player's fighting troop", &session.troops, 0, Captive::Normal, {}, nullptr},
        {"the player's surrendered troop", &session.troops, 0, Captive::Surrendered, {}, nullptr},
        {"the player's troop held as slaves", &session.troops, 0, Captive::Slave, {}, nullptr},
        {"the player's routing troop", &session.troops, 0, Captive::Routing, {}, nullptr},
        {"the player's escort", &escortType, 0, Captive::Normal, {}, nullptr},
        {"the player's workers", &workerType, 0, Captive::Normal, {}, nullptr},
        {"the player's sheep", &sheepType, 0, Captive::Normal, {}, nullptr},
        {"another computer faction's troop", &session.troops, 2, Captive::Normal, {}, nullptr},
        {"another computer faction's sheep", &sheepType, 2, Captive::Normal, {}, nullptr},
        {"the manager's own sheep", &sheepType, 1, Captive::Normal, {}, nullptr},
        {"the manager's own troop", &session.troops, 1, Captive::Normal, {}, nullptr},
        // Changed after the file is made (below).
        {"a troop killed", &session.troops, 0, Captive::Normal, {}, nullptr},
        {"a troop that surrenders", &session.troops, 0, Captive::Normal, {}, nullptr},
        {"a troop taken into a city", &session.troops, 0, Captive::Normal, {}, nullptr},
        {"a troop gone over to another computer faction", &session.troops, 0, Captive::Normal, {}, nullptr},
    };
    float x = 12.0f;
    for (Band& band : bands) {
        band.brigade = &session.AddBrigade(*band.type, RV3Vector(x, 20.0f), band.faction);
        band.brigade->SetUnitCount(20);
        band.brigade->SetCaptiveState(band.captive);
        band.poi = Target(manager, *band.brigade);
        x += 4.0f;
    }
    struct Seen {
        bool     kept;
        float    threat, value, defense;
        bool     playerOwned;
        int32_t  task;
    };
    float day = 5.0f;
    // One evaluation pass through Update, each band checked against the whole way taken first.
    const auto pass = [&](const char* setting) {
        SCOPED_TRACE(setting);
        std::vector<Seen> expected;
        for (Band& band : bands) {
            if (!band.poi.IsValid()) {
                expected.push_back({false, 0.0f, 0.0f, 0.0f, false, 0});
                continue;
            }
            const bool kept = manager.KeepPOI(band.poi);
            KVAITargetRecord& record = *band.poi->GetTargetData(false);
            if (kept) EXPECT_EQ(manager.EvaluateTarget(band.poi), 1) << band.what;
            expected.push_back({kept, record.threat, record.value, record.defense, record.playerOwned,
                                static_cast<int32_t>(record.task)});
        }
        session.game.SetGameDay(day += 1.0f);
        for (int call = 0; call < 200 && manager.GetPhase() != DMC::kPhaseEvaluate; ++call) manager.Update(0.1f);
        ASSERT_EQ(manager.GetPhase(), DMC::kPhaseEvaluate);
        // Marks that only a visit takes away.
        for (Band& band : bands) {
            if (!band.poi.IsValid()) continue;
            KVAITargetRecord& record = *band.poi->GetTargetData(false);
            record.threat = -1.0f;
            record.value = record.defense = -1.0f;
            record.playerOwned = !record.playerOwned;
            record.task = DMC::kTaskBlockade;
        }
        for (int call = 0; call < 20 && manager.GetPhase() == DMC::kPhaseEvaluate; ++call) manager.Update(0.1f);
        ASSERT_NE(manager.GetPhase(), DMC::kPhaseEvaluate);
        for (size_t at = 0; at < bands.size(); ++at) {
            const Band& band = bands[at];
            const Seen& want = expected[at];
            SCOPED_TRACE(band.what);
            ASSERT_EQ(band.poi.IsValid(), want.kept);
            if (!want.kept) continue;
            const KVAITargetRecord& record = *band.poi->GetTargetData(false);
            EXPECT_EQ(record.playerOwned, want.playerOwned);
            EXPECT_EQ(static_cast<int32_t>(record.task), want.task);
            EXPECT_FLOAT_EQ(record.threat, want.threat);
            // Value and defence are weighed only for a band the manager may take.
            if (record.value != -1.0f || want.task != DMC::kTaskNone) {
                EXPECT_FLOAT_EQ(record.value, want.value);
                EXPECT_FLOAT_EQ(record.defense, want.defense);
            }
        }
        // Back to the tasks' end, so that the next pass starts a new cycle.
        for (int call = 0; call < 40 && manager.GetPhase() != DMC::kPhaseIdle; ++call) manager.Update(0.1f);
    };
    pass("at war");
    const auto find = [&](const char* what) -> Band& {
        for (Band& band : bands)
            if (std::string(band.what) == what) return band;
        ADD_FAILURE() << what;
        return bands.front();
    };
    // The file stands (no point joined or left); the game changes what its rows say.
    session.game.GetBrigades().Erase(find("a troop killed").brigade->GetSelfRef());
    find("a troop that surrenders").brigade->SetCaptiveState(Captive::Surrendered);
    players->AddContained(Tracked(*find("a troop taken into a city").brigade));
    find("a troop gone over to another computer faction").brigade->SetOwnFaction(2);
    pass("after the game's changes");
    session.game.GetFactionRelation(0, 1).status = Relation::Truce;
    pass("at truce with the player");
    session.game.GetFactionRelation(0, 1).status = Relation::Hostile;
    session.game.SetGamePhase(KVWorldRules::GamePhase::Vidoduvi);
    pass("before the game's last phase");
    session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
    EXPECT_TRUE(place.IsValid());
}


// A cycle starts by putting every point where its object stands. With the file of points made, a
// brigade that stays leaves its point as it is, one that moves or changes region takes its point
// along, a killed one is not read, and a point moved by other hands since the file was made goes
// back to its brigade.
TEST_F(DefenseManagerCursorTest, EachCycleStartsWithEveryPointWhereItsBrigadeStands) {
    DMC& manager = Manager(1);
    kvsynth::City* own = nullptr;
    for (kvsynth::City* city : session.cities)
        if (city->GetOwnFactionIndex() == 1) own = city;
    ASSERT_TRUE(own);
    // A place, so that its threat count files the points.
    Target(manager, *own);
    struct Mover {
        const char*              what;
        RV3Vector                from, to;  // to: where it stands when the next cycle starts
        kvticktest::TickBrigade* brigade = nullptr;
        KVAIGoal::POIRef         poi;
    };
    const float side = session.RegionSide();
    std::vector<Mover> movers = {
        {"stays", {12.0f, 20.0f}, {12.0f, 20.0f}},
        {"shuffles within the point's reach", {16.0f, 20.0f}, {16.3f, 20.2f}},
        {"walks a step within its region", {1.2f * side, 1.5f * side}, {1.8f * side, 1.5f * side}},
        {"marches off", {20.0f, 20.0f}, {20.0f, 26.0f}},
        {"steps over into the next region", {side - 0.1f, 30.0f}, {side + 0.1f, 30.0f}},
        {"stays while its point was moved by other hands", {24.0f, 20.0f}, {24.0f, 20.0f}},
    };
    for (Mover& mover : movers) {
        mover.brigade = &session.AddBrigade(session.troops, mover.from, 0);
        mover.brigade->SetUnitCount(20);
        mover.poi = Target(manager, *mover.brigade);
    }
    kvticktest::TickBrigade& doomed = session.AddBrigade(session.troops, RV3Vector(28.0f, 20.0f), 0);
    doomed.SetUnitCount(20);
    const KVAIGoal::POIRef doomedPoint = Target(manager, doomed);
    // Two whole cycles: the first files the points where they stand.
    float day = 5.0f;
    for (int cycle = 0; cycle < 2; ++cycle) {
        StartEvaluation(manager, day += 1.0f);
        for (int call = 0; call < 60 && manager.GetPhase() != DMC::kPhaseIdle; ++call) manager.Update(0.1f);
        ASSERT_EQ(manager.GetPhase(), DMC::kPhaseIdle);
    }
    for (Mover& mover : movers) {
        ASSERT_TRUE(mover.poi.IsValid()) << mover.what;
        ASSERT_EQ(mover.poi->position.DistanceSquared(mover.from), 0.0f) << mover.what;
        mover.brigade->Stand(mover.to, RV3Vector(0.0f, 1.0f));
        mover.brigade->region = session.RegionUnder(mover.to);
    }
    ASSERT_EQ(session.RegionUnder(movers[2].to), session.RegionUnder(movers[2].from));
    ASSERT_NE(movers[4].brigade->region, session.RegionUnder(movers[4].from));
    session.game.GetBrigades().Erase(doomed.GetSelfRef());
    const auto expectWhereTheyStand = [&] {
        for (const Mover& mover : movers) {
            SCOPED_TRACE(mover.what);
            const bool staysPut = mover.to.DistanceSquared(mover.from) <= KVAIPointOfInterest::kStayDistanceSquared &&
                                  session.RegionUnder(mover.to) == session.RegionUnder(mover.from);
            EXPECT_EQ(mover.poi->position.DistanceSquared(staysPut ? mover.from : mover.to), 0.0f);
            EXPECT_EQ(mover.poi->region, session.RegionUnder(mover.to));
        }
    };
    StartEvaluation(manager, day += 1.0f);
    expectWhereTheyStand();
    // The killed brigade's point holds nothing, and keeps where it was.
    ASSERT_TRUE(doomedPoint.IsValid());
    EXPECT_FALSE(doomedPoint->HasObject());
    EXPECT_EQ(doomedPoint->position.DistanceSquared(RV3Vector(28.0f, 20.0f)), 0.0f);
    for (int call = 0; call < 60 && manager.GetPhase() != DMC::kPhaseIdle; ++call) manager.Update(0.1f);
    ASSERT_EQ(manager.GetPhase(), DMC::kPhaseIdle);
    // Other hands move a point whose brigade stays: the next cycle puts it back.
    movers[5].poi->SetPosition(RV3Vector(40.0f, 40.0f), session.RegionUnder(RV3Vector(40.0f, 40.0f)));
    StartEvaluation(manager, day += 1.0f);
    expectWhereTheyStand();
}

}  // namespace
}  // namespace kvdefensetest
