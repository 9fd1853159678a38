/*
 * Projects world points into clip units and turns them into a box position in window units.
 * PlaceBoxOverPoints sends each point through ProjectAnchorPoint, reduces the results to one
 * screen point and hands that to PlaceAnchoredBox, which converts it through the view and then
 * applies size, base and clamp. No state is kept between calls.
 */
#include "game/world/KVScreenAnchor.h"

#include <algorithm>
#include <cmath>

#include "game/world/KVWorldView.h"
#include "rv3/3d/RV3Camera.h"

namespace {

// A projected depth beyond this lies behind the camera.
constexpr float kBehindCamera = 1.02f;

}  // namespace

gfx9::D3DXVECTOR3 ProjectAnchorPoint(const RV3Camera& camera, const gfx9::D3DXVECTOR3& point) {
    gfx9::D3DXVECTOR3 projected;
    gfx9::D3DXVec3TransformCoord(&projected, &point, &camera.GetViewProjectionMatrix());
    // TransformCoord divides by w, which is negative behind the camera and mirrors x and y; the
    // negation undoes that.
    if (projected.z > kBehindCamera) {
        projected.x = -projected.x;
        projected.y = -projected.y;
    }
    return projected;
}

RV3Vector CameraGroundDirection(const RV3Camera& camera) {
    const gfx9::D3DXVECTOR3& direction = camera.GetDirection();
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // The negated test sends a NaN length to the fallback as well as zero, so the division below
    // never sees either.
    if (!(length > 0.0f)) return RV3Vector(0.0f, 1.0f);
    return RV3Vector(direction.x / length, direction.z / length);
}

RV3Vector WindowPointAt(const KVWorldView& view, const RV3EntityGUIWindow& window, const RV3Vector& screen) {
    return view.ToWindow(window, screen);
}

RV3Vector PlaceAnchoredBox(const KVWorldView& view, const RV3EntityGUIWindow& window, const RV3Vector& screen,
                           const RV3Vector& size, bool atBase, bool clamp) {
    RV3Vector at = view.ToWindow(window, screen);
    at.x -= size.x * 0.5f;
    // Window y grows downwards: a 40 by 20 box at (100, 50) starts at (80, 30), or at (80, 50)
    // with atBase.
    if (!atBase) at.y -= size.y;
    if (clamp) {
        const RV3Vector room = view.GetWindowSize(window);
        // The inner max keeps the upper bound at 0 or more, as std::clamp requires; an oversized
        // box starts at 0.
        at.x = std::clamp(at.x, 0.0f, std::max(0.0f, room.x - size.x));
        at.y = std::clamp(at.y, 0.0f, std::max(0.0f, room.y - size.y));
    }
    return at;
}

RV3Vector PlaceBoxOverPoints(const RV3Camera& camera, const KVWorldView& view, const RV3EntityGUIWindow& window,
                             const std::vector<gfx9::D3DXVECTOR3>& points, const RV3Vector& size, bool atBase,
                             bool clamp, RV3Vector* objectPoint) {
    float sumX = 0.0f, sumAbsX = 0.0f, sumAbsY = 0.0f;
    // Starts beyond any expected value so that the first point replaces it.
    float edge = atBase ? 9e9f : -9e9f;
    for (const gfx9::D3DXVECTOR3& point : points) {
        const gfx9::D3DXVECTOR3 projected = ProjectAnchorPoint(camera, point);
        const float z = std::fabs(projected.z) > 1e-6f ? projected.z : 1e-6f;
        const float depth = std::fabs(z);
        sumX += projected.x / z;
        sumAbsX += projected.x / depth;
        sumAbsY += projected.y / depth;
        edge = atBase ? std::min(edge, projected.y / depth) : std::max(edge, projected.y / depth);
    }
    const auto count = static_cast<float>(points.size());
    if (objectPoint) *objectPoint = view.ToWindow(window, RV3Vector(sumAbsX / count, sumAbsY / count));
    return PlaceAnchoredBox(view, window, RV3Vector(sumX / count, edge), size, atBase, clamp);
}
