/*
 * Checks the city's economy against small tables of worked numbers: capacities, income, recruits,
 * residents, supply alerts and fire. Most tests make a new city for each row, set its inputs and
 * then read a getter or run one update step. Tuning belongs to the shared game object and not to
 * the city, so a changed value stays in force for the rows after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CityFixture.h"
#include "PlainBuilding.h"
#include "../world/SilentWorldEvents.h"
#include "game/cities/KVEntityBuildingType.h"

namespace {

using namespace kvcitytest;

class CitySupplyTest : public CityTest {
protected:
    // The part is registered in the world under its id first, and the city then gets a reference
    // made from that id. The order of these calls is the order in which the city fills its parts.
    PlainBuilding& AddPart(City& city, KVEntityBuildingType& type) {
        const uint32_t id = nextId++;
        PlainBuilding& part = world.Add(new PlainBuilding(app, &type), id);
        city.GetBuildings().push_back(KVCity::BuildingRef(world.Ref(id)));
        return part;
    }
    // Changes one tuning value by member pointer on a copy and hands the whole set back, so the
    // other values stay as they were.
    void SetTuning(float KVTuning::*field, float value) {
        KVTuning tuning = game.GetTuning();
        tuning.*field = value;
        game.SetTuning(tuning);
    }
};

TEST_F(CitySupplyTest, GarrisonAndSupplyCapacityFollowTheNatives) {
    // Garrison size 2: natives x 2 / 5, floored, up to a multiple of 5; 100 days a year, a unit eats
    // 1 a day, reduction 1: (floor(g x 100 / 2 / 50) + 1) x 50.
    struct Case {
        float    natives;
        uint32_t garrison;
        float    supply;
    } const cases[] = {
        {0.0f, 0, 50.0f}, {12.0f, 5, 300.0f}, {25.0f, 10, 550.0f}, {26.0f, 10, 550.0f}, {28.0f, 15, 800.0f}, {13.0f, 5, 300.0f},
    };
    // The floor comes before the rounding to 5: 26 natives give 10.4, then 10, which stays 10,
    // while 28 give 11.2, then 11, then 15. For 15 the supply is (floor(15 x 100 / 2 / 50) + 1) x
    // 50 = 800. The added step leaves even an empty garrison a store of 50.
    for (const Case& c : cases) {
        City& city = AddCity(1, c.natives);
        EXPECT_EQ(city.GetGarrisonCapacity(), c.garrison) << c.natives << " natives";
        EXPECT_FLOAT_EQ(city.GetSupplyCapacity(), c.supply) << c.natives << " natives";
    }
}

TEST_F(CitySupplyTest, HitPointsAndWallDefenceFollowTheWalls) {
    // Wall defence value 10.
    struct Case {
        float natives, walls, mult, hitPoints, defence;
    } const cases[] = {
        {20.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.5f, 1.0f, 1.0f, 50.0f},  // a city without natives counts one
        {20.0f, 1.0f, 1.5f, 60.0f, 150.0f},
        {20.0f, -0.1f, 1.0f, 0.0f, -10.0f},
    };
    // The rows fit hit points of 2 x natives x walls x mult, so 2 x 20 x 1 x 1.5 = 60, and a
    // defence of 100 x walls x mult that ignores the natives. Walls below 0 stop the hit points at
    // 0 but make the defence negative.
    for (const Case& c : cases) {
        City& city = AddCity(1, c.natives);
        city.SetWalls(c.walls);
        city.SetWallsDefenseMult(c.mult);
        EXPECT_FLOAT_EQ(city.GetMaxHitPoints(), c.hitPoints) << c.natives << " natives, walls " << c.walls;
        EXPECT_FLOAT_EQ(city.GetWallDefense(), c.defence) << c.natives << " natives, walls " << c.walls;
    }
}

TEST_F(CitySupplyTest, FiringRateCountsTheGarrisonUpToCapacityWhileSupplied) {
    // 12 natives hold 5; 2 volleys per unit and day.
    struct Case {
        float    supplies;
        uint32_t garrison;
        float    rate;
    } const cases[] = {
        {0.45f, 3, 20.0f}, {0.0f, 8, 20.0f}, {1.0f, 0, 20.0f}, {1.0f, 3, 26.0f}, {1.0f, 8, 30.0f},
    };
    // The rate is 20 with nobody counted, plus 2 for each man up to the capacity of 5: 20 + 2 x 3
    // = 26, and 8 men still give 20 + 2 x 5 = 30. A store of 0.45 counts as empty, so its 3 men
    // add nothing.
    for (const Case& c : cases) {
        City& city = AddCity(1, 12.0f);
        city.SetSupplies(c.supplies);
        city.SetGarrisonCount(c.garrison);
        EXPECT_FLOAT_EQ(city.GetFiringRate(), c.rate) << "supplies " << c.supplies << ", garrison " << c.garrison;
    }
}

TEST_F(CitySupplyTest, IncomeRoundsEachRateBeforeTheWallsCost) {
    struct Case {
        float   perHead, wallCost, walls;
        int32_t income;
    } const cases[] = {
        {1.0f, 1.0f, 0.0f, 12}, {1.0f, 1.0f, 0.5f, 0}, {2.4f, 0.5f, 1.0f, 12}, {2.5f, 0.4f, 0.0f, 36},
        {2.5f, 0.4f, 1.0f, 36}, {0.49f, 0.0f, 0.0f, 0},
    };
    // Both rates are rounded to whole numbers before they are multiplied by the 12 natives: 2.4
    // becomes 2 and 0.5 becomes 1, so 24 - 12 = 12. The wall cost is charged in full for half a
    // wall too, which is why the second row ends at 0.
    for (const Case& c : cases) {
        SetTuning(&KVTuning::incomePerCityPopPerDay, c.perHead);
        SetTuning(&KVTuning::wallCost, c.wallCost);
        City& city = AddCity(1, 12.0f);
        city.SetWalls(c.walls);
        EXPECT_EQ(city.GetDailyIncome(), c.income) << c.perHead << " a head, wall cost " << c.wallCost;
    }
    EXPECT_EQ(AddCity(1, 0.0f).GetDailyIncome(), 0);
}

TEST_F(CitySupplyTest, SupplyUpdateCapsTheStoreAndKeepsTheOutOfSupplyBuff) {
    City& city = AddCity(1, 12.0f);  // capacity 300
    city.SetSupplies(400.0f);
    EXPECT_FLOAT_EQ(city.GetSupplies(), 400.0f) << "a loaded store is not cut before the update";
    // No time passes, so nothing is eaten and the change comes from the cap alone.
    city.UpdateSupply(0.0f);
    EXPECT_FLOAT_EQ(city.GetSupplies(), 320.0f) << "capacity plus 20";
    EXPECT_FALSE(city.HasBuff(4));

    city.SetSupplies(0.45f);
    city.UpdateSupply(0.0f);
    EXPECT_TRUE(city.HasBuff(4)) << "0.45 counts as none";
    city.SetSupplies(0.46f);
    city.UpdateSupply(0.0f);
    EXPECT_FALSE(city.HasBuff(4));
}

// A city of the player's that runs out of supplies lights the supply alert; another faction's does not.
TEST_F(CitySupplyTest, ThePlayersCityOutOfSupplyLightsTheSupplyAlert) {
    struct Alerts : kvtest::SilentWorldEvents {
        void AlertUpkeepUnpaid(KVCmdObject& object) override { hungry.push_back(&object); }
        std::vector<const KVCmdObject*> hungry;
    };
    auto owned = std::make_unique<Alerts>();
    // The reference is taken before the pointer is moved into the game, because the test still has
    // to read the list afterwards.
    Alerts& alerts = *owned;
    game.SetWorldEvents(std::move(owned));
    City& own = AddCity(1, 12.0f);
    City& rival = AddCity(2, 12.0f);
    // Both cities get the same empty store, so only their owner can make the difference.
    for (City* city : {&own, &rival}) {
        city->SetSupplies(0.45f);
        city->UpdateSupply(0.0f);
    }
    ASSERT_EQ(alerts.hungry.size(), 1u);
    EXPECT_EQ(alerts.hungry[0], &own);
    own.SetSupplies(0.46f);
    own.UpdateSupply(0.0f);
    EXPECT_EQ(alerts.hungry.size(), 1u) << "a supplied city raises none";
}

TEST_F(CitySupplyTest, RecruitRateAddsTheFactionAndPlayerBiases) {
    KVGame::AIDifficulty difficulty;
    difficulty.playerRecruitingBias = 0.5f;
    game.SetAIDifficulty(static_cast<uint32_t>(game.GetDifficulty()), difficulty);
    types[2]->SetRecruitmentBias(0.2f);
    // Read from the game, so the expectations hold whatever level it starts with.
    const float r = game.GetRecruitmentLevel();
    EXPECT_FLOAT_EQ(AddCity(1, 10.0f).GetRecruitRate(), r * 10.0f * 1.5f) << "the player's city";
    EXPECT_FLOAT_EQ(AddCity(2, 10.0f).GetRecruitRate(), r * 10.0f * 1.2f) << "the faction's bias";
    // The biases add up before they multiply: 1 + 0.5 + 0.2 = 1.7, where multiplying them would
    // give 1.5 x 1.2 = 1.8.
    EXPECT_FLOAT_EQ(AddCity(2, 10.0f, 1).GetRecruitRate(), r * 10.0f * 1.7f)
        << "the natives' faction type, and the player holding it";
    EXPECT_FLOAT_EQ(AddCity(2, 0.0f).GetRecruitRate(), 0.0f);
}

TEST_F(CitySupplyTest, RecruitsStopAtTheRoomButAreCappedByTheNatives) {
    const float rate = game.GetRecruitmentLevel() * 10.0f;  // 10 natives of another faction
    struct Case {
        uint32_t maxPopulation;
        float    natives, recruits, days, after;
    } const cases[] = {
        {5, 10.0f, 49.5f, 10.0f, 49.5f + rate * 10.0f},  // floor 49 is below 5 x 10
        {5, 10.0f, 50.0f, 10.0f, 50.0f},                 // the room is full though natives allow 100
        {20, 10.0f, 99.9f, 10.0f, 100.0f},               // the natives cap growth
        {20, 3.0f, 29.0f, 1000.0f, 30.0f},
    };
    // Two limits act at different moments. Before growing, the whole recruits are compared with 10
    // x the room, which decides whether there is growth at all; afterwards the result is cut to 10
    // x the natives. In the last row 3 natives allow 30, however many days pass.
    for (const Case& c : cases) {
        City& city = AddCity(2, c.natives);
        city.SetMaxPopulation(c.maxPopulation);
        city.SetAvailableRecruits(c.recruits);
        city.UpdateRecruits(c.days);
        EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), c.after) << c.recruits << " recruits, room " << c.maxPopulation;
    }
}

TEST_F(CitySupplyTest, ResidentsAreTheNativesShareOfTheHouseSlots) {
    struct Case {
        uint32_t capacity, maxPopulation;
        float    natives, residents;
    } const cases[] = {
        {12, 10, 5.0f, 6.0f}, {12, 10, 4.0f, 5.0f}, {0, 10, 5.0f, 0.0f}, {12, 10, 0.0f, 0.0f},
        {12, 0, 5.0f, 0.0f},  // a saved "maxpop" of 0: nobody, not a division by zero
    };
    // Residents are slots x natives / room as a whole number: 12 x 4 / 10 = 4.8 counts as 5.
    for (const Case& c : cases) {
        City& city = AddCity(1, c.natives);
        city.SetResidentialCapacity(c.capacity);
        city.SetMaxPopulation(c.maxPopulation);
        const float residents = city.GetResidentCount();
        EXPECT_FALSE(std::isnan(residents));
        EXPECT_FLOAT_EQ(residents, c.residents) << c.capacity << " slots, " << c.natives << " of " << c.maxPopulation;
    }
}

TEST_F(CitySupplyTest, ResidentsFillThePartsInOrderPastTradeNodesAndTheFlagpole) {
    auto& house = Own(new PartType(4));
    auto& dock = Own(new PartType(3, KVEntityBuildingType::TradeNode::Water));
    auto& flagpole = Own(new PartType(5, KVEntityBuildingType::TradeNode::None, "flagpole"));
    City& city = AddCity(1, 5.0f);
    city.SetResidentialCapacity(12);
    city.SetMaxPopulation(10);
    PlainBuilding& first  = AddPart(city, house);
    PlainBuilding& node   = AddPart(city, dock);
    PlainBuilding& flag   = AddPart(city, flagpole);
    PlainBuilding& second = AddPart(city, house);
    PlainBuilding& third  = AddPart(city, house);
    // 12 slots x 5 / 10 gives 6 residents. The first house takes its 4, the dock and the flagpole
    // are passed over without using any up, the second house gets the remaining 2 and the third
    // none. For a house the construction stage holds its number of residents.
    city.DistributeResidents();
    EXPECT_FLOAT_EQ(first.GetConstructionStage(), 4.0f);
    EXPECT_FLOAT_EQ(second.GetConstructionStage(), 2.0f);
    EXPECT_FLOAT_EQ(third.GetConstructionStage(), 0.0f);
    EXPECT_FLOAT_EQ(node.GetConstructionStage(), 1.0f) << "a trade node without a route";
    EXPECT_FLOAT_EQ(flag.GetConstructionStage(), 1.0f);

    // Spreading again overwrites the earlier stages, so a house that was full has to come back
    // empty.
    city.SetMaxPopulation(0);
    city.DistributeResidents();
    EXPECT_FLOAT_EQ(first.GetConstructionStage(), 0.0f) << "no room, no residents";
}

TEST_F(CitySupplyTest, FireRisesWhileAttackedOrRebellingAndDiesDown) {
    struct Case {
        float damageAge;
        bool  rebelling;
        float burn, active, days, burnAfter, activeAfter;
    } const cases[] = {
        {0.1f, false, 0.0f, 0.0f, 3.0f, 0.1f, 0.1f},   // the fire shown rises by days / 30, the damage follows
        {0.1f, false, 0.5f, 0.98f, 3.0f, 1.0f, 1.0f},  // both stop at 1
        {5.0f, true, 0.0f, 0.0f, 3.0f, 0.1f, 0.1f},    // rebellion burns without attacks
        {1.0f, false, 0.5f, 0.5f, 3.0f, 0.5f, 0.5f},   // between 0.2 and 1.5 days nothing changes
        {2.0f, false, 0.5f, 0.5f, 3.0f, 0.2f, 0.0f},
    };
    // An attack less than 0.2 days old, or a rebellion, adds 3 / 30 = 0.1 to the active fire, and
    // the burn level is at least as high afterwards. In the last row the attack is over: the
    // active fire goes out, while the burn level only drops from 0.5 to 0.2.
    for (const Case& c : cases) {
        City& city = AddCity(1, 10.0f);
        city.SetDamageAge(c.damageAge);
        city.SetRebelling(c.rebelling);
        city.SetBurnLevels(c.burn, c.active);
        city.UpdateBurning(c.days);
        // A fixed tolerance, because the levels are sums of small fractions and one expected value
        // is 0, where a relative comparison allows almost no error.
        EXPECT_NEAR(city.GetBurnLevel(), c.burnAfter, 1e-6f) << "damage age " << c.damageAge;
        EXPECT_NEAR(city.GetActiveBurnLevel(), c.activeAfter, 1e-6f) << "damage age " << c.damageAge;
    }
}

}  // namespace
