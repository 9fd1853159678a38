#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CityFixture.h"
#include "PlainBuilding.h"

namespace {

using namespace kvcitytest;
using Status = KVEntityFaction::FactionRelation::Status;

// A building part that counts its ticks.
struct CountingPart : PlainBuilding {
    CountingPart(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    void Think() override { ++thinks; }
    int thinks = 0;
};

using CityThinkTest = CityTest;

TEST_F(CityThinkTest, TheTurretToFireIsTheReadyOneThatShotLongestAgo) {
    City& city = AddCity(1, 10.0f);
    EXPECT_EQ(city.GetTurret(), nullptr) << "no towers";
    std::vector<KVEntityTurret*> turrets;
    for (float lastShot : {3.0f, 1.0f, 1.0f, 0.5f}) {
        auto turret = std::make_unique<KVEntityTurret>(app);
        turret->lastFireDay = lastShot;
        turrets.push_back(turret.get());
        city.AddTurret(game.AddTurret(std::move(turret)));
    }
    turrets[0]->ready = true;
    EXPECT_EQ(city.GetTurret(), turrets[0]);
    turrets[1]->ready = turrets[2]->ready = true;
    EXPECT_EQ(city.GetTurret(), turrets[1]) << "the first of equals";
    EXPECT_EQ(city.GetTurret(), turrets[1]) << "the unready one that waited longest does not count";
    turrets[3]->ready = true;
    EXPECT_EQ(city.GetTurret(), turrets[3]);
}

// One tick runs each step: recruits grow, the parts think (trade nodes do not), the truce and AI
// buffs follow, and a passed siege check is made again.
TEST_F(CityThinkTest, ATickRunsTheCitysStepsInTurn) {
    auto& house = Own(new PartType(4));
    auto& dock  = Own(new PartType(2, KVEntityBuildingType::TradeNode::Land));
    City& city  = AddCity(2, 10.0f);
    city.SetMaxPopulation(10);
    city.SetAvailableRecruits(10.0f);
    city.SetSupplies(100.0f);
    city.SetResidentialCapacity(4);
    CountingPart* parts[2];
    KVEntityBuildingType* partTypes[2] = {&house, &dock};
    for (int k = 0; k < 2; ++k) {
        const uint32_t id = nextId++;
        parts[k] = &world.Add(new CountingPart(app, partTypes[k]), id);
        city.GetBuildings().push_back(KVCity::BuildingRef(world.Ref(id)));
    }
    Relation(1, 2).status = Status::Truce;
    city.SetFlags(city.GetFlags() | KVCity::kFlagAIControl);
    game.SetGameDay(6.0f);
    SetFrameAge(city, 1.0f);
    city.Think();
    EXPECT_GT(city.GetAvailableRecruits(), 10.0f);
    EXPECT_EQ(parts[0]->thinks, 1);
    EXPECT_EQ(parts[1]->thinks, 0) << "a trade node thinks with the game's buildings";
    EXPECT_FLOAT_EQ(parts[0]->GetConstructionStage(), 4.0f) << "the residents are spread";
    EXPECT_TRUE(city.HasBuff(33)) << "a truce with the player";
    EXPECT_TRUE(city.HasBuff(37)) << "AI control";
    EXPECT_FLOAT_EQ(city.GetNextSiegeCheck(), game.GetGameDay() + 1.0f) << "checked: nobody near";

    Relation(1, 2).status = Status::Hostile;
    city.SetFlags(city.GetFlags() & ~KVCity::kFlagAIControl);
    SetFrameAge(city, 1.0f);
    city.Think();
    EXPECT_FALSE(city.HasBuff(33));
    EXPECT_FALSE(city.HasBuff(37));
}

}  // namespace
