// Where a brigade stands: its region, its plates, its position and facing, what it sees and
// discovers, its status buffs, crowding and front, and the scheduler's and think's small tests.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../session/NavigationFixture.h"
#include "RecordBrigade.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/core/RV3Exception.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;
using Buff     = KVEntityBuff::BuffType;

struct Plate : KVPressurePlate {
    Plate(RV3Vector origin, float radius) : origin(origin), radius(radius) {}
    const RV3Vector& GetOrigin() const override { return origin; }
    float GetRadius() const override { return radius; }
    RV3Vector origin;
    float     radius;
};

struct CountingCallback : KVPressurePlateCallback {
    explicit CountingCallback(int& steps) : steps(steps) {}
    void OnStep(const KVPressurePlateEvent&) override { ++steps; }
    std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate&) const override {
        return std::make_unique<CountingCallback>(steps);
    }
    int& steps;
};

class brigaderegion : public ::testing::Test, protected RecordTypes {
protected:
    brigaderegion() {
        for (int32_t type = 0; type < Buff::kBuffTypeCount; ++type)
            buffTypes.push_back(std::make_unique<kvworldtest::TestBuffType>(type, 0.0f));
        world.session.AddFaction("player");
        world.session.AddFaction("rivals");
        world.game.GetFactionTable().SetPlayerFactionIndex(0);
        world.game.MakePathRegionGraph();
        for (KVPathRegion* region : {world.field, world.deadEnd})
            world.game.GetRegionIndex().GetRegionTrees()[KVGame::kOpenRegionTree].Insert(
                region->GetCentre().x, region->GetCentre().y, region->GetRadius(), region);
    }
    RecordBrigade& Make(KVBrigadeType& type, RV3Vector at, uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&world.session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        brigade->PlaceAt(at);
        return *brigade;
    }
    static bool Lists(const KVPathRegion& region, const KVBrigade& brigade) {
        for (const KVPathRegion::ObjectRef& entry : region.GetBrigades())
            if (entry.Get() == &brigade) return true;
        return false;
    }

    RecordType& hoplites = NewType(Subclass::None, 5.0f);
    std::vector<std::unique_ptr<kvworldtest::TestBuffType>> buffTypes;
    kvtest::NavigationWorld world;
};

TEST_F(brigaderegion, ARegionIsTakenWhereTheBrigadeStandsAndKeptWhenNoRegionLiesThere) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    brigade.UpdateRegion();
    EXPECT_EQ(brigade.GetPathRegion(), world.field);
    EXPECT_TRUE(Lists(*world.field, brigade));
    EXPECT_FALSE(brigade.GetNearbyRegions().empty());

    ASSERT_TRUE(brigade.SetPosition(RV3Vector(6.0f, 8.0f)));
    EXPECT_EQ(world.field->GetBrigades().size(), 1u);

    // Between the dead end (z 4-5) and the field (z 6-11) lies no region.
    brigade.PlaceAt(RV3Vector(5.0f, 5.5f));
    EXPECT_THROW(brigade.UpdateRegion(), RV3Exception);
    EXPECT_EQ(brigade.GetPathRegion(), world.field);
    EXPECT_TRUE(Lists(*world.field, brigade));
    try {
        brigade.UpdateRegion();
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Error setting brigade region. Region not found at pos (5.00, 5.50)"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(brigaderegion, ABlockedPointChangesNothing) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(0.5f, 2.5f));
    brigade.UpdateRegion();
    ASSERT_EQ(brigade.GetPathRegion(), world.chain[0]);
    EXPECT_FALSE(brigade.SetPosition(RV3Vector(1.5f, 2.5f)));  // the sea, for a land brigade
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_EQ(at, RV3Vector(0.5f, 2.5f));
    EXPECT_EQ(brigade.GetStepTotal(), 0.0f);
    EXPECT_EQ(brigade.GetPathRegion(), world.chain[0]);
    EXPECT_TRUE(brigade.SetPosition(RV3Vector(2.5f, 2.5f)));  // the shore
    EXPECT_EQ(brigade.GetPathRegion(), world.chain[2]);
    EXPECT_FALSE(Lists(*world.chain[0], brigade));
    EXPECT_FLOAT_EQ(brigade.GetStepTotal(), 4.0f);  // squared lengths
}

