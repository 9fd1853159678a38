// The farm: its seasonal food, the fire over its plots, its orders, texts and trade.

#include <gtest/gtest.h>

#include <cmath>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "HeardSounds.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"

using namespace kvbuildingtest;

namespace {

using Cmd = KVEntityCommandType;
using Phase = KVWorldRules::GamePhase;

// Each test gets a fresh world in which the tuning is chosen so that results can be worked out by
// hand: no two seasonal rates are alike, setting a fire takes 10 work and healing a full burn
// takes 20 days. Two levels run through the tests. The burn level is the share of the field
// already lost, the active level is how strongly it is on fire now, and SetBurnLevels takes them
// in that order.
class Farms : public ::testing::Test {
protected:
    Farms() {
        KVTuning tuning;
        tuning.plantingDate = 60.0f;
        tuning.milkRipeDate = 150.0f;
        tuning.winterFarmRate = 1.0f;
        tuning.springFarmRate = 2.0f;
        tuning.summerFarmRate = 3.0f;
        tuning.fallFarmRate = 4.0f;
        tuning.winterFarmRateHigh = 10.0f;
        // The half keeps the value from being whole, so a rate cut down to an integer on its way
        // to GetFoodRate would show up.
        tuning.springFarmRateHigh = 20.5f;
        tuning.summerFarmRateHigh = 30.0f;
        tuning.fallFarmRateHigh = 40.0f;
        tuning.farmSetFireWork = 10.0f;
        tuning.farmHealDays = 20.0f;
        // Far above the 1800 that the two-year test gathers, so the ceiling on the store can't
        // bend the yields.
        tuning.farmCapacity = 1.0e9f;
        world.game->SetTuning(tuning);
        world.game->SetGamePhase(Phase::Game);
    }
    TestFarm& Farm(uint32_t plots = 0) {
        TestFarm& farm = world.Make<TestFarm>("wheatfield", "farm", 1, 1);
        // Plots lie in one row, 1.44 apart, which is also the step of the grid a map farm is set
        // on.
        for (uint32_t i = 0; i < plots; ++i) farm.AddPlot(1.44f * i, 0.0f, i, 0, 0);
        return farm;
    }
    void SetDay(float day) { world.game->SetGameDay(day); }
    // The farm's frame age becomes that many days.
    void Age(KVWorldObject& object, float days) { kvworldtest::SetFrameAge(object, days); }

