// The pointer and the camera as a player meets them in the game scene: the game's cursor starts
// where the system pointer is, a pointer held still leaves the camera alone, and one notch of the
// wheel moves the zoom by one step.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "PlayTest.h"
#include "game/camera/CameraLogic.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

using playtest::Device;

// The border pan that follows the cursor's place (not its push past the edge): a cursor left on
// the border moves the camera.
const std::string kAutoEdgePan = "<Settings><EdgePanStyle>auto</EdgePanStyle></Settings>";

class PointerAndCamera : public playtest::PlayTest {
protected:
    CameraLogic& Camera() const { return *dynamic_cast<CameraLogic*>(Game().GetCameraLogic()); }
    // The wheel turned by notches (positive away from the player), as the window reports it.
    void Wheel(int notches) {
        const auto delta = static_cast<int16_t>(notches * plat::WHEEL_DELTA);
        int x = 0, y = 0;
        Window().CursorPosition(x, y);
        Window().PostMessage({plat::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16,
                              plat::MakeLParam(x, y), plat::MsecNow()});
    }
};

// The player's pointer rests at (300, 200) of the window when the game starts. The game's cursor
// stands there once the game scene is the player's, and ten seconds (600 frames) later, with the
// pointer not moved, neither the cursor nor the camera has.
TEST_F(PointerAndCamera, TheCursorStartsAtThePointerAndAStillPointerMovesNoCamera) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {playtest::kDemoCampaign}, kAutoEdgePan}));
    Window().SetCursorPosition(300, 200);
    ASSERT_TRUE(RunToGameScene());
    EXPECT_EQ(CursorPixel(), RV3Vector(300.0f, 200.0f));
    const RV3Vector at = Camera().GetMapPosition();
    const float zoom = Camera().GetNormalizedZoom(), angle = Camera().GetAngle();
    ASSERT_TRUE(RunFrames(600));
    EXPECT_EQ(CursorPixel(), RV3Vector(300.0f, 200.0f));
    EXPECT_EQ(Camera().GetMapPosition(), at);
    EXPECT_EQ(Camera().GetNormalizedZoom(), zoom);
    EXPECT_EQ(Camera().GetAngle(), angle);
}

// A notch toward the player (120 of the wheel's units) takes the camera back by one step of the
// inertial zoom: 0.13 of the normalized zoom, the view turned and moved not at all, and a notch away
// brings it back. On a machine that draws ten frames a second the step is the same as at the
// program's sixty.
TEST_F(PointerAndCamera, OneWheelNotchMovesTheZoomByOneStepAtAnyFrameRate) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(400, 300);
    ASSERT_TRUE(RunToGameScene());
    const RV3Vector at = Camera().GetMapPosition();
    const float zoom = Camera().GetNormalizedZoom(), angle = Camera().GetAngle();
    for (const int64_t frameMs : {int64_t{0}, int64_t{100}}) {
        SCOPED_TRACE(frameMs);
        // Two seconds of frames, each taking frameMs when it is set.
        const auto coast = [&] {
            for (int frame = 0; frame < (frameMs ? 20 : 120); ++frame) {
                if (frameMs) plat::SkipClock(frameMs * plat::kPerformanceFrequency / 1000);
                ASSERT_TRUE(RunFrames(1));
            }
        };
        Wheel(-1);
        ASSERT_NO_FATAL_FAILURE(coast());
        EXPECT_NEAR(Camera().GetNormalizedZoom() - zoom, 0.13f, 0.005f);
        EXPECT_EQ(Camera().GetAngle(), angle);
        EXPECT_EQ(Camera().GetMapPosition(), at);
        Wheel(1);
        ASSERT_NO_FATAL_FAILURE(coast());
        EXPECT_NEAR(Camera().GetNormalizedZoom(), zoom, 0.005f);
    }
}

}  // namespace