TEST_F(brigaderegion, ABrigadeInNoRegionYetStepsOntoTheMap) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    ASSERT_EQ(brigade.GetPathRegion(), nullptr);
    EXPECT_TRUE(brigade.SetPosition(RV3Vector(5.5f, 8.0f)));
    EXPECT_EQ(brigade.GetPathRegion(), world.field);
    EXPECT_TRUE(Lists(*world.field, brigade));
}

TEST_F(brigaderegion, APlateHoldsTheBrigadeOutToItsRadiusAndTellsItsCallbacksOnceWhenLeft) {
    int steps = 0;
    Plate plate(RV3Vector(5.0f, 8.0f), 2.0f);
    plate.AddCallback(std::make_unique<CountingCallback>(steps));
    world.field->GetPressurePlates().push_back(&plate);
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    brigade.UpdateRegion();
    ASSERT_TRUE(plate.AddBrigade(brigade));
    ASSERT_EQ(brigade.GetPressurePlates().size(), 1u);
    brigade.AddPressurePlate(&plate);
    EXPECT_EQ(brigade.GetPressurePlates().size(), 1u);

    brigade.PlaceAt(RV3Vector(7.0f, 8.0f));
    brigade.UpdateRegion();
    EXPECT_NE(brigade.FindPressurePlate(&plate), brigade.GetPressurePlates().end());
    EXPECT_EQ(steps, 0);
    brigade.PlaceAt(RV3Vector(7.0001f, 8.0f));
    brigade.UpdateRegion();
    brigade.UpdateRegion();
    EXPECT_EQ(brigade.FindPressurePlate(&plate), brigade.GetPressurePlates().end());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(plate.GetBrigades().empty());
    world.field->GetPressurePlates().clear();
}

TEST_F(brigaderegion, ChargingCavalryGainsChargeOnlyMovingStraightOn) {
    RecordType& riders = NewType(Subclass::None, 5.0f);
    riders.SetMoveStyle(KVBrigadeType::kMoveStyleCavalry);
    RecordBrigade& brigade = Make(riders, RV3Vector(2.0f, 8.0f));
    brigade.UpdateRegion();
    brigade.SetFacingDirect(RV3Vector(1.0f, 0.0f));
    brigade.SetCharging(true);
    kvworldtest::SetFrameAge(brigade, 0.1f);
    ASSERT_TRUE(brigade.SetPosition(RV3Vector(2.4f, 8.0f)));
    EXPECT_NEAR(brigade.GetChargeLevel(), 0.2f, 1e-5f);
    ASSERT_TRUE(brigade.SetPosition(RV3Vector(2.4f, 8.4f)));
    EXPECT_NEAR(brigade.GetChargeLevel(), 0.2f, 1e-5f);
    ASSERT_TRUE(brigade.SetPosition(RV3Vector(2.0f, 8.4f)));
    EXPECT_NEAR(brigade.GetChargeLevel(), 0.2f, 1e-5f);
    for (int step = 0; step < 4; ++step) ASSERT_TRUE(brigade.SetPosition(RV3Vector(3.0f + step, 8.4f)));
    EXPECT_EQ(brigade.GetChargeLevel(), 1.0f);
}

TEST_F(brigaderegion, AReversalTurnsTheFormationsUnlessTheUnitsArePlacedAnew) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    brigade.SetFacingDirect(RV3Vector(0.0f, 1.0f));
    brigade.SetFacing(RV3Vector(0.0f, -1.0f), true, true);
    EXPECT_EQ(brigade.placements, 1);
    EXPECT_EQ(brigade.GetTargetFacing(), RV3Vector(0.0f, -1.0f));
    brigade.SetFacing(RV3Vector(0.0f, -1.0f), false, true);
    EXPECT_EQ(brigade.placements, 1);  // no change of facing
}

TEST_F(brigaderegion, VariablesReadTheWaterAndTheTableAndNothingWhileUncachedOrCarried) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    brigade.UpdateRegion();
    EXPECT_EQ(brigade.GetConditionValue(' '), 1.0f);
    EXPECT_EQ(brigade.GetConditionValue('!'), 0.0f);
    EXPECT_EQ(brigade.GetConditionValue('#'), 0.0f);  // not cached
    EXPECT_EQ(brigade.GetConditionValue(54), 0.0f);
    EXPECT_EQ(brigade.GetConditionValue(200), 0.0f);
    EXPECT_EQ(brigade.GetLastOrderPoint(), RV3Vector(5.0f, 8.0f));
}

