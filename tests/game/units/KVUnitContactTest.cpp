/*
 * Checks how units measure contact, how a contact stops a move, how a hit spreads through a map
 * cell, and when a unit counts as blocked or able to fight. The fixture loads unit types and two
 * brigades, and its Place method gives a unit a position and, separately, a cell. The blocking
 * tests rely on that split: the search picks candidates by cell and then judges them by position.
 */
#include <gtest/gtest.h>

#include <string>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"

using namespace kvunittest;
using namespace kvworldtest;
using A = KVUnitAction;

namespace {

// Soldiers (foot: a circle of 0.25 standing, a capsule 0.6 long of 0.2 set 0.1 forward in combat)
// with two brigades of factions 1 and 2 on a grid of world patches.
struct Field : UnitTypes {
    explicit Field(const std::string& file = SoldierFile()) {
        EXPECT_EQ(Load(file), "");
        for (int32_t faction : {1, 2}) {
            auto* brigade = new TestBrigade(grid.app, brigadeType.get());
            brigade->SetOwnFaction(faction);
            refs.push_back(KVEntityUnit::BrigadeRef(brigadeList.PushBack(brigade)));
        }
    }
    // The units leave their cells while the patches and the game still stand.
    ~Field() { units.Clear(); }
    // Position and cell are taken as given and need not agree, so a test can hold one fixed and
    // vary the other. Faction 0 leaves the unit without a brigade.
    KVEntityUnit& Place(const std::string& type, RV3Vector at, RV3Vector facing, int32_t faction, uint32_t cell) {
        KVEntityUnit& unit = Make(type);
        unit.position = at;
        unit.direction = facing;
        if (faction > 0) unit.brigade = refs[static_cast<size_t>(faction - 1)];
        grid.At(1, 1).AddUnitToCell(cell, &unit);
        return unit;
    }
    // The cast holds because the constructor stores only TestBrigade objects. The faction must be
    // 1 or 2.
    TestBrigade& BrigadeOf(int32_t faction) { return static_cast<TestBrigade&>(*refs[static_cast<size_t>(faction - 1)]); }