    BuildingWorld world;
};

TEST_F(Farms, TheFoodRateFollowsTheSeasonTheProductionOptionAndTheBurntShare) {
    struct Case {
        float day;
        bool  high;
        float rate;
    };
    // The year has 360 days in four seasons of 90. Day 89.9 is still winter and day 90 already
    // spring, and day 365 wraps round to day 5 and gets the winter rate again.
    const Case cases[] = {{0.0f, false, 1.0f},    {89.9f, false, 1.0f},  {90.0f, false, 2.0f},
                          {200.0f, false, 3.0f},  {300.0f, false, 4.0f}, {365.0f, false, 1.0f},
                          {10.0f, true, 10.0f},   {100.0f, true, 20.5f}, {180.0f, true, 30.0f},
                          {359.0f, true, 40.0f}};
    TestFarm& farm = Farm();
    for (const Case& c : cases) {
        SetDay(c.day);
        world.game->SetFoodProduction(c.high ? KVGame::FoodProduction::High : KVGame::FoodProduction::Normal);
        farm.SetBurnLevels(0.0f, 0.0f);
        EXPECT_FLOAT_EQ(farm.GetFoodRate(), c.rate) << c.day << (c.high ? " high" : "");
        // A quarter burnt leaves three quarters of the season's rate, for instance 0.75 * 20.5 =
        // 15.375 for spring at high production.
        farm.SetBurnLevels(0.25f, 0.0f);
        EXPECT_FLOAT_EQ(farm.GetFoodRate(), 0.75f * c.rate) << c.day;
        // Even a weak fire of 0.1 stops the food altogether instead of scaling it.
        farm.SetBurnLevels(0.25f, 0.1f);
        EXPECT_EQ(farm.GetFoodRate(), 0.0f) << c.day;
    }
}

TEST_F(Farms, TwoYearsYieldTheSeasonalRatesIntegratedOverEachYear) {
    TestFarm& farm = Farm(8);
    SetDay(0.0f);
    // 90 days at each of the normal rates makes 900 a year.
    const float yearly = 90.0f * (1.0f + 2.0f + 3.0f + 4.0f);
    const float dt = 0.25f;
    for (int year = 1; year <= 2; ++year) {
        // 1440 ticks of a quarter day. The loop itself never sets the day, so reaching 900 instead
        // of the 360 of an endless winter depends on the day moving on as the farm is aged and
        // thinks.
        for (int tick = 0; tick < static_cast<int>(360.0f / dt); ++tick) {
            Age(farm, dt);
            farm.Think();
        }
        // The tolerance is one percent of the running total, 9 after the first year and 18 after
        // the second, which leaves room for ticks that straddle a change of season.
        EXPECT_NEAR(farm.GetCargo(KVCmdObject::kCargoSupplies), year * yearly, 0.01f * year * yearly) << year;
    }
}

TEST_F(Farms, BeforeTheThirdPhaseTheFireSpreadsToHalfAndNeverBurnsOut) {
    TestFarm& farm = Farm(8);
    world.game->SetGamePhase(Phase::Prelude);
    farm.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);
    farm.SetBurnLevels(0.0f, 1.0f);
    // At a thirtieth of the field a day, 60 days would burn it twice over, so a result of exactly
    // 0.5 shows the limit and not merely a slow fire.
    for (int day = 0; day < 60; ++day) farm.UpdateBurning(1.0f);
    EXPECT_EQ(farm.GetBurnLevel(), 0.5f);
    EXPECT_EQ(farm.GetActiveBurnLevel(), 1.0f);
    EXPECT_EQ(farm.GetCargo(KVCmdObject::kCargoSupplies), 50.0f);

    world.game->SetGamePhase(Phase::Rurevuz);
    farm.UpdateBurning(0.5f);
    // With the later phase the limit is gone: half a day adds 0.5 / 30, about 0.0167, to the half
    // already burnt.
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.5f + 0.5f / 30.0f);
    // The same half day also takes 25 of the 50 stored, while the 60 days before took none.
    EXPECT_FLOAT_EQ(farm.GetCargo(KVCmdObject::kCargoSupplies), 50.0f - 25.0f);
}

TEST_F(Farms, ABurntFarmWithNoFoodLeftBurnsOut) {
    TestFarm& farm = Farm(8);
    world.game->SetGamePhase(Phase::Rurevuz);
    CommandType burn(&world.app, Cmd::kBurnCrops);
    farm.SetRunningCommand(new KVEntityCommand(&burn));
    // One more day adds about 0.033 to 0.99, which passes the whole field and has to be held at 1.
    // The store was never filled, so nothing is left to feed the fire.
    farm.SetBurnLevels(0.99f, 1.0f);
    farm.UpdateBurning(1.0f);
    EXPECT_EQ(farm.GetBurnLevel(), 1.0f);
    EXPECT_FALSE(farm.IsBurning());
    // Burning out also ends the order to burn, since there is nothing left to set alight.
    EXPECT_EQ(farm.GetRunningCommand(), nullptr);
    EXPECT_FALSE(farm.CanHarvest());
}

TEST_F(Farms, AFireNotFullySetDiesDownUnlessItIsBeingSet) {
    TestFarm& farm = Farm();
    farm.SetBurnLevels(0.0f, 0.5f);
    farm.UpdateBurning(0.6f);
    // A fire below full strength loses a sixth a day: 0.6 days take 0.1 from 0.5.
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.4f);
    // Such a fire also spreads at a tenth of the full pace, here 0.002 of the field instead of
    // 0.02.
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.1f * 0.6f / 30.0f);

    CommandType burn(&world.app, Cmd::kBurnCrops);
    farm.SetRunningCommand(new KVEntityCommand(&burn));
    farm.UpdateBurning(0.6f);
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.4f);
    // The command points at the local burn type, while the farm lives on in the fixture's world,
    // so it is taken off before that type goes out of scope.
    farm.SetRunningCommand(nullptr);
}

