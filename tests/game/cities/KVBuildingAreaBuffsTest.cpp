// The buffs a building's stage gives the friendly brigades around it, and a shrine's to itself,
// forts and cities.

#include <gtest/gtest.h>

#include "BuildingKinds.h"
#include "game/world/KVEntityBuff.h"
#include "game/nav/KVPathRegion.h"

using namespace kvbuildingtest;

namespace {

constexpr int32_t kMorale = KVEntityBuff::kMoraleBuff;

class AreaBuffs : public ::testing::Test {
protected:
    // A brigade of the type and faction standing at (x, 0) with radius 1 in the region near the building.
    kvbrigadetest::UnitBrigade& Brigade(const std::string& type, float x, int32_t faction = 1) {
        kvbrigadetest::UnitBrigade& brigade = world.Make(type);
        brigade.SetOwnFaction(faction);
        brigade.Stand(RV3Vector(x, 0.0f), 1.0f);
        brigade.at = RV3Vector(x, 0.0f);
        region.AddBrigade(KVPathRegion::ObjectRef(brigade.Self()));
        return brigade;
    }
    TestPlain& Barracks() {
        TestPlain& barracks = world.Make<TestPlain>("barracks", "building", 1, 1);
        barracks.SetStage(1.0f);
        barracks.NearbyRegions().push_back(&region);
        return barracks;
    }

