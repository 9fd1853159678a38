// The player's camera actions on a world scene of the null device: the
// border pan by the cursor's place and by its push past the edge, dragging the
// terrain with the cursor, zooming and turning about the point under the
// cursor, and the held bindings the controller lets go of.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>

#include "../session/NavigationFixture.h"
#include "CameraTestSupport.h"
#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "platform/Window.h"
#include "platform/audio/Audio.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputAxis.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using cameratest::TestController;
using Style = enum KVSettings::EdgePanStyle;
using PanStyle = enum KVSettings::MousePanStyle;

constexpr uint32_t kWidth = 800, kHeight = 600;
constexpr uint32_t kUpKey = 38;  // VK_UP

RV3InputAxis Direction(uint32_t code) {
    RV3InputAxis axis;
    axis.axisId = code;
    return axis;
}

// A dialog that takes the focus and holds it.
struct ModalBox : RV3EntityGUIWindow {
    using RV3EntityGUIWindow::RV3EntityGUIWindow;
    void MakeModal() { SetModal(true); }
};

// A world scene that may be given a screen of its own, as scenes drawing off the display are.
struct ScreenScene : KVEntityWorldScene {
    using KVEntityWorldScene::KVEntityWorldScene;
    void TakeScreen(RV3ScreenResource* screen) {
        // Taking a screen drops the scene's resources first, which would unbind the controller.
        resourcesKept = true;
        SetScreenResource(screen);
        resourcesKept = false;
    }
};

// The 4 x 4 patches of the navigation world (33 samples 0.36 apart) with a
// low hill ahead of the eye, a display of 800 x 600 pixels, and a world scene
// the game's controller is bound to. The controller stands at (20, 20) on a
// straight 45-degree zoom path, looking along +x (screen right is map +y).
class cameraScene : public testing::Test {
protected:
    cameraScene() {
        RV3Display& display = *world.session.GetDisplay();
        display.AttachDevice(gfx9::null::CreateTestDevice(kWidth, kHeight));
        for (uint32_t row = 0; row < 4; ++row)
            for (uint32_t column = 0; column < 4; ++column)
                if (row || column) world.AddPatch(column, row, true);
        RV3TerrainEngine& terrain = *world.game.GetTerrain();
        terrain.maxColumn = terrain.maxRow = 3;
        terrain.SetHeightCircle(23.0f, 23.0f, 80.0f, 0, false);
        terrain.RaiseCircle(19.0f, 20.5f, 4.0f, 4, false);
        // The bindings come first: the scene's construction binds the controller's callbacks to them.
        const char* controls =
            "<controls><binding name='Pan'><axis><device>keyboard</device><buttonvkey>VK_UP</buttonvkey>"
            "<axisid>1</axisid></axis></binding>"
            "<binding name='CursorPan'><button><device>mouse</device><offset>2</offset></button></binding>"
            "<binding name='CursorZoomRotate'><button><device>keyboard</device><vkey>VK_CONTROL</vkey></button>"
            "</binding></controls>";
        RV3XMLTree tree;
        RV3XMLTextReader::ReadDocument(tree, controls, controls + std::char_traits<char>::length(controls));
        world.session.GetInputManager().LoadSettings(tree);

        auto owned = std::make_unique<TestController>(&world.game, &world.game);
        camera = owned.get();
        world.game.SetCameraLogic(std::move(owned));
        camera->view.SetAspectRatio(static_cast<float>(kWidth) / static_cast<float>(kHeight));
        camera->SetZoomPath("M 0 0 L 100 100");
        camera->SetAngle(0.0f);
        camera->SetPosition(RV3Vector(20.0f, 20.0f), 8.0f);
        terrain.camera = &camera->view;
        // As in the program, the scene has no screen of its own: it draws to the display's.
        scene = std::make_unique<ScreenScene>(nullptr, &world.game);
        settings().EdgePanStyle = Style::Off;
        Frame();
    }
    ~cameraScene() override {
        scene.reset();
        world.game.SetCameraLogic(nullptr);
    }

