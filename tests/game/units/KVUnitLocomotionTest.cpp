/*
 * Tests one tick of a unit's movement: which move behaviour it takes up, and how far it steps or
 * turns under each. Marching builds a small game with two hostile brigades, and the tests drop
 * units into it, force the state a rule reads, let the clock run and call UpdateMoveBehaviour or
 * UpdateLocomotion directly. Order matters: a unit must be placed first, then given its behaviour,
 * target and action, and the clock must be aged before the update, since the length of the step
 * comes from the time since the unit's last stamp. The tables pair cases on either side of a
 * limit, so a changed threshold shows up as one named case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OnePlaceFormation.h"
#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVLogisticCurve.h"

using namespace kvunittest;
using namespace kvworldtest;
using A = KVUnitAction;

namespace kvlocomotiontest {

// Carts (vehicles, circles of 0.3; melee range 0.3, shuffle speed 2) of two hostile brigades,
// factions 1 and 2, on the patches (0, 0) to (2, 2); each brigade stands in one place. The clocks
// have run 10 seconds, so every behaviour's last change is long past.
struct Marching : UnitTypes {
    explicit Marching(const std::string& file = SoldierFile()) {
        EXPECT_EQ(Load(file), "");
        for (OnePlace& place : places) place.SetSpacing(0.5f, 0.5f);
        // Neutral is added first, so athens and sparta come second and third, in step with the
        // faction numbers 1 and 2 used below.
        for (const char* name : {"neutral", "athens", "sparta"}) {
            factionTypes.push_back(std::make_unique<TestFactionType>(name));
            grid.game.GetFactionTable().AddFaction(new TestFaction(factionTypes.back().get()));
        }
        grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Hostile;
        for (int32_t faction : {1, 2}) {
            auto* brigade = new TestBrigade(grid.app, type.get());
            brigade->SetOwnFaction(faction);
            // The brigade's present and target formation are the same object, so no change of
            // formation is under way while a test runs. Each faction has its own place: faction 1
            // uses places[0], faction 2 places[1].
            brigade->current = brigade->target = &places[faction - 1];
            const uint32_t id = 0x50000u + static_cast<uint32_t>(faction);
            world.Add(brigade, id);
            refs.push_back(KVEntityUnit::BrigadeRef(world.Ref(id)));
        }
        grid.game.StepWorld(KVFrameStep::ClockOnly(10000.0f));
        // The region covers just the middle patch, from one patch side to two on both axes, so a
        // unit at kCentre can step 2 either way and still be inside it.
        ground.SetOutline({{kPatchSide, kPatchSide}, {2 * kPatchSide, kPatchSide}, {2 * kPatchSide, 2 * kPatchSide},
                           {kPatchSide, 2 * kPatchSide}});
        ground.SetCentre({1.5f * kPatchSide, 1.5f * kPatchSide});
        ground.SetFlags(KVPathRegion::kLand);
    }
    // The units belong to the base class, whose members are destroyed after those declared here.
    // Clearing them first lets them go while the grid, the region and the brigades they point to
    // still exist.
    ~Marching() { units.Clear(); }
    // Takes faction 1 or 2 and maps it to refs[0] or refs[1]. Faction 0 would wrap round to a huge
    // index.
    TestBrigade& BrigadeOf(int32_t faction) { return static_cast<TestBrigade&>(*refs[static_cast<size_t>(faction - 1)]); }
    // Makes a cart that is ready to update: the brigade and position are set before UpdateCell,
    // which files the unit by where it stands, and the region is assigned by hand, so no lookup is
    // needed. A test that wants a behaviour to change must set moveBehaviourTime back itself.
    KVEntityUnit& Put(int32_t faction, RV3Vector at, RV3Vector facing = {0, 1}) {
        KVEntityUnit& unit = Make("cart", grid.app);
        unit.brigade = refs[static_cast<size_t>(faction - 1)];
        unit.position = at;
        unit.direction = facing;
        unit.pathRegion = &ground;
        unit.UpdateCell();
        unit.moveBehaviourTime = grid.game.GetRealClock();  // just changed: no transition this tick
        return unit;
    }
    // Ages every unit by that many game days (the real clock runs on by the frame's seconds).
    void Age(float days) {
        // The stamp has to come before the clock moves: each unit's age is then exactly the days
        // asked for, whatever time passed during the set-up.
        for (auto it = units.Begin(); it.IsValid(); ++it) it->StampTime();
        grid.game.StepWorld(KVFrameStep::ClockOnly(days * grid.game.GetTuning().msecInDay));
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;  // outlive the game's factions
    OnePlace                                      places[2];
    KVPathRegion                                  ground;  // patch (1, 1), before the units go
    PatchGrid                                     grid{{0, 0}, {2, 2}};
    // Declared before world, so it is destroyed after it: the brigades in world were built on this
    // type.
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                                     world{grid.game};
    std::vector<KVEntityUnit::BrigadeRef>         refs;
};

const RV3Vector kCentre(1.5f * kPatchSide, 1.5f * kPatchSide);

}  // namespace kvlocomotiontest

using namespace kvlocomotiontest;

// Every case starts from the same cart: in combat stance, with an enemy in reach and its last
// change 6 seconds old. The case then alters only what its rule depends on, and a single
// UpdateMoveBehaviour must give the expected kind.
TEST(unit_locomotion, MoveBehaviourKindsChangeByTheirRules) {
    using K = KVEntityUnit::MoveBehaviourKind;
    struct Case {
        const char* what;
        int32_t     from;
        int32_t     to;
        // A plain function pointer, so the lambdas below can capture nothing; they get the field,
        // the unit under test and its enemy as arguments.
        void (*set)(Marching&, KVEntityUnit&, KVEntityUnit&);
    };
    const Case cases[] = {
        {"formation, idle long enough: holding", K::kFormation, K::kHolding,
         [](Marching&, KVEntityUnit&, KVEntityUnit&) {}},
        {"formation, but the brigade moves", K::kFormation, K::kFormation,
         [](Marching& m, KVEntityUnit&, KVEntityUnit&) { m.BrigadeOf(1).moving = true; }},
        {"formation, just changed", K::kFormation, K::kFormation,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) { u.moveBehaviourTime = m.grid.game.GetRealClock() - 0.4; }},
        {"formation, pressed by the crowd in combat: line fight", K::kFormation, K::kLineFight,
         [](Marching&, KVEntityUnit& u, KVEntityUnit&) { u.pushes.separationStrength = 0.95f; }},
        {"formation, pressed, no line fight: swarm", K::kFormation, K::kSwarm,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             // The same pressure as in the case above; only lineFight differs, and it alone
             // decides between line fight and swarm.
             u.pushes.separationStrength = 0.95f;
             m.BrigadeOf(1).lineFight = false;
         }},
        {"formation, struck without an order: swarm", K::kFormation, K::kSwarm,
         [](Marching&, KVEntityUnit& u, KVEntityUnit& e) {
             u.contact.lastAttacker = e.TrackSelf();
             u.contact.timer = 0.01f;
         }},
        {"formation, closing in while routing: no combat kind, it holds", K::kFormation, K::kHolding,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             // The same flag without the routing mode gives a line fight in the next case, so it
             // is the mode that rules out combat here.
             m.BrigadeOf(1).SetFlags(1u << 3);
             u.mode = KVUnitMode::Routing;
         }},
        {"formation, closing in: line fight", K::kFormation, K::kLineFight,
         [](Marching& m, KVEntityUnit&, KVEntityUnit&) { m.BrigadeOf(1).SetFlags(1u << 3); }},
        {"formation, sprinting", K::kFormation, K::kFormation,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             // This pressure would bring on a line fight, as above; running is what keeps the unit
             // in formation.
             u.pushes.separationStrength = 0.95f;
             m.BrigadeOf(1).SetRunning(true);
         }},
        {"holding: the brigade moves off", K::kHolding, K::kFormation,
         [](Marching& m, KVEntityUnit&, KVEntityUnit&) { m.BrigadeOf(1).moving = true; }},
        {"holding, touched in combat: line fight", K::kHolding, K::kLineFight,
         [](Marching&, KVEntityUnit& u, KVEntityUnit&) { u.contact.timer = 0.01f; }},
        {"holding, in place: stays", K::kHolding, K::kHolding, [](Marching&, KVEntityUnit&, KVEntityUnit&) {}},
        {"line fight, not swarming, out of reach and quiet: formation", K::kLineFight, K::kFormation,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             // Well beyond the melee range of 0.3. The next case keeps this distance and changes
             // only the combat timer, 0.05 against 0.5, so the two together show that recent
             // fighting holds a unit in the line.
             u.combatTarget.distance = 2.0f;
             m.BrigadeOf(1).SetCombatTimer(0, 0.5f);  // its units last fought in melee
         }},
        {"line fight, fought lately: stays", K::kLineFight, K::kLineFight,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             u.combatTarget.distance = 2.0f;
             m.BrigadeOf(1).SetCombatTimer(0, 0.05f);
         }},
        {"line fight, the brigade swarms now", K::kLineFight, K::kSwarm,
         [](Marching& m, KVEntityUnit&, KVEntityUnit&) { m.BrigadeOf(1).lineFight = false; }},
        {"swarm, the brigade routs: formation", K::kSwarm, K::kFormation,
         [](Marching& m, KVEntityUnit&, KVEntityUnit&) { m.BrigadeOf(1).SetCaptive(KVBrigade::BrigadeCaptiveState::Routing); }},
        {"ramming, in contact: stays and holds the brigade", K::kRamming, K::kRamming,
         [](Marching& m, KVEntityUnit& u, KVEntityUnit&) {
             // Below the limit of 0.15 days, while the next case uses 0.2, above it. The speed
             // override of 5 is there to be cleared: the check after the update expects 0.
             u.contact.timer = 0.1f;
             m.BrigadeOf(1).SetSpeedOverride(5.0f);
         }},
        {"ramming, no contact for 0.15 days: formation", K::kRamming, K::kFormation,
         [](Marching&, KVEntityUnit& u, KVEntityUnit&) { u.contact.timer = 0.2f; }},
    };
    for (const Case& c : cases) {
        Marching m;
        KVEntityUnit& unit = m.Put(1, kCentre);
        KVEntityUnit& enemy = m.Put(2, RV3Vector(kCentre.x, kCentre.y + 0.5f), {0, -1});
        unit.moveBehaviour = c.from;
        // Long enough ago that no minimum time blocks a change; the case that tests such a wait
        // moves this to 0.4 seconds ago.
        unit.moveBehaviourTime = m.grid.game.GetRealClock() - 6.0;
        unit.actionStartTime = m.grid.game.GetRealClock() - 6.0;
        unit.stance.combatStance = true;
        unit.SetCombatTarget(&enemy, &m.BrigadeOf(2));
        // Set by hand, as the rules read this stored value: 0.2 is inside the melee range of 0.3.
        unit.combatTarget.distance = 0.2f;
        // Runs after the common set-up, so that a case can override any of it, such as the
        // distance or the time of the last change.
        c.set(m, unit, enemy);
        unit.UpdateMoveBehaviour();
        EXPECT_EQ(unit.moveBehaviour, c.to) << c.what;
        if (c.from == K::kRamming && c.to == K::kRamming) {
            EXPECT_FLOAT_EQ(m.BrigadeOf(1).GetSpeedOverride(), 0.0f);
        }
    }
    // A ship held in contact goes on ramming.
    Marching ships(Edited(SoldierFile(), "<movestyle>vehicle</movestyle>", "<movestyle>ship</movestyle>"));
    KVEntityUnit& ship = ships.Put(1, kCentre);
    ship.moveBehaviour = K::kHolding;
    ship.moveBehaviourTime = ships.grid.game.GetRealClock() - 1.0;
    // The timer value that sends a holding cart into a line fight in the table sends a ship into
    // ramming.
    ship.contact.timer = 0.01f;
    ship.UpdateMoveBehaviour();
    EXPECT_EQ(ship.moveBehaviour, K::kRamming);
}

TEST(unit_locomotion, InTheFormationAUnitStepsAlongItsSteeringNeverPastIt) {
    struct Case {
        const char* what;
        float       days;
        float       travelled;  // towards the place 2 behind it
    };
    // With 2 still to go the pace (the brigade's override of 2) hurries to 1.2 x the walk speed of 6,
    // 7.2, for a short tick; a long tick slows it but reaches the place and stops there.
    const Case cases[] = {{"a short tick", 0.05f, 7.2f * 0.05f}, {"a long tick", 5.0f, 2.0f}};
    for (const Case& c : cases) {
        Marching m;
        TestBrigade& brigade = m.BrigadeOf(1);
        brigade.at = kCentre;
        brigade.moving = true;
        brigade.SetSpeedOverride(2.0f);
        // The brigade stands at kCentre and the unit 2 short of it, so its way runs straight along
        // y and x must not change.
        KVEntityUnit& unit = m.Put(1, RV3Vector(kCentre.x, kCentre.y - 2.0f));
        unit.SetCurrentSpeed(2.0f);
        unit.SetNextAction(A::Walk, "", true);
        // Makes the walk the action already under way, so the update is not also starting a new
        // one.
        unit.currentAction = unit.nextAction;
        m.Age(c.days);
        EXPECT_EQ(unit.UpdateLocomotion(A::Walk), A::Walk) << c.what;
        // The distance is measured before the step: it reads 2 even after the long tick, which has
        // carried the unit all the way to its place.
        EXPECT_NEAR(unit.targets.moveTargetDistance, 2.0f, 1e-4f) << c.what;
        // The short tick covers 7.2 x 0.05 = 0.36, leaving 1.64 to go. The long one could cover
        // far more than 2 at that pace, so it shows that the step is cut off at the place.
        EXPECT_NEAR(unit.position.y, kCentre.y - 2.0f + c.travelled, 1e-3f) << c.what;
        EXPECT_NEAR(unit.position.x, kCentre.x, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(unit.history.smoothedMove.y, 1.0f) << c.what;  // this tick's step alone
        EXPECT_FALSE(unit.blocking.settled) << c.what;
    }
    // A holding unit with nothing to do faces its place's facing, shuffling round.
    Marching m;
    m.BrigadeOf(1).at = kCentre;
    m.BrigadeOf(1).facing = RV3Vector(1, 0);
    KVEntityUnit& unit = m.Put(1, kCentre, {0, 1});
    unit.moveBehaviour = KVEntityUnit::kHolding;
    m.Age(0.01f);
    EXPECT_EQ(unit.UpdateLocomotion(A::Idle), A::Shuffle);
    EXPECT_TRUE(unit.blocking.settled);
    // Taken after the first update, so the turn measured is that of the second one, made with the
    // shuffle the first asked for.
    const RV3Vector before = unit.direction;
    unit.UpdateLocomotion(A::Shuffle);
    EXPECT_GT(unit.direction.x, before.x);  // turned towards the brigade's facing
}

TEST(unit_locomotion, ALineFighterEdgesOnlyTowardsAnEnemyJustAheadOfTheFront) {
    struct Case {
        const char* what;
        float       ahead;  // of the enemy, past the brigade's position along its facing
        int32_t     key, asked;
        bool        edges;
    };
    const Case cases[] = {
        {"just ahead, shuffling: edges closer", 0.95f, A::ShuffleCombat, A::ShuffleCombat, true},
        {"just ahead, idle: shuffles", 0.95f, A::IdleCombat, A::ShuffleCombat, false},
        {"a full unit ahead: only faces", 1.1f, A::IdleCombat, A::IdleCombat, false},
    };
    for (const Case& c : cases) {
        Marching m;
        TestBrigade& brigade = m.BrigadeOf(1);
        brigade.at = kCentre;
        brigade.engagedEnemy = &m.BrigadeOf(2);
        // The enemy brigade is put at the same point as its unit, so both the distance between the
        // brigades and that between the units follow the case.
        m.BrigadeOf(2).at = RV3Vector(kCentre.x, kCentre.y + c.ahead);
        KVEntityUnit& unit = m.Put(1, kCentre);
        KVEntityUnit& enemy = m.Put(2, RV3Vector(kCentre.x, kCentre.y + c.ahead), {0, -1});
        unit.moveBehaviour = KVEntityUnit::kLineFight;
        unit.stance.combatStance = true;
        unit.contact.timer = 0.02f;
        unit.combatTarget.searchTimer = -100.0f;
        unit.SetCombatTarget(&enemy, &m.BrigadeOf(2));
        // The gap between the edges of the two circles, 0.3 + 0.3 less than that between their
        // centres: 0.95 gives 0.35, just outside the melee range, and 1.1 gives 0.5.
        unit.combatTarget.distance = c.ahead - 0.6f;
        unit.SetNextAction(c.key, "", true);
        unit.currentAction = unit.nextAction;
        m.Age(0.01f);
        EXPECT_EQ(unit.UpdateLocomotion(c.key), c.asked) << c.what;
        if (c.edges) {
            // The step is checked against the unit's own speed over the 0.01 days aged, so the
            // test does not fix what that speed must be. The next check is still needed, since a
            // speed of 0 would pass this one.
            EXPECT_NEAR(unit.position.y - kCentre.y, unit.GetCurrentSpeed() * 0.01f, 1e-4f) << c.what;
            EXPECT_GT(unit.position.y, kCentre.y) << c.what;
            EXPECT_NE(unit.GetFlags() & KVEntityUnit::kFlagEngaged, 0u) << c.what;
        } else {
            EXPECT_FLOAT_EQ(unit.position.y, kCentre.y) << c.what;
        }
    }
}

TEST(unit_locomotion, ASwarmingUnitClosesWithItsTargetUntilInReach) {
    struct Case {
        const char* what;
        float       gap;
        bool        invulnerable;
        bool        approaches;
    };
    const Case cases[] = {
        {"well out of reach", 1.0f, false, true},
        {"just inside reach", 0.2f, false, false},
        {"an invulnerable target", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        Marching m;
        m.BrigadeOf(1).at = kCentre;
        m.BrigadeOf(1).engagedEnemy = &m.BrigadeOf(2);
        // The protection is set on the target's brigade, not on the unit itself.
        if (c.invulnerable) m.BrigadeOf(2).SetFlags(KVBrigade::kFlagInvulnerable);
        KVEntityUnit& unit = m.Put(1, kCentre);
        // The two radii of 0.3 are added to the gap, so the places agree with the distance stored
        // below: a gap of 0.2 puts the centres 0.8 apart.
        KVEntityUnit& enemy = m.Put(2, RV3Vector(kCentre.x, kCentre.y + c.gap + 0.6f), {0, -1});
        unit.moveBehaviour = KVEntityUnit::kSwarm;
        unit.contact.timer = 0.02f;
        unit.combatTarget.searchTimer = -100.0f;
        unit.SetCombatTarget(&enemy, &m.BrigadeOf(2));
        unit.combatTarget.distance = c.gap;
        m.Age(0.01f);
        unit.SetNextAction(A::Shuffle, "", true);
        unit.currentAction = unit.nextAction;
        unit.UpdateLocomotion(A::Shuffle);
        // In reach, the approach still follows the curve; it is the position check below that
        // shows the unit stays put. Only an invulnerable target brings the approach itself to 0.
        const float expected = c.invulnerable ? 0.0f : LogisticCurve(0.35f, 0.25f, c.gap);
        EXPECT_NEAR(unit.swarmApproach, expected, 1e-4f) << c.what;
        if (c.approaches) {
            EXPECT_GT(unit.position.y, kCentre.y) << c.what;
        } else {
            EXPECT_FLOAT_EQ(unit.position.y, kCentre.y) << c.what;
        }
    }
}

TEST(unit_locomotion, APairedStepOfNoTimeDoesNotMoveTheUnit) {
    // With a paired action due at once and the game paused (dt 0), the speed would be the distance
    // over 0: the unit stays where it is instead.
    for (int32_t kind : {KVEntityUnit::kFormation, KVEntityUnit::kSwarm}) {
        // Formation and swarm are both tried, each in a fresh field, because the paired step must
        // hold under either behaviour.
        Marching m;
        m.BrigadeOf(1).at = RV3Vector(kCentre.x, kCentre.y + 2.0f);
        m.BrigadeOf(1).engagedEnemy = &m.BrigadeOf(2);
        KVEntityUnit& unit = m.Put(1, kCentre);
        KVEntityUnit& enemy = m.Put(2, RV3Vector(kCentre.x, kCentre.y + 1.6f), {0, -1});
        unit.moveBehaviour = kind;
        unit.contact.timer = 0.02f;
        unit.combatTarget.searchTimer = -100.0f;
        unit.SetCombatTarget(&enemy, &m.BrigadeOf(2));
        unit.combatTarget.distance = 1.0f;
        unit.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
        // The meeting point is 1 ahead of the unit, so there is a real distance to cover and the
        // division by no time would give infinity rather than pass unnoticed.
        unit.pendingSync->position = RV3Vector(kCentre.x, kCentre.y + 1.0f);
        unit.pendingSync->delay = 0.005f;
        // No Age call follows, unlike in the other tests: the clock stands still between this
        // stamp and the update.
        unit.StampTime();  // a frame age of 0
        unit.SetNextAction(A::Shuffle, "", true);
        unit.currentAction = unit.nextAction;
        EXPECT_NO_THROW(unit.UpdateLocomotion(A::Shuffle)) << kind;
        EXPECT_FLOAT_EQ(unit.position.x, kCentre.x) << kind;
        EXPECT_FLOAT_EQ(unit.position.y, kCentre.y) << kind;
        // A position that has not moved is not enough: an infinite or NaN speed kept in the unit
        // would spoil a later tick.
        EXPECT_TRUE(std::isfinite(unit.animation.speed)) << kind;
        EXPECT_TRUE(std::isfinite(unit.GetCurrentSpeed())) << kind;
    }
}
