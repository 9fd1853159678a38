/*
 * Checks the direction a unit wants to face, how far it turns that way in one tick and how its
 * recent steps and facings are averaged. The scene is two brigades and a unit whose own facing
 * (+x) and formation facing (+y) give different answers. Table rows change a few fields of a fresh
 * scene; GetDesiredFacing then picks a direction by the first rule that applies, and TurnTowards
 * moves the facing by an amount set by frame age and move style. The histories must be averaged
 * before their smoothed values are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace kvfacingtest {

// One brigade of faction 1 and an enemy brigade of faction 2, registered with the game, and a
// unit of the first at the origin facing +x whose formation asks it to face +y.
struct Parade : UnitTypes {
    explicit Parade(const std::string& typeName = "cart", const std::string& file = SoldierFile()) {
        EXPECT_EQ(Load(file), "");
        for (uint32_t i = 0; i < 2; ++i) {
            auto* brigade = new TestBrigade(grid.app, brigadeType.get());
            brigade->SetOwnFaction(static_cast<int32_t>(i + 1));
            world.Add(brigade, 0x40001 + i);
            refs.push_back(KVEntityUnit::BrigadeRef(world.Ref(0x40001 + i)));
        }
        // Ten units along +x puts the enemy brigade well past the distance of 2 that the combat
        // stance rows test, and makes the direction to it (1, 0), which differs from the
        // formation's facing.
        Enemy().at = RV3Vector(10, 0);
        KVEntityUnit& made = Make(typeName, grid.app);
        made.brigade = refs[0];
        made.direction = RV3Vector(1, 0);
        made.targets.facingTarget = RV3Vector(0, 1);
        unit = &made;
    }
    // The units live in the base class, which is destroyed after this struct's members. Clearing
    // them here lets them go while the brigades, world and grid they refer to still exist.
    ~Parade() { units.Clear(); }
    TestBrigade& Own() { return static_cast<TestBrigade&>(*refs[0]); }
    TestBrigade& Enemy() { return static_cast<TestBrigade&>(*refs[1]); }
    // A command of that kind run by the unit's brigade.
    KVEntityCommand& Run(TestCommandType& type) {
        // The instance is counted before it is created. release() hands the command over to the
        // brigade, so the returned reference is good only while the brigade keeps that command.
        type.AddInstance();
        auto* command = static_cast<KVEntityCommand*>(type.CreateInstance().release());
        Own().SetRunningCommand(command);
        return *command;
    }
    KVEntityUnit& Enemy(RV3Vector at) {
        KVEntityUnit& made = Make("cart", grid.app);
        made.brigade = refs[1];
        made.position = at;
        return made;
    }

    // Declaration order matters: the world is built from grid.game, and destruction in reverse
    // drops refs before the world they point into, and the world before the brigade type its
    // brigades use.
    PatchGrid                             grid{{0, 0}, {2, 2}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                             world{grid.game};
    std::vector<KVEntityUnit::BrigadeRef> refs;
    KVEntityUnit*                         unit = nullptr;
};

// Only the move style in the type text changes, so a ship row still asks for the type named cart.
std::string ShipFile() { return Edited(SoldierFile(), "<movestyle>vehicle</movestyle>", "<movestyle>ship</movestyle>"); }

}  // namespace kvfacingtest

using namespace kvfacingtest;

TEST(unit_facing, DesiredFacingTakesTheFirstRuleThatApplies) {
    // The command types outlive every field's running command.
    TestCommandType capture(KVEntityCommandType::kCapture, "Capture");
    TestCommandType camp(KVEntityCommandType::kCamp, "Camp");
    std::unique_ptr<KVBrigadeType> sheep = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Sheep, 0.0f);
    std::unique_ptr<KVBrigadeType> catapult = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    struct Case {
        const char* what;
        const char* type;
        bool        ship;
        std::function<void(Parade&, KVEntityUnit&)> arrange;
        RV3Vector   facing;
    };
    const RV3Vector own(1, 0), formation(0, 1);
    const Case cases[] = {
        {"the formation's facing", "cart", false, [](Parade&, KVEntityUnit&) {}, formation},
        {"sheep keep their own facing", "cart", false, [&](Parade& f, KVEntityUnit& u) {
             f.Own().SetBrigadeType(sheep.get());
             u.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
         }, own},
        {"a moving ship keeps its facing", "cart", true, [](Parade& f, KVEntityUnit&) { f.Own().moving = true; }, own},
        {"a ship at rest", "cart", true, [](Parade&, KVEntityUnit&) {}, formation},
        {"a sync record's facing", "cart", false, [](Parade&, KVEntityUnit& u) {
             u.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
             u.pendingSync->direction = RV3Vector(-1, 0);
             // A recent hit is set as well, so the row also shows that the sync record comes
             // before the push.
             u.contact.hitAgeFromBrigades = 0.1f;
         }, {-1, 0}},
        {"a catapult crew faces the missile target", "cart", false, [&](Parade& f, KVEntityUnit& u) {
             f.Own().SetBrigadeType(catapult.get());
             KVEntityCommand::VariableData point{};
             // The unit stands at the origin, so a target at (0, -4) gives the direction (0, -1)
             // once scaled to length one. The recent hit set below must not win over it.
             point.point[0] = 0;
             point.point[1] = -4;
             f.Run(capture).SetVariable(KVEntityCommandType::kMissileTarget, point);
             u.contact.hitAgeFromBrigades = 0.1f;
             u.contact.timer = 0.3f;
         }, {0, -1}},
        {"pushed by a hit", "cart", false, [](Parade&, KVEntityUnit& u) {
             u.contact.hitAgeFromOthers = 0.3f;
             // The contact timer must have reached 0.2 for the push to count; the next row stops
             // at 0.19 and gets the formation's facing.
             u.contact.timer = 0.2f;
             u.contact.pushDirection = RV3Vector(0, -1);
         }, {0, -1}},
        {"a hit, but still in contact", "cart", false, [](Parade&, KVEntityUnit& u) {
             u.contact.hitAgeFromOthers = 0.3f;
             u.contact.timer = 0.19f;
             u.contact.pushDirection = RV3Vector(0, -1);
         }, formation},
        {"a hit, but an enemy within melee range + 0.5", "cart", false, [](Parade& f, KVEntityUnit& u) {
             u.contact.hitAgeFromOthers = 0.3f;
             u.contact.timer = 0.2f;
             u.contact.pushDirection = RV3Vector(0, -1);
             u.SetCombatTarget(&f.Enemy(RV3Vector(0, 1)), &f.Enemy());
             // Written after SetCombatTarget, which sets the distance itself and would overwrite
             // an earlier value.
             u.combatTarget.distance = 0.8f;
         }, formation},
        {"a hit ship is not pushed round", "cart", true, [](Parade&, KVEntityUnit& u) {
             u.contact.hitAgeFromBrigades = 0.3f;
             u.contact.timer = 0.2f;
             u.contact.pushDirection = RV3Vector(0, -1);
         }, formation},
        {"workers face what their arrived leader captures", "cart", false, [&](Parade& f, KVEntityUnit&) {
             // The target brigade at (10, 0) gives (1, 0). The next row is the same without the
             // arrival and falls back to the formation.
             f.Own().SetArrived(true);
             f.Own().SetPendingCommand(new KVEntityCommand(&capture));
             f.Run(capture).SetTarget(KVTarget(f.world.Ref(0x40002)));
         }, {1, 0}},
        {"the same when not arrived", "cart", false, [&](Parade& f, KVEntityUnit&) {
             f.Own().SetPendingCommand(new KVEntityCommand(&capture));
             f.Run(capture).SetTarget(KVTarget(f.world.Ref(0x40002)));
         }, formation},
        {"a dummy leader: its formation", "cart", false, [&](Parade& f, KVEntityUnit& u) {
             f.Own().SetArrived(true);
             f.Own().groupSieging = true;
             f.Own().SetDummy(true);
             f.Run(capture).SetTarget(KVTarget(f.world.Ref(0x40002)));
             u.targets.facingTarget = RV3Vector(0, -1);
         }, {0, -1}},
        {"a phalangite turns to an enemy outside its melee angle", "soldier", false, [](Parade& f, KVEntityUnit& u) {
             u.SetCombatTarget(&f.Enemy(RV3Vector(0, 0.5f)), &f.Enemy());
             u.combatTarget.distance = 0.2f;
             // At (0, 1) the offset is 90 degrees from the facing. The next row's offset has the
             // cosine 0.95, about 18 degrees, and its second part is worked out to keep the length
             // at 1.
             u.combatTarget.offset = RV3Vector(0, 1);
         }, {0, 1}},
        {"a phalangite keeps its facing within the angle", "soldier", false, [](Parade& f, KVEntityUnit& u) {
             u.SetCombatTarget(&f.Enemy(RV3Vector(0.5f, 0)), &f.Enemy());
             u.combatTarget.distance = 0.2f;
             u.combatTarget.offset = RV3Vector(0.95f, std::sqrt(1 - 0.95f * 0.95f));
         }, own},
        {"a phalangite with an enemy engaged takes the brigade's facing", "soldier", false, [](Parade& f, KVEntityUnit&) {
             f.Own().engagedEnemy = &f.Enemy();
             f.Own().facing = RV3Vector(-1, 0);
         }, {-1, 0}},
        {"the same without a unit-length brigade facing", "soldier", false, [](Parade& f, KVEntityUnit&) {
             f.Own().engagedEnemy = &f.Enemy();
             f.Own().facing = RV3Vector(-0.5f, 0);
         }, formation},
        {"in combat stance: the target", "cart", false, [](Parade& f, KVEntityUnit& u) {
             u.stance.combatStance = true;
             u.SetCombatTarget(&f.Enemy(RV3Vector(0, -3)), &f.Enemy());
             u.combatTarget.offset = RV3Vector(0, -1);
         }, {0, -1}},
        {"camping: the formation, though in combat stance", "cart", false, [](Parade& f, KVEntityUnit& u) {
             u.stance.combatStance = true;
             f.Own().camping = true;
             u.SetCombatTarget(&f.Enemy(RV3Vector(0, -3)), &f.Enemy());
             u.combatTarget.offset = RV3Vector(0, -1);
         }, formation},
        {"in combat stance, a fighting enemy brigade more than 2 away", "cart", false, [](Parade& f, KVEntityUnit& u) {
             u.stance.combatStance = true;
             f.Own().engagedEnemy = &f.Enemy();
             // The unit copies its brigade's facing instead of looking at the enemy, which stands
             // on the opposite side at (10, 0).
             f.Own().facing = RV3Vector(-1, 0);
         }, {-1, 0}},
        {"the same enemy brigade 2 away", "cart", false, [](Parade& f, KVEntityUnit& u) {
             u.stance.combatStance = true;
             f.Own().engagedEnemy = &f.Enemy();
             f.Own().facing = RV3Vector(-1, 0);
             // Exactly 2 is not more than 2, so the comparison is strict and the formation's
             // facing remains.
             f.Enemy().at = RV3Vector(2, 0);
         }, formation},
    };
    for (const Case& c : cases) {
        Parade field(c.type, c.ship ? ShipFile() : SoldierFile());
        c.arrange(field, *field.unit);
        // Starts with a value that no row expects, so a GetDesiredFacing that writes nothing
        // fails.
        RV3Vector out(9, 9);
        field.unit->GetDesiredFacing(out);
        EXPECT_NEAR(out.x, c.facing.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.y, c.facing.y, 1e-5f) << c.what;
    }
}

TEST(unit_facing, TurnRatesByMoveStyleAndTheTurnRecord) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        const char* type;
        bool        ship;
        int32_t     mode;
        // Except for ships the rate is multiplied by 1 + 0.3 * randomFactor: a rider at 0.5 gets
        // 12 pi * 1.15, and on foot 20 pi becomes 14 pi at -1 and 20 pi * 1.2997 at 0.999.
        float       randomFactor;
        float       rate;  // per day
        bool        recorded;
    };
    const Case cases[] = {
        {"a ship, whatever its random factor", "cart", true, KVUnitMode::Foot, 0.9f, 4 * pi, false},
        {"a vehicle", "cart", false, KVUnitMode::Foot, 0.0f, 8 * pi, true},
        {"a rider", "soldier", false, KVUnitMode::Horseback, 0.5f, 12 * pi * 1.15f, true},
        {"on foot, random factor -1", "soldier", false, KVUnitMode::Foot, -1.0f, 14 * pi, true},
        {"on foot, random factor near 1", "soldier", false, KVUnitMode::Foot, 0.999f, 20 * pi * 1.2997f, true},
    };
    for (const Case& c : cases) {
        Parade field(c.type, c.ship ? ShipFile() : SoldierFile());
        KVEntityUnit& unit = *field.unit;
        if (c.mode != KVUnitMode::Foot) unit.SetMode(c.mode, KVUnitAction::Idle);
        unit.randomFactor = c.randomFactor;
        unit.positionChanged = false;
        const float dt = 0.001f;
        // The fastest row turns 20 pi * 1.2997 * 0.001, about 0.082 radians, far less than the
        // quarter turn of 1.571, so the full rate shows in the result.
        SetFrameAge(unit, dt);
        unit.TurnTowards(RV3Vector(0, -1));  // a quarter turn clockwise, beyond one tick's reach
        EXPECT_NEAR(std::atan2(unit.direction.y, unit.direction.x), -c.rate * dt, 1e-4f) << c.what;
        EXPECT_NEAR(std::hypot(unit.direction.x, unit.direction.y), 1.0f, 1e-6f) << c.what;
        EXPECT_TRUE(unit.positionChanged) << c.what;
        EXPECT_EQ(unit.turnSide, c.recorded ? -1.0f : 0.0f) << c.what;
        EXPECT_NEAR(unit.turnTime, c.recorded ? field.grid.game.GetGameDay() : 0.0f, 1e-6f) << c.what;
    }
    {
        Parade field;
        KVEntityUnit& unit = *field.unit;
        // A whole day at 8 pi would be four full turns, so the turn has to stop at the wanted
        // facing and not run past it.
        SetFrameAge(unit, 1.0f);
        unit.TurnTowards(RV3Vector(0, 1));
        EXPECT_NEAR(unit.direction.x, 0.0f, 1e-5f);
        EXPECT_NEAR(unit.direction.y, 1.0f, 1e-5f);
        EXPECT_EQ(unit.turnSide, 1.0f);
        unit.direction = RV3Vector(0, 0);
        unit.TurnTowards(RV3Vector(0.6f, -0.8f));
        EXPECT_NEAR(unit.direction.x, 0.6f, 1e-6f) << "a unit without a facing takes the wanted one";
        EXPECT_NEAR(unit.direction.y, -0.8f, 1e-6f);
    }
}

TEST(unit_facing, HistoriesKeepTheFiveNewestAndAverageThem) {
    Parade field;
    KVEntityUnit& unit = *field.unit;
    unit.AverageRecentMoves();
    EXPECT_EQ(unit.history.smoothedMove, RV3Vector(0, 0));
    EXPECT_EQ(unit.history.smoothedApproach, 0.0f);
    // Six pushes: the first, (100, 0), falls out.
    for (const RV3Vector& step : {RV3Vector(100, 0), RV3Vector(0, 1), RV3Vector(0, 1), RV3Vector(0, 2),
                                  RV3Vector(0, 0.5f), RV3Vector(0, 0.5f)})
        unit.PushRecentMove(step);
    ASSERT_EQ(unit.history.recentMoves.size(), 5u);
    EXPECT_EQ(unit.history.recentMoves.front(), std::make_pair(0.0f, 0.5f));
    unit.AverageRecentMoves();
    // This is the length of the summed steps over their count: (0, 1 + 1 + 2 + 0.5 + 0.5) has
    // length 5, and 5 steps give 1. The smoothed move is that sum scaled to length one. Averaging
    // the steps' lengths instead would give 1 for the cancelling pair below, not 0.
    EXPECT_NEAR(unit.history.smoothedApproach, 1.0f, 1e-6f);
    EXPECT_EQ(unit.history.smoothedMove, RV3Vector(0, 1));
    // Steps that cancel out leave the zero sum as it is.
    unit.ClearRecentMoves();
    unit.PushRecentMove({1, 0});
    unit.PushRecentMove({-1, 0});
    unit.AverageRecentMoves();
    EXPECT_EQ(unit.history.smoothedMove, RV3Vector(0, 0));
    EXPECT_EQ(unit.history.smoothedApproach, 0.0f);

    for (int i = 0; i < 7; ++i) unit.PushRecentFacing({static_cast<float>(i), 1});
    EXPECT_EQ(unit.history.recentFacings.size(), 5u);
    unit.AverageRecentFacings();
    // Of the x values 0 to 6 the five newest, 2 to 6, remain and add up to 20, with 5 for y; the
    // sum is then scaled to length one.
    const float length = std::hypot(2 + 3 + 4 + 5 + 6, 5.0f);
    EXPECT_NEAR(unit.history.smoothedFacing.x, 20 / length, 1e-6f);
    EXPECT_NEAR(unit.history.smoothedFacing.y, 5 / length, 1e-6f);
    unit.ClearRecentFacings();
    EXPECT_TRUE(unit.history.recentFacings.empty());
    EXPECT_EQ(unit.history.recentMoves.size(), 2u);
}