    BuildingWorld world;
    KVPathRegion  region;
};

TEST_F(AreaBuffs, ABrigadeAtExactlyItsReachKeepsABuffButGetsNoNewOne) {
    TestPlain& barracks = Barracks();
    kvbrigadetest::UnitBrigade& keeper = Brigade("levy", 5.0f);
    barracks.UpdateAreaBuffs();
    ASSERT_TRUE(keeper.HasBuff(kMorale));

    // Radius 1 plus range 6: at 7 the brigade is on the edge.
    keeper.at = RV3Vector(7.0f, 0.0f);
    kvbrigadetest::UnitBrigade& newcomer = Brigade("levy", -7.0f);
    barracks.UpdateAreaBuffs();
    EXPECT_TRUE(keeper.HasBuff(kMorale));
    EXPECT_FALSE(newcomer.HasBuff(kMorale));
    EXPECT_EQ(barracks.GetBuffedBrigades().size(), 1u);

    keeper.at = RV3Vector(7.5f, 0.0f);
    barracks.UpdateAreaBuffs();
    EXPECT_FALSE(keeper.HasBuff(kMorale));
    EXPECT_TRUE(barracks.GetBuffedBrigades().empty());
}

TEST_F(AreaBuffs, OnlyFreeFriendlyBrigadesThatAreNeitherCatapultsNorSheepGetBuffs) {
    TestPlain& barracks = Barracks();
    kvbrigadetest::UnitBrigade& friendly = Brigade("levy", 2.0f);
    kvbrigadetest::UnitBrigade& engine = Brigade("catapult", 2.0f);
    kvbrigadetest::UnitBrigade& sheep = Brigade("flock", 2.0f);
    kvbrigadetest::UnitBrigade& enemy = Brigade("levy", 2.0f, 2);
    kvbrigadetest::UnitBrigade& inside = Brigade("levy", 2.0f);
    TestPlain& tower = world.Make<TestPlain>("market", "building", 2, 1);
    tower.AddContained(inside.Self());

    barracks.UpdateAreaBuffs();
    EXPECT_TRUE(friendly.HasBuff(kMorale));
    for (kvbrigadetest::UnitBrigade* left : {&engine, &sheep, &enemy, &inside}) EXPECT_FALSE(left->HasBuff(kMorale));
    EXPECT_EQ(barracks.GetBuffedBrigades().size(), 1u);
}

// A stage without buffs once left its brigades the buffs they had for good.
TEST_F(AreaBuffs, BrigadesLoseTheBuildingsBuffsWhenItsStageHasNoneLeft) {
    TestPlain& barracks = Barracks();
    kvbrigadetest::UnitBrigade& brigade = Brigade("levy", 2.0f);
    barracks.UpdateAreaBuffs();
    ASSERT_TRUE(brigade.HasBuff(kMorale));

    barracks.SetStage(2.0f);
    barracks.UpdateAreaBuffs();
    EXPECT_FALSE(brigade.HasBuff(kMorale));
    EXPECT_TRUE(barracks.GetBuffedBrigades().empty());
}

// Another building taking a buff back must not make this one list the brigade again at every step.
TEST_F(AreaBuffs, ABrigadeThatRegainsABuffStaysListedOnce) {
    TestPlain& barracks = Barracks();
    kvbrigadetest::UnitBrigade& brigade = Brigade("levy", 2.0f);
    for (int step = 0; step < 3; ++step) {
        brigade.RemoveBuff(kMorale);
        barracks.UpdateAreaBuffs();
        EXPECT_TRUE(brigade.HasBuff(kMorale));
    }
    EXPECT_EQ(barracks.GetBuffedBrigades().size(), 1u);
}

TEST_F(AreaBuffs, TheStageBuffRangeIsTheLargestOfItsBuffs) {
    TestPlain& barracks = Barracks();
    EXPECT_EQ(barracks.GetStageBuffRange(), 6.0f);
    barracks.SetStage(1.5f);
    EXPECT_EQ(barracks.GetStageBuffRange(), 0.0f);
    barracks.SetStage(0.0f);
    EXPECT_EQ(barracks.GetStageBuffRange(), 0.0f);
}

TEST_F(AreaBuffs, AShrineBuffsItselfFinishedFriendlyFortsAndFriendlyCitiesInReach) {
    TestShrine& shrine = world.Make<TestShrine>("temple", "shrine", 1, 1);
    shrine.Place(100.0f, 100.0f);
    auto fort = [&](uint32_t id, float x, int32_t faction, float stage) -> KindedBuilding& {
        KindedBuilding& made = world.Make<KindedBuilding>("market", "building", id, faction, KVWorldObject::kTypeFort);
        made.Place(x, 100.0f);
        made.SetStage(stage);
        return made;
    };
    KindedBuilding& built = fort(2, 108.0f, 1, 1.0f);
    KindedBuilding& site = fort(3, 108.0f, 1, 0.5f);
    KindedBuilding& enemy = fort(4, 92.0f, 2, 1.0f);
    KindedBuilding& far = fort(5, 111.0f, 1, 1.0f);
    TestCity& town = world.MakeCity(6, 1);
    town.at = RV3Vector(100.0f, 114.0f);  // city radius 5 + range 10 reaches it
    TestCity& rival = world.MakeCity(7, 2);
    rival.at = RV3Vector(100.0f, 90.0f);
    enemy.AddBuff(kMorale, 1.0f, 0.0f);
    rival.AddBuff(kMorale, 1.0f, 0.0f);
    site.AddBuff(kMorale, 1.0f, 0.0f);
    world.game->GetBuildings().Rebuild();
    world.game->GetCities().Rebuild();

    shrine.UpdateShrineBuffs();
    EXPECT_TRUE(shrine.HasBuff(kMorale));
    EXPECT_TRUE(built.HasBuff(kMorale));
    EXPECT_FALSE(site.HasBuff(kMorale));
    EXPECT_FALSE(enemy.HasBuff(kMorale));
    EXPECT_FALSE(far.HasBuff(kMorale));
    EXPECT_TRUE(town.HasBuff(kMorale));
    EXPECT_FALSE(rival.HasBuff(kMorale));
}

// More forts around a shrine than its query once had room for (256) end no step: all in range
// take the buff, and a fort outside the shrine's square is not even looked at.
TEST_F(AreaBuffs, AShrineAmongMoreFortsThanItsQueryHeldBuffsThemAll) {
    TestShrine& shrine = world.Make<TestShrine>("temple", "shrine", 1, 1);
    shrine.Place(100.0f, 100.0f);
    std::vector<KindedBuilding*> forts;
    for (uint32_t i = 0; i < 300; ++i) {
        KindedBuilding& fort =
            world.Make<KindedBuilding>("market", "building", 10 + i, 1, KVWorldObject::kTypeFort);
        fort.Place(95.0f + static_cast<float>(i % 20) * 0.5f, 95.0f + static_cast<float>(i / 20) * 0.5f);
        fort.SetStage(1.0f);
        forts.push_back(&fort);
    }
    world.game->GetBuildings().Rebuild();
    world.game->GetCities().Rebuild();
    shrine.UpdateShrineBuffs();
    for (KindedBuilding* fort : forts) EXPECT_TRUE(fort->HasBuff(kMorale)) << fort->GetID();
}

}  // namespace

namespace {

TEST(BuildingParticles, AStageRunsItsEffectsWhileTheyHoldAndTheBuildingIsShown) {
    BuildingWorld world;
    TestPlain& forge = world.Make<TestPlain>("forge", "building", 1, 1);
    forge.SetFogFlags(false, true);
    struct Case {
        float       stage;
        float       fire;
        bool        discovered;
        std::size_t running;
    };
    // Finished: the smoke; half built: nothing; under siege above 0.5: the flames too; at 0.5 they go.
    const Case cases[] = {{1.0f, 0.0f, true, 1}, {0.5f, 0.0f, true, 0}, {1.0f, 0.6f, true, 2},
                          {1.0f, 0.5f, true, 1}, {1.0f, 0.6f, false, 0}};
    for (const Case& c : cases) {
        forge.SetStage(c.stage);
        forge.SetBurnLevels(0.0f, c.fire);
        forge.SetFogFlags(false, c.discovered);
        forge.UpdateParticles();
        EXPECT_EQ(forge.ActiveParticles(), c.running) << c.stage << " " << c.fire << " " << c.discovered;
    }
}

}  // namespace