    KVSettings& settings() { return world.session.settings; }
    RV3CursorManager& cursor() { return world.session.GetCursorManager(); }
    void Frame(float dt = 33.0f) {
        world.game.StepWorld(KVFrameStep::ClockOnly(dt));
        camera->Update(dt);
    }
    // The map point at the height that the ray through the clip point meets.
    RV3Vector Ground(const RV3Vector& clip, float height) const {
        const float at[2] = {clip.x, clip.y};
        float out[2];
        scene->ScreenToPlane(out, at, height);
        return RV3Vector(out[0], out[1]);
    }
    RV3Vector Clip(float x, float y) const {
        RV3Vector clip;
        world.session.GetPrimaryScreen()->PixelToClip(static_cast<int32_t>(x), static_cast<int32_t>(y), clip.x, clip.y);
        return clip;
    }
    void Key(uint32_t vkey, bool down) {
        world.session.GetInputManager().HandleWindowMessage(nullptr, down ? plat::WM_KEYDOWN : plat::WM_KEYUP, vkey,
                                                            plat::KeyLParam(1, 0, false, !down, !down));
    }

    kvtest::NavigationWorld             world{kvtest::SessionSpec{.display = true, .settings = true}};
    TestController*                     camera = nullptr;
    std::unique_ptr<ScreenScene>        scene;
    RV3EntityGUIWindowType              windowType{&world.session, nullptr};
};

TEST_F(cameraScene, ReleasingTheScenesResourcesUnbindsTheController) {
    cursor().SetPixelPosition(RV3Vector(500.0f, 200.0f));
    ASSERT_TRUE(camera->OnCursorPanPress());
    ASSERT_TRUE(camera->OnInertiaZoomRotatePress());
    ASSERT_NE(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
    ASSERT_NE(camera->GetAction(CameraLogic::kSlotInertiaZoomRotate), nullptr);
    ASSERT_FALSE(cursor().GetClampToScreen());
    ASSERT_EQ(camera->GetScene(), scene.get());
    scene->ReleaseScreenResource();
    EXPECT_EQ(camera->GetScene(), nullptr);
    for (int32_t slot = 0; slot < CameraLogic::kSlotCount; ++slot)
        EXPECT_EQ(camera->GetAction(slot), nullptr) << "slot " << slot;
    EXPECT_TRUE(cursor().GetClampToScreen()) << "the drag's end ran";

    // Unbound, presses start nothing and the frame step does nothing.
    EXPECT_TRUE(camera->OnPanPress());
    EXPECT_TRUE(camera->OnCursorZoomRotatePress());
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotPan), nullptr);
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorZoomRotate), nullptr);
    camera->SetAngle(1.0f);
    Frame();
    EXPECT_EQ(camera->GetDirty(), 1);
}