TEST_F(brigaderegion, ANewCellBringsTheSightUpToDateAndThePlayersArmedBrigadeDiscoversItsRegion) {
    auto region = std::make_unique<KVMapRegion>();
    region->SetOutline(kvtest::NavigationWorld::Square(0.0f, 6.0f, 11.0f, 11.0f));
    KVMapRegion& fields = world.game.GetRegionIndex().AddMapRegion(std::move(region));
    hoplites.SetConstant(KVBrigadeType::kViewRange, 20.0f);
    RecordBrigade& rivals = Make(hoplites, RV3Vector(5.0f, 8.0f));
    rivals.SetOwnFaction(1);
    rivals.UpdateRegionAndVisibility();
    EXPECT_FALSE(fields.m_discovered);
    EXPECT_FALSE(rivals.GetWorldPatches().empty());

    RecordType& workers = NewType(Subclass::Worker, 0.0f);
    RecordBrigade& unarmed = Make(workers, RV3Vector(5.0f, 8.0f));
    unarmed.UpdateRegionAndVisibility();
    EXPECT_FALSE(fields.m_discovered);

    RecordBrigade& scouts = Make(hoplites, RV3Vector(5.0f, 8.0f));
    scouts.UpdateRegionAndVisibility();
    EXPECT_TRUE(fields.m_discovered);
    EXPECT_TRUE(scouts.IsVisibilityDirty());
}

TEST_F(brigaderegion, StatusBuffsFollowTheState) {
    RecordType& ships = NewType(Subclass::Trireme, 5.0f);
    RecordType& campers = NewType(Subclass::None, 5.0f);
    ships.SetFlag("waterunit", true);
    campers.SetConstant(KVBrigadeType::kCostPerDay, 0.0f);
    struct Case {
        const char* what;
        int32_t     buff;
        std::function<void(RecordBrigade&)> set;
        RecordType* type;
        bool        on;
    };
    const std::vector<Case> cases = {
        {"sprinting", Buff::kSprinting, [](RecordBrigade& b) { b.SetSprint(true, 0.5f); }, &hoplites, true},
        {"rested", Buff::kSprinting, [](RecordBrigade& b) { b.SetSprint(false, 1.0f); }, &hoplites, false},
        {"tired", Buff::kSprinting, [](RecordBrigade& b) { b.SetSprint(false, 0.99f); }, &hoplites, true},
        {"ai", Buff::kAIControl, [](RecordBrigade& b) { b.SetFlagBits(KVBrigade::kFlagAIControl); }, &hoplites, true},
        {"flanked", Buff::kFlankingPenalty, [](RecordBrigade& b) { b.flanking = 0.3f; }, &hoplites, true},
        {"camping", Buff::kCamping, [](RecordBrigade& b) { b.SetCampProgress(0.5f); }, &hoplites, true},
        {"surrender", Buff::kSurrender, [](RecordBrigade& b) { b.SetCaptive(Captive::Surrendered); }, &hoplites, true},
        {"routing", Buff::kRouting, [](RecordBrigade& b) { b.SetCaptive(Captive::Routing); }, &hoplites, true},
        {"normal", Buff::kRouting, [](RecordBrigade&) {}, &hoplites, false},
        {"low morale", Buff::kLowMorale, [](RecordBrigade& b) { b.SetMorale(0.4f); }, &hoplites, true},
        {"morale", Buff::kLowMorale, [](RecordBrigade& b) { b.SetMorale(0.5f); }, &hoplites, false},
        {"no supply", Buff::kNoSupply, [](RecordBrigade&) {}, &hoplites, true},
        {"defence", Buff::kDefenseBonus, [](RecordBrigade& b) { b.SetFlagBits(KVBrigade::kFlagHalfDamage); }, &hoplites, true},
        {"melee", Buff::kLockedInCombat, [](RecordBrigade& b) { b.SetFlagBits(KVBrigade::kFlagInMelee); }, &hoplites, true},
        {"routing melee", Buff::kLockedInCombat,
         [](RecordBrigade& b) { b.SetFlagBits(KVBrigade::kFlagInMelee); b.SetCaptive(Captive::Routing); }, &hoplites, false},
        {"level up", Buff::kLevelUp, [](RecordBrigade& b) { b.SetSkills(5, 1); }, &hoplites, true},
        {"level up short", Buff::kLevelUp, [](RecordBrigade& b) { b.SetSkills(4, 1); }, &hoplites, false},
        {"level 4", Buff::kLevelUp, [](RecordBrigade& b) { b.SetSkills(100, 4); }, &hoplites, false},
        {"ship at sea", Buff::kShipBeached, [](RecordBrigade& b) { b.SetPathRegion(nullptr); }, &ships, false},
        {"homeless", Buff::kHomeless, nullptr, &hoplites, true},
    };
    world.game.EditTuning().skillCosts = {{{3, 5, 8, 12}, {3, 5, 8, 12}, {3, 5, 8, 12}, {3, 5, 8, 12}}};
    for (const Case& c : cases) {
        RecordBrigade& brigade = Make(*c.type, RV3Vector(5.0f, 8.0f));
        if (c.set) c.set(brigade);
        else {
            RecordBrigade& home = Make(hoplites, RV3Vector(1.0f, 8.0f));
            home.SetOwnFaction(1);
            brigade.SetHome(home.Ref());
        }
        brigade.UpdateStatus();
        EXPECT_EQ(brigade.HasBuff(c.buff), c.on) << c.what;
    }
    // A ship on the shore, in no container, is beached.
    RecordBrigade& ship = Make(ships, RV3Vector(2.5f, 2.5f));
    ship.UpdateRegion();
    ship.UpdateStatus();
    EXPECT_TRUE(ship.HasBuff(Buff::kShipBeached));
}

