// The data set's start-up script as a player meets it: the game scene runs it when the demo
// campaign starts, and the brigade it makes stands in the world beside the campaign's own.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/world/KVTuning.h"
#include "game/session/KVGame.h"

namespace {

class StartUpScript : public playtest::PlayTest {};

// "addbrigade" in resources\scripts\gamestartup.gsc: six hoplites of the player's faction tagged
// "westscouts" in the west fields, filed with the faction; the campaign's brigades keep their IDs.
TEST_F(StartUpScript, TheStartUpScriptAddsItsBrigadeToTheCampaign) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(5));
    KVGame&    game = Game();
    KVBrigade* scouts = game.FindBrigadeByTag("westscouts");
    ASSERT_NE(scouts, nullptr) << "the start-up script made no brigade";
    EXPECT_EQ(scouts->GetUnitCount(), 6u);
    EXPECT_EQ(scouts->GetFactionIndex(), game.GetPlayerFactionIndex());
    EXPECT_EQ(scouts->GetID() & 0xFFFF0000u, 0x10000u);
    EXPECT_NEAR(scouts->GetPosition().x, 44.0f, 1.0f);
    EXPECT_NEAR(scouts->GetPosition().y, 52.0f, 1.0f);
    EXPECT_FALSE(scouts->IsPendingRemoval());
    EXPECT_EQ(game.GetFaction(game.GetPlayerFactionIndex())->GetBrigades().count(scouts->GetID()), 1u);
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    ASSERT_NE(hoplites, nullptr);
    EXPECT_EQ(hoplites->GetID(), 65536u);
}

// "fog on" and "draw on boundary" after it: the fog of war stays on and the world scene draws the
// boundary band over its default layers.
TEST_F(StartUpScript, TheStartUpScriptSwitchesTheFogOfWarAndTheDrawnLayers) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(5));
    EXPECT_TRUE(Game().GetTuning().fogOfWar);
    ASSERT_NE(GameScene(), nullptr);
    EXPECT_EQ(GameScene()->drawFlags, KVEntityWorldScene::kDrawDefault | KVEntityWorldScene::kDrawBoundary);
}

}  // namespace