TEST_F(cameraScene, TheRebuildHoldsTheViewDistanceBelowTheStrategyMapAndHearsFromTheGroundPoint) {
    auto sound = std::make_unique<RV3SoundManager>();
    ASSERT_TRUE(sound->Init(&world.session));
    RV3SoundManager& listener = *sound;
    world.session.AdoptSoundManager(std::move(sound));
    RV3TerrainEngine& terrain = *world.game.GetTerrain();

    // At zoom 50 on the 45-degree path the eye stands 35.36 up and as far back; the view
    // reaches 35.36 / sin(pi/8) = 92.4 along the ground, more than the 3-D view's 60.
    camera->SetPosition(RV3Vector(20.0f, 20.0f), 50.0f);
    const float height = 50.0f / std::sqrt(2.0f);
    const float reach = height / std::sin(std::numbers::pi_v<float> / 8.0f);
    struct Case {
        float blend, distance;
    };
    for (const Case& c : {Case{0.0f, 60.0f}, Case{0.99f, 60.0f}, Case{1.0f, reach}}) {
        SCOPED_TRACE(c.blend);
        scene->SetStrategyMapBlend(c.blend);
        camera->UpdateTransform(0, scene.get());
        EXPECT_NEAR(terrain.pickDistance, c.distance, 1e-3f);
        EXPECT_NEAR(camera->view.GetNearPartA(), std::min(height * 0.5f, c.distance / 50.0f), 1e-5f);
    }

    // The near rectangle's corners, upper right first, with the eye: forward (0, -r, r), right
    // (1, 0, 0) and up (0, r, r) for r = sqrt(1/2), the eye at (20, h, 20 - h).
    const float r = std::sqrt(0.5f);
    const float nearest = camera->view.GetNearPartA() + camera->view.GetNearPartB() + 0.05f;
    const float halfWidth = nearest * std::tan(camera->view.GetFieldOfView() / 2.0f);
    const float halfHeight = nearest * std::tan(camera->view.GetFieldOfView() / (2.0f * camera->view.GetAspectRatio()));
    const gfx9::D3DXVECTOR3 centre(20.0f, height - nearest * r, 20.0f - height + nearest * r);
    const struct {
        float right, up;
    } corners[4] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const gfx9::D3DXVECTOR3& corner = camera->view.frustumCorners.corners[k];
        EXPECT_NEAR(corner.x, centre.x + corners[k].right * halfWidth, 1e-4f);
        EXPECT_NEAR(corner.y, centre.y + corners[k].up * halfHeight * r, 1e-4f);
        EXPECT_NEAR(corner.z, centre.z + corners[k].up * halfHeight * r, 1e-4f);
    }
    EXPECT_NEAR(camera->view.frustumCorners.eye.y, height, 1e-4f);

    // The listener stands at the scene's ground point, facing the view, its top the camera's up.
    plat::audio::ListenerParams heard;
    ASSERT_NE(listener.GetListener(), nullptr);
    ASSERT_TRUE(listener.GetListener()->GetAllParameters(heard));
    const RV3Vector3D ground = scene->GetCameraGroundPoint();
    EXPECT_NEAR(heard.position.x, ground.x, 1e-4f);
    EXPECT_NEAR(heard.position.y, ground.y, 1e-4f);
    EXPECT_NEAR(heard.position.z, ground.z, 1e-4f);
    EXPECT_GT(heard.position.z, 20.0f - height + 1.0f) << "ahead of the eye";
    EXPECT_NEAR(heard.orientFront.y, -r, 1e-5f);
    EXPECT_NEAR(heard.orientFront.z, r, 1e-5f);
    EXPECT_NEAR(heard.orientTop.x, 0.0f, 1e-5f);
    EXPECT_NEAR(heard.orientTop.y, r, 1e-5f);
    EXPECT_NEAR(heard.orientTop.z, r, 1e-5f);
}

TEST_F(cameraScene, TheBorderPanFollowsTheCursorsCellAndStopsOffTheBorder) {
    settings().EdgePanStyle = Style::Auto;
    struct Cell {
        float   x, y;     // cursor pixels
        int32_t cursor;   // the direction cursor shown
        float   forward;  // sign of the move along the view (map +x)
        float   right;    // sign of the move to screen right (map +y)
    };
    const float right = kWidth - 1.0f, bottom = kHeight - 1.0f;
    const Cell cells[] = {
        {0.0f, 0.0f, 34, 1.0f, -1.0f},  {400.0f, 0.0f, 27, 1.0f, 0.0f},    {right, 0.0f, 28, 1.0f, 1.0f},
        {0.0f, 300.0f, 33, 0.0f, -1.0f}, {400.0f, 300.0f, 35, 0.0f, 0.0f}, {right, 300.0f, 29, 0.0f, 1.0f},
        {0.0f, bottom, 32, -1.0f, -1.0f}, {400.0f, bottom, 31, -1.0f, 0.0f}, {right, bottom, 30, -1.0f, 1.0f},
    };
    auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    for (const Cell& c : cells) {
        SCOPED_TRACE("cursor at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        camera->DeleteAllActions();
        camera->SetPosition(RV3Vector(20.0f, 20.0f), 8.0f);
        Frame();
        cursor().SetPixelPosition(RV3Vector(c.x, c.y));
        cursor().SetEdgeOverflow(1.0f, 0.0f);  // the push that starts the pan
        Frame();
        const RV3Vector moved = camera->GetMapPosition();
        EXPECT_EQ(sign(moved.x - 20.0f), c.forward);
        EXPECT_EQ(sign(moved.y - 20.0f), c.right);
        EXPECT_EQ(camera->GetActionCursor(), c.cursor);
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotEdgePan) != nullptr, c.cursor != CameraLogic::kNoCursor)
            << "off every border the pan ends in its first update";

        // Back in the middle, the pan ends at once rather than coasting on.
        cursor().SetEdgeOverflow(0.0f, 0.0f);
        cursor().SetPixelPosition(RV3Vector(400.0f, 300.0f));
        Frame();
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotEdgePan), nullptr);
        EXPECT_EQ(camera->GetActionCursor(), CameraLogic::kNoCursor);
    }

    // A scene with a screen of its own pans at that screen's borders.
    RV3ScreenResource own;
    own.SetSize(400, 300);
    own.SetRefCount(1);
    scene->TakeScreen(&own);
    cursor().SetPixelPosition(RV3Vector(399.0f, 150.0f));
    cursor().SetEdgeOverflow(1.0f, 0.0f);
    Frame();
    EXPECT_EQ(camera->GetActionCursor(), 29);
    scene->TakeScreen(nullptr);
}

