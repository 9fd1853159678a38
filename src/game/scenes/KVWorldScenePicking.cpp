// The camera's ground footprint and the rays through the screen.

#include "game/scenes/KVEntityWorldScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/camera/CameraLogic.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/input/RV3CursorManager.h"

using gfx9::D3DXVECTOR3;

namespace {

// The direction below which the camera counts as looking straight down.
constexpr float kSteepDirectionY = -0.92f;
// The lowest height the mouse map point reports: the water's surface.
constexpr float kLowestMouseHeight = 0.11f;
// How far above the ground the camera controller's ground point keeps the eye.
constexpr float kGroundPointClearance = 5.0f;

// World space has y up, and a map point (u, v) is (world z, world x), so code here that turns a
// ray into a map point takes z first and then x.
struct Ray {
    D3DXVECTOR3 origin, direction;
};

// Takes clip coordinates: (0, 0) is the middle of the screen, x = -1 and 1 are its left and right
// edges, y = -1 its bottom edge. Callers on the flat plane divide by the direction's y, so the
// length of the direction cancels out there.
Ray RayThrough(const RV3Camera& camera, float x, float y) {
    Ray ray;
    camera.Unproject(x, y, &ray.origin, &ray.direction);
    return ray;
}

// Where the ray meets the ground plane, as a map point.
RV3Vector OnGround(const Ray& ray) {
    // The number of direction lengths down to y = 0: an eye at 10 with direction.y = -0.5 gives s
    // = 20. The absolute value keeps s positive, so a ray that rises still yields a point ahead of
    // the eye, not behind it.
    const float s = std::fabs(ray.origin.y / ray.direction.y);
    return {ray.origin.z + s * ray.direction.z, ray.origin.x + s * ray.direction.x};
}

using ViewLine = std::array<float, 3>;  // (a, b, d)

// The line through A and B (map points, x = u and y = v), normalised and
// turned so that the probe point lies inside.
ViewLine LineThrough(const RV3Vector& A, const RV3Vector& B, const RV3Vector& probe) {
    // (a, b) is perpendicular to the line and d makes a * x + b * y + d zero on it. For A = (0, 0)
    // and B = (2, 0) this gives (0, 2, 0), normalised to (0, 1, 0); a probe at (1, -1) then scores
    // -1 and turns the line to (0, -1, 0).
    float       a = A.y - B.y, b = B.x - A.x;
    float       d = -(a * B.x + b * B.y);
    const float length = std::sqrt(a * a + b * b);
    // Two equal points leave a, b and d at zero, a line that gives 0 everywhere and so excludes no
    // circle.
    if (length > 0.0f) {
        a /= length;
        b /= length;
        d /= length;
    }
    if (a * probe.x + b * probe.y + d < 0.0f) return {-a, -b, -d};
    return {a, b, d};
}

}  // namespace

// Null without a game, a terrain or a camera on the terrain, so callers must test the result
// before they use it.
const RV3Camera* KVEntityWorldScene::ViewCamera() const {
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    return terrain ? terrain->camera : nullptr;
}

float* KVEntityWorldScene::ScreenToPlane(float out[2], const float clip[2], float height) const {
    out[0] = out[1] = 0.0f;
    const RV3Camera* camera = ViewCamera();
    if (!camera) return out;
    const Ray ray = RayThrough(*camera, clip[0], clip[1]);
    // A level or rising ray never meets a plane below it, so the point directly under the ray's
    // origin stands in.
    if (ray.direction.y >= 0.0f) {
        out[0] = ray.origin.z;
        out[1] = ray.origin.x;
        return out;
    }
    // The sign of the difference is kept: an eye at 30 over height 10 with direction.y = -0.5
    // gives s = 40, while an eye below the plane gives a negative s and a point back along the
    // ray.
    const float s = (ray.origin.y - height) / std::fabs(ray.direction.y);
    out[0] = ray.origin.z + s * ray.direction.z;
    out[1] = ray.origin.x + s * ray.direction.x;
    return out;
}

// Measures on the flat plane y = 0, not on the relief, so over hills it differs from a terrain
// pick.
float* KVEntityWorldScene::GetViewCentreMapPos(float out[2]) const {
    out[0] = out[1] = 0.0f;
    if (const RV3Camera* camera = ViewCamera()) {
        const RV3Vector point = OnGround(RayThrough(*camera, 0.0f, 0.0f));
        out[0] = point.x;
        out[1] = point.y;
    }
    return out;
}

