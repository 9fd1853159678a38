// The turret: its definition and construction, the target it picks inside its arc and range, the
// bow's bounded turn, and the shot's damage, kill, missile and sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "../units/UnitBattlefield.h"
#include "BuildingKinds.h"
#include "game/cities/KVEntityTurret.h"
#include "game/cities/KVEntityTurretType.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/core/RV3Exception.h"

using namespace kvbattletest;
using Turret = KVEntityTurret;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Builds one turret definition. An empty bow string leaves out the whole bowmeshent element
// instead of writing an empty one, which is how the "nobow" type comes to have no bow mesh.
std::string TurretMarkup(const char* name, const char* bow) {
    return std::string("<entity><class>turret</class><type>") + name +
           "</type><scale type=\"float\">2</scale><pivotoffset type=\"float\">0.5</pivotoffset>"
           "<baseheight type=\"float\">0.25</baseheight>"
           "<missileent type=\"stringlist\">missile, stone</missileent>"
           "<basemeshent type=\"stringlist\">objectmesh, soldierlod</basemeshent>" +
           (*bow ? std::string("<bowmeshent type=\"stringlist\">") + bow + "</bowmeshent>" : std::string()) +
           "<skeletonent type=\"stringlist\">skeleton, soldierbones</skeletonent>"
           "<firesound>steps</firesound><rewindsound>clank</rewindsound></entity>";
}

// A city of faction 1 at war with faction 2 on a field of 3 x 3 patches, with a turret on its wall
// at (17, 17) facing west (-1, 0); city range 5, catapult damage 30.
struct Wall : SoldierField {
    // Load returns its error text, so an empty string means that the missile and both turret types
    // were read. The lookup of "tower" at the end depends on that.
    Wall() : SoldierField(3, 3) {
        EXPECT_EQ(Load("<entity><class>missile</class><type>stone</type></entity>" + TurretMarkup("tower", "objectmesh, soldierlod") +
                       TurretMarkup("nobow", "")),
                  "");
        grid.host.app.SetEntityManager(&entities);
        // The tuning is copied, changed and set back, so the values not named here keep what the
        // game had.
        KVTuning tuning = grid.game.GetTuning();
        tuning.cityCatapultRange = 5.0f;
        // The fort's range differs from the city's 5 so that a turret's range shows which of the
        // two it took.
        tuning.fortCatapultRange = 8.0f;
        tuning.catapultUnitDamage = 30.0f;
        grid.game.SetTuning(tuning);
        city = &cities.Add(new kvbuildingtest::TestCity(grid.app), 0x101);
        city->SetOwnFaction(1);
        type = static_cast<KVEntityTurretType*>(entities.FindEntityType("turret", "tower", KVEntityTurretType::kClassId));
    }
    // Members are destroyed before the base class that holds the game. Clearing the turrets here
    // ends them while the city, the soldier type and the other members they may refer to still
    // exist.
    ~Wall() { grid.game.GetTurrets().Clear(); }

    // Puts a turret of the "tower" type on the city's wall at kAt. The game owns it, so the
    // reference holds until the turret is removed or the list is cleared. An arcAngle of kPi
    // leaves no direction out, and tests that are not about the arc use it.
    Turret& Place(float arcAngle, RV3Vector facing = {-1, 0}) {
        type->AddInstance();
        Turret& turret = *grid.game.AddTurret(std::make_unique<Turret>(grid.app, type));
        EXPECT_EQ(turret.Init(cities.Ref(0x101), kAt, 1.0f, arcAngle, facing), 1);
        return turret;
    }
    // A lone soldier of the faction at the point.
    KVEntityUnit& Soldier(int32_t faction, RV3Vector at, KVBrigadeType* kind = nullptr) {
        return *AddBrigade(faction, kind ? *kind : spearmen, "spearman", 1, 1, at, {1, 0}).units[0];
    }
    // A tick of the game's clock (frameMs of game time), then the turret's think over it.
    void ThinkAlone(Turret& turret, float frameMs) {
        grid.game.StepWorld(KVFrameStep::ClockOnly(frameMs));
        turret.Think(frameMs / grid.game.GetTuning().msecInDay);
    }