TEST(cameraEdgePan, WithoutAnyScreenThereAreNoBorders) {
    // No display: the cursor at pixel (0, 0) lies on no border, not on the top-left one.
    kvtest::NavigationWorld world{kvtest::SessionSpec{.settings = true}};
    world.session.settings.EdgePanStyle = Style::Auto;
    TestController camera(&world.game, &world.game);
    camera.SetPosition(RV3Vector(5.0f, 5.0f), 8.0f);
    const RV3Vector before = camera.GetMapPosition();
    CameraLogic::ActionEdgePan pan(camera);
    EXPECT_FALSE(pan.Update(33.0f, nullptr));
    EXPECT_EQ(pan.cursorId, CameraLogic::kNoCursor);
    EXPECT_EQ(pan.input, RV3Vector(0.0f, 0.0f));
    EXPECT_EQ(camera.GetMapPosition(), before);
}

TEST_F(cameraScene, APushPastTheEdgeMovesTheViewByTheGroundUnderThePush) {
    settings().EdgePanStyle = Style::Push;
    struct Push {
        float   x, y;  // pixels past the edge, negative left or up
        int32_t cursor;
    };
    for (const Push& p : {Push{-40.0f, 0.0f, 33}, Push{0.0f, -30.0f, 27}, Push{60.0f, 20.0f, 30}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        camera->SetPosition(RV3Vector(20.0f, 20.0f), 8.0f);
        Frame();
        cursor().SetEdgeOverflow(p.x, p.y);
        const RV3Vector push = cursor().GetEdgeOverflow();
        const RV3Vector a = Ground(push, 0.0f), b = Ground(RV3Vector(0.0f, 0.0f), 0.0f);
        Frame();
        EXPECT_NEAR(camera->GetMapPosition().x, 20.0f + a.x - b.x, 1e-4f);
        EXPECT_NEAR(camera->GetMapPosition().y, 20.0f + a.y - b.y, 1e-4f);
        EXPECT_EQ(camera->GetActionCursor(), p.cursor);
        cursor().SetEdgeOverflow(0.0f, 0.0f);
        Frame();
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotEdgePan), nullptr) << "no push, no pan";
    }
}