float* KVEntityWorldScene::GetViewBottomTerrainPos(float out[2]) const {
    out[0] = out[1] = 0.0f;
    const RV3Camera*        camera = ViewCamera();
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    if (!camera || !terrain) return out;
    const Ray         ray = RayThrough(*camera, 0.0f, -1.0f);
    // PickRay already answers in map order, u and v in x and y and the height in z, so nothing is
    // swapped here.
    const D3DXVECTOR3 hit = terrain->PickRay(ray.origin, ray.direction);
    out[0] = hit.x;
    out[1] = hit.y;
    return out;
}

float KVEntityWorldScene::GetGroundViewWidth(float height, float clipY) const {
    const RV3Camera* camera = ViewCamera();
    if (!camera) return 0.0f;
    float ends[2][2];
    for (int side = 0; side < 2; ++side) {
        const Ray   ray = RayThrough(*camera, side == 0 ? -1.0f : 1.0f, clipY);
        // An origin below the plane gives s = 0, and the width is then just the distance between
        // the two ray origins.
        const float s = std::max(ray.origin.y - height, 0.0f) / std::fabs(ray.direction.y);
        ends[side][0] = ray.origin.x + s * ray.direction.x;
        ends[side][1] = ray.origin.z + s * ray.direction.z;
    }
    return std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1]);
}

