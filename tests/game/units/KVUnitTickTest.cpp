#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../session/ShippedTuning.h"
#include "UnitFieldFixture.h"
#include "game/session/KVFrameStep.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "rv3/app/RV3App.h"

using namespace kvunittest;
using namespace kvworldtest;
using A = KVUnitAction;
using namespace kvticktest;

// damage = melee per day x dt x m / (crowding + 1), m from the flanking values, halved for a
// half-damage brigade, nothing at all for an invulnerable one.
TEST(unit_tick, MeleeDamageFollowsTheRateAndTheBrigadesFlags) {
    struct Case {
        const char* what;
        float       theirFlanking, ownFlanking, crowding;
        uint32_t    theirFlags;
        float       multiplier;
    };
    const Case cases[] = {
        {"plain", 0.0f, 0.0f, 0.0f, 0, 1.0f},
        {"their flank exposed", 0.25f, 0.0f, 0.0f, 0, 2.0f},
        {"own flank exposed", 0.25f, 0.5f, 0.0f, 0, 0.75f},
        {"crowded", 0.0f, 0.0f, 1.0f, 0, 0.5f},
        {"half damage", 0.25f, 0.0f, 0.0f, KVBrigade::kFlagHalfDamage, 1.0f},
        {"invulnerable", 0.0f, 0.0f, 0.0f, KVBrigade::kFlagInvulnerable, 0.0f},
    };
    const float dt = 0.01f;
    for (const Case& c : cases) {
        for (int attackers : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (attackers == 1 ? ", one attacker" : ", two attackers"));
            UnitField f;
            f.BrigadeOf(2).flanking = c.theirFlanking;
            f.BrigadeOf(2).SetFlags(c.theirFlags);
            f.BrigadeOf(1).flanking = c.ownFlanking;
            f.BrigadeOf(1).crowding = c.crowding;
            KVEntityUnit& target = f.Put(2, kTickMiddle, {0, -1});
            std::vector<KVEntityUnit*> strikers;
            for (int i = 0; i < attackers; ++i) strikers.push_back(&f.Attacker(target, 0.1f * static_cast<float>(i)));
            f.Age(dt);
            for (KVEntityUnit* striker : strikers) striker->Think();
            const float expected = 50.0f * dt * c.multiplier * static_cast<float>(attackers);
            EXPECT_NEAR(target.health, 100.0f - expected, 1e-3f);
            if (c.multiplier > 0.0f) {
                EXPECT_EQ(target.contact.timer, 0.0f);
                EXPECT_EQ(target.contact.lastAttacker.Get(), strikers.back());
            } else {
                EXPECT_EQ(target.contact.timer, 5.0f);
            }
        }
    }
}

