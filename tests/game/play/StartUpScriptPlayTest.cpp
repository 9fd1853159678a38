// The demo campaign's opening and the data set's start-up script as a player meets them: the
// campaign's own script makes a scout troop that stands in the world beside the campaign's
// brigades and opens the view over the two troops; the game scene runs the start-up script, which
// every campaign shares, and once the time has run a while the music is asked to move on.

#include <gtest/gtest.h>

#include <string>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/audio/KVMusicComposer.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/world/KVTuning.h"
#include "game/session/KVGame.h"

namespace {

class StartUpScript : public playtest::PlayTest {};

// The brigades of the world that carry the script tag.
int StartUpScriptTroopsTagged(KVGame& game, const std::string& tag) {
    int count = 0;
    for (const KVBrigade& brigade : game.GetBrigades()) count += brigade.GetScriptTag() == tag ? 1 : 0;
    return count;
}

// "addbrigade" in the demo campaign's script: six hoplites of the player's faction tagged
// "westscouts" in the west fields, filed with the faction; the campaign's brigades keep their IDs.
TEST_F(StartUpScript, TheDemoCampaignsScriptAddsItsScoutTroop) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(5));
    KVGame&    game = Game();
    KVBrigade* scouts = game.FindBrigadeByTag("westscouts");
    ASSERT_NE(scouts, nullptr) << "the campaign's script made no brigade";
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
    EXPECT_EQ(StartUpScriptTroopsTagged(game, "westscouts"), 1);

    // That game saved and named on the next start's command line: the saved game holds the troop
    // its start made, and the campaign's script, done before the save, does not add another.
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"scouted"));
    EndGame();
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"scouted"}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(5));
    EXPECT_EQ(StartUpScriptTroopsTagged(Game(), "westscouts"), 1);
    EXPECT_TRUE(Game().GetGameTime().IsPaused()) << "a saved game named on the command line opens paused";
    EXPECT_TRUE(ShowsPauseIcon()) << "it stands paused with no pause icon shown";
}

// The campaign's "cameramove" opens the view over the scouts and the campaign's hoplites at the
// campaign's zoom; after 40 s of game time the start-up script's "musicsetsection" asks for the
// music's second section.
TEST_F(StartUpScript, TheCampaignMovesTheCameraAndTheStartUpScriptRequestsTheSecondSection) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(5));
    KVGame&    game = Game();
    KVBrigade* scouts = game.FindBrigadeByTag("westscouts");
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    ASSERT_TRUE(scouts && hoplites);
    RV3Vector a, b;
    scouts->GetPosition2D(a);
    hoplites->GetPosition2D(b);
    auto* camera = dynamic_cast<CameraLogic*>(game.GetCameraLogic());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetMapPosition().x, (a.x + b.x) / 2.0f, 2.0f) << "the campaign's view is at 55, 60";
    EXPECT_NEAR(camera->GetMapPosition().y, (a.y + b.y) / 2.0f, 2.0f);
    EXPECT_NEAR(camera->GetNormalizedZoom(), 2.0f, 1e-3f);

    KVSoundDesigner* designer = App().GetSoundDesigner();
    ASSERT_NE(designer, nullptr);
    KVMusicComposer* composer = designer->GetComposer();
    ASSERT_NE(composer, nullptr);
    ASSERT_NE(composer->FindSection("B"), nullptr);
    EXPECT_NE(composer->GetNextSection(), composer->FindSection("B")) << "asked for only after its delay";
    // The campaign opens paused, and the delay counts game time: the player lets the time run.
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    const auto requested = [&] {
        return composer->GetNextSection() == composer->FindSection("B") ||
               composer->GetCurrentSection() == composer->FindSection("B");
    };
    EXPECT_TRUE(RunUntil(requested, 4000)) << "the second section was never asked for";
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
