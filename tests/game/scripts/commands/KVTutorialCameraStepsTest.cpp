// The tutorial's first steps, run from the tutorial script while the test
// plays the player through the camera's own input handlers: "tutorialpan"
// (drags and key pans), "tutorialzoomrotate" (wheel and turning), and
// "tutorialunpause" (the game's pauses).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TutorialStepFixture.h"
#include "game/scripts/KVTutorialScriptCommands.h"

namespace {

class scriptTutorialCameraSteps : public tutorialsteptest::TutorialStepTest {
protected:
    // A frame of the player dragging the map by (dx, dy) pixels: the camera
    // steps with the drag, then the game with its scripts.
    void DragFrame(float dx, float dy) {
        Camera().OnCursorPanAxis(Axis(dx < 0.0f ? 4 : 3), std::fabs(dx));
        Camera().OnCursorPanAxis(Axis(dy < 0.0f ? 2 : 1), std::fabs(dy));
        Camera().Update(kFrameMs);
        Frame(kFrameMs);
    }
    // A frame of the pan key held for ms milliseconds.
    void KeyPanFrame(float ms) {
        Camera().OnPanAxis(Axis(4), 1.0f);
        Camera().Update(ms);
        Frame(ms);
    }
    static constexpr float kFrameMs = 1000.0f / 60.0f;
};

TEST_F(scriptTutorialCameraSteps, PanEndsOnMoreThanTenPixelsOfDraggingInAll) {
    Start(L"tutorialpan");
    Frame();
    ExpectCaption("TutorialCaptionCameraPan", false);
    ASSERT_TRUE(Camera().OnCursorPanPress());
    // 3-4-5 moves: the lengths count, not how far the map went.
    DragFrame(3.0f, 4.0f);
    DragFrame(-3.0f, -4.0f);
    EXPECT_FALSE(Ended()) << "10 pixels are not more than 10";
    DragFrame(0.0f, 0.5f);
    EXPECT_TRUE(Ended());
}

TEST_F(scriptTutorialCameraSteps, PanEndsAfterMoreThanHalfASecondOfKeyPanningWhatEverTheGameClock) {
    game().SetPaused(true);
    Start(L"tutorialpan");
    Frame();
    ASSERT_TRUE(Camera().OnPanPress());
    for (int frame = 0; frame < 5; ++frame) KeyPanFrame(100.0f);
    EXPECT_FALSE(Ended()) << "500 ms are not more than 500";
    // Frames with no pan action add nothing.
    Camera().DeleteAllActions();
    Frame(400.0f);
    EXPECT_FALSE(Ended());
    ASSERT_TRUE(Camera().OnPanPress());
    KeyPanFrame(1.0f);
    EXPECT_TRUE(Ended()) << "the camera's frame times count, paused or not";
    EXPECT_EQ(Captions().lastIndex, 0) << "the ended step clears its caption";
}

// Zoom and turn must both pass their thresholds; each alone never ends the step.
TEST_F(scriptTutorialCameraSteps, ZoomRotateNeedsBothAQuarterOfZoomAndAnEighthOfAHalfTurn) {
    Camera().SetNormalizedZoom(1.5f);
    Camera().SetAngle(0.0f);
    Start(L"tutorialzoomrotate");
    Frame();
    ExpectCaption("TutorialCaptionCameraZoomRotate", false);

    // The wheel: three notches in, each about 0.13 of the zoom range.
    ASSERT_TRUE(Camera().OnInertiaZoomRotatePress());
    for (int notch = 0; notch < 3; ++notch) Camera().OnInertiaZoomRotateAxis(Axis(1), 1.2f);
    Camera().OnInertiaZoomRotateRelease();
    for (int frame = 0; frame < 120 && Camera().GetAction(CameraLogic::kSlotInertiaZoomRotate); ++frame) {
        Camera().Update(kFrameMs);
        Frame(kFrameMs);
    }
    EXPECT_GT(std::fabs(Camera().GetNormalizedZoom() - 1.5f), 0.25f);
    EXPECT_FALSE(Ended()) << "zooming alone";

    // Turning back and forth: each way counts.
    Camera().SetAngle(0.25f);
    Frame();
    Camera().SetAngle(0.15f);
    Frame();
    EXPECT_FALSE(Ended()) << "0.35 radians in all, not yet above pi/8 = 0.3927";
    Camera().SetAngle(0.0f);
    Frame();
    EXPECT_TRUE(Ended());
}

TEST_F(scriptTutorialCameraSteps, ZoomRotateCountsATurnPastTheFullCircleByItsShortWay) {
    Camera().SetAngle(0.1f);
    Start(L"tutorialzoomrotate");
    Frame();
    Camera().SetAngle(6.2f);
    Camera().SetNormalizedZoom(Camera().GetNormalizedZoom() + 0.3f);
    Frame();
    EXPECT_FALSE(Ended()) << "0.18 radians the short way round, not 6.1";
    Camera().SetAngle(5.9f);
    Frame();
    EXPECT_TRUE(Ended()) << "0.48 radians in all";
}

TEST_F(scriptTutorialCameraSteps, UnpauseWaitsWhileEitherPauseHoldsAndEndsAtOnceWithoutOne) {
    Start(L"tutorialunpause");
    Frame();
    EXPECT_TRUE(Ended()) << "the game runs: done on its first run";

    host.record.clear();
    game().SetPaused(true);
    game().SetPauseLock(true);
    Start(L"tutorialunpause");
    Frame();
    ExpectCaption("TutorialCaptionUnpause", false);
    game().SetPaused(false);
    Frame();
    EXPECT_FALSE(Ended()) << "the system pause holds";
    game().SetPauseLock(false);
    Frame();
    EXPECT_TRUE(Ended());
}

}  // namespace
