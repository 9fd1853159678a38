// The world's state and display commands as a player types them at the console of the demo
// campaign: each line changes what the game draws or how its time runs, and the game goes on.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVTuning.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3Display.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/text/RV3DebugFont.h"

namespace {

class ConsoleWorldCommands : public playtest::PlayTest {
protected:
    // The line typed at the open console and entered, then two frames.
    void Enter(const std::wstring& line) {
        TypeText(line);
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
        ASSERT_TRUE(RunFrames(2));
    }
};

TEST_F(ConsoleWorldCommands, TheConsoleSwitchesLayersTimeTheCalendarTheCameraTheFogAndTheDisplaysGamma) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    ASSERT_NE(Find<RV3ConsoleWindow>(), nullptr);
    ASSERT_TRUE(RunFrames(2));
    KVEntityGameScene& scene = *GameScene();

    const uint32_t drawn = scene.drawFlags;
    ASSERT_NO_FATAL_FAILURE(Enter(L"draw toggle grid fog"));
    EXPECT_EQ(scene.drawFlags, drawn ^ (KVEntityWorldScene::kDrawGrid | KVEntityWorldScene::kDrawFog));

    ASSERT_NO_FATAL_FAILURE(Enter(L"pause true sys"));
    EXPECT_TRUE(Game().GetGameTime().IsPauseLocked());
    const float day = Game().GetGameDay();
    ASSERT_TRUE(RunFrames(30));
    EXPECT_EQ(Game().GetGameDay(), day) << "the calendar stands still";
    ASSERT_NO_FATAL_FAILURE(Enter(L"pause false sys"));
    EXPECT_FALSE(Game().GetGameTime().IsPauseLocked());

    ASSERT_NO_FATAL_FAILURE(Enter(L"setday -abs 100"));
    EXPECT_NEAR(Game().GetGameDay(), 100.0f, 0.01f);

    ASSERT_NE(scene.debugFont, nullptr);
    const int lineHeight = scene.debugFont->GetLineHeight();
    ASSERT_NO_FATAL_FAILURE(Enter(L"debugfontsize 30"));
    ASSERT_NE(scene.debugFont, nullptr);
    EXPECT_GT(scene.debugFont->GetLineHeight(), lineHeight);
    // A height beyond any screen is taken as the largest the command draws, 256 pixels.
    ASSERT_NO_FATAL_FAILURE(Enter(L"debugfontsize 4000000000"));
    ASSERT_NE(scene.debugFont, nullptr);
    EXPECT_GT(scene.debugFont->GetLineHeight(), 200);
    EXPECT_LT(scene.debugFont->GetLineHeight(), 400);

    ASSERT_NE(Game().GetCamera(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Enter(L"clipping off"));
    EXPECT_EQ(Game().GetCamera()->GetOwnerFlag(), 0u) << "the camera no longer keeps out of the ground";
    ASSERT_NO_FATAL_FAILURE(Enter(L"clipping on"));
    EXPECT_EQ(Game().GetCamera()->GetOwnerFlag(), 1u);

    ASSERT_NO_FATAL_FAILURE(Enter(L"fog off"));
    EXPECT_FALSE(Game().GetTuning().fogOfWar);
    ASSERT_NO_FATAL_FAILURE(Enter(L"fog on"));
    EXPECT_TRUE(Game().GetTuning().fogOfWar);

    ASSERT_NO_FATAL_FAILURE(Enter(L"setgamma 2"));
    gfx9::D3DGAMMARAMP ramp{};
    App().GetDisplay()->GetDevice()->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[64], 128u * 257u);
    EXPECT_EQ(ramp.red[200], 65535u);
    EXPECT_TRUE(GameScene());
}

}  // namespace
