/*
 * Exercises the steering steps of a unit: where it should walk in its brigade's formation, how
 * enemies and forbidden ground push it, and how a direction is turned at a limited rate. Tests set
 * up a small field with a brigade for each of two factions, write the inputs straight into brigade
 * and unit, call one update step and read the unit's targets, pushes or blocking state. The
 * separation tests place units through the helper that also enters them in a cell, while the
 * formation and region tests only make the unit and set its position. Table cases build a fresh
 * field per row, so nothing carries over from one row to the next; some later blocks change one
 * field step by step, and there the order of the changes matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathRegion.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace kvsteeringtest {

// The definition laid formations are made of.
inline KVEntityFormationType& PlainFormationType() {
    // One definition serves all laid formations. It is built on first use and lives until the
    // program exits, so it outlasts the formations that hold its address.
    static KVEntityFormationType type(nullptr, nullptr);
    return type;
}

// A formation whose places a test lays down: (offset, dir) each, jitter 0.
struct LaidFormation : KVEntityFormation {
    explicit LaidFormation(std::vector<std::pair<RV3Vector, RV3Vector>> places)
        : KVEntityFormation(&PlainFormationType()) {
        PlainFormationType().AddInstance();
        // Places keep the order in which they are given, so a formation index of 1 in a test means
        // the second pair.
        for (const auto& [offset, dir] : places) {
            FormationPos slot;
            slot.offset = offset;
            slot.dir = dir;
            m_positions.push_back(slot);
        }
    }
    float GetMinWidth() const override { return 0.0f; }
    float GetHalfWidth() const override { return 0.0f; }
    // Does nothing, so the places laid down by the constructor stay put even when a rearrangement
    // is asked for.
    void Arrange(float, int32_t) override {}
};

// Carts (circles of 0.3 in both stances) and soldiers on a grid of patches, with a brigade per
// faction 1 and 2 whose type fights in melee.
struct Battlefield : UnitTypes {
    Battlefield() {
        EXPECT_EQ(Load(SoldierFile()), "");
        for (int32_t faction : {1, 2}) {
            auto* brigade = new TestBrigade(grid.app, brigadeType.get());
            brigade->SetOwnFaction(faction);
            // Faction 1 gets 0x40001, which is 262145 in decimal: the brigade number that the
            // missing collision object message is expected to contain.
            const uint32_t id = 0x40000u + static_cast<uint32_t>(faction);
            world.Add(brigade, id);
            // Pushed in faction order, so faction n is found at index n - 1; BrigadeOf and Put
            // depend on this.
            refs.push_back(KVEntityUnit::BrigadeRef(world.Ref(id)));
        }
    }
    // The units belong to the base, which is destroyed after this struct's own members. Clearing
    // them here lets them go while the grid and the brigades they refer to still exist.
    ~Battlefield() { units.Clear(); }
    // Only factions 1 and 2 are valid, as the index is not checked. The downcast holds because the
    // constructor fills refs with TestBrigade objects alone.
    TestBrigade& BrigadeOf(int32_t faction) { return static_cast<TestBrigade&>(*refs[static_cast<size_t>(faction - 1)]); }
    // A unit of the faction's brigade at a point of patch (1, 1), entered in the cell under it.
    KVEntityUnit& Put(const std::string& type, int32_t faction, RV3Vector at, RV3Vector facing = {1, 0}) {
        KVEntityUnit& unit = Make(type, grid.app);
        unit.brigade = refs[static_cast<size_t>(faction - 1)];
        unit.position = at;
        unit.direction = facing;
        // Has to follow the position, since the cell is the one under the unit's current point.
        unit.UpdateCell();
        return unit;
    }

    // Declaration order matters: the world is built from the grid's game, so the grid must come
    // first. Destruction runs backwards, so the references and the world go before the brigade
    // type and the grid.
    PatchGrid                             grid{{0, 0}, {2, 2}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                             world{grid.game};  // the brigades, found by ID
    std::vector<KVEntityUnit::BrigadeRef> refs;
};

// The middle of patch (1, 1), and a cell's width there.
const RV3Vector kMiddle(1.5f * kPatchSide, 1.5f * kPatchSide);
// Sixteen cells span a patch side, which puts kMiddle 24 cells from the origin, on a cell border
// and not inside a cell.
constexpr float kCellWidth = kPatchSide / 16.0f;

void ExpectNear(const RV3Vector& got, RV3Vector want, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

}  // namespace kvsteeringtest

using namespace kvsteeringtest;

// Checks the two points a unit gets: its place in the current formation, and the spot in the
// target formation that leads it along the path.
TEST(unit_steering, FormationSpotsRunAheadOfAMovingBrigadeAndSettleInTheTargetFrameWhenClose) {
    // The brigade stands at (10, 10) facing +y: forward is +y, its right-hand side -x.
    LaidFormation current({{{0, 0}, {0, 1}}, {{1, -2}, {1, 0}}});
    // The unit uses place 1. Offset x counts to the right and y forward, so (1, -2) in the current
    // formation gives (10 - 1, 10 - 2) = (9, 8), and (2, -1) here gives (8, 9) before any lead is
    // added.
    LaidFormation target({{{0, 0}, {0, 1}}, {{2, -1}, {0, 1}}});
    struct Case {
        const char*             what;
        float                   remaining;
        KVBrigadeType::Subclass subclass;
        bool                    targetMoving;
        RV3Vector               spot;
    };
    // The lead is the smaller of 3 and the remaining path: from (8, 9), 5 gives y = 12, 2.9 gives
    // 11.9 and 1 gives 10. Only the last row drops the lead and takes (8, 9) plus the target shift
    // (5, 0), which is (13, 9). The Caravan row has the same 2.9 and a standing target yet keeps
    // its lead, so the subclass counts too.
    const Case cases[] = {
        {"far: three ahead of the slot", 5.0f, KVBrigadeType::Subclass::Worker, false, {8, 12}},
        {"closing: the remaining distance ahead", 2.9f, KVBrigadeType::Subclass::Caravan, false, {8, 11.9f}},
        {"close but the target moves", 1.0f, KVBrigadeType::Subclass::Worker, true, {8, 10}},
        {"close: the slot in the target frame", 2.9f, KVBrigadeType::Subclass::Worker, false, {13, 9}},
    };
    for (const Case& c : cases) {
        Battlefield field;
        std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(c.subclass, 1.0f);
        TestBrigade& brigade = field.BrigadeOf(1);
        brigade.SetBrigadeType(type.get());
        brigade.at = RV3Vector(10, 10);
        brigade.current = &current;
        brigade.target = &target;
        brigade.remainingPath = c.remaining;
        brigade.targetMoving = c.targetMoving;
        brigade.targetShift = RV3Vector(5, 0);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.targets.formationIndex = 1;
        // Three straight below the current place (9, 8), hence the distance 3 and direction (0, 1)
        // expected in every row: the current place depends on neither the remaining path nor the
        // target.
        unit.position = RV3Vector(9, 5);
        unit.UpdateFormationTargets();
        ExpectNear(unit.targets.moveTarget, {9, 8}, c.what);
        EXPECT_NEAR(unit.targets.moveTargetDistance, 3.0f, 1e-5f) << c.what;
        ExpectNear(unit.targets.moveTargetDirection, {0, 1}, c.what);
        ExpectNear(unit.targets.formationSpot, c.spot, c.what);
        // Recomputes distance and direction from the expected spot. For (13, 9) the way is (4, 4),
        // so the length is about 5.657 and the direction about (0.707, 0.707). No row puts the
        // spot on the unit, so the length is never zero.
        const RV3Vector toSpot(c.spot.x - 9, c.spot.y - 5);
        const float     length = std::hypot(toSpot.x, toSpot.y);
        EXPECT_NEAR(unit.targets.formationSpotDistance, length, 1e-4f) << c.what;
        ExpectNear(unit.targets.formationSpotDirection, {toSpot.x / length, toSpot.y / length}, c.what);
        // The current place faces (1, 0) in the formation: the brigade's right-hand side.
        ExpectNear(unit.targets.facingTarget, {-1, 0}, c.what);
        // Still three away from its place, so the unit must not count as settled.
        EXPECT_FALSE(unit.blocking.settled) << c.what;
    }
}

// Covers the three situations in which the formation place is passed over: a hidden unit, a hidden
// brigade, and a brigade that has a collision system.
TEST(unit_steering, HiddenUnitsAndBrigadesStandAtTheBrigadeAndCollisionSystemsPlaceUnits) {
    // With the brigade at (4, 6) facing +y, this place would lie at (3, 7). An answer of (4, 6)
    // therefore shows that it was not used.
    LaidFormation current({{{1, 1}, {0, 1}}});
    {
        Battlefield field;
        TestBrigade& brigade = field.BrigadeOf(1);
        brigade.at = RV3Vector(4, 6);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        // The brigade has neither a current nor a target formation here, so a lookup would raise
        // an error, as the next test shows for a missing current formation.
        unit.SetFlags(KVEntityUnit::kFlagHidden);
        unit.UpdateFormationTargets();  // reads no formation at all
        ExpectNear(unit.targets.moveTarget, {4, 6}, "hidden unit");
        ExpectNear(unit.targets.formationSpot, {4, 6}, "hidden unit");
        ExpectNear(unit.targets.facingTarget, {0, 1}, "hidden unit");
        EXPECT_EQ(unit.targets.moveTargetDistance, 0.0f);
        EXPECT_TRUE(unit.blocking.settled);
    }
    {
        // A hidden brigade's target formation is not read, even one too small for the unit.
        Battlefield field;
        TestBrigade& brigade = field.BrigadeOf(1);
        brigade.at = RV3Vector(4, 6);
        brigade.current = &current;
        brigade.SetFlags(KVEntityUnit::kFlagHidden);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.position = RV3Vector(4, 3);
        unit.UpdateFormationTargets();
        ExpectNear(unit.targets.moveTarget, {4, 6}, "hidden brigade");
        ExpectNear(unit.targets.formationSpot, {4, 6}, "hidden brigade");
        // A hidden brigade does not make its visible unit arrive: from (4, 3) to (4, 6) there are
        // still 3 to go, so it is not settled.
        EXPECT_NEAR(unit.targets.formationSpotDistance, 3.0f, 1e-5f);
        EXPECT_FALSE(unit.blocking.settled);
    }
    {
        Battlefield field;
        KVCollisionSystem system(nullptr);
        TestBrigade& brigade = field.BrigadeOf(1);
        brigade.collisionSystem = &system;
        brigade.facing = RV3Vector(1, 0);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.position = RV3Vector(1, 1);
        // With a collision system present, a unit without an object in it is an error and not a
        // reason to fall back on the formation.
        EXPECT_EQ(ThrownMessage([&] { unit.UpdateFormationTargets(); }),
                  "Collision object missing for unit (" + std::to_string(unit.GetID()) + ") in brigade (262145)");
        // The object is found by the unit's ID, so both must match. From (1, 1) to (4, 5) the way
        // is (3, 4), which gives the distance 5 and direction (0.6, 0.8) below.
        system.AddObject(static_cast<int32_t>(unit.GetID()), RV3Vector(4, 5), nullptr, 0.3f, false, false);
        unit.UpdateFormationTargets();
        ExpectNear(unit.targets.moveTarget, {4, 5}, "collision object");
        ExpectNear(unit.targets.formationSpot, {4, 5}, "collision object");
        ExpectNear(unit.targets.moveTargetDirection, {0.6f, 0.8f}, "collision object");
        EXPECT_NEAR(unit.targets.formationSpotDistance, 5.0f, 1e-5f);
        // The object supplies only the point; the facing comes from the brigade, which was turned
        // to (1, 0) above.
        ExpectNear(unit.targets.facingTarget, {1, 0}, "collision object");
    }
}

TEST(unit_steering, AFormationIndexBeyondEitherFormationRaisesBeforeAnythingIsRead) {
    // Index 2 is the last valid one here and is out of range in the formation with a single place,
    // so swapping the two tests each bound separately.
    LaidFormation three({{{0, 0}, {0, 1}}, {{1, 0}, {0, 1}}, {{2, 0}, {0, 1}}});
    LaidFormation one({{{0, 0}, {0, 1}}});
    struct Case {
        const char*    what;
        LaidFormation* current;
        LaidFormation* target;
        const char*    message;
    };
    const Case cases[] = {
        {"a target formation smaller than the current one", &three, &one,
         "Formation index (2) exceeds number of positions (1)."},
        {"a current formation too small", &one, &three, "Formation index (2) exceeds number of positions (1)."},
        // Without one of its own the brigade's formation choice answers, and finds none.
        {"no current formation", nullptr, &three, nullptr},
    };
    for (const Case& c : cases) {
        Battlefield field;
        TestBrigade& brigade = field.BrigadeOf(1);
        brigade.current = c.current;
        brigade.target = c.target;
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.targets.formationIndex = 2;
        // A marker value: if it is still there after the error, the update failed before writing
        // its first target.
        unit.targets.moveTarget = RV3Vector(7, 7);
        // A null message marks the row whose text holds the brigade's ID, which is known only once
        // the field has been built.
        const std::string expected = c.message ? c.message
                                               : "Error getting brigade formation. No valid formations are defined. (" +
                                                     std::to_string(brigade.GetID()) + ", , NG N N N N)";
        EXPECT_EQ(ThrownMessage([&] { unit.UpdateFormationTargets(); }), expected) << c.what;
        ExpectNear(unit.targets.moveTarget, {7, 7}, c.what);
    }
}

TEST(unit_steering, SeparationPushesAwayFromOverlappingEnemiesOnly) {
    // Carts: reach 0.6 (two radii of 0.3); f = 1.5 for a standing enemy, so reach out to 0.9.
    const float f = 1.5f + 0.5f / (1.0f + std::exp(10.0f * 18.0f / 9.0f - 5.0f));
    // The ends of the falloff curve: about 0.9933 at reach and 0.0067 at the outer limit. Times
    // 1.1 these give about 1.0926 and 0.0074, so the push has nearly faded before it is cut to 0
    // beyond the limit.
    const float nearOne = 1.0f / (1.0f + std::exp(-5.0f));
    const float nearNone = 1.0f / (1.0f + std::exp(5.0f));
    using Captive = KVBrigade::BrigadeCaptiveState;
    struct Case {
        const char* what;
        RV3Vector   offset;  // of the enemy from the unit
        int32_t     enemyFaction;
        Captive     enemyState;
        float       strength;
        RV3Vector   push;
    };
    // The push is a unit vector pointing away from the enemy: one at +x gives (-1, 0). At 0.3 the
    // carts overlap within the reach of 0.6, so the full 1.1 applies. Surrendered enemies are
    // ignored, while routing ones still push.
    const Case cases[] = {
        {"overlapping", {0.3f, 0}, 2, Captive::Normal, 1.1f, {-1, 0}},
        {"at reach", {0, 0.6f}, 2, Captive::Normal, nearOne * 1.1f, {0, -1}},
        {"at reach + 0.2 f", {-0.6f - 0.2f * f, 0}, 2, Captive::Normal, nearNone * 1.1f, {1, 0}},
        {"beyond f x reach", {0.91f, 0}, 2, Captive::Normal, 0.0f, {0, 0}},
        {"a friend", {0.3f, 0}, 1, Captive::Normal, 0.0f, {0, 0}},
        {"a surrendered enemy", {0.3f, 0}, 2, Captive::Surrendered, 0.0f, {0, 0}},
        {"a routing enemy", {0.3f, 0}, 2, Captive::Routing, 1.1f, {-1, 0}},
        {"three cells away", {3 * kCellWidth, 0.3f}, 2, Captive::Normal, 0.0f, {0, 0}},
    };
    for (const Case& c : cases) {
        Battlefield field;
        field.BrigadeOf(2).SetCaptive(c.enemyState);
        // Half a cell off the border on both axes puts the unit in the middle of a cell, so small
        // offsets do not depend on how a point exactly on a border is assigned.
        const RV3Vector at(kMiddle.x + 0.5f * kCellWidth, kMiddle.y + 0.5f * kCellWidth);
        KVEntityUnit& unit = field.Put("cart", 1, at);
        // For faction 1 the neighbour joins the unit's own brigade, so the friend shares both
        // faction and brigade with the unit.
        field.Put("cart", c.enemyFaction == 1 ? 1 : 2, {at.x + c.offset.x, at.y + c.offset.y});
        unit.UpdateSeparation();
        EXPECT_NEAR(unit.pushes.separationStrength, c.strength, 1e-4f) << c.what;
        ExpectNear(unit.pushes.separation, c.push, c.what);
    }
}

TEST(unit_steering, SeparationRulesForCoincidingRoutingAndHarmlessUnits) {
    const RV3Vector at(kMiddle.x + 0.5f * kCellWidth, kMiddle.y + 0.5f * kCellWidth);
    {
        // On the same point only the lower object ID is pushed, along (1, 0), with no strength.
        Battlefield field;
        KVEntityUnit& first = field.Put("cart", 1, at);
        KVEntityUnit& second = field.Put("cart", 2, at);
        // Both are updated because the rule is one-sided: if both were pushed along (1, 0) they
        // would move together and stay on the same point.
        first.UpdateSeparation();
        second.UpdateSeparation();
        ExpectNear(first.pushes.separation, {1, 0}, "lower ID");
        EXPECT_EQ(first.pushes.separationStrength, 0.0f);
        ExpectNear(second.pushes.separation, {0, 0}, "higher ID");
    }
    {
        // A routing soldier facing +x is pushed only by an enemy behind it.
        for (const auto& [offset, pushed] : {std::pair{RV3Vector(0.3f, 0), false}, std::pair{RV3Vector(-0.3f, 0), true},
                                             std::pair{RV3Vector(-0.2f, 0.2f), true}, std::pair{RV3Vector(0, 0.3f), false}}) {
            Battlefield field;
            KVEntityUnit& unit = field.Put("soldier", 1, at);
            // Routing is set on the unit's own mode here, whereas the previous test sets it as the
            // captive state of the enemy's brigade.
            unit.SetMode(KVUnitMode::Routing, KVUnitAction::Idle);
            // Behind is judged by angle, not by the sign of one axis alone: the enemy at (-0.2,
            // 0.2) has a cosine of about -0.71 to the facing and pushes, while the one exactly
            // abeam, with cosine 0, does not.
            field.Put("cart", 2, {at.x + offset.x, at.y + offset.y});
            unit.UpdateSeparation();
            EXPECT_EQ(unit.pushes.separationStrength > 0.0f, pushed) << offset.x << ", " << offset.y;
        }
    }
    {
        // Neither brigade fights in melee: no push; the unit's own melee brigade is enough.
        Battlefield field;
        // A second argument of 0 makes a brigade type that does not fight in melee; the field's
        // usual type passes 1.
        std::unique_ptr<KVBrigadeType> archers = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 0.0f);
        field.BrigadeOf(2).SetBrigadeType(archers.get());
        KVEntityUnit& unit = field.Put("cart", 1, at);
        KVEntityUnit& enemy = field.Put("cart", 2, {at.x + 0.3f, at.y});
        // Only the first brigade fights in melee at this point, yet both units are pushed, so it
        // is enough that either side does.
        unit.UpdateSeparation();
        enemy.UpdateSeparation();
        EXPECT_GT(unit.pushes.separationStrength, 0.0f);
        EXPECT_GT(enemy.pushes.separationStrength, 0.0f);
        field.BrigadeOf(1).SetBrigadeType(archers.get());
        unit.UpdateSeparation();
        EXPECT_EQ(unit.pushes.separationStrength, 0.0f);
    }
    {
        // A hidden brigade, a hidden or dead enemy and a sheep push nothing.
        Battlefield field;
        KVEntityUnit& unit = field.Put("cart", 1, at);
        KVEntityUnit& enemy = field.Put("soldier", 2, {at.x + 0.3f, at.y});
        enemy.SetMode(KVUnitMode::Foot, KVUnitAction::Dead);
        unit.UpdateSeparation();
        EXPECT_EQ(unit.pushes.separationStrength, 0.0f) << "dead";
        // Bringing the same enemy back to life without moving it shows that the zero above came
        // from its death and not from the placement.
        enemy.SetMode(KVUnitMode::Foot, KVUnitAction::Idle);
        unit.UpdateSeparation();
        EXPECT_GT(unit.pushes.separationStrength, 0.0f) << "alive";
        std::unique_ptr<KVBrigadeType> sheep = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Sheep, 1.0f);
        field.BrigadeOf(2).SetBrigadeType(sheep.get());
        unit.UpdateSeparation();
        EXPECT_EQ(unit.pushes.separationStrength, 0.0f) << "sheep";
        // The fighting type is put back first, so that the hidden flag on the unit's own brigade
        // is the only possible cause of the last zero.
        field.BrigadeOf(2).SetBrigadeType(field.brigadeType.get());
        field.BrigadeOf(1).SetFlags(KVEntityUnit::kFlagHidden);
        unit.UpdateSeparation();
        EXPECT_EQ(unit.pushes.separationStrength, 0.0f) << "hidden brigade";
    }
}

TEST(unit_steering, RegionAvoidancePushesOffWallsAndOutOfForbiddenGround) {
    // A 10 x 10 land square with walls all round; carts have radius 0.3.
    const float half = 1.0f / (1.0f + std::exp(0.0f));
    // The curve falls between 0.15 and 0.45, half and one and a half cart radii. At 0.1 the
    // exponent is about -6.67, giving 0.9987; at 0.3 it is 0, giving one half; at 0 it would be
    // -10, giving 0.99995, which matches the expected 1 within the tolerance.
    const float inside = 1.0f / (1.0f + std::exp(10.0f * (0.15f - 0.1f) / (0.15f - 0.45f) - 5.0f));
    struct Case {
        const char* what;
        RV3Vector   at;
        uint32_t    flags;
        float       strength;
        RV3Vector   push;
    };
    // On allowed ground the nearest wall decides, and a unit 0.1 outside is treated by its plain
    // distance but still pushed inward. On water or city ground the push is away from the centre
    // at full strength, even with the land flag set; exactly at the centre there is no such
    // direction, so (1, 0) stands in.
    const Case cases[] = {
        {"in the open", {5, 5}, KVPathRegion::kLand, 0.0f, {0, 0}},
        {"on a wall: its left normal", {5, 0}, KVPathRegion::kLand, 1.0f, {0, 1}},
        {"one radius from a wall", {5, 0.3f}, KVPathRegion::kLand, half, {0, 1}},
        {"just outside a wall: pushed back in", {5, -0.1f}, KVPathRegion::kLand, inside, {0, 1}},
        {"at the centre of a water region", {5, 5}, KVPathRegion::kWater, 1.0f, {1, 0}},
        {"in a city region", {5, 7}, KVPathRegion::kLand | KVPathRegion::kCity, 1.0f, {0, 1}},
    };
    for (const Case& c : cases) {
        Battlefield field;
        KVPathRegion region;
        // Counter-clockwise order makes the left normal of each edge point inward: for (0, 0) to
        // (10, 0) it is (0, 1). No edge has a neighbour yet, so all four are walls.
        region.SetOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // Set explicitly, because the push out of forbidden ground is measured from this point.
        region.SetCentre({5, 5});
        region.SetFlags(c.flags);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.position = c.at;
        unit.pathRegion = &region;
        unit.UpdateRegionAvoidance();
        EXPECT_NEAR(unit.pushes.regionAvoidanceStrength, c.strength, 1e-4f) << c.what;
        ExpectNear(unit.pushes.regionAvoidance, c.push, c.what);
    }
    {
        // An edge counts only when its neighbour is missing or forbidden.
        Battlefield field;
        // The region itself and the open neighbour keep their default flags, which count as
        // allowed ground; only the city is marked as forbidden.
        KVPathRegion region, open, city;
        region.SetOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        region.SetCentre({5, 5});
        city.SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
        KVEntityUnit& unit = field.Make("cart", field.grid.app);
        unit.brigade = field.refs[0];
        unit.position = RV3Vector(5, 0.2f);
        unit.pathRegion = &region;
        // Edge 0 is the bottom one, 0.2 from the unit. The other edges are at least 4.8 away and
        // add nothing, so the result hangs on this neighbour alone.
        region.GetEdge(0)->neighbour = &open;
        unit.UpdateRegionAvoidance();
        EXPECT_EQ(unit.pushes.regionAvoidanceStrength, 0.0f);
        region.GetEdge(0)->neighbour = &city;
        unit.UpdateRegionAvoidance();
        // By the curve above, a distance of 0.2 gives about 0.966, well over the bound.
        EXPECT_GT(unit.pushes.regionAvoidanceStrength, 0.5f);
        // Leaving the regions must clear the strength, which the step before has just made
        // non-zero, and not keep the old push.
        unit.pathRegion = nullptr;
        unit.UpdateRegionAvoidance();
        EXPECT_EQ(unit.pushes.regionAvoidanceStrength, 0.0f);
    }
}

// Angles are positive counter-clockwise, and a turn takes the shorter way without passing its
// goal.
TEST(unit_steering, SignedAngleAndRotateTowards) {
    const float pi = 3.14159265f;
    struct Case {
        RV3Vector a, b;
        float     angle;
    };
    // Exactly opposite directions give +pi, not -pi. The last pair has a dot product slightly
    // above 1, where a bare arc cosine would yield NaN; the expected angle is still 0.
    const Case angles[] = {
        {{1, 0}, {0, 1}, pi / 2},   {{1, 0}, {0, -1}, -pi / 2}, {{1, 0}, {1, 0}, 0.0f},
        {{1, 0}, {-1, 0}, pi},      {{0, 1}, {-1, 0}, pi / 2},  {{1, 0}, {1.0000001f, 0}, 0.0f},
    };
    for (const Case& c : angles)
        EXPECT_NEAR(SignedAngle(c.a, c.b), c.angle, 1e-4f) << c.b.x << ", " << c.b.y;
    // Limited to rate x dt either way; within the limit the target is reached.
    ExpectNear(RotateTowards({1, 0}, {0, 1}, pi, 0.25f), {std::cos(pi / 4), std::sin(pi / 4)}, "limited left");
    // A rate of pi over 0.25 allows pi / 4 of the pi / 2 needed, so the turn stops halfway, here
    // clockwise.
    ExpectNear(RotateTowards({1, 0}, {0, -1}, pi, 0.25f), {std::cos(pi / 4), -std::sin(pi / 4)}, "limited right");
    // The allowance of pi exceeds the pi / 2 needed, so the result lands on the goal and does not
    // overshoot.
    ExpectNear(RotateTowards({1, 0}, {0, 1}, pi, 1.0f), {0, 1}, "reached");
    // With no time elapsed the allowance is 0 and the direction comes back unchanged.
    ExpectNear(RotateTowards({1, 0}, {0, 1}, pi, 0.0f), {1, 0}, "no time");
}