std::unique_ptr<RV3StaticPoly> KVEntityWorldScene::GetViewGroundPolygon(float topClipY, float margin) const {
    auto polygon = std::make_unique<RV3StaticPoly>(4);
    const RV3Camera* camera = ViewCamera();
    if (!camera) return polygon;
    // The order is top left, top right, bottom right, bottom left. UpdateViewFrustumLines picks
    // its edges by these indices, so the order must not change.
    const float corners[4][2] = {{-1.0f, topClipY}, {1.0f, topClipY}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (uint32_t i = 0; i < 4; ++i) polygon->SetPoint(i, OnGround(RayThrough(*camera, corners[i][0], corners[i][1])));
    if (margin > 0.0f) polygon->Grow(margin);
    return polygon;
}

// Fills viewLines as near, far, left, right, each positive on the visible side, for
// IsCircleInView. Without a camera the lines of the last call stay in force.
void KVEntityWorldScene::UpdateViewFrustumLines() {
    const RV3Camera* camera = ViewCamera();
    if (!camera) return;
    const D3DXVECTOR3& eye = camera->GetPosition();
    const D3DXVECTOR3& direction = camera->GetDirection();
    const RV3Vector    c{eye.z, eye.x};
    RV3Vector          f{direction.z, direction.x};
    const float        length = std::sqrt(f.x * f.x + f.y * f.y);
    if (length > 0.0f) f = {f.x / length, f.y / length};
    // A point one map unit ahead of the eye, used to tell the inner side of a line. Looking
    // straight down, f stays zero and the probe is the eye's own map point.
    const RV3Vector probe{c.x + f.x, c.y + f.y};

    const std::unique_ptr<RV3StaticPoly> polygon = GetViewGroundPolygon(1.0f, 0.0f);
    const RV3Vector P[4] = {polygon->GetPoint(0), polygon->GetPoint(1), polygon->GetPoint(2), polygon->GetPoint(3)};
    viewLines[2] = LineThrough(P[0], P[3], probe);
    viewLines[3] = LineThrough(P[1], P[2], probe);
    // When the view is this steep its heading on the map is short and says little about the near
    // and far limits, so both come from the footprint's bottom and top edges instead.
    if (direction.y < kSteepDirectionY) {
        viewLines[0] = LineThrough(P[3], P[2], probe);
        viewLines[1] = LineThrough(P[1], P[0], probe);
        return;
    }
    const float nearDistance = camera->GetNearPartA() + camera->GetNearPartB();
    // The line crosses the heading at nearDistance ahead of the eye. With c = (0, 0), f = (1, 0)
    // and a distance of 2 it is (1, 0, -2): u = 5 scores 3 and is inside, u = 1 scores -1.
    viewLines[0] = {f.x, f.y, -(f.x * (c.x + f.x * nearDistance) + f.y * (c.y + f.y * nearDistance))};
    const RV3Vector farMid{(P[0].x + P[1].x) * 0.5f, (P[0].y + P[1].y) * 0.5f};
    // The same heading reversed, through the middle of the footprint's top edge. With f = (1, 0)
    // and that middle at u = 100, a point at u = 120 scores -20, so a circle of radius 25 there
    // still counts as in view.
    viewLines[1] = {-f.x, -f.y, f.x * farMid.x + f.y * farMid.y};
}

// The lines are normalised, so each sum is a distance in map units that can be compared with the
// radius. The test errs towards true: a circle just outside a corner can pass all four lines.
bool KVEntityWorldScene::IsCircleInView(const float uv[2], float radius) const {
    for (const ViewLine& line : viewLines)
        if (line[0] * uv[0] + line[1] * uv[1] + line[2] < -radius) return false;
    return true;
}

RV3Vector3D KVEntityWorldScene::GetCameraGroundPoint() const {
    const RV3Camera* camera = ViewCamera();
    if (!camera) return {};
    const D3DXVECTOR3& d = camera->GetDirection();
    // A level axis at right angles to the view. Turning about it by a sixteenth of the field of
    // view tips the direction further down, so the point lies nearer than the middle of the view.
    D3DXVECTOR3        axis{d.z, 0.0f, -d.x};
    gfx9::D3DXVec3Normalize(&axis, &axis);
    gfx9::D3DXMATRIX turn;
    gfx9::D3DXMatrixRotationAxis(&turn, &axis, camera->GetFieldOfView() / 16.0f);
    D3DXVECTOR3 turned;
    gfx9::D3DXVec3TransformCoord(&turned, &d, &turn);
    const D3DXVECTOR3& eye = camera->GetPosition();
    const float nearDistance = camera->GetNearPartA() + camera->GetNearPartB();
    // With the eye at 25 and turned.y = -0.5, s = (25 - 5) / 0.5 = 40. An eye lower than the
    // clearance makes the quotient negative, and the near distance wins.
    const float s = std::max(nearDistance, (eye.y - kGroundPointClearance) / -turned.y);
    // World order here, not map order, and y stays at the eye's height: only x and z move to the
    // ground point.
    return {eye.x + s * turned.x, eye.y, eye.z + s * turned.z};
}

// Refreshes the point that GetMouseMapPos, GetMouseRestTime and IsNearMouseMapPos read, so it has
// to run before them in a frame.
void KVEntityWorldScene::CacheMouseMapPos() {
    RV3ProfileScope profile("KVEntityWorldScene::CacheMouseMapPos", __LINE__);
    if (!m_app || !m_game) return;
    const RV3Vector    cursor = m_app->GetCursorManager().GetClipPosition();
    const CameraLogic* controller = GetCameraLogic();
    const bool         cameraMoved = controller && controller->GetDirty() != 0;
    // Leaving early also leaves mouseMapTime alone, which is what lets the rest time grow. A moved
    // camera forces a new pick under a still cursor and so restarts that time as well.
    if (mouseCacheValid && !cameraMoved && cursor.x == mouseClipPos[0] && cursor.y == mouseClipPos[1]) return;
    const RV3Camera*        camera = ViewCamera();
    const RV3TerrainEngine* terrain = m_game->GetTerrain();
    if (!camera || !terrain) return;
    const Ray ray = RayThrough(*camera, cursor.x, cursor.y);
    // While a camera action holds the camera, the cheap march does.
    if (controller && controller->IsLocked()) {
        float uv[2] = {0.0f, 0.0f};
        terrain->PickRayCoarse(ray.origin, ray.direction, uv);
        mouseMapPos = {uv[0], uv[1], m_game->GetTerrainHeight(uv[0], uv[1])};
    } else {
        const D3DXVECTOR3 hit = terrain->PickRay(ray.origin, ray.direction);
        mouseMapPos = {hit.x, hit.y, hit.z};
    }
    mouseMapPos[2] = std::max(mouseMapPos[2], kLowestMouseHeight);
    mouseMapTime = m_game->GetRealClock();
    mouseClipPos = {cursor.x, cursor.y};
    mouseCacheValid = true;
}

float* KVEntityWorldScene::GetMouseMapPos(float uv[2], float* height) const {
    uv[0] = mouseMapPos[0];
    uv[1] = mouseMapPos[1];
    if (height) *height = mouseMapPos[2];
    return uv;
}

float KVEntityWorldScene::GetMouseRestTime() const {
    return m_game ? static_cast<float>(m_game->GetRealClock() - mouseMapTime) : 0.0f;
}

// The reach scales with the width of ground seen at mid-screen, so it grows as the camera rises: a
// width of 100 and a factor of 0.05 reach 5 map units. Without a camera the reach is 0 and no
// point is near.
bool KVEntityWorldScene::IsNearMouseMapPos(const float uv[2], float factor) const {
    const float du = uv[0] - mouseMapPos[0], dv = uv[1] - mouseMapPos[1];
    const float reach = GetGroundViewWidth(0.0f, 0.0f) * factor;
    return du * du + dv * dv < reach * reach;
}

void KVEntityWorldScene::DoHighlight() {}

void KVEntityWorldScene::UpdateDragMode() {}

bool KVEntityWorldScene::UpdateCursor() { return false; }

void KVEntityWorldScene::OnSelectionPress(bool) {}

void KVEntityWorldScene::OnSelectionRelease(bool) {}

void KVEntityWorldScene::SelectHighlighted(int) {}