    const RV3Vector     kAt{17.0f, 17.0f};
    SoldierType         spearmen{10.0f, 0.0f, 0.0f};
    TestWorld           cities{grid.game};
    KVCmdObject*        city = nullptr;
    KVEntityTurretType* type = nullptr;
};

// Spearmen whose brigade holds off that share of missile damage.
struct Shielded : SoldierType {
    explicit Shielded(float defence) : SoldierType(10.0f, 0.0f, 0.0f) {
        SetConstant(KVBrigadeType::kMissileDefence, defence);
    }
};

}  // namespace

TEST(turret, ReadsItsDefinitionAndRefusesAMissingBowMesh) {
    Wall wall;
    ASSERT_NE(wall.type, nullptr);
    EXPECT_FLOAT_EQ(wall.type->scale, 2.0f);
    EXPECT_FLOAT_EQ(wall.type->pivotOffset, 0.5f);
    EXPECT_FLOAT_EQ(wall.type->baseHeight, 0.25f);
    // The list "missile, stone" gives the class first and the type name second.
    EXPECT_EQ(wall.type->missileEntity.typeName, "stone");
    EXPECT_EQ(wall.type->fireSound, wall.sounds.Group("steps"));
    EXPECT_EQ(wall.type->rewindSound, wall.sounds.Group("clank"));
    EXPECT_TRUE(wall.type->IsA(KVEntityTurretType::kClassId));

    Turret& turret = wall.Place(kPi);
    EXPECT_TRUE(turret.IsKindOf(KVWorldObject::kTypeTurret));
    EXPECT_FALSE(turret.IsKindOf(KVWorldObject::kTypeAny));
    EXPECT_EQ(turret.GetTracked().Get(), &turret);
    EXPECT_EQ(turret.GetID() & 0xFFFF0000u, KVWorldObject::kTransientIdOrMask);
    EXPECT_FLOAT_EQ(turret.range, 5.0f);  // a city's
    // The height given to Init, 1.0, plus the type's baseHeight of 0.25; GetBaseHeight returns the
    // 1.0 alone.
    EXPECT_FLOAT_EQ(turret.height, 1.25f);
    EXPECT_FLOAT_EQ(turret.GetBaseHeight(), 1.0f);
    // Facing (-1, 0) is west, an angle of pi.
    EXPECT_FLOAT_EQ(turret.facingAngle, kPi);

    auto* nobow = static_cast<KVEntityTurretType*>(wall.entities.FindEntityType("turret", "nobow", KVEntityTurretType::kClassId));
    try {
        // The constructor itself throws, so no turret exists afterwards and none has to be taken
        // off the game's list. The names in the message are blank because this type's definition
        // has no bowmeshent.
        Turret broken(wall.grid.app, nobow);
        FAIL() << "made a turret without a bow mesh";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create turret bow mesh (, )");
    }
}