TEST_F(cameraScene, NothingPansAtTheBorderWithoutAPushBehindAModalBoxOrWithTheStyleOff) {
    cursor().SetPixelPosition(RV3Vector(0.0f, 300.0f));
    settings().EdgePanStyle = Style::Auto;
    cursor().SetEdgeOverflow(0.0f, 0.0f);
    Frame();
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotEdgePan), nullptr) << "on the border, but not pushed past it";
    settings().EdgePanStyle = Style::Off;
    cursor().SetEdgeOverflow(-40.0f, 0.0f);
    Frame();
    EXPECT_EQ(camera->GetMapPosition(), RV3Vector(20.0f, 20.0f)) << "off";

    auto owned = std::make_unique<ModalBox>(&windowType);
    ModalBox& box = *owned;
    scene->AddChild(std::move(owned), "dialog", 0.0f);
    box.MakeModal();
    box.SetFocus();
    ASSERT_TRUE(scene->IsBlockedByModal());
    for (Style style : {Style::Auto, Style::Push}) {
        settings().EdgePanStyle = style;
        cursor().SetEdgeOverflow(-40.0f, 0.0f);
        Frame();
        EXPECT_EQ(camera->GetMapPosition(), RV3Vector(20.0f, 20.0f));
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotEdgePan), nullptr);
        EXPECT_EQ(camera->GetActionCursor(), CameraLogic::kNoCursor);
    }
}

// Keys typed into a modal box over the scene (a name box of the in-game menu), the wheel turned
// over it and the pan keys move no camera; once the box is gone the same turn key turns it.
TEST_F(cameraScene, NoKeyAndNoWheelMovesTheCameraBehindAModalBox) {
    const char* more =
        "<controls><binding name='InertiaZoomRotate'>"
        "<axis><device>mouse</device><guid>GUID_ZAxis</guid><sensitivity>0.01</sensitivity><axisid>1</axisid></axis>"
        "<axis><device>keyboard</device><buttonvkey>69</buttonvkey><axisid>4</axisid></axis></binding></controls>";
    RV3XMLTree tree;
    RV3XMLTextReader::ReadDocument(tree, more, more + std::char_traits<char>::length(more));
    RV3InputManager& input = world.session.GetInputManager();
    input.LoadSettings(tree);
    const auto play = [&] {
        Key(69, true);
        Key(kUpKey, true);
        input.HandleWindowMessage(nullptr, plat::WM_MOUSEWHEEL, static_cast<uintptr_t>(120) << 16, 0);
        for (int frame = 0; frame < 30; ++frame) {
            input.Think(33.0f);
            Frame();
        }
        Key(kUpKey, false);
        Key(69, false);
        for (int frame = 0; frame < 60; ++frame) {
            input.Think(33.0f);
            Frame();
        }
    };

    auto owned = std::make_unique<ModalBox>(&windowType);
    ModalBox& box = *owned;
    scene->AddChild(std::move(owned), "namebox", 0.0f);
    box.MakeModal();
    box.SetFocus();
    ASSERT_TRUE(scene->IsBlockedByModal());
    const float zoom = camera->GetNormalizedZoom();
    play();
    EXPECT_EQ(camera->GetMapPosition(), RV3Vector(20.0f, 20.0f));
    EXPECT_EQ(camera->GetNormalizedZoom(), zoom);
    EXPECT_EQ(camera->GetAngle(), 0.0f);

    scene->RemoveChild(&box);
    ASSERT_FALSE(scene->IsBlockedByModal());
    play();
    EXPECT_NE(camera->GetAngle(), 0.0f);
    EXPECT_NE(camera->GetNormalizedZoom(), zoom);
    EXPECT_NE(camera->GetMapPosition(), RV3Vector(20.0f, 20.0f));
}

