/*
 * Drives whole city ticks and looks at what they leave behind: grown recruits, ticked parts,
 * buffs, icons and sounds. A test sets up the city's state, gives it a frame age, which is the
 * time the next tick covers, and calls Think. The age is set again before each further tick. The
 * choice of turret is tested on its own, without a tick.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CityFixture.h"
#include "HeardSounds.h"
#include "PlainBuilding.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/world/KVEntityBuff.h"

namespace {

using namespace kvcitytest;
using Status = KVEntityFaction::FactionRelation::Status;

// A building part that counts its ticks.
struct CountingPart : PlainBuilding {
    // The virtual base has to be constructed here, by the most derived class.
    CountingPart(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    // Only counts and doesn't call the base, so a part's own tick can't change what the test reads
    // afterwards.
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
        // The plain pointer is stored before the turret is moved into the game; after the move the
        // local pointer is null.
        turrets.push_back(turret.get());
        city.AddTurret(game.AddTurret(std::move(turret)));
    }
    // Readiness is checked before age. The turret that fired on day 0.5 has waited longest but is
    // passed over until it is ready, and of the two from day 1 the one added first wins.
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
    // 4 slots x 10 natives / room for 10 makes 4 residents, which exactly fill the house.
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

    // Both causes are taken away while the buffs still stand, so the next tick has to remove them
    // and not merely refrain from adding them.
    Relation(1, 2).status = Status::Hostile;
    city.SetFlags(city.GetFlags() & ~KVCity::kFlagAIControl);
    SetFrameAge(city, 1.0f);
    city.Think();
    EXPECT_FALSE(city.HasBuff(33));
    EXPECT_FALSE(city.HasBuff(37));
}

// The city's shown buffs stand as icons over it, side by side in buff order, but only while the
// view draws it and the player has found it.
TEST_F(CityThinkTest, ACityInViewShowsItsBuffIconsOverIt) {
    game.SetWorldEvents(std::make_unique<KVInterfaceEvents>(game, game, game));
    City& city = AddCity(2, 10.0f);
    city.SetSupplies(100.0f);
    Relation(1, 2).status = Status::Truce;
    city.SetFlags(city.GetFlags() | KVCity::kFlagAIControl);
    SetFrameAge(city, 0.01f);
    city.Think();
    // The icon checks below rely on exactly these two buffs, the truce and the AI control.
    ASSERT_EQ(city.GetBuffs().size(), 2u);
    // The qualified call runs the buff's own step directly, with a time long enough to finish the
    // fade, so the icons don't depend on how many ticks the city has had.
    for (const auto& [type, buff] : city.GetBuffs()) buff->KVEntityBuff::Think(1000.0f);  // faded in
    const struct {
        int         drawState;
        bool        discovered;
        std::size_t icons;
    } cases[] = {{2, true, 2}, {1, true, 2}, {0, true, 0}, {2, false, 0}};
    for (const auto& c : cases) {
        city.SetDrawState(c.drawState);
        city.SetFogFlags(false, c.discovered);
        // The scene collects icons over all ticks, so the list is emptied to count those of this
        // tick alone.
        scene.buffIcons.clear();
        SetFrameAge(city, 0.01f);
        city.Think();
        // Stops the test on a wrong count, because the lines below index into the list.
        ASSERT_EQ(scene.buffIcons.size(), c.icons) << "draw state " << c.drawState << ", found " << c.discovered;
        if (c.icons == 0) continue;
        const auto& left = scene.buffIcons[0];
        const auto& right = scene.buffIcons[1];
        EXPECT_EQ(left.buff->GetBuffType()->GetBuffType(), 33);
        EXPECT_EQ(right.buff->GetBuffType()->GetBuffType(), 37);
        // The two icons stand evenly about the middle, half a step to each side.
        EXPECT_FLOAT_EQ(left.scale, -0.5f);
        EXPECT_FLOAT_EQ(right.scale, 0.5f);
        // The scene's axes differ from the world's: its first coordinate is the city's y, its
        // third the city's x, and the height lies between them.
        EXPECT_FLOAT_EQ(left.position[0], city.GetPosition().y);
        EXPECT_FLOAT_EQ(left.position[2], city.GetPosition().x);
        EXPECT_GT(left.position[1], 0.0f) << "above the ground";
    }
}

// A burning city within hearing starts its fire loop, with the city's layers; out of view it is silent.
TEST_F(CityThinkTest, ABurningCityInHearingPlaysItsFireLoop) {
    HeardSounds sounds;
    City& city = AddCity(2, 10.0f);
    for (const int drawState : {0, 2}) {
        sounds.played.clear();
        city.SetDrawState(drawState);
        // Set again on each pass, so both ticks start from the same fire and only the draw state
        // differs.
        city.SetBurnLevels(0.9f, 0.9f);
        SetFrameAge(city, 0.01f);
        city.Think();
        if (drawState == 0) {
            EXPECT_TRUE(sounds.played.empty());
            continue;
        }
        ASSERT_EQ(sounds.played.size(), 1u);
        EXPECT_EQ(sounds.played[0].soundClass, 50);
        EXPECT_EQ(sounds.played[0].object, &city);
        EXPECT_EQ(sounds.played[0].flags, 0x800u);
    }
}

}  // namespace