TEST(turret, ChoosesTheEnemyInsideItsArcNearestThreeQuartersOfItsRange) {
    Wall wall;
    // The ideal distance is 0.75 * 5 = 3.75, and the candidate closest to it wins. The soldier to
    // the east is 3 off, a gap of 0.75, and would beat near with its gap of 2.25 if the arc did
    // not rule him out. The neutral one stands at exactly 3.75 and would beat everyone if faction
    // 0 counted.
    Turret& turret = wall.Place(kPi / 4.0f);
    KVEntityUnit& behind = wall.Soldier(2, {20.0f, 17.0f});     // east: outside the arc
    KVEntityUnit& near = wall.Soldier(2, {15.5f, 17.0f});       // 1.5 off: |1.5 - 3.75|
    KVEntityUnit& best = wall.Soldier(2, {13.0f, 17.5f});       // about 4.03 off, inside 45 degrees
    KVEntityUnit& neutral = wall.Soldier(0, {13.25f, 17.0f});   // faction 0 is never shot at
    (void)behind;
    (void)neutral;
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), &best);
    EXPECT_FLOAT_EQ(turret.searchTimer, 0.0f);
    // best is 4 west and 0.5 across, so about 4.03 away: a gap of 0.28 from the ideal 3.75.
    EXPECT_NEAR(turret.targetDistance, std::hypot(4.0f, 0.5f), 1e-4f);

    // A truce spares them all; near is then the only enemy left once the relation returns.
    wall.grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Truce;
    // He now stands about 12 away. With him gone, the null target below shows that the truce also
    // protects near, who is still in range and inside the arc.
    best.position = RV3Vector(5.0f, 17.5f);  // out of range: the brigade's nearest unit is no candidate
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), nullptr);
    wall.grid.game.GetFactionRelation(1, 2).status = KVEntityFaction::FactionRelation::Status::Hostile;
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), &near);
}

TEST(turret, RangePlusOneCountsAsInRangeButIsDroppedAtTheNextChoice) {
    Wall wall;
    // With range 5 and the turret at x = 17, the unit's x gives the distance: 14 is 3 off, 11 is
    // 6, 12 is exactly 5, and 12.01 is 4.99.
    Turret& turret = wall.Place(kPi);
    KVEntityUnit& unit = wall.Soldier(2, {14.0f, 17.0f});
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    ASSERT_EQ(turret.GetTarget(), &unit);
    unit.position = RV3Vector(11.0f, 17.0f);  // exactly range + 1
    // Zeroing the timer makes the next 0.1 of a day too short for a choice, so the target is kept
    // from the earlier one.
    turret.searchTimer = 0.0f;
    wall.ThinkAlone(turret, 0.1f * wall.grid.game.GetTuning().msecInDay);  // no choice runs
    EXPECT_EQ(turret.GetTarget(), &unit);
    EXPECT_TRUE(turret.IsReady());  // not shown: no aim needed
    // A shot is still allowed at a distance of 6, which is range + 1 inclusive; the choice below
    // uses the strict limit and drops the same target.
    EXPECT_TRUE(turret.Fire());
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), nullptr);  // kept only below range + 1, chosen only below range
    unit.position = RV3Vector(12.0f, 17.0f);  // exactly range
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), nullptr);
    // At 4.99 the unit is just below the range and can be chosen again.
    unit.position = RV3Vector(12.01f, 17.0f);
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), &unit);

    // Out of supply it lets go and raises its bow.
    turret.supplyState = Turret::kOutOfSupply;
    turret.shown = true;
    wall.ThinkAlone(turret, 100.0f);
    EXPECT_EQ(turret.GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(turret.targetPitch, Turret::kRaisedPitch);
    EXPECT_FALSE(turret.IsReady());
}

// The turn rate is the larger of the remaining gap and pi/4, in radians per second, and the step
// stops at the goal. A gap of 2 over 0.5 s moves 1. A gap of 0.5 is under pi/4, so 0.1 s moves
// pi/40. A gap of 0.1 over a full second would overshoot at pi/4 and ends at 0.1.
TEST(turret, TurnsItsBowAtTheGapPerSecondAndAtLeastAQuarterPi) {
    struct Case {
        const char* what;
        float       goal;
        float       ms;
        float       expected;
    };
    const Case cases[] = {
        {"a large turn closes in about one second", 2.0f, 500.0f, 1.0f},
        {"a small one turns at pi/4 a second", 0.5f, 100.0f, kPi / 40.0f},
        {"never past the goal", 0.1f, 1000.0f, 0.1f},
        {"turning back the other way", -2.0f, 500.0f, -1.0f},
    };
    for (const Case& c : cases) {
        // A new turret for each case starts with its yaw at 0, so the goal is also the gap.
        Wall wall;
        Turret& turret = wall.Place(kPi);
        turret.shown = true;
        turret.supplyState = Turret::kIdle;  // the bow turns toward facingAngle
        // Replaces the angle of pi that Init took from the facing.
        turret.facingAngle = c.goal;
        wall.sounds.played.clear();
        wall.ThinkAlone(turret, c.ms);
        EXPECT_NEAR(turret.yaw, c.expected, 1e-4f) << c.what;
        // Yaw 0 points the bow along -x, hence the minus sign.
        EXPECT_NEAR(turret.aimDir.x, -std::cos(turret.yaw), 1e-5f) << c.what;
        EXPECT_TRUE(turret.dirty) << c.what;  // aiming marks the matrices stale again
        // The pivot sound is expected while yaw or pitch is still more than 0.01 from its goal
        // after the step. In the case that reaches its yaw goal, the pitch alone decides.
        const bool pivoting = std::fabs(turret.yaw - c.goal) > 0.01f || std::fabs(turret.pitch - Turret::kRaisedPitch) > 0.01f;
        EXPECT_EQ(!wall.sounds.played.empty() && wall.sounds.played.back().sound == Turret::kPivotSound, pivoting) << c.what;
    }
}