TEST_F(Farms, TheFireFrontRunsOverThePlotsInMapOrder) {
    TestFarm& farm = Farm(8);
    // Day 105 is halfway between planting on day 60 and milk ripeness on day 150, hence the growth
    // of 0.5 in every plot, burnt or not.
    SetDay(105.0f);
    farm.SetBurnLevels(0.6f, 1.0f);
    farm.UpdateCrops();
    // A burn level of 0.6 over eight plots reaches 4.8 plots: four are wholly burnt, the fifth to
    // 0.8 and the rest are untouched.
    const float burnt[] = {1, 1, 1, 1, 0.8f, 0, 0, 0};
    // Flames stand on the plot now burning and the two before it. Plots further back have burnt
    // out, and those ahead haven't caught yet.
    const float fire[] = {0, 0, 1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < 8; ++i) {
        const KVCropPlot& plot = farm.GetPlots()[i];
        EXPECT_NEAR(plot.burnt, burnt[i], 1e-5f) << i;
        EXPECT_EQ(plot.fire, fire[i]) << i;
        EXPECT_FLOAT_EQ(plot.growth, 0.5f) << i;
    }
    farm.SetBurnLevels(0.6f, 0.0f);
    farm.UpdateCrops();
    for (const KVCropPlot& plot : farm.GetPlots()) EXPECT_EQ(plot.fire, 0.0f);
}

TEST_F(Farms, GrowthIsNoneBeforePlantingAndFullFromTheMilkRipeDay) {
    TestFarm& farm = Farm(1);
    const std::pair<float, float> cases[] = {{30.0f, 0.0f}, {60.0f, 0.0f}, {150.0f, 1.0f}, {359.0f, 1.0f}};
    for (auto [day, growth] : cases) {
        SetDay(day);
        farm.UpdateCrops();
        EXPECT_EQ(farm.GetPlots()[0].growth, growth) << day;
    }
    farm.SetBurnLevels(1.0f, 1.0f);
    farm.UpdateCrops();
    EXPECT_EQ(farm.GetPlots()[0].burnt, 1.0f);
    // With the whole field burnt the front has no plot ahead of it, yet the last one keeps its
    // flames while the active level is up.
    EXPECT_EQ(farm.GetPlots()[0].fire, 1.0f);
}

// The burnt share of the last plot once divided by the plot count.
TEST_F(Farms, AFarmWithoutPlotsStillGrowsAndBurns) {
    TestFarm& farm = Farm(0);
    farm.SetBurnLevels(0.4f, 1.0f);
    farm.UpdateCrops();
    farm.UpdateBurning(1.0f);
    EXPECT_GT(farm.GetBurnLevel(), 0.4f);
    // Both levels must be cleared before the yield is measured, because a fire stops the food and
    // a burnt share lowers it.
    farm.SetBurnLevels(0.0f, 0.0f);
    SetDay(0.0f);
    Age(farm, 1.0f);
    farm.Think();
    EXPECT_FLOAT_EQ(farm.GetCargo(KVCmdObject::kCargoSupplies), 1.0f);
}

TEST_F(Farms, BurningHealsOnlyWhileNoFireBurnsAndTheStoreIsCapped) {
    // The tuning is copied out, changed and put back whole, which keeps the fixture's other
    // values, such as the 20 healing days used below.
    KVTuning tuning = world.game->GetTuning();
    tuning.farmCapacity = 30.0f;
    world.game->SetTuning(tuning);
    TestFarm& farm = Farm();
    farm.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    farm.SetBurnLevels(0.5f, 0.0f);
    Age(farm, 2.0f);
    farm.Think();
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.5f - 2.0f / 20.0f);
    // The expected 50 lies above the farmCapacity of 30 set here, so that tuning value alone
    // doesn't give the amount left in the store.
    EXPECT_EQ(farm.GetCargo(KVCmdObject::kCargoSupplies), 50.0f);
    // The fire buff follows the scorched field as well as the flames: it stays at a burn level of
    // 0.4 with no active fire and goes once both levels are zero.
    EXPECT_TRUE(farm.HasBuff(KVEntityBuff::kFire));
    farm.SetBurnLevels(0.0f, 0.0f);
    Age(farm, 0.1f);
    farm.Think();
    EXPECT_FALSE(farm.HasBuff(KVEntityBuff::kFire));
}

