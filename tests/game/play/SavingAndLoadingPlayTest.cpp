// Saving and loading as a player does it, through the menus: a game saved
// from the in-game menu, loaded from the title menu of the next start and
// again from the in-game menu, a new campaign started from the in-game menu,
// and "Continue" at the start with a saved game there. Each ends in the game
// scene, and the game runs on.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlayTest.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

class SavingAndLoading : public playtest::PlayTest {
protected:
    // The game scene is the player's, and 300 frames of play later it still
    // is and the calendar has moved on. A loaded game starts paused: the
    // player lifts the pause first.
    void ExpectTheGameRuns() {
        ASSERT_TRUE(RunToGameScene(600));
        if (Game().GetGameTime().IsPaused()) PressBinding(L"Pause");
        ASSERT_FALSE(Game().GetGameTime().IsPaused());
        const float day = Game().GetGameTime().GetDay();
        ASSERT_TRUE(RunFrames(300));
        EXPECT_TRUE(GameScene());
        EXPECT_FALSE(TitleMenu());
        EXPECT_GT(Game().GetGameTime().GetDay(), day);
    }
};

TEST_F(SavingAndLoading, ASavedGameLoadsFromTheTitleMenuAndTheInGameMenuAndANewCampaignStartsFromIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"played"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
    EndGame();

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"played"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());

    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(L"played"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());

    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(StartNewCampaignFromMenu());
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
}

TEST_F(SavingAndLoading, ContinueAtTheStartLoadsTheNewestSavedGame) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"kept"));
    EndGame();

    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(ClickLink(*TitleLinks(), L"continue"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameRuns());
}

}  // namespace