TEST(unit_tick, NoBlowOutsideTheMeleeArcOrWhileDown) {
    struct Case {
        const char* what;
        void (*set)(KVEntityUnit&);
    };
    const Case cases[] = {
        {"beyond melee range", [](KVEntityUnit& u) { u.combatTarget.distance = 0.31f; }},
        {"target not ahead", [](KVEntityUnit& u) { u.combatTarget.offset = RV3Vector(0.5f, 0.866f); }},
        {"own health gone", [](KVEntityUnit& u) { u.health = 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        KVEntityUnit& target = f.Put(2, kTickMiddle, {0, -1});
        KVEntityUnit& striker = f.Attacker(target, 0.0f);
        c.set(striker);
        f.Age(0.01f);
        striker.Think();
        EXPECT_EQ(target.health, 100.0f);
    }
}

// The mount of a struck rider follows the rider's health down; a wounded attacker's own health has
// nothing to do with it. Kills put both at -50.
TEST(unit_tick, TheMountFollowsTheStruckRiderNotTheAttacker) {
    UnitField f;
    KVEntityUnit& mount = f.Put(2, kTickMiddle, {0, -1});
    KVEntityUnit& rider = f.Put(2, kTickMiddle, {0, -1});
    rider.parentUnit = mount.TrackSelf();
    KVEntityUnit& striker = f.Attacker(rider, 0.0f);
    striker.health = 1.0f;
    f.Age(0.02f);
    striker.Think();
    EXPECT_NEAR(rider.health, 99.0f, 1e-3f);
    EXPECT_NEAR(mount.health, 99.0f, 1e-3f);

    UnitField g;
    g.types[1].Set(0.0f);  // the target's brigade cannot fight: it dies outright
    KVEntityUnit& horse = g.Put(2, kTickMiddle, {0, -1});
    KVEntityUnit& victim = g.Put(2, kTickMiddle, {0, -1});
    victim.parentUnit = horse.TrackSelf();
    KVEntityUnit& killer = g.Attacker(victim, 0.0f);
    g.Age(0.01f);
    killer.Think();
    EXPECT_EQ(victim.health, -50.0f);
    EXPECT_EQ(horse.health, -50.0f);
}

// A unit that cannot fight is crushed by enemies pushing hard against its facing.
TEST(unit_tick, PushedBackHardAUnitThatCannotFightDies) {
    struct Case {
        const char* what;
        float       strength;
        RV3Vector   push;
        bool        fights;
        bool        dies;
    };
    const Case cases[] = {
        {"pushed back hard", 0.95f, {0, -1}, false, true},
        {"pushed weakly", 0.85f, {0, -1}, false, false},
        {"pushed sideways", 0.95f, {1, 0}, false, false},
        {"a fighter holds", 0.95f, {0, -1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        if (!c.fights) f.types[0].Set(0.0f);
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        unit.pushes.separationStrength = c.strength;
        unit.pushes.separation = c.push;
        f.Age(0.01f);
        unit.Think();
        EXPECT_EQ(unit.health == -50.0f, c.dies);
    }
}

// The threat panel of a selected brigade under threat follows its men's health, whichever step of
// the tick changed it: a man crushed by the press counts as well as one who heals.
TEST(unit_tick, AHealthChangeAnywhereInTheTickRefreshesTheThreatedSelection) {
    constexpr uint32_t kThreatRefresh = 1u << 8;
    struct Case {
        const char* what;
        bool        crushed, selected;
        float       threat;
        bool        refreshed;
    };
    const Case cases[] = {
        {"crushed while selected under threat", true, true, 1.0f, true},
        {"crushed while not selected", true, false, 1.0f, false},
        {"crushed under a lesser threat", true, true, 0.5f, false},
        {"untouched", false, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.types[0].Set(0.0f);  // cannot fight: the press crushes it
        TestBrigade& own = f.BrigadeOf(1);
        own.threat = c.threat;
        if (c.selected) own.Select();
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        if (c.crushed) {
            unit.pushes.separationStrength = 0.95f;
            unit.pushes.separation = RV3Vector(0, -1);
        }
        const uint32_t before = SelectionRefreshMask(unit);
        f.Age(0.01f);
        unit.Think();
        EXPECT_EQ(unit.health == -50.0f, c.crushed);
        EXPECT_EQ((SelectionRefreshMask(unit) & ~before & kThreatRefresh) != 0, c.refreshed);
    }
}

TEST(unit_tick, FatigueRisesInContactAndEasesWhenQuiet) {
    UnitField f;
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    unit.randomFactor = 0.5f;
    unit.contact.timer = 0.0f;
    f.Age(0.1f);
    unit.Think();
    // (0.5 + 0.2 r) dt, then at least 0.5 + 0.5 r - health / Hmax = -0.25.
    EXPECT_NEAR(unit.fatigue, 0.06f, 1e-5f);

    unit.fatigue = 0.5f;
    unit.contact.timer = 5.0f;
    f.Age(0.1f);
    unit.Think();
    EXPECT_NEAR(unit.fatigue, 0.5f - (0.05f + 0.01f) * 0.1f, 1e-5f);

    unit.fatigue = 0.5f;
    f.BrigadeOf(1).camping = true;
    unit.health = 50.0f;
    f.Age(0.1f);
    unit.Think();
    EXPECT_NEAR(unit.fatigue, 0.5f - (0.5f + 0.1f + 0.5f) * 0.1f, 1e-4f);
}

TEST(unit_tick, HealthHealsWhenQuietAndSuffersInHarmfulRegions) {
    struct Case {
        const char*                 what;
        float                       start;
        float                       penalty;
        float                       combatTimer;
        KVBrigadeType::Subclass     subclass;
        float                       expected;
    };
    using S = KVBrigadeType::Subclass;
    const Case cases[] = {
        {"quiet: heals at the rate", 50.0f, 0.0f, 5.0f, S::Worker, 52.0f},
        {"healing stops at the hit points", 99.5f, 0.0f, 5.0f, S::Worker, 100.0f},
        {"fought lately: no healing", 50.0f, 0.0f, 0.4f, S::Worker, 50.0f},
        {"harmful region", 50.0f, 1.0f, 5.0f, S::Worker, 30.0f},
        {"harm stops at -50", -45.0f, 1.0f, 5.0f, S::Worker, -50.0f},
        {"sheep neither heal nor suffer", 50.0f, 1.0f, 5.0f, S::Sheep, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.types[0].Set(50.0f, c.subclass);
        f.SetTuning(20.0f, 1.0f, 1.0f);
        f.BrigadeOf(1).regionPenalty = c.penalty;
        f.BrigadeOf(1).SetCombatTimer(1, c.combatTimer);
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        unit.health = c.start;
        f.Age(0.1f);
        unit.Think();
        EXPECT_NEAR(unit.health, c.expected, 1e-3f);
    }
}

// On the data set's own figures a wounded hoplite (10 hit points) left quiet heals whole in days,
// frame by frame as the program steps him, and not while his brigade fights.
TEST(unit_tick, OnTheShippedFiguresAWoundedHopliteHealsWholeInDays) {
    UnitField f;
    f.types[0].SetHitPoints(10.0f);
    kvtest::UseShippedConstants(f.grid.game);
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    unit.health = 1.0f;
    f.BrigadeOf(1).SetCombatTimer(1, 0.1f);
    f.Age(1.0f);
    unit.Think();
    EXPECT_FLOAT_EQ(unit.health, 1.0f) << "fighting: no healing";

    f.BrigadeOf(1).SetCombatTimer(1, 5.0f);
    constexpr float kFrame = 1.0f / 150.0f;  // a frame of 33 ms in a day of 5 s
    int frames = 0;
    while (unit.health < 10.0f && frames < 150 * 60) {
        f.Age(kFrame);
        unit.Think();
        ++frames;
    }
    EXPECT_FLOAT_EQ(unit.health, 10.0f);
    EXPECT_GE(frames, 150 * 2) << "whole again only after days";
    EXPECT_LE(frames, 150 * 20);
}

// A general below 10 takes health from the nearest soldiers, never past 50 from one.
TEST(unit_tick, AWoundedGeneralDrawsOnTheNearestSoldiers) {
    UnitField f;
    f.SetTuning(0.0f, 1.0f, 1.0f);
    f.BrigadeOf(1).SetCombatTimer(0, 0.1f);  // not quiet: no healing
    f.Find("soldier")->general = true;
    KVEntityUnit& general = f.Put(1, kTickMiddle, {0, 1}, "soldier");
    KVEntityUnit& nearSoldier = f.Put(1, {kTickMiddle.x + 1.0f, kTickMiddle.y});
    KVEntityUnit& farSoldier = f.Put(1, {kTickMiddle.x + 3.0f, kTickMiddle.y});
    general.health = 2.0f;
    nearSoldier.health = 3.0f;
    farSoldier.health = 80.0f;
    f.BrigadeOf(1).members = {&general, &farSoldier, &nearSoldier};
    f.Age(0.01f);
    general.Think();
    EXPECT_EQ(nearSoldier.health, 0.0f);
    EXPECT_EQ(farSoldier.health, 80.0f - 45.0f);
    EXPECT_EQ(general.health, 50.0f);
}

TEST(unit_tick, BranchesOutOfTheWorldRidingAndDead) {
    {
        SCOPED_TRACE("hidden: rests, drops its target");
        UnitField f;
        KVEntityUnit& enemy = f.Put(2, kTickMiddle);
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        unit.SetFlags(unit.GetFlags() | KVEntityUnit::kFlagHidden);
        unit.fatigue = 0.5f;
        unit.randomFactor = 0.0f;
        unit.SetCombatTarget(&enemy, &f.BrigadeOf(2));
        f.Age(0.1f);
        unit.Think();
        EXPECT_NEAR(unit.fatigue, 0.45f, 1e-5f);
        EXPECT_EQ(unit.combatTarget.unit.Get(), nullptr);
        EXPECT_EQ(unit.cellLink.patch, nullptr);
    }
    {
        SCOPED_TRACE("riding: walks while the parent moves, dies with it");
        UnitField f;
        KVEntityUnit& parent = f.Put(1, kTickMiddle);
        KVEntityUnit& rider = f.Put(1, kTickMiddle);
        rider.parentUnit = parent.TrackSelf();
        parent.SetCurrentSpeed(1.0f);
        f.Age(0.01f);
        rider.Think();
        EXPECT_EQ(rider.nextAction->type, A::Walk);
        parent.health = -1.0f;
        rider.currentAction = rider.nextAction = PickAction(rider.GetCurrentMode(), A::Idle);
        f.Age(0.01f);
        rider.Think();
        ASSERT_TRUE(rider.nextAction);
        EXPECT_TRUE(rider.nextAction->type == A::Dying || rider.nextAction->type == A::Dead);
    }
    {
        SCOPED_TRACE("dead: lies, then decays");
        UnitField f;
        f.SetTuning(0.0f, 1.0f, 2.0f);
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        unit.currentAction = unit.nextAction = PickAction(unit.GetCurrentMode(), A::Dead);
        unit.health = -50.0f;
        f.Age(0.6f);
        unit.Think();
        EXPECT_NEAR(unit.remains.deadTime, 0.6f, 1e-4f);
        EXPECT_EQ(unit.GetFlags() & KVEntityUnit::kFlagDecaying, 0u);
        f.Age(0.6f);
        unit.Think();
        EXPECT_NE(unit.GetFlags() & KVEntityUnit::kFlagDecaying, 0u);
        EXPECT_NEAR(unit.remains.decay, 0.3f, 1e-4f);
        f.Age(0.6f);
        unit.Think();
        EXPECT_NEAR(unit.remains.deadTime, 1.2f, 1e-4f);
        EXPECT_NEAR(unit.remains.decay, 0.6f, 1e-4f);
    }
}

// A cart of no brigade, mortally hurt and playing the action given, among the game's dying units.
RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> AddFallenCart(UnitField& f, int32_t action) {
    auto entry = f.grid.game.AddUnit(std::make_unique<KVEntityUnit>(f.grid.app, f.Find("cart")));
    KVEntityUnit& unit = *entry;
    unit.position = kTickMiddle;
    unit.pathRegion = &f.ground;
    unit.UpdateCell();
    unit.currentAction = unit.nextAction = PickAction(unit.GetCurrentMode(), action);
    unit.health = -50.0f;
    unit.StampTime();
    f.grid.game.AddDyingUnit(entry);
    return entry;
}

// A killed unit lies among the game's dying units, which think it each frame, until its body has
// sunk; then the game deletes it.
TEST(unit_tick, TheGameDeletesADeadUnitOnceItsBodyHasSunk) {
    UnitField f;
    f.SetTuning(0.0f, 1.0f, 2.0f);
    auto entry = AddFallenCart(f, A::Dead);
    ASSERT_TRUE(entry->currentAction);
    KVEntityUnit& unit = *entry;

    const float msPerDay = f.grid.game.GetTuning().msecInDay;
    const KVFrameStep frame{.realMs = 0.25f * msPerDay, .phases = KVFrameStep::kClock | KVFrameStep::kDyingUnits};
    // A day lying, then two sinking: the body is not down before the third day ends.
    for (int i = 0; i < 10; ++i) f.grid.game.StepWorld(frame);
    ASSERT_TRUE(entry.IsValid());
    EXPECT_NE(unit.GetFlags() & KVEntityUnit::kFlagDecaying, 0u);
    EXPECT_GT(unit.remains.decay, 0.7f);
    EXPECT_LT(unit.remains.decay, 1.0f);
    EXPECT_EQ(f.grid.game.GetDyingUnits().size(), 1u);

    for (int i = 0; i < 4 && entry.IsValid(); ++i) f.grid.game.StepWorld(frame);
    EXPECT_FALSE(entry.IsValid());
    EXPECT_TRUE(f.grid.game.GetDyingUnits().empty());
}

// A man still falling when his brigade is gone (it broke up, or its last men fell with him) ends
// his fall, lies and sinks like the rest: nothing else would ever lay him down.
TEST(unit_tick, AManDyingAfterHisBrigadeIsGoneStillFallsSinksAndIsDeleted) {
    UnitField f;
    f.SetTuning(0.0f, 1.0f, 2.0f);
    auto entry = AddFallenCart(f, A::Dying);
    ASSERT_TRUE(entry->currentAction);
    ASSERT_FALSE(entry->brigade.IsValid());

    const float msPerDay = f.grid.game.GetTuning().msecInDay;
    const KVFrameStep frame{.realMs = 0.05f * msPerDay, .phases = KVFrameStep::kClock | KVFrameStep::kDyingUnits};
    bool lay = false;
    for (int i = 0; i < 200 && entry.IsValid(); ++i) {
        f.grid.game.StepWorld(frame);
        if (entry.IsValid() && entry->currentAction && entry->currentAction->type == A::Dead) lay = true;
    }
    EXPECT_TRUE(lay) << "he never finished falling";
    EXPECT_FALSE(entry.IsValid()) << "his body stands on the field";
    EXPECT_TRUE(f.grid.game.GetDyingUnits().empty());
}

// The debug override plays its action in place of the choice, only with the debug switch on; with
// it off the override still keeps the choice away.
TEST(unit_tick, TheActionOverrideReplacesTheChoice) {
    UnitField f;
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    KVEntityUnit& other = f.Put(1, {kTickMiddle.x + 1.0f, kTickMiddle.y});
    unit.health = other.health = -60.0f;  // the choice would start them dying
    KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
    filter.actionType = A::Walk;
    filter.unitId = static_cast<int32_t>(unit.GetID());
    f.grid.app->SetDebug(1);
    f.Age(0.01f);
    unit.Think();
    other.Think();
    EXPECT_EQ(unit.nextAction->type, A::Walk);
    EXPECT_TRUE(other.nextAction->type == A::Dying || other.nextAction->type == A::Dead);

    f.grid.app->SetDebug(0);
    f.Age(0.01f);
    unit.Think();
    EXPECT_FALSE(unit.nextAction->type == A::Dying || unit.nextAction->type == A::Dead);
}

TEST(unit_tick, LinkedUnitsThinkAndAreStampedAfterTheirParent) {
    UnitField f;
    KVEntityUnit& puller = f.Put(1, kTickMiddle);
    KVEntityUnit& cart = f.Put(1, {kTickMiddle.x, kTickMiddle.y - 1.0f});
    cart.parentUnit = puller.TrackSelf();
    puller.linkedUnits.push_back({cart.TrackSelf(), nullptr});
    puller.stateEffectsOn = true;
    cart.lastThinkFrame = -1;
    f.Age(0.05f);
    puller.Think();
    EXPECT_EQ(cart.lastThinkFrame, f.grid.app->GetFrameCount());
    EXPECT_TRUE(cart.stateEffectsOn);
    EXPECT_EQ(cart.GetFrameAge(), 0.0f);
    EXPECT_GT(puller.GetFrameAge(), 0.0f);
}

// The ground kind by height, forest and terrain byte; entering a kind queues its sound.
TEST(unit_tick, GroundSoundsFollowTheTerrainByte) {
    struct Case {
        const char* what;
        float       height;
        uint8_t     byte;
        int32_t     kind;
        int32_t     event;  // -1 none
    };
    const Case cases[] = {
        {"long grass", 0.5f, 5, 2, 14}, {"bare 0", 0.5f, 0, 0, -1},    {"bare 1", 0.5f, 1, 0, -1},
        {"bare 3", 0.5f, 3, 0, -1},     {"short grass", 0.5f, 2, 1, 15}, {"shallow water", 0.02f, 5, 5, 22},
        {"wading", 0.05f, 5, 4, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.BrigadeOf(1).SetDrawState(1);
        KVEntityUnit& unit = f.Put(1, {kTickMiddle.x + 0.1f, kTickMiddle.y + 0.1f});
        ASSERT_TRUE(unit.cellLink.patch);
        unit.cellLink.patch->terrainTypes.assign(33 * 33, 9);
        // The unit stands at column and row 16 of the middle patch.
        unit.cellLink.patch->terrainTypes[16 * 33 + 16] = c.byte;
        unit.height = c.height;
        unit.groundSoundKind = 3;
        unit.stateEffectsOn = true;
        f.sounds.queued.clear();
        f.Age(0.01f);
        unit.Think();
        EXPECT_EQ(unit.groundSoundKind, c.kind);
        std::vector<int32_t> events;
        for (const auto& q : f.sounds.queued)
            if (q.unit == unit.GetID()) events.push_back(q.soundEvent);
        EXPECT_EQ(events, c.event < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.event});
    }
}

TEST(unit_tick, CombatStanceCountsRealSecondsAndNeedsACombatIdle) {
    UnitField f;
    f.BrigadeOf(1).combatStance = true;
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    unit.stance.stanceDelay = 0.5f;
    f.Age(0.01f);  // a frame of about 99 ms
    unit.Think();
    EXPECT_NEAR(unit.stance.stanceDelay, 0.5f - 0.01f * KVTuning::Of(unit.GetWorld()).msecInDay / 1000.0f, 1e-3f);
    EXPECT_FALSE(unit.stance.combatStance);
    unit.stance.stanceDelay = 0.05f;
    f.Age(0.01f);
    unit.Think();
    EXPECT_TRUE(unit.stance.combatStance);
}
