// The camera's ground footprint and the rays through the screen, against
// values worked by hand for two cameras: one straight down, one tilted.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "../session/TestSession.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

using gfx9::D3DXVECTOR3;

// A game whose terrain is drawn with the test's camera, and its scene.
class WorldScenePickingTest : public ::testing::Test {
protected:
    WorldScenePickingTest() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        session.game->GetRegionIndex().SetTerrain(std::move(terrain));
        scene = std::make_unique<KVEntityWorldScene>(nullptr, session.game);
    }

    // At (10, 20, 30) looking straight down, screen right along +x and up
    // along +z, a 90-degree view: the ray through clip (x, y) runs (x, -1, y).
    void LookDown() {
        camera.SetPosition({10.0f, 20.0f, 30.0f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
    }
    // At (0, 10, 0) looking along +z 45 degrees down, a view half as wide
    // (clip 1 is half a unit across at depth 1), near distance 1: the top
    // row meets the ground at z = 30, x = +-14.14, the bottom row at z = 3.33.
    void LookAhead() {
        camera.SetPosition({0.0f, 10.0f, 0.0f});
        camera.SetDirection({0.0f, -1.0f, 1.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetNearPartA(0.75f);
        camera.SetNearPartB(0.25f);
        camera.SetFieldOfView(2.0f * std::atan(0.5f));
        const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
        camera.UpdateMatrices(&up);
    }

    kvtest::TestSession                 session;
    RV3Camera                           camera{nullptr};
    std::unique_ptr<KVEntityWorldScene> scene;
};

constexpr float kTolerance = 1e-3f;

TEST_F(WorldScenePickingTest, RaysMeetPlanesAndTheGroundWhereWorkedByHand) {
    LookDown();
    float out[2];
    const float clip[2] = {0.5f, -0.5f};
    scene->ScreenToPlane(out, clip, 5.0f);  // 15 down to the plane
    EXPECT_NEAR(22.5f, out[0], kTolerance);
    EXPECT_NEAR(17.5f, out[1], kTolerance);
    scene->GetViewCentreMapPos(out);
    EXPECT_NEAR(30.0f, out[0], kTolerance);
    EXPECT_NEAR(10.0f, out[1], kTolerance);

    EXPECT_NEAR(40.0f, scene->GetGroundViewWidth(0.0f, 0.0f), kTolerance);
    EXPECT_NEAR(20.0f, scene->GetGroundViewWidth(10.0f, 0.5f), kTolerance);
    EXPECT_NEAR(0.0f, scene->GetGroundViewWidth(25.0f, 0.0f), kTolerance) << "a plane above the eye";

    const std::unique_ptr<RV3StaticPoly> polygon = scene->GetViewGroundPolygon(1.0f, 0.0f);
    ASSERT_EQ(4u, polygon->GetCount());
    const RV3Vector want[4] = {{50.0f, -10.0f}, {50.0f, 30.0f}, {10.0f, 30.0f}, {10.0f, -10.0f}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(want[i].x, polygon->GetPoint(i).x, kTolerance) << "corner " << i;
        EXPECT_NEAR(want[i].y, polygon->GetPoint(i).y, kTolerance) << "corner " << i;
    }

    // A ray that does not fall stays where it starts.
    camera.SetDirection({0.0f, 0.5f, 1.0f});
    const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    camera.UpdateMatrices(&up);
    const float centre[2] = {0.0f, 0.0f};
    scene->ScreenToPlane(out, centre, 0.0f);
    EXPECT_NEAR(30.0f, out[0], kTolerance);
    EXPECT_NEAR(10.0f, out[1], kTolerance);
}

TEST_F(WorldScenePickingTest, ACameraLookingDownIsBoundedByTheFourEdges) {
    LookDown();
    scene->UpdateViewFrustumLines();
    const KVEntityWorldScene::ViewLine want[4] = {
        {1.0f, 0.0f, -10.0f},  // bottom edge: u >= 10
        {-1.0f, 0.0f, 50.0f},  // top edge: u <= 50
        {0.0f, 1.0f, 10.0f},   // left edge: v >= -10
        {0.0f, -1.0f, 30.0f},  // right edge: v <= 30
    };
    for (int i = 0; i < 4; ++i) {
        const KVEntityWorldScene::ViewLine& line = scene->GetViewLines()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(want[i].a, line.a, kTolerance) << "line " << i;
        EXPECT_NEAR(want[i].b, line.b, kTolerance) << "line " << i;
        EXPECT_NEAR(want[i].d, line.d, kTolerance) << "line " << i;
    }
    struct Circle {
        float u, v, r;
        bool  in;
    };
    const Circle circles[] = {
        {30.0f, 10.0f, 0.0f, true},  {55.0f, 10.0f, 4.0f, false}, {55.0f, 10.0f, 5.0f, true},
        {30.0f, -12.0f, 1.0f, false}, {30.0f, -12.0f, 2.0f, true}, {5.0f, 35.0f, 5.0f, true},
        {5.0f, 35.0f, 4.9f, false},
    };
    for (const Circle& c : circles) {
        const float uv[2] = {c.u, c.v};
        EXPECT_EQ(c.in, scene->IsCircleInView(uv, c.r)) << c.u << ", " << c.v << " radius " << c.r;
    }
}

TEST_F(WorldScenePickingTest, ATiltedCameraUsesTheNearLineAndTheFarEdge) {
    LookAhead();
    scene->UpdateViewFrustumLines();
    const auto& lines = scene->GetViewLines();
    EXPECT_NEAR(1.0f, lines[0].a, kTolerance);
    EXPECT_NEAR(0.0f, lines[0].b, kTolerance);
    EXPECT_NEAR(-1.0f, lines[0].d, kTolerance) << "the near distance ahead of the eye";
    EXPECT_NEAR(-1.0f, lines[1].a, kTolerance);
    EXPECT_NEAR(0.0f, lines[1].b, kTolerance);
    EXPECT_NEAR(30.0f, lines[1].d, kTolerance) << "through the top edge's middle";
    struct Circle {
        float u, v;
        bool  in;
    };
    // The bottom row meets the ground at u = 3.33, well beyond the near line:
    // between the two the edges' lines still bound the view.
    const Circle circles[] = {{0.5f, 0.0f, false}, {2.0f, 0.0f, true}, {29.0f, 0.0f, true},
                              {31.0f, 0.0f, false}, {29.0f, 13.0f, true}, {29.0f, 15.0f, false},
                              {29.0f, -15.0f, false}};
    for (const Circle& c : circles) {
        const float uv[2] = {c.u, c.v};
        EXPECT_EQ(c.in, scene->IsCircleInView(uv, 0.0f)) << c.u << ", " << c.v;
    }
}

// A camera controller whose transform a test marks changed.
struct MarkedCamera : CameraLogic {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    void MarkChanged(bool changed) { m_dirty = changed ? 1 : 0; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return locked; }
    bool locked = false;
};

// The test display has no screen, so the cursor stays at the clip centre.
TEST_F(WorldScenePickingTest, TheMousePointIsPickedAgainOnlyWhenTheCameraOrTheCursorMoved) {
    LookDown();
    auto  owned = std::make_unique<MarkedCamera>();
    auto* controller = owned.get();
    session.game->SetCameraLogic(std::move(owned));
    session.game->StepWorld(KVFrameStep::ClockOnly(1000.0f));
    scene->CacheMouseMapPos();
    float uv[2], height = 0.0f;
    scene->GetMouseMapPos(uv, &height);
    EXPECT_NEAR(30.0f, uv[0], kTolerance);
    EXPECT_NEAR(10.0f, uv[1], kTolerance);
    EXPECT_FLOAT_EQ(0.0f, scene->GetMouseRestTime());

    // A still cursor under a camera the controller did not move: the point and its time stay.
    session.game->StepWorld(KVFrameStep::ClockOnly(2500.0f));
    camera.SetPosition({0.0f, 20.0f, 0.0f});
    camera.UpdateMatrices(nullptr);
    scene->CacheMouseMapPos();
    float again[2];
    scene->GetMouseMapPos(again, nullptr);
    EXPECT_EQ(uv[0], again[0]);
    EXPECT_EQ(uv[1], again[1]);
    EXPECT_FLOAT_EQ(2.5f, scene->GetMouseRestTime());

    // The controller moved the camera: picked anew, the rest time starts again.
    controller->MarkChanged(true);
    scene->CacheMouseMapPos();
    scene->GetMouseMapPos(again, nullptr);
    EXPECT_NEAR(0.0f, again[0], kTolerance);
    EXPECT_NEAR(0.0f, again[1], kTolerance);
    EXPECT_FLOAT_EQ(0.0f, scene->GetMouseRestTime());

    // Near the mouse point: within the factor of the middle row's ground width (40 here).
    const float close[2] = {0.0f, 9.9f}, far[2] = {0.0f, 10.1f};
    EXPECT_TRUE(scene->IsNearMouseMapPos(close, 0.25f));
    EXPECT_FALSE(scene->IsNearMouseMapPos(far, 0.25f));

    // The empty terrain's exact pick answers its plane 0.2 up; under a camera
    // lock the coarse pick takes the ground's height instead (0 here), raised to 0.11.
    EXPECT_NEAR(0.2f, height, kTolerance);
    controller->locked = true;
    scene->CacheMouseMapPos();
    scene->GetMouseMapPos(again, &height);
    EXPECT_EQ(0.11f, height);
    EXPECT_NEAR(0.0f, again[0], 0.01f);
}

TEST_F(WorldScenePickingTest, TheCameraGroundPointLiesAheadAtTheEyesHeight) {
    LookAhead();  // 45 degrees down from a height of 10, a field of view of 2 atan 0.5
    const RV3Vector3D point = scene->GetCameraGroundPoint();
    EXPECT_EQ(10.0f, point.y);
    EXPECT_NEAR(0.0f, point.x, kTolerance);
    // Turned by fov / 16 toward or away from the ground, the view meets the plane 5 below the eye.
    const float turn = 2.0f * std::atan(0.5f) / 16.0f;
    const float flatter = 5.0f / std::tan(std::numbers::pi_v<float> / 4.0f - turn);
    const float steeper = 5.0f / std::tan(std::numbers::pi_v<float> / 4.0f + turn);
    EXPECT_TRUE(std::fabs(point.z - flatter) < kTolerance || std::fabs(point.z - steeper) < kTolerance) << point.z;
}

}  // namespace
