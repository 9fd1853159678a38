/*
 * Checks how the camera turns its pose, up hint, field of view, aspect and near distance into
 * matrices and screen rays, and how it moves and turns. Setting the position or direction only
 * stores it, while setting the field of view or aspect, or calling UpdateMatrices, rebuilds the
 * matrices. Unproject reads the last build, so a pose has to be set before the rebuilding call to
 * count.
 */
#include "rv3/3d/RV3Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance is absolute and per component. A NaN component fails, since comparisons with NaN
// are false.
testing::AssertionResult Near(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = 1e-5f) {
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// A camera aimed and rebuilt the way the camera logic does it each update.
RV3Camera Aimed(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float fieldOfView = kPi / 2) {
    RV3Camera camera(nullptr);
    camera.SetPosition(position);
    camera.SetDirection(direction);
    // Has to come last, because it rebuilds the matrices from the pose above. At the default 90
    // degrees the half-angle tangent is 1, so a screen edge lies one unit sideways at unit depth.
    camera.SetFieldOfView(fieldOfView);
    return camera;
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& point, const D3DXMATRIX& matrix) {
    D3DXVECTOR3 out;
    // Divides by the resulting w, so depths come back after the perspective divide.
    gfx9::D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

// The matrices stay at identity until a first build, so they do not yet reflect the default
// direction and angle.
TEST(camera_matrices, FreshCameraHoldsIdentityAndDefaults) {
    RV3Camera camera(nullptr);
    D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    EXPECT_EQ(identity, camera.GetViewMatrix());
    EXPECT_EQ(identity, camera.GetProjectionMatrix());
    EXPECT_EQ(identity, camera.GetViewProjectionMatrix());
    EXPECT_EQ(identity, camera.GetExtraMatrix());
    EXPECT_TRUE(Near({0, 1, 0}, camera.GetDirection()));
    EXPECT_TRUE(Near({0, 1, 0}, camera.GetUp()));
    EXPECT_FLOAT_EQ(0.7853982f, camera.GetFieldOfView());
    EXPECT_EQ(1.0f, camera.GetAspectRatio());
    EXPECT_EQ(1, camera.GetOwnerFlag());
}

// The game base sets field of view and aspect while the camera still looks
// along its up hint: the view is degenerate, but must stay finite, and rays
// through it must not read undefined values.
TEST(camera_matrices, DirectionAlongUpHintGivesDegenerateButFiniteMatrices) {
    RV3Camera camera(nullptr);
    camera.SetPosition({3, 4, 5});
    camera.SetFieldOfView(0.7853982f);
    camera.SetAspectRatio(1.5f);
    const D3DXMATRIX& view = camera.GetViewMatrix();
    // The right axis is the cross product of up hint and direction, zero for parallel vectors, so
    // this column vanishes and the view has no inverse.
    for (unsigned row = 0; row < 4; ++row)
        EXPECT_EQ(0.0f, view(row, 0)) << "row " << row;
    // The negated dot product of direction (0, 1, 0) and eye (3, 4, 5).
    EXPECT_EQ(-4.0f, view(3, 2));
    D3DXVECTOR3 origin, direction;
    camera.Unproject(0.5f, 0.5f, &origin, &direction);
    for (float value : {origin.x, origin.y, origin.z, direction.x, direction.y, direction.z})
        EXPECT_TRUE(std::isfinite(value));
}

TEST(camera_matrices, ProjectionHasNoFarPlaneAndNearIsTheSumOfItsParts) {
    struct Case {
        float nearA, nearB, depth, expected;
    };
    // The expected depth is 0.999 * (1 - near / depth), with near = nearA + nearB. Near 10 at
    // depth 20 gives 0.999 * 0.5 = 0.4995.
    const Case cases[] = {
        {10, 0, 10, 0.0f}, {10, 0, 20, 0.4995f}, {4, 6, 20, 0.4995f}, {10, 0, 1e7f, 0.999f}, {0, 0, 5, 0.999f},
    };
    for (const Case& c : cases) {
        RV3Camera camera(nullptr);
        camera.SetNearPartA(c.nearA);
        camera.SetNearPartB(c.nearB);
        camera.SetDirection({0, 0, 1});
        // Setting the direction rebuilds nothing, so the build is asked for here.
        camera.UpdateMatrices(nullptr);
        const D3DXVECTOR3 clip = Transformed({0, 0, c.depth}, camera.GetViewProjectionMatrix());
        EXPECT_NEAR(c.expected, clip.z, 1e-5f) << "near " << c.nearA << " + " << c.nearB << ", depth " << c.depth;
        EXPECT_LT(clip.z, 1.0f);
    }
}

TEST(camera_matrices, AspectRatioRebuildsAllThreeMatrices) {
    RV3Camera camera(nullptr);
    camera.SetPosition({0, 0, -5});
    camera.SetDirection({0, 0, 3});
    camera.SetAspectRatio(2.0f);

    // The eye moves to the view origin; the direction was normalised.
    EXPECT_TRUE(Near({0, 0, 0}, Transformed({0, 0, -5}, camera.GetViewMatrix())));
    EXPECT_TRUE(Near({0, 0, 1}, camera.GetDirection()));
    // About 2.414. The vertical scale is this value itself, the horizontal one is divided by the
    // aspect, about 1.207.
    const float s = 1.0f / std::tan(0.7853982f / 2);
    EXPECT_NEAR(s / 2, camera.GetProjectionMatrix()(0, 0), 1e-5f);
    EXPECT_NEAR(s, camera.GetProjectionMatrix()(1, 1), 1e-5f);
    EXPECT_EQ(camera.GetViewMatrix() * camera.GetProjectionMatrix(), camera.GetViewProjectionMatrix());
}

TEST(camera_matrices, GivenUpHintIsKeptAndTiltsTheView) {
    RV3Camera camera(nullptr);
    camera.SetDirection({0, 0, 1});
    // Not unit length: the camera hands the hint back as given, and only the axes derived from it
    // are normalised.
    const D3DXVECTOR3 up(1, 1, 0);
    camera.UpdateMatrices(&up);
    EXPECT_TRUE(Near(up, camera.GetUp()));
    // With the up hint leaning towards +x the view rolls, so world +x shows up and to the right.
    const D3DXVECTOR3 seen = Transformed({1, 0, 0}, camera.GetViewMatrix());
    EXPECT_NEAR(std::sqrt(0.5f), seen.x, 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), seen.y, 1e-5f);
}

// The screen centre is (0, 0) and the edges are at -1 and 1, with +y up. The ray is not unit
// length but advances one unit along the viewing direction, so corner (-1, -1) gives (-1, -1, 1).
TEST(camera_rays, UnprojectTurnsScreenPointsIntoWorldRaysFromTheEye) {
    struct Case {
        D3DXVECTOR3 position, direction;
        float       sx, sy;
        D3DXVECTOR3 rayDirection;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 1, 0, {1, 0, 1}},
        {{0, 0, 0}, {0, 0, 1}, 0, 1, {0, 1, 1}},
        {{0, 0, 0}, {0, 0, 1}, -1, -1, {-1, -1, 1}},
        {{5, 2, -3}, {0, 0, 2}, 0, 0, {0, 0, 1}},  // the viewing direction at unit depth
        {{1, 1, 1}, {1, 0, 0}, 1, 0, {1, 0, -1}},  // looking along +x, screen right is -z
        {{0, 10, 0}, {0, -1, 1}, 0, 0, {0, -std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        const RV3Camera camera = Aimed(c.position, c.direction);
        D3DXVECTOR3 origin, direction;
        camera.Unproject(c.sx, c.sy, &origin, &direction);
        EXPECT_TRUE(Near(c.position, origin, 1e-4f)) << "screen " << c.sx << ", " << c.sy;
        EXPECT_TRUE(Near(c.rayDirection, direction)) << "screen " << c.sx << ", " << c.sy;
    }
}

TEST(camera_rays, RayDoesNotDependOnNearDistanceAndFollowsAspect) {
    RV3Camera camera = Aimed({0, 0, 0}, {0, 0, 1});
    camera.SetNearPartA(50);
    // Rebuilds with the new near distance already set. Aspect 2 doubles only the sideways reach,
    // so corner (1, 1) gives (2, 1, 1).
    camera.SetAspectRatio(2.0f);
    D3DXVECTOR3 origin, direction;
    camera.Unproject(1, 1, &origin, &direction);
    EXPECT_TRUE(Near({0, 0, 0}, origin));
    EXPECT_TRUE(Near({2, 1, 1}, direction));
}

TEST(camera_rays, UnprojectUsesTheMatricesBuiltLast) {
    RV3Camera camera = Aimed({0, 0, 0}, {0, 0, 1});
    // Neither setter rebuilds, so the ray below keeps the old eye and direction.
    camera.SetPosition({7, 7, 7});
    camera.SetDirection({1, 0, 0});
    D3DXVECTOR3 origin, direction;
    camera.Unproject(0, 0, &origin, &direction);
    EXPECT_TRUE(Near({0, 0, 0}, origin));
    EXPECT_TRUE(Near({0, 0, 1}, direction));
}

TEST(camera_movement, TurnsDirectionWithoutRebuildingMatrices) {
    struct Case {
        const char* name;
        D3DXVECTOR3 start;
        void (RV3Camera::*turn)(float);
        float       angle;
        D3DXVECTOR3 expected;
    };
    const float h = std::sqrt(0.5f);
    // Positive pitch tips the view down, about the camera's own right axis, and positive yaw turns
    // it from +z towards +x. The result is unit length whatever the start's length.
    const Case cases[] = {
        {"pitch down", {0, 0, 1}, &RV3Camera::Pitch, kPi / 2, {0, -1, 0}},
        {"pitch up half", {0, 0, 2}, &RV3Camera::Pitch, -kPi / 4, {0, h, h}},
        {"pitch facing +x", {1, 0, 0}, &RV3Camera::Pitch, kPi / 4, {h, -h, 0}},
        {"yaw", {0, 0, 1}, &RV3Camera::Yaw, kPi / 2, {1, 0, 0}},
        {"yaw normalises", {0, 3, 4}, &RV3Camera::Yaw, kPi, {0, 0.6f, -0.8f}},
    };
    for (const Case& c : cases) {
        RV3Camera camera = Aimed({0, 0, 0}, {0, 0, 1});
        // Held as a copy, so the comparison after the turn is against the earlier values.
        const D3DXMATRIX view = camera.GetViewMatrix();
        camera.SetDirection(c.start);
        (camera.*c.turn)(c.angle);
        EXPECT_TRUE(Near(c.expected, camera.GetDirection())) << c.name;
        EXPECT_EQ(view, camera.GetViewMatrix()) << c.name;
    }
}

// MoveForward and MoveAlongDirection scale with the stored direction's length: 1.5 along (0, 0, 2)
// takes z from 3 to 6. MoveRight uses a unit axis, so 2 moves exactly 2.
TEST(camera_movement, HelpersMoveThePositionAlongTheirAxes) {
    struct Case {
        const char* name;
        void (*move)(RV3Camera&);
        D3DXVECTOR3 expected;
    };
    // Every case starts at (1, 2, 3) looking along (0, 0, 2).
    const Case cases[] = {
        {"forward", [](RV3Camera& c) { c.MoveForward(1.5f); }, {1, 2, 6}},
        {"right", [](RV3Camera& c) { c.MoveRight(2); }, {3, 2, 3}},
        {"up", [](RV3Camera& c) { c.MoveUp(-2); }, {1, 0, 3}},
        {"along direction", [](RV3Camera& c) { c.MoveAlongDirection(5, 5, 0.5f); }, {1, 2, 4}},
        {"by vector", [](RV3Camera& c) { c.MoveBy(2, {1, -1, 0.5f}); }, {3, 0, 4}},
        {"look at", [](RV3Camera& c) { c.LookAt({4, 6, 3}); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RV3Camera camera(nullptr);
        camera.SetPosition({1, 2, 3});
        camera.SetDirection({0, 0, 2});
        c.move(camera);
        EXPECT_TRUE(Near(c.expected, camera.GetPosition())) << c.name;
    }
}

TEST(camera_movement, LookAtAndMoveRightNormaliseTheDirection) {
    RV3Camera camera(nullptr);
    camera.SetPosition({1, 2, 3});
    camera.LookAt({4, 6, 3});
    EXPECT_TRUE(Near({0.6f, 0.8f, 0}, camera.GetDirection()));
    camera.SetDirection({0, 0, 2});
    // Even a zero step normalises the stored direction, so a later MoveForward would cover half as
    // much here.
    camera.MoveRight(0);
    EXPECT_TRUE(Near({0, 0, 1}, camera.GetDirection()));
}

}  // namespace