TEST(turret, FireDealsCatapultDamageLessDefenceHalvedByFlagAndForest) {
    struct Case {
        const char* what;
        float       defence;
        bool        halfFlag;
        bool        forest;
        float       health;
        float       expected;
        bool        ship = false;
    };
    const Case cases[] = {
        {"plain", 0.0f, false, false, 100.0f, 70.0f},
        {"a quarter held off", 0.25f, false, false, 100.0f, 77.5f},
        {"half-damage flag", 0.0f, true, false, 100.0f, 85.0f},
        {"forest", 0.0f, false, true, 100.0f, 85.0f},
        {"both halvings", 0.0f, true, true, 100.0f, 92.5f},
        {"exactly the damage survives at 0", 0.0f, false, false, 30.0f, 0.0f},
        {"less than the damage is killed", 0.0f, false, false, 29.0f, -51.0f},
        // A ship takes the damage whole, past its defence and halvings, and the turret never kills it.
        {"a ship", 0.25f, true, true, 20.0f, -10.0f, true},
    };
    // The id 31 is the one passed to AddBuff below. The type is declared outside the loop so that
    // it exists through every case.
    kvworldtest::TestBuffType forest(31, 0.0f);
    for (const Case& c : cases) {
        Wall wall;
        Shielded kind(c.defence);
        Turret& turret = wall.Place(kPi);
        KVEntityUnit& unit = wall.Soldier(2, {14.0f, 17.0f}, kind.get());
        unit.health = c.health;
        KVUnitMode* mode = unit.GetCurrentMode();
        ASSERT_NE(mode, nullptr);
        const int32_t style = mode->moveStyle;
        // The style is written into the unit's own mode object and put back at the end of the
        // case.
        if (c.ship) mode->moveStyle = KVUnitMode::StyleShip;
        KVBrigade& brigade = *unit.brigade.Get();
        // The flag is added to those already set, so the brigade keeps its others.
        if (c.halfFlag) brigade.SetFlags(brigade.GetFlags() | KVBrigade::kFlagHalfDamage);
        if (c.forest) brigade.AddBuff(31, 1.0f, -1.0f);
        // Fire needs a target, so the choice has to run first. The turret is not shown, so it can
        // shoot without turning its bow.
        wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
        ASSERT_EQ(turret.GetTarget(), &unit) << c.what;
        EXPECT_TRUE(turret.Fire()) << c.what;
        EXPECT_FLOAT_EQ(unit.health, c.expected) << c.what;
        mode->moveStyle = style;
    }
}