TEST_F(brigaderegion, RecruitingNeedsMissingUnitsAndASource) {
    RecordType& recruits = NewType(Subclass::None, 5.0f);
    recruits.SetConstant(KVBrigadeType::kRecruitsPerMan, 1.0f);
    recruits.SetBaseUnits(40);
    RecordBrigade& full = Make(recruits, RV3Vector(5.0f, 8.0f), 40);
    full.SetPathHome(full.Ref());
    full.UpdateStatus();
    EXPECT_FALSE(full.HasBuff(Buff::kRecruiting) || full.HasBuff(Buff::kRecruitsPending) ||
                 full.HasBuff(Buff::kRecruitsBlocked));
    RecordBrigade& supplied = Make(recruits, RV3Vector(5.0f, 8.0f), 5);
    supplied.SetPathHome(supplied.Ref());
    supplied.UpdateStatus();
    EXPECT_TRUE(supplied.HasBuff(Buff::kRecruiting));
    supplied.SetFlagBits(KVBrigade::kFlagRecruitsPending);
    supplied.UpdateStatus();
    EXPECT_FALSE(supplied.HasBuff(Buff::kRecruiting));
    EXPECT_TRUE(supplied.HasBuff(Buff::kRecruitsPending));
    RecordBrigade& cut = Make(recruits, RV3Vector(5.0f, 8.0f), 5);
    cut.SetFlagBits(KVBrigade::kFlagHomeInReach);
    cut.UpdateStatus();
    EXPECT_TRUE(cut.HasBuff(Buff::kRecruitsBlocked));
}

TEST_F(brigaderegion, FriendsOfOtherGroupsCrowdEachOtherAndAGroupDoesNot) {
    RecordBrigade& a = Make(hoplites, RV3Vector(5.0f, 8.0f));
    RecordBrigade& b = Make(hoplites, RV3Vector(5.0f, 8.0f));
    for (RecordBrigade* brigade : {&a, &b}) {
        brigade->SetRadius(1.0f);
        brigade->UpdateRegion();
    }
    a.UpdateCrowding();
    EXPECT_FLOAT_EQ(a.GetCrowding(), 1.0f);
    EXPECT_TRUE(a.HasBuff(Buff::kCrowded));
    kvworldtest::LinkBrigades(a, KVBrigade::GroupLinkNext, b);
    a.UpdateCrowding();
    b.UpdateCrowding();
    EXPECT_EQ(a.GetCrowding(), 0.0f);
    EXPECT_FALSE(a.HasBuff(Buff::kCrowded));
    EXPECT_FALSE(b.HasBuff(Buff::kCrowded));
}

