// The data set's camera: its zoom path and the bindings of the player's camera actions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../session/TestSession.h"
#include "game/camera/CameraLogic.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3StringUtils.h"
#include "platform/Window.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Loads the shipped camera settings and control bindings and checks them from the outside. The
// first test reads the zoom path through a session and a CameraLogic; the other two load
// controls.xml into an input manager of their own, then look up its bindings by name or send it a
// wheel message. All three read from KESTRION_DATA_DIR, so an edit to that data can fail them with
// no change in code.
TEST(cameraData, TheZoomPathRisesSteeplierWithTheZoomAndReachesTheHighestZoom) {
    kvtest::SessionSpec spec;
    spec.files = kvtest::SessionFiles::DataFolder;
    spec.dataFolder = KESTRION_DATA_DIR;
    kvtest::TestSession session(spec);
    CameraLogic camera(session.game, session.game);
    camera.LoadSettings();
    ASSERT_NE(camera.GetZoomPath(), nullptr);
    // Zoom is the base raised to the normalized zoom, so this is the farthest zoom a player can
    // reach; a shorter path would end before it.
    const float highest = std::pow(camera.GetZoomBase(), camera.GetMaxNormalizedZoom());
    EXPECT_GE(camera.GetZoomPath()->LengthToEnd(), highest);
    float previous = -1.0f;
    // Steps of 5 percent may stop just short of the highest zoom; the last case below checks that
    // end itself.
    for (float zoom = 0.5f; zoom <= highest; zoom *= 1.05f) {
        const RV3Vector eye = camera.ZoomPathPoint(zoom);
        EXPECT_GT(eye.y, previous) << "the height grows at zoom " << zoom;
        previous = eye.y;
    }
    struct Case {
        float zoom, degrees;
    };
    // 35 is where the strategy map begins.
    for (const Case& c : {Case{1.0f, 25.0f}, Case{35.0f, 45.0f}, Case{highest, 75.0f}}) {
        const RV3Vector eye = camera.ZoomPathPoint(c.zoom);
        // The angle above the horizontal: an eye at (10, 10) gives 45 degrees, and at zoom 35
        // anything within 40 to 50 passes.
        EXPECT_NEAR(std::atan2(eye.y, eye.x) * 180.0f / 3.14159265f, c.degrees, 5.0f) << "at zoom " << c.zoom;
    }
}

TEST(cameraData, ThePlayersCameraActionsAreBound) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager input(nullptr);
    input.LoadSettings(tree);
    for (const wchar_t* name : {L"Pan", L"InertiaZoomRotate", L"CursorPan", L"CursorZoomRotate"}) {
        SCOPED_TRACE(ToUTF8(name));
        EXPECT_EQ(input.GetBindings().count(name), 1u);
    }
}

// A wheel notch is 120 of the wheel's units, as the window's wheel message gives them; through
// the data set's binding it reaches the inertial zoom as 1.2 toward the ground (axis 1), and
// back as 1.2 away from it (axis 2).
TEST(cameraData, AWheelNotchReachesTheInertialZoomAsOnePointTwo) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager input(nullptr);
    input.LoadSettings(tree);
    std::vector<std::pair<uint32_t, float>> got;
    RV3InputCallbackSpec spec;
    spec.SetHandler1([](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return true; })
        .SetHandler3([&got](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                            float value) { got.emplace_back(axis.axisId, value); });
    RV3InputCallbackHandle handle;
    handle.Register(&input, L"InertiaZoomRotate", spec);
    // The delta sits in the high word. Going through uint16_t turns -120 into 0xFF88, so the shift
    // gives 0xFF880000 with no sign bits spread above it.
    for (const int16_t delta : {int16_t{120}, int16_t{-120}})
        input.HandleWindowMessage(nullptr, plat::WM_MOUSEWHEEL,
                                  static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16, 0);
    // Stops here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 1u);
    EXPECT_FLOAT_EQ(got[0].second, 1.2f);
    EXPECT_EQ(got[1].first, 2u);
    // Still positive: the axis id carries the direction, not the sign.
    EXPECT_FLOAT_EQ(got[1].second, 1.2f);
}

}  // namespace