TEST_F(cameraScene, DraggingTheTerrainKeepsTheCursorOnTheGrabbedPoint) {
    struct Case {
        PanStyle                  style;
        float                     follows;  // +1: the terrain follows the cursor, -1: the camera does
    };
    for (const Case& c : {Case{PanStyle::Terrain, 1.0f}, Case{PanStyle::Camera, -1.0f}}) {
        SCOPED_TRACE(c.follows);
        settings().MousePanStyle = c.style;
        camera->SetPosition(RV3Vector(20.0f, 20.0f), 8.0f);
        Frame();
        cursor().SetPixelPosition(RV3Vector(500.0f, 200.0f));
        RV3Vector3D grabbed;
        ASSERT_TRUE(camera->PickUnderCursor(grabbed));
        ASSERT_TRUE(camera->OnCursorPanPress());
        auto* pan = dynamic_cast<CameraLogic::ActionCursorPan*>(camera->GetAction(CameraLogic::kSlotCursorPan));
        ASSERT_NE(pan, nullptr);
        EXPECT_FALSE(cursor().GetClampToScreen()) << "the cursor may leave the screen while dragging";
        EXPECT_NEAR(pan->anchor.x, grabbed.y, 1e-5f) << "world x is map y";
        EXPECT_NEAR(pan->anchor.y, grabbed.z, 1e-5f);
        EXPECT_NEAR(pan->anchor.z, grabbed.x, 1e-5f);

        // 20 pixels right and 10 up; the move is the ground between the centre and those pixels.
        camera->OnCursorPanAxis(Direction(3), 20.0f);
        camera->OnCursorPanAxis(Direction(2), 10.0f);
        const RV3Vector a = Ground(Clip(kWidth / 2 + 20.0f, kHeight / 2 - 10.0f), 0.0f);
        const RV3Vector b = Ground(RV3Vector(0.0f, 0.0f), 0.0f);
        Frame(50.0f);
        EXPECT_NEAR(camera->GetMapPosition().x, 20.0f + c.follows * (b.x - a.x), 1e-4f);
        EXPECT_NEAR(camera->GetMapPosition().y, 20.0f + c.follows * (b.y - a.y), 1e-4f);
        EXPECT_EQ(pan->lastDelta, RV3Vector(20.0f, -10.0f));
        EXPECT_EQ(pan->delta, RV3Vector(0.0f, 0.0f));
        // The cursor was put back on the grabbed point: within the pixel it lies in.
        const RV3Vector under = Ground(cursor().GetClipPosition(), grabbed.z);
        const float pixelOnGround = 0.05f;
        EXPECT_NEAR(under.x, grabbed.x, pixelOnGround);
        EXPECT_NEAR(under.y, grabbed.y, pixelOnGround);

        // The open hand up to 100 ms of dragging, then the closed one.
        EXPECT_EQ(camera->GetActionCursor(), 9);
        Frame(50.0f);
        EXPECT_EQ(camera->GetActionCursor(), 9);
        Frame(50.0f);
        EXPECT_EQ(camera->GetActionCursor(), 10);

        const RV3Vector pixel(cursor().GetX(), cursor().GetY());
        camera->OnCursorPanRelease();
        Frame();
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
        EXPECT_TRUE(cursor().GetClampToScreen());
        EXPECT_EQ(RV3Vector(cursor().GetX(), cursor().GetY()), pixel) << "a drag ending on the screen leaves the cursor";
    }
}

TEST_F(cameraScene, ADragThatEndsOffTheScreenCentresTheCursor) {
    settings().MousePanStyle = PanStyle::Terrain;
    cursor().SetPixelPosition(RV3Vector(500.0f, 300.0f));
    camera->OnCursorPanPress();
    // The grabbed point follows the cursor past the right edge.
    camera->OnCursorPanAxis(Direction(3), 450.0f);
    Frame();
    ASSERT_GT(cursor().GetClipPosition().x, 1.0f);
    camera->OnCursorPanRelease();
    Frame();
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
    EXPECT_EQ(cursor().GetX(), kWidth / 2.0f);
    EXPECT_EQ(cursor().GetY(), kHeight / 2.0f);
    EXPECT_TRUE(cursor().GetClampToScreen());

    // Ended by a cursor zoom/rotate instead, off the screen at the left.
    camera->OnCursorPanPress();
    cursor().SetPixelPosition(RV3Vector(-30.0f, 300.0f));
    ASSERT_TRUE(camera->OnCursorZoomRotatePress());
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
    EXPECT_NE(camera->GetAction(CameraLogic::kSlotCursorZoomRotate), nullptr);
    EXPECT_EQ(cursor().GetX(), kWidth / 2.0f);
    EXPECT_TRUE(cursor().GetClampToScreen());
    // And the other way round.
    ASSERT_TRUE(camera->OnCursorPanPress());
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorZoomRotate), nullptr);
    EXPECT_NE(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
}