TEST_F(brigaderegion, TheFrontHoldsWhileStrongEnemiesStandWithin45Degrees) {
    RecordBrigade& brigade = Make(hoplites, RV3Vector(5.0f, 8.0f));
    brigade.SetFacingDirect(RV3Vector(1.0f, 0.0f));
    brigade.SetCachedFlag();
    brigade.SetTimers(0.01f, 5.0f, 5.0f);
    brigade.threat = 10.0f;
    for (const auto& [degrees, held] : std::vector<std::pair<float, bool>>{{45.0f, true}, {46.0f, false}}) {
        const float radians = degrees * 3.14159265f / 180.0f;
        RecordBrigade& enemy = Make(hoplites, RV3Vector(5.0f + 2.0f * std::cos(radians), 8.0f + 2.0f * std::sin(radians)));
        enemy.SetOwnFaction(1);
        enemy.threat = 5.0f;
        RecordBrigade& fresh = Make(hoplites, RV3Vector(5.0f, 8.0f));
        fresh.SetFacingDirect(RV3Vector(1.0f, 0.0f));
        fresh.SetCachedFlag();
        fresh.SetTimers(0.01f, 5.0f, 5.0f);
        fresh.threat = 10.0f;
        fresh.AddContact(enemy.Ref(), 0.0f);
        fresh.UpdateFrontHeld();
        EXPECT_EQ(fresh.IsFrontHeld(), held) << degrees;
    }
    brigade.UpdateFrontHeld();
    EXPECT_TRUE(brigade.IsFrontHeld());
}

TEST_F(brigaderegion, ALoneDummyLeavesTheSchedulerAndCollapseWaitsThreeOrFiveDays) {
    RecordBrigade& dummy = Make(hoplites, RV3Vector(5.0f, 8.0f));
    RecordBrigade& follower = Make(hoplites, RV3Vector(5.0f, 8.0f));
    dummy.SetDummyFlag(true);
    kvworldtest::LinkBrigades(dummy, KVBrigade::GroupLinkNext, follower);
    EXPECT_TRUE(dummy.IsDoneForScheduler());
    RecordBrigade& second = Make(hoplites, RV3Vector(5.0f, 8.0f));
    kvworldtest::LinkBrigades(follower, KVBrigade::GroupLinkNext, second);
    EXPECT_FALSE(dummy.IsDoneForScheduler());
    EXPECT_FALSE(follower.IsDoneForScheduler());

    RecordBrigade& open = Make(hoplites, RV3Vector(5.0f, 8.0f));
    world.game.SetGameDay(10.0f);
    open.SetLastSeen(7.5f);
    EXPECT_FALSE(open.IsReadyToCollapse());
    open.SetLastSeen(6.0f);
    EXPECT_TRUE(open.IsReadyToCollapse());
    RecordBrigade& carried = Make(hoplites, RV3Vector(5.0f, 8.0f));
    carried.SetLastSeen(6.0f);
    RecordType& ships = NewType(Subclass::Trireme, 0.0f);
    ships.SetFlag("waterunit", true);
    Make(ships, RV3Vector(5.0f, 8.0f)).AddContained(carried.Ref());
    EXPECT_FALSE(carried.IsReadyToCollapse());  // inside a brigade, and 4 days are not 5
}

TEST_F(brigaderegion, ADummyCountsItsFollowersAndAnyOtherBrigadeItself) {
    RecordType& workers = NewType(Subclass::Worker, 0.0f);
    RecordType& generals = NewType(Subclass::General, 1.0f);
    RecordBrigade& dummy = Make(hoplites, RV3Vector(5.0f, 8.0f));
    dummy.SetDummyFlag(true);
    RecordBrigade& a = Make(hoplites, RV3Vector(5.0f, 8.0f));
    RecordBrigade& b = Make(workers, RV3Vector(5.0f, 8.0f));
    RecordBrigade& c = Make(generals, RV3Vector(5.0f, 8.0f));
    kvworldtest::LinkBrigades(dummy, KVBrigade::GroupLinkNext, a);
    kvworldtest::LinkBrigades(a, KVBrigade::GroupLinkNext, b);
    kvworldtest::LinkBrigades(b, KVBrigade::GroupLinkNext, c);
    dummy.CountContents();
    EXPECT_EQ(dummy.GetContentCounts(), (std::array<uint32_t, 3>{1, 1, 1}));
    b.CountContents();
    EXPECT_EQ(b.GetContentCounts(), (std::array<uint32_t, 3>{0, 0, 1}));
}

}  // namespace
}  // namespace kvbrigadetest