// A burning farm within hearing starts its fire sound, loud once a third ablaze; a farm out of
// hearing or not burning is silent.
TEST_F(Farms, ABurningFarmInHearingPlaysItsFireSound) {
    kvcitytest::HeardSounds sounds;
    const struct {
        int   drawState;
        float fire;
        bool  heard;
        float level;
    } cases[] = {{2, 0.9f, true, 1.0f}, {1, 0.2f, true, 0.0f}, {0, 0.9f, false, 0.0f}, {2, 0.0f, false, 0.0f}};
    TestFarm& farm = Farm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fire);
        farm.SetDrawState(c.drawState);
        farm.SetBurnLevels(0.5f, c.fire);
        // One farm and one recorder serve all the cases, so sounds of the previous case would
        // otherwise count for this one.
        sounds.played.clear();
        // The step is tiny so that the fire hardly changes before its loudness is read.
        Age(farm, 0.001f);
        farm.Think();
        bool heard = false;
        for (const auto& played : sounds.played) heard = heard || (played.soundClass == 51 && played.object == &farm);
        EXPECT_EQ(heard, c.heard) << "draw state " << c.drawState;
        EXPECT_FLOAT_EQ(farm.GetSoundAmount(51), c.level);
    }
}

TEST_F(Farms, SettingTheFireEndsOnceAblazeAndAnUntendedFireFalls) {
    TestFarm& farm = Farm();
    CommandType burn(&world.app, Cmd::kBurnCrops), douse(&world.app, Cmd::kExtinguishCrops);
    farm.SetRunningCommand(new KVEntityCommand(&burn));
    // A fire counts as untended by the day of its last progress, so the order starts out as
    // freshly worked on.
    farm.GetRunningCommand()->SetLastProgressDay(world.game->GetGameDay());
    farm.AddCommandProgress(4.0f, nullptr);
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.4f);
    EXPECT_TRUE(farm.HasCommandProgress());
    farm.UpdateCommand();
    ASSERT_NE(farm.GetRunningCommand(), nullptr);
    // 4 and 8 work against the 10 needed would make 1.2, and the level stops at 1. The order
    // itself ends only in the next UpdateCommand.
    farm.AddCommandProgress(8.0f, nullptr);
    EXPECT_EQ(farm.GetActiveBurnLevel(), 1.0f);
    farm.UpdateCommand();
    EXPECT_EQ(farm.GetRunningCommand(), nullptr);

    farm.SetBurnLevels(0.0f, 0.3f);
    farm.SetRunningCommand(new KVEntityCommand(&burn));
    // Progress dated long ago makes the fire untended. It then loses a full 1.0 a day, so 0.2 days
    // bring 0.3 down to 0.1, and the next 0.2 stop at zero and end the order.
    farm.GetRunningCommand()->SetLastProgressDay(-10.0f);
    Age(farm, 0.2f);
    farm.UpdateCommand();
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.1f);
    ASSERT_NE(farm.GetRunningCommand(), nullptr);
    Age(farm, 0.2f);
    farm.UpdateCommand();
    EXPECT_EQ(farm.GetActiveBurnLevel(), 0.0f);
    EXPECT_EQ(farm.GetRunningCommand(), nullptr);

    farm.SetBurnLevels(0.0f, 0.5f);
    farm.SetRunningCommand(new KVEntityCommand(&douse));
    // Dousing uses the same 10 work as setting: 2 work take 0.2 from 0.5. What still burns keeps
    // the harvest closed although no part of the field is lost.
    farm.AddCommandProgress(2.0f, nullptr);
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.3f);
    EXPECT_FALSE(farm.CanHarvest());
    farm.SetRunningCommand(nullptr);
}

