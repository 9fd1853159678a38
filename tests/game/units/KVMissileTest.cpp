/*
 * Launches missiles, thinks them through their flight and checks how they end, what the impacts
 * leave behind and how the game lists them. The arithmetic tests build a bare missile without app
 * or type and read its fields directly. The flight tests use a fixture that loads the types, lays
 * flat ground and adds missiles to the game's own list; Think then runs until the state leaves
 * flight, and the state, queued sounds and particle counts are read. The game owns a listed
 * missile, so a reference to one is good only until the game deletes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/world/KVEntitySplinterParticles.h"
#include "game/world/KVEntityStoneImpactParticles.h"
#include "platform/DebugOutput.h"
#include "platform/null/ManualClock.h"

using namespace kvunittest;
using namespace kvworldtest;
using Missile = KVEntityMissile;

namespace {

// A javelin that sounds "steps" in the ground and "clank" at a wall, the two particle kinds its
// impacts throw, and the flat patches (1, 1) to (2, 2) of a game whose entity manager knows them.
struct Range : UnitTypes {
    // Comparing the text from Load with an empty string makes a definition that failed to load
    // show up here, before the javelin lookup below depends on it.
    Range() {
        EXPECT_EQ(Load("<entity><class>missile</class><type>javelin</type>"
                       "<mesh type=\"stringlist\">objectmesh, soldierlod</mesh>"
                       "<impactgroundsound>steps</impactgroundsound><impactbuildingsound>clank</impactbuildingsound>"
                       "<deflectunitsound>nosuchgroup</deflectunitsound></entity>"
                       "<entity><class>stoneimpactparticles</class><type>stoneimpactparticles</type></entity>"
                       "<entity><class>splinterparticles</class><type>javelinparticles</type></entity>" +
                       SoldierFile()),
                  "");
        grid.host.app.SetEntityManager(&entities);
        type = static_cast<KVEntityMissileType*>(entities.FindEntityType("missile", "javelin", KVEntityMissileType::kClassId));
        ground = grid.game.GetTerrainHeight(15.0f, 15.0f);
        // The tests build their points from this one height, which works only on level ground, so
        // two distant points are compared.
        EXPECT_EQ(ground, grid.game.GetTerrainHeight(30.0f, 25.0f));  // flat
    }
    // Runs before the members and the base are destroyed, so the missiles go while the grid and
    // the entity types they point to still exist.
    ~Range() { grid.game.GetMissiles().Clear(); }

    // A missile of the game's list.
    Missile& Add() {
        // The instance is counted on the type before the missile is built with the raw type
        // pointer. AddMissile then takes the missile over, so the returned reference dangles once
        // ThinkMissiles, ClearWorld or the fixture's destructor removes it.
        type->AddInstance();
        auto missile = std::make_unique<Missile>(grid.app, type);
        return *grid.game.AddMissile(std::move(missile));
    }
    RV3EntityParticleSystemType& Particles(const char* className, const char* typeName) {
        // The cast is unchecked and the result is dereferenced at once, so both names must belong
        // to a particle type loaded by the constructor.
        return *static_cast<RV3EntityParticleSystemType*>(entities.FindEntityType(className, typeName, kRV3ClassUNKN));
    }
    // Thinks the missile in steps of dt days until it leaves flight, at most a thousand steps, its
    // drawing matrix rebuilt after each as the world scene draws it.
    void FlyOut(Missile& missile, float dt) {
        // The limit turns a missile that stays in flight into a failed state check in the caller
        // instead of an endless loop. With a dt of 0.001 it allows a whole day of flight.
        for (int step = 0; step < 1000 && missile.state == Missile::kFlying; ++step) {
            missile.Think(dt);
            missile.UpdateDrawMatrix();
        }
    }
    // A point at a height above the ground.
    Missile::Vector Above(float x, float y, float height) const { return {x, y, ground + height}; }

    PatchGrid            grid{{1, 1}, {2, 2}};
    KVEntityMissileType* type = nullptr;
    float                ground = 0.0f;
};

// Distance on the map plane. Element 2, the height, is left out, so a missile above its target
// still counts as near.
float Horizontal(const Missile::Vector& a, const Missile::Vector& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

// The expected angle is the lower root of the ballistic equation under a gravity of 125. Where no
// real root exists the solver answers pi and Launch returns false.
TEST(unit_missile, LaunchSolvesTheFlatterArcAndFallsBackToAFixedElevation) {
    struct Case {
        const char* what;
        Missile::Vector to;
        float speed;
        bool launched;
    };
    // The level shot has d = 5, h = 0 and v2 = 1225, so disc = 1500625 - 390625 = 1110000 and the
    // tangent is (1225 - 1053.6) / 625 = 0.274, about 0.268 radians. At 25 away the subtracted
    // term is 9765625, disc turns negative and the target is out of reach.
    const Case cases[] = {
        {"in range, level", {20, 15, 1}, 35.0f, true},
        {"in range, uphill", {20, 15, 3}, 35.0f, true},
        {"in range, far", {15, 24, 1}, 50.0f, true},
        {"beyond reach", {40, 15, 1}, 35.0f, false},
        {"straight above", {15, 15, 4}, 35.0f, false},
    };
    const Missile::Vector from{15, 15, 1};
    for (const Case& c : cases) {
        Missile missile(nullptr, nullptr);
        const float d = std::hypot(c.to[0] - from[0], c.to[1] - from[1]);
        const float h = c.to[2] - from[2];
        const float v2 = c.speed * c.speed;
        const float disc = v2 * v2 - 125.0f * (125.0f * d * d + 2.0f * h * v2);
        const float expected = disc < 0.0f ? std::numbers::pi_v<float> : std::atan((v2 - std::sqrt(disc)) / (125.0f * d));
        // Straight above, d is 0 and the formula divides by it, so the solver is not compared
        // there; Launch must still refuse the shot.
        if (d > 0.0f) {
            EXPECT_FLOAT_EQ(Missile::SolveLaunchAngle(d, h, c.speed), expected) << c.what;
        }
        EXPECT_EQ(missile.Launch(from, nullptr, c.to, c.speed, Missile::kVanish), c.launched) << c.what;
        EXPECT_EQ(missile.impactKind, Missile::kVanish) << c.what;
        if (!c.launched) {
            EXPECT_FLOAT_EQ(missile.velocity[0], 0.0f) << c.what;  // nothing but region and kind is set
            EXPECT_FLOAT_EQ(missile.flightTime, 0.0f) << c.what;
            continue;
        }
        // Gravity does not change the horizontal speed, so the flight time is distance over that
        // speed: 5 / 33.75 = 0.148 days for the level shot.
        const float horizontal = c.speed * std::cos(expected);
        EXPECT_FLOAT_EQ(missile.flightTime, d / horizontal) << c.what;
        EXPECT_FLOAT_EQ(missile.velocity[0], (c.to[0] - from[0]) / d * horizontal) << c.what;
        EXPECT_FLOAT_EQ(missile.velocity[2], c.speed * std::sin(expected)) << c.what;
    }
    // The fallback flies 30 degrees up along the direction and aims where flat ground would meet it.
    Missile missile(nullptr, nullptr);
    // Starts from another kind, so the kFreeFlight check below shows that LaunchAtAngle overwrites
    // it.
    missile.impactKind = Missile::kVanish;
    EXPECT_TRUE(missile.LaunchAtAngle(from, nullptr, RV3Vector(0, 1), 30.0f, 35.0f));
    const float s = 0.5f, c = std::sqrt(0.75f);
    EXPECT_EQ(missile.impactKind, Missile::kFreeFlight);
    EXPECT_FLOAT_EQ(missile.flightTime, 0.0f);
    EXPECT_NEAR(missile.velocity[0], 0.0f, 1e-6f);
    // The expected velocity is (0, 1, 0.5) scaled to a length of 35, about 31.30 along y and 15.65
    // up.
    EXPECT_FLOAT_EQ(missile.velocity[1], 35.0f / std::sqrt(1.0f + s * s));
    EXPECT_FLOAT_EQ(missile.velocity[2], 35.0f * s / std::sqrt(1.0f + s * s));
    // The time to fall back to launch height is 2 * 35 * 0.5 / 125 = 0.28 days. At 35 * 0.866 =
    // 30.31 a day that covers 8.49, which puts the aim near y = 23.49.
    EXPECT_NEAR(missile.targetPoint[1], 15.0f + 35.0f * c * (2.0f * 35.0f * s / 125.0f), 1e-4f);
    EXPECT_FLOAT_EQ(missile.targetPoint[2], 1.0f);
}

// Flies one arc with three impact kinds; the kind alone decides whether the missile ends finished,
// struck or stuck.
TEST(unit_missile, MissilesArriveAtTheirTargetOnFlatGround) {
    Range range;
    const Missile::Vector from = range.Above(14, 14, 0.5f), to = range.Above(22, 19, 0);
    struct Case {
        int32_t kind;
        int32_t state;
    };
    for (const Case& c : {Case{Missile::kVanish, Missile::kFinished}, Case{Missile::kSiegeImpact, Missile::kStruck},
                          Case{Missile::kFreeFlight, Missile::kStuck}}) {
        Missile& missile = range.Add();
        ASSERT_TRUE(missile.Launch(from, nullptr, to, 35.0f, c.kind));
        // At speed 35 a step of 0.0005 days covers about 0.0175, which keeps the overshoot on
        // arrival inside the 0.05 tolerance.
        range.FlyOut(missile, 0.0005f);
        EXPECT_EQ(missile.state, c.state) << c.kind;
        if (c.kind != Missile::kFreeFlight) {
            EXPECT_LT(Horizontal(missile.position, to), 0.05f) << c.kind;
        } else {
            // Stuck once its tip, 0.22 ahead along the flight, is in the ground: at the target.
            const float ahead = 0.22f / 0.075f;
            // The heading is 0.075 long, so 0.22 / 0.075, about 2.93 headings, reaches the tip.
            // The position itself rests short of the target by the tip's lead, so the tip is what
            // gets compared.
            const Missile::Vector tip{missile.position[0] + missile.heading[0] * ahead,
                                      missile.position[1] + missile.heading[1] * ahead, 0};
            EXPECT_LT(Horizontal(tip, to), 0.05f);
        }
    }
}

TEST(unit_missile, TheDrawMatrixFollowsTheFlightInTheWorldsOrder) {
    Missile missile(nullptr, nullptr);
    missile.velocity = {3, 0, 4};
    missile.position = {1, 2, 3};
    missile.UpdateDrawMatrix();
    EXPECT_FLOAT_EQ(missile.drawMatrix[0], 0.0f);  // nothing before a flight step
    // The matrix is rebuilt only while this flag is up, and the rebuild lowers it. No Think runs
    // here, so the test raises it by hand.
    missile.moved = true;
    missile.UpdateDrawMatrix();
    EXPECT_FALSE(missile.moved);
    const float k = 0.075f;
    // Heading (0.6, 0, 0.8), side = heading x (0, 1, 0) = (-0.8, 0, 0.6), up = heading x side =
    // (0, -1, 0), each written (map y, height, map x).
    const std::array<float, 16> expected{-k, 0, 0, 0, 0, 0.8f * k, 0.6f * k, 0, 0, 0.6f * k, -0.8f * k, 0, 2, 3, 1, 1};
    // The rows are up, heading and side, each 0.075 long, then the position: (1, 2, 3) becomes (2,
    // 3, 1) in the world's order.
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(missile.drawMatrix[i], expected[i], 1e-6f) << i;
}

TEST(unit_missile, AFallingMissileStrikesTheFirstUnitOfTheFourNearestCells) {
    // The missile comes down at 0.2, 0.3 of cell (7, 7) of patch (1, 1): its nearer edges are the
    // north one (the row above) and the west one.
    const float cellSide = kPatchSide / 16.0f;
    // A patch has 16 cells to a side. Both fractions are below one half, so column 6 and row 6 are
    // the near neighbours, not column 8 or row 8.
    const RV3Vector at(kPatchSide + (7 + 0.2f) * cellSide, kPatchSide + (7 + 0.3f) * cellSide);
    struct Case {
        const char* what;
        uint32_t column, row;
        bool struck;
    };
    const Case cases[] = {
        {"its own cell", 7, 7, true},     {"the cell above", 7, 6, true}, {"the cell to the west", 6, 7, true},
        {"the cell between", 6, 6, true}, {"the cell to the east", 8, 7, false}, {"the cell below", 7, 8, false},
        {"the far corner", 8, 8, false},
    };
    for (const Case& c : cases) {
        Range range;
        KVEntityUnit& unit = range.Make("soldier");
        unit.height = range.ground;
        // The unit stands on the same spot in every case and only the cell it is listed under
        // changes, so the outcome shows which cells are searched.
        unit.position = RV3Vector(at.x - 0.1f, at.y + 0.05f);  // its point of contact lies 0.1 ahead
        unit.direction = RV3Vector(1, 0);
        // The index runs along rows: (7, 7) is 7 * 16 + 7 = 119, the cell above it 103 and the one
        // to the west 118.
        range.grid.At(1, 1).AddUnitToCell(c.row * 16 + c.column, &unit);
        Missile& missile = range.Add();
        missile.position = range.Above(at.x, at.y, 0.3f);
        missile.velocity = {0, 0, -1};
        missile.heading = {0, 0, -0.075f};
        // The step is so short that the missile stays about 0.3 up and its tip, 0.22 ahead, clear
        // of the ground. A miss therefore remains in flight instead of ending in an impact.
        missile.Think(0.0001f);
        EXPECT_EQ(missile.state, c.struck ? Missile::kFinished : Missile::kFlying) << c.what;
        EXPECT_EQ(range.Particles("splinterparticles", "javelinparticles").Particles().size(), c.struck ? 100u : 0u)
            << c.what;
        // The cell was given a pointer to the unit, so the unit is taken out before the fixture is
        // destroyed.
        range.grid.At(1, 1).RemoveUnitFromCell(unit.cellLink.index, &unit);
    }
}

TEST(unit_missile, DyingUnitsAndUnitsBelowTheMissileAreNeverStruck) {
    Range range;
    KVEntityUnit& unit = range.Make("soldier");
    unit.direction = RV3Vector(0, 1);
    Missile missile(nullptr, nullptr);
    // The contact point is 0.1 ahead of the unit, at (0, 0.1), so this missile is 0.2 away from
    // it. The next positions bracket the reach between 0.224 and 0.226.
    missile.position = {0, 0.3f, 0.3f};
    EXPECT_EQ(missile.HitTestCell(&unit), &unit);
    EXPECT_EQ(missile.HitTestCell(nullptr), nullptr);
    missile.position = {0.224f, 0.1f, 0.3f};
    EXPECT_EQ(missile.HitTestCell(&unit), &unit);
    missile.position = {0.226f, 0.1f, 0.3f};
    EXPECT_EQ(missile.HitTestCell(&unit), nullptr);
    missile.position = {0, 0.1f, 0.375f};
    EXPECT_EQ(missile.HitTestCell(&unit), nullptr);
    // Height counts relative to the unit: 0.375 above it was a miss, and raising the unit by 0.1
    // leaves 0.275, a hit.
    unit.height = 0.1f;
    EXPECT_EQ(missile.HitTestCell(&unit), &unit);
    // A ring of two: the dying unit is passed over for the next.
    KVEntityUnit& other = range.Make("soldier");
    other.direction = RV3Vector(0, 1);
    other.height = 0.1f;
    unit.cellLink.next = &other;
    other.cellLink.next = &unit;
    unit.SetMode(KVUnitMode::Foot, KVUnitAction::Dying);
    EXPECT_EQ(missile.HitTestCell(&unit), &other);
    // Only the next action is set to Dead, and that is enough to be passed over. With both units
    // excluded, the walk must stop after one round and return null.
    other.nextAction = FindAction(other.GetCurrentMode(), KVUnitAction::Dead, "", -1, "");
    EXPECT_EQ(missile.HitTestCell(&unit), nullptr);
    // The ring was linked by hand without any cell, so it is opened by hand before the fixture
    // destroys the units.
    unit.cellLink.next = other.cellLink.next = nullptr;
}

TEST(unit_missile, GroundAndSiegeImpactsSoundRestAndEnd) {
    Range range;
    plat::ManualClock clock;
    clock.SetMsec(5000);
    // The manual clock is a local, so the previous one is kept and put back once the ground
    // impact's sound time has been checked.
    plat::Clock* previous = plat::SetClock(&clock);
    const Missile::Vector from = range.Above(14, 14, 0.5f), to = range.Above(20, 16, 0);
    Missile& ground = range.Add();
    ASSERT_TRUE(ground.Launch(from, nullptr, to, 35.0f, Missile::kFreeFlight));
    range.FlyOut(ground, 0.001f);
    ASSERT_EQ(ground.state, Missile::kStuck);
    ASSERT_EQ(range.sounds.groupQueued.size(), 1u);
    EXPECT_EQ(range.sounds.groupQueued[0].object, ground.GetID());
    EXPECT_EQ(range.sounds.groupQueued[0].soundEvent, 24);
    EXPECT_EQ(range.sounds.groupQueued[0].group, range.sounds.Group("steps"));
    // The sound is queued 100 ms after the clock's 5000.
    EXPECT_DOUBLE_EQ(range.sounds.groupQueued[0].timeMs, 5100.0);
    plat::SetClock(previous);

    Missile& wall = range.Add();
    ASSERT_TRUE(wall.Launch(from, nullptr, to, 35.0f, Missile::kSiegeImpact));
    range.FlyOut(wall, 0.001f);
    ASSERT_EQ(wall.state, Missile::kStruck);
    ASSERT_EQ(range.sounds.groupQueued.size(), 2u);
    EXPECT_EQ(range.sounds.groupQueued[1].group, range.sounds.Group("clank"));
    const auto& chips = range.Particles("stoneimpactparticles", "stoneimpactparticles").Particles();
    ASSERT_EQ(chips.size(), 30u);

    Missile& vanishing = range.Add();
    ASSERT_TRUE(vanishing.Launch(from, nullptr, to, 35.0f, Missile::kVanish));
    range.FlyOut(vanishing, 0.001f);
    EXPECT_EQ(vanishing.state, Missile::kFinished);
    // Still two: a vanishing missile queues no sound.
    EXPECT_EQ(range.sounds.groupQueued.size(), 2u);

    // Resting missiles end after half a day; the game's missile step (the game scene's frame runs
    // it) deletes finished ones after thinking them.
    for (Missile* m : {&ground, &wall}) {
        // Exactly half a day of rest does not end them yet; the 0.01 days stepped below carry them
        // past it.
        m->Think(0.5f);
        EXPECT_NE(m->state, Missile::kFinished);
    }
    // The vanished missile is finished but still listed, because thinking a missile directly does
    // not remove it.
    EXPECT_EQ(range.grid.game.GetMissiles().Size(), 3u);
    range.grid.game.StepWorld(KVFrameStep::ClockOnly(0.01f * range.grid.game.GetTuning().msecInDay));
    range.grid.game.ThinkMissiles();
    EXPECT_EQ(range.grid.game.GetMissiles().Size(), 0u);
}

TEST(unit_missile, AMissileOffThePatchesEndsWithADebugLine) {
    Range range;
    // Capture is switched on and emptied first, so the single line expected below can come only
    // from this flight.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    Missile& stray = range.Add();
    stray.LaunchAtAngle(range.Above(30, 14, 0.5f), nullptr, RV3Vector(1, 0), 30.0f, 35.0f);
    range.FlyOut(stray, 0.01f);
    EXPECT_EQ(stray.state, Missile::kFinished);
    EXPECT_GT(stray.position[2], range.ground);  // it left the patches still in the air and ended there
    // The patches end at the far side of patch 2, three patch sides from the origin.
    EXPECT_GT(stray.position[0], 2 * kPatchSide + kPatchSide);
    const auto lines = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the line open.
    EXPECT_EQ(lines[0].rfind("Missile patch not found. (", 0), 0u) << lines[0];
}

TEST(unit_missile, TheGameListsMissilesUnderTheirOwnIdsUntilTheWorldIsCleared) {
    Range range;
    Missile& first = range.Add();
    Missile& second = range.Add();
    // The upper 16 bits mark a missile's id and the lower 16 tell missiles apart.
    EXPECT_EQ(first.GetID() & 0xFFFF0000u, 0x80000000u);
    EXPECT_NE(first.GetID(), second.GetID());
    EXPECT_EQ(first.GetTracked().Get(), &first);
    EXPECT_TRUE(first.IsKindOf(KVWorldObject::kTypeMissile));
    EXPECT_FALSE(first.IsKindOf(KVWorldObject::kTypeAny));
    EXPECT_FALSE(range.grid.game.AddMissile(nullptr).IsValid());
    EXPECT_EQ(range.type->ResolveMesh(), range.entities.FindEntityType("objectmesh", "soldierlod", kRV3ClassUNKN));
    // An unknown sound group leaves a null pointer and is no load error, as the fixture's empty
    // Load result shows.
    EXPECT_EQ(range.type->deflectUnitSound, nullptr);
    // A copy of the tracked link is kept because ClearWorld destroys the missile; reading the link
    // through first afterwards would touch freed memory.
    auto tracked = first.missileListLink;
    range.grid.game.GetBloodDecals().PushBack(new KVBloodDecal());
    range.grid.game.ClearWorld(true);
    EXPECT_FALSE(tracked.IsValid());
    EXPECT_EQ(range.grid.game.GetMissiles().Size(), 0u);
    EXPECT_EQ(range.grid.game.GetBloodDecals().Size(), 0u);
}