    PatchGrid                              grid{{0, 0}, {2, 2}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
    RV3PtrList<KVBrigade>                  brigadeList;
    std::vector<KVEntityUnit::BrigadeRef>  refs;
};

uint32_t Cell(uint32_t column, uint32_t row) { return row * 16 + column; }

}  // namespace

TEST(unit_contact, ContactGapsOfCirclesAndCapsules) {
    Field field;
    KVEntityUnit& a = field.Make("soldier");
    KVEntityUnit& b = field.Make("soldier");
    struct Case {
        const char* what;
        int32_t     shapeA;
        RV3Vector   facingA;
        int32_t     shapeB;
        RV3Vector   atB, facingB;
        float       gap;
    };
    const RV3Vector east(1, 0), north(0, 1);
    // A gap is the distance between the circle centres or capsule centre lines less both radii,
    // negative on overlap. For a circle and a capsule facing north at (0, 0.85), the capsule's
    // centre is at 0.95 and its line starts at 0.65, so the gap is 0.65 - 0.25 - 0.2 = 0.2.
    // Crossing capsules have distance 0 and so give -0.4.
    const Case cases[] = {
        {"circles touching", 0, east, 0, {0.5f, 0}, east, 0.0f},
        {"circles overlapping", 0, east, 0, {0.4f, 0}, east, -0.1f},
        {"circles apart", 0, east, 0, {1, 0}, east, 0.5f},
        {"circle to capsule touching", 0, east, 1, {0.45f, 0}, north, 0.0f},
        {"circle to capsule overlapping", 0, east, 1, {0.3f, 0}, north, -0.15f},
        {"circle to capsule apart, beyond its end", 0, east, 1, {0, 0.85f}, north, 0.2f},
        {"capsule to circle touching", 1, north, 0, {0.45f, 0.3f}, east, 0.0f},
        {"capsule to circle past its end", 1, north, 0, {0, 0.9f}, east, 0.05f},
        {"parallel capsules touching", 1, east, 1, {0, 0.4f}, east, 0.0f},
        {"parallel capsules overlapping", 1, east, 1, {0.5f, 0.3f}, east, -0.1f},
        {"capsules crossing", 1, east, 1, {0.1f, -0.1f}, north, -0.4f},
        {"capsules end to end apart", 1, east, 1, {1.2f, 0}, east, 0.2f},
    };
    for (const Case& c : cases) {
        b.position = c.atB;
        b.direction = c.facingB;
        // The first unit's place and heading are passed in, so a planned position can be measured;
        // the second unit's are read from its fields.
        EXPECT_NEAR(a.GetContactGap(c.shapeA, RV3Vector(0, 0), c.facingA, b, c.shapeB), c.gap, 1e-5f) << c.what;
    }
}

TEST(unit_contact, BlockWeightFollowsTheSpeedThresholds) {
    Field field;
    KVEntityUnit& unit = field.Make("soldier");  // weights 3, 1.5, 0.5; walk 6, run 12 without a brigade
    // The pairs bracket both thresholds: 1.8, which is 0.3 of the walk speed 6, still has the full
    // weight, while 9.6, which is 0.8 of the run speed 12, already has the lightest.
    const std::pair<float, float> cases[] = {{0.0f, 3.0f}, {1.8f, 3.0f}, {1.9f, 1.5f}, {9.5f, 1.5f}, {9.6f, 0.5f}};
    for (const auto& [speed, weight] : cases) {
        unit.SetCurrentSpeed(speed);
        EXPECT_FLOAT_EQ(unit.GetBlockWeight(), weight) << speed;
    }
}

TEST(unit_contact, OnlyUnitsAheadInTheNearbyCellsBlock) {
    struct Case {
        const char* what;
        RV3Vector   at;
        int32_t     faction;
        uint32_t    cell;
        bool        blockFriends;
        bool        blocked;
    };
    // The mover stands in cell (7, 7) and sees two cells out, diagonals included, so (9, 9) counts
    // and (10, 7) does not, though the position is the same. An enemy behind does not block even
    // when it overlaps. The one at (1.2, 0) is still 0.9 away after the step of 0.3.
    const Case cases[] = {
        {"an enemy ahead in the outermost ring", {0.6f, 0}, 2, Cell(9, 9), false, true},
        {"the same enemy one ring further", {0.6f, 0}, 2, Cell(10, 7), false, false},
        {"an enemy behind", {-0.3f, 0}, 2, Cell(7, 7), false, false},
        {"an enemy 50 degrees off", {0.4f, 0.48f}, 2, Cell(7, 7), false, false},
        {"a friend", {0.6f, 0}, 1, Cell(8, 7), false, false},
        {"a friend that counts", {0.6f, 0}, 1, Cell(8, 7), true, true},
        {"a unit without a brigade is a friend", {0.6f, 0}, 0, Cell(8, 7), false, false},
        {"an enemy clear of the step", {1.2f, 0}, 2, Cell(8, 7), false, false},
    };
    for (const Case& c : cases) {
        Field field;
        KVEntityUnit& mover = field.Place("soldier", {0, 0}, {1, 0}, 1, Cell(7, 7));
        KVEntityUnit& other = field.Place("soldier", c.at, {1, 0}, c.faction, c.cell);
        float step = 0.3f;
        EXPECT_EQ(mover.IsMoveBlocked(mover.position, step, mover.direction, c.blockFriends), c.blocked) << c.what;
        EXPECT_FLOAT_EQ(step, c.blocked ? 0.0f : 0.3f) << c.what;
        other.SetFlags(KVEntityUnit::kFlagHidden);
        // A blocked call sets the step to 0 through its reference, so it is restored before the
        // next call.
        step = 0.3f;
        EXPECT_FALSE(mover.IsMoveBlocked(mover.position, step, mover.direction, true)) << c.what << " hidden";
    }
    {
        Field field;
        KVEntityUnit& mover = field.Place("soldier", {0, 0}, {1, 0}, 1, Cell(7, 7));
        KVEntityUnit& dead = field.Place("soldier", {0.6f, 0}, {1, 0}, 2, Cell(7, 7));
        dead.SetMode(KVUnitMode::Foot, A::Dead);
        float step = 0.3f;
        EXPECT_FALSE(mover.IsMoveBlocked(mover.position, step, mover.direction, true));
    }
    // A ship looks five cells out.
    Field ships(Edited(SoldierFile(), "<movestyle>vehicle</movestyle>", "<movestyle>ship</movestyle>"));
    KVEntityUnit& ship = ships.Place("cart", {0, 0}, {1, 0}, 1, Cell(7, 7));
    KVEntityUnit& far = ships.Place("soldier", {0.6f, 0}, {1, 0}, 2, Cell(12, 2));
    float step = 0.3f;
    EXPECT_TRUE(ship.IsMoveBlocked(ship.position, step, ship.direction, false));
    // The unit leaves its old cell before it joins the new one. Its position stays 0.6 ahead; only
    // the cell changes, from five columns out to six.
    ships.grid.At(1, 1).RemoveUnitFromCell(far.cellLink.index, &far);
    ships.grid.At(1, 1).AddUnitToCell(Cell(13, 7), &far);
    step = 0.3f;
    EXPECT_FALSE(ship.IsMoveBlocked(ship.position, step, ship.direction, false));
}

TEST(unit_contact, AHitMarksEveryUnitOfTheCellRing) {
    Field field;
    KVEntityUnit& struck = field.Place("soldier", {0, 0}, {1, 0}, 1, Cell(3, 3));
    KVEntityUnit& beside = field.Place("soldier", {0.2f, 0}, {1, 0}, 1, Cell(3, 3));
    KVEntityUnit& third = field.Place("soldier", {0.4f, 0}, {1, 0}, 1, Cell(3, 3));
    KVEntityUnit& elsewhere = field.Place("soldier", {2, 0}, {1, 0}, 1, Cell(4, 3));
    third.contact.hitAgeFromOthers = -1.0f;  // a lower timer stays
    // A hit by a unit resets the timer for others and leaves the one for brigades at 5. It reaches
    // the units sharing the struck unit's cell, not the one in the neighbouring cell, which here
    // is also the hitter.
    struck.RegisterHit(0.0f, RV3Vector(0, 0), &elsewhere);
    for (KVEntityUnit* unit : {&struck, &beside}) {
        EXPECT_FLOAT_EQ(unit->contact.hitAgeFromOthers, 0.0f);
        EXPECT_FLOAT_EQ(unit->contact.hitAgeFromBrigades, 5.0f);
        EXPECT_FLOAT_EQ(unit->contact.pushDirection.x, 0.0f);  // a zero push leaves no direction
    }
    EXPECT_FLOAT_EQ(third.contact.hitAgeFromOthers, -1.0f);
    EXPECT_FLOAT_EQ(elsewhere.contact.hitAgeFromOthers, 5.0f);
    // The brigade is told once, although several of its units were marked.
    ASSERT_EQ(field.BrigadeOf(1).attackedBy.size(), 1u);
    EXPECT_EQ(field.BrigadeOf(1).attackedBy[0].first, &elsewhere);

    // A hit by a brigade uses the other timer. The 500 milliseconds are converted to days and
    // stored as a negative age, and the push (3, 4) is scaled to length 1, giving (0.6, 0.8).
    struck.RegisterHit(500.0f, RV3Vector(3, 4), &field.BrigadeOf(2));
    for (KVEntityUnit* unit : {&struck, &beside, &third}) {
        EXPECT_FLOAT_EQ(unit->contact.hitAgeFromBrigades, -500.0f / KVTuning::Of(unit->GetWorld()).msecInDay);
        EXPECT_FLOAT_EQ(unit->contact.pushDirection.x, 0.6f);
        EXPECT_FLOAT_EQ(unit->contact.pushDirection.y, 0.8f);
    }
}

TEST(unit_contact, TheBlockedFlagAgesFromItsLastChange) {
    Field field;
    KVEntityUnit& unit = field.Make("soldier");
    EXPECT_FALSE(unit.CanFight());  // no brigade
    unit.brigade = field.refs[0];
    EXPECT_TRUE(unit.CanFight());
    field.BrigadeOf(1).SetCaptive(KVBrigade::BrigadeCaptiveState::Surrendered);
    EXPECT_FALSE(unit.CanFight());
    unit.SetBlocked(true);
    EXPECT_TRUE(unit.blocking.blocked);
    EXPECT_FLOAT_EQ(unit.GetBlockedAge(), 0.0f);
    // The change is moved two days back instead of running the clock, so the age reads 2. Setting
    // the same value again must not restart it, while the switch to false below does.
    unit.blocking.blockedTime = -2.0f;
    unit.SetBlocked(true);  // no change: the age keeps counting
    EXPECT_FLOAT_EQ(unit.GetBlockedAge(), 2.0f);
    unit.SetBlocked(false);
    EXPECT_FLOAT_EQ(unit.GetBlockedAge(), 0.0f);
}