TEST_F(Farms, TheTradeRateAsksBelowTenAndOffersAboveAndFleesTheFire) {
    TestFarm& farm = Farm();
    // The rate is (10 - stored) / 10 held between -1 and 1, positive for asking and negative for
    // offering. 15 stored gives -0.5, and 40 would give -3 but stops at -1.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {5.0f, 0.5f}, {10.0f, 0.0f}, {15.0f, -0.5f}, {40.0f, -1.0f}};
    for (auto [stored, rate] : cases) {
        // Adding only the difference brings the store to the wanted amount, as it carries over
        // from case to case.
        farm.AddCargo(KVCmdObject::kCargoSupplies, stored - farm.GetCargo(KVCmdObject::kCargoSupplies));
        EXPECT_FLOAT_EQ(farm.GetTradeRate(), rate) << stored;
    }
    // An empty store would ask at the full rate of 1, and a fire of 0.2 turns that into a full
    // offer.
    farm.SetBurnLevels(0.0f, 0.2f);
    farm.AddCargo(KVCmdObject::kCargoSupplies, -farm.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_EQ(farm.GetTradeRate(), -1.0f);
}

}  // namespace

namespace {

TEST_F(Farms, AMapFarmStandsOnTheCropGridWithItsPlotsFromVersion39) {
    KVMapFile::Building record;
    record.className = "farm";
    record.typeName = "wheatfield";
    record.hasEntrance = false;
    // Off the grid on purpose: in steps of 1.44, 3.0 goes to 2 steps (2.88) and 2.0 to 1 step
    // (1.44).
    record.position = {3.0f, 2.0f};
    for (uint16_t i = 0; i < 8; ++i) record.plots.push_back({1.44f * i, 5.0f, i, 3, static_cast<uint8_t>(i % 2)});
    struct Case {
        uint32_t version;
        bool     flag;
        size_t   plots;
    };
    uint32_t id = 1;
    // Version 39 is the first whose plots are taken. The flag drops them even for version 54,
    // while the position snaps to the grid in every case.
    for (const Case& c : {Case{54, false, 8}, Case{39, false, 8}, Case{38, false, 0}, Case{54, true, 0}}) {
        record.objectId = id;
        TestFarm& farm = world.Make<TestFarm>("wheatfield", "farm", 100 + id, 1);
        ++id;
        EXPECT_EQ(farm.LoadFromMap(record, c.version, c.flag), 1);
        EXPECT_FLOAT_EQ(farm.GetPosition().x, 2.88f);
        EXPECT_FLOAT_EQ(farm.GetPosition().y, 1.44f);
        ASSERT_EQ(farm.GetPlots().size(), c.plots) << c.version;
        if (c.plots == 0) continue;
        EXPECT_EQ(farm.GetPlots()[7].cellX, 7u);
        EXPECT_EQ(farm.GetPlots()[7].variant, 1u);
        // A loaded plot refers to the crop cover of its own farm, not to one shared between farms.
        EXPECT_EQ(farm.GetPlots()[7].cover, &farm.GetCropCover());
    }
}

}  // namespace

namespace {

TEST_F(Farms, TheBurnLevelIsSavedWithTheBuildingAndReadBack) {
    TestFarm& farm = Farm(2);
    farm.SetBurnLevels(0.25f, 0.0f);
    RV3XMLTree saved(L"building");
    farm.Save(saved);
    ASSERT_NE(saved.FindChild(L"burnlevel", false), nullptr);
    // Clearing the level first means the 0.25 read back can only come from the saved tree.
    farm.SetBurnLevels(0.0f, 0.0f);
    farm.Load(saved);
    EXPECT_EQ(farm.GetBurnLevel(), 0.25f);

    RV3XMLTree unburnt(L"building");
    farm.SetBurnLevels(0.0f, 0.0f);
    farm.Save(unburnt);
    // An unburnt farm writes no entry at all, so a reader has to take a missing burnlevel as no
    // damage.
    EXPECT_EQ(unburnt.FindChild(L"burnlevel", false), nullptr);
}

}  // namespace
