#pragma once
// Where a box shown for a world object (a tag, a rollover window) stands on screen: world points
// taken to the screen by the camera, and the box placed at the point they give, in the window's
// units as the world view converts them.

#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Vector.h"

class KVWorldView;
class RV3Camera;
class RV3EntityGUIWindow;

// A world point through the camera's view and projection: x and y in clip units (y up) and the
// projected depth, above 1 behind the camera, where x and y come out negated so that a point
// behind still lies on the side it stands.
gfx9::D3DXVECTOR3 ProjectAnchorPoint(const RV3Camera& camera, const gfx9::D3DXVECTOR3& point);
// The camera's viewing direction on the ground, of unit length; (0, 1) when it looks straight down.
RV3Vector CameraGroundDirection(const RV3Camera& camera);
// The screen point (clip units) in the window's units.
RV3Vector WindowPointAt(const KVWorldView& view, const RV3EntityGUIWindow& window, const RV3Vector& screen);
// The box of the size at the screen point (clip units) in the window's units: centred across it,
// and above it unless atBase; with clamp kept inside the window.
RV3Vector PlaceAnchoredBox(const KVWorldView& view, const RV3EntityGUIWindow& window, const RV3Vector& screen,
                           const RV3Vector& size, bool atBase, bool clamp);
// The box over several world points of one object: across at their mean, at the lowest of them
// (atBase) or the highest; objectPoint, when given, gets their mean in the window's units. The
// points must not be empty.
RV3Vector PlaceBoxOverPoints(const RV3Camera& camera, const KVWorldView& view, const RV3EntityGUIWindow& window,
                             const std::vector<gfx9::D3DXVECTOR3>& points, const RV3Vector& size, bool atBase,
                             bool clamp, RV3Vector* objectPoint);