TEST(turret, AKillRetargetsAtOnceAndAShotSeenLaunchesAMissileAndQueuesItsSounds) {
    Wall wall;
    // The game base makes its camera before it asks for the root window, which this application lacks.
    EXPECT_THROW(wall.grid.game.RV3Game::Initialize(), RV3Exception);
    ASSERT_NE(wall.grid.app->GetGameCamera(), nullptr);
    wall.grid.app->GetGameCamera()->SetPosition(gfx9::D3DXVECTOR3(17.0f, 5.0f, 17.0f));
    Turret& turret = wall.Place(kPi);
    // At 3.75 he is exactly at the ideal distance, so he is taken before the second, who is 2 off.
    KVEntityUnit& first = wall.Soldier(2, {13.25f, 17.0f});
    KVEntityUnit& second = wall.Soldier(2, {15.0f, 17.0f});
    // Below the damage of 30, so the first shot kills.
    first.health = 10.0f;
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    ASSERT_EQ(turret.GetTarget(), &first);
    turret.shown = true;
    // A shown turret must have its bow on the target before it is ready. Copying the direction
    // stands in for the turn that Think would make over several frames.
    turret.aimDir = turret.targetDir;  // aimed
    wall.sounds.soundTimeMs = 1000.0;
    // Emptied so that the count below is this shot's missile alone.
    wall.grid.game.GetMissiles().Clear();
    EXPECT_TRUE(turret.Fire());
    EXPECT_FLOAT_EQ(first.health, -51.0f);
    // No Think runs between the shot and this check, so the new target was chosen inside Fire.
    EXPECT_EQ(turret.GetTarget(), &second);
    EXPECT_FLOAT_EQ(turret.searchTimer, 0.0f);
    EXPECT_EQ(wall.grid.game.GetMissiles().Size(), 1u);
    EXPECT_EQ(turret.GetConditionValue(Turret::kShotSound), 1.0f);
    ASSERT_EQ(wall.sounds.groupQueued.size(), 2u);
    EXPECT_EQ(wall.sounds.groupQueued[0].soundEvent, 24);
    // Sounds are queued against the sound clock, set to 1000 above: the shot comes 100 ms later
    // and the rewind 500 ms later.
    EXPECT_DOUBLE_EQ(wall.sounds.groupQueued[0].timeMs, 1100.0);
    EXPECT_EQ(wall.sounds.groupQueued[0].group, wall.sounds.Group("steps"));
    EXPECT_DOUBLE_EQ(wall.sounds.groupQueued[1].timeMs, 1500.0);
    EXPECT_EQ(wall.sounds.groupQueued[1].group, wall.sounds.Group("clank"));

    wall.grid.game.RemoveTurret(turret.selfRef);
    EXPECT_EQ(wall.grid.game.GetTurrets().Size(), 0u);
}

TEST(turret, LetsGoOfASurrenderedBrigadeAndNeverShootsAtSlavesOrCaravans) {
    // Declared before the wall so that it is destroyed after it, and the brigade made from it
    // never outlives its type.
    std::unique_ptr<KVBrigadeType> caravans = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Caravan, 1.0f);
    Wall wall;
    Turret& turret = wall.Place(kPi);
    auto& side = wall.AddBrigade(2, wall.spearmen, "spearman", 1, 1, {14.0f, 17.0f}, {1, 0});
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    ASSERT_EQ(turret.GetTarget(), side.units[0]);
    // The brigade stays 3 away, in range and in the arc, so only its captive state can explain the
    // lost target. It is dropped on surrender and not taken up again as a slave.
    for (const auto state : {KVBrigade::BrigadeCaptiveState::Surrendered, KVBrigade::BrigadeCaptiveState::Slave}) {
        side.brigade->SetCaptive(state);
        wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
        EXPECT_EQ(turret.GetTarget(), nullptr) << static_cast<int>(state);
    }
    // About 3.16 away and free, so its subclass is what keeps it from being chosen; the slaves are
    // still on the field too.
    wall.AddBrigade(2, *caravans, "spearman", 1, 1, {14.0f, 18.0f}, {1, 0});
    wall.ThinkAlone(turret, 0.6f * wall.grid.game.GetTuning().msecInDay);
    EXPECT_EQ(turret.GetTarget(), nullptr);
}