TEST_F(cameraScene, ZoomingAndTurningByTheCursorKeepTheGroundPointUnderIt) {
    struct Case {
        const char* name;
        float       zoom, turn;  // axis values of codes 1 and 3
    };
    const Case cases[] = {{"in", 0.3f, 0.0f}, {"out and turning", -0.4f, 0.25f}, {"turning back", 0.0f, -0.5f}};
    cursor().SetPixelPosition(RV3Vector(560.0f, 380.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RV3Vector3D grabbed;
        ASSERT_TRUE(camera->PickUnderCursor(grabbed));
        const float zoom = camera->GetNormalizedZoom(), angle = camera->GetAngle();
        ASSERT_TRUE(camera->OnCursorZoomRotatePress());
        camera->OnCursorZoomRotateAxis(Direction(1), c.zoom);
        camera->OnCursorZoomRotateAxis(Direction(3), c.turn);
        Frame();
        EXPECT_NEAR(camera->GetNormalizedZoom(), zoom - c.zoom, 1e-5f);
        EXPECT_NEAR(camera->GetAngle(), angle + c.turn, 1e-5f);
        const RV3Vector under = Ground(cursor().GetClipPosition(), grabbed.z);
        EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
        EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
        camera->OnCursorZoomRotateRelease();
        Frame();
        EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorZoomRotate), nullptr);
    }
    EXPECT_GT(camera->GetMapPosition().Distance(RV3Vector(20.0f, 20.0f)), 0.1f) << "the view did move to hold the point";
}

TEST_F(cameraScene, AnEndedOrCancelledActionLetsGoOfItsHeldBinding) {
    constexpr uint32_t kUp = 0x26, kControl = 0x11;
    auto& input = world.session.GetInputManager();
    auto middle = [&](bool down) {
        input.HandleWindowMessage(nullptr, down ? plat::WM_MBUTTONDOWN : plat::WM_MBUTTONUP, 0, 0);
    };
    // A held button: the cursor zoom/rotate's press cancels the drag, whose button counts as let go.
    middle(true);
    ASSERT_NE(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
    ASSERT_TRUE(camera->Held(CameraLogic::kSlotCursorPan));
    Key(kControl, true);
    ASSERT_NE(camera->GetAction(CameraLogic::kSlotCursorZoomRotate), nullptr);
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotCursorPan), nullptr);
    EXPECT_FALSE(camera->Held(CameraLogic::kSlotCursorPan));
    EXPECT_TRUE(camera->Held(CameraLogic::kSlotCursorZoomRotate));
    // Deleting everything lets go of nothing.
    camera->DeleteAllActions();
    EXPECT_TRUE(camera->Held(CameraLogic::kSlotCursorZoomRotate));
    Key(kControl, false);
    middle(false);
    EXPECT_FALSE(camera->Held(CameraLogic::kSlotCursorZoomRotate));

    // A key held as an axis presses its callback at the input step, fed by the milliseconds held;
    // while its press holds, the key only feeds the slot. Let go, the key held down presses anew.
    auto step = [&] { input.Think(1.0f); };
    Key(kUp, true);
    step();
    ASSERT_NE(camera->GetAction(CameraLogic::kSlotPan), nullptr);
    // Ended: fed once, the pan coasts to rest in its second update though the key stays down.
    Frame();
    Frame();
    ASSERT_EQ(camera->GetAction(CameraLogic::kSlotPan), nullptr);
    step();
    EXPECT_NE(camera->GetAction(CameraLogic::kSlotPan), nullptr) << "the ended pan's key was let go";
    // Cancelled: an instant move ends the pan.
    ASSERT_TRUE(camera->MoveTo(scene.get(), RV3Vector(25.0f, 25.0f), false, 8.0f, 0.0f, 1.0f));
    ASSERT_EQ(camera->GetAction(CameraLogic::kSlotPan), nullptr);
    step();
    EXPECT_NE(camera->GetAction(CameraLogic::kSlotPan), nullptr) << "the cancelled pan's key was let go";
    // Deleted: the press still holds, and the key feeds an empty slot.
    camera->DeleteAllActions();
    step();
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotPan), nullptr);
    Key(kUp, false);
}

}  // namespace
