#pragma once
// The world objects of the world scene benchmarks' synthetic session: a prop, a building, a city
// and a cargo pile at a point, none reacting to entering or leaving view, so that a timing is the
// scene's own.

#include <numbers>

#include "game/cities/PlainBuilding.h"
#include "game/session/SessionTestKinds.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"

namespace worldbench {

struct Prop : KVEntityTerrainProp {
    Prop(RV3App* app, RV3Vector at) : KVEntityTerrainProp(app) { SetPlacement(at, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f); }
    void ReleaseRenderCache() override {}
};

struct Building : PlainBuilding {
    Building(RV3App* app, RV3Vector at) : KVWorldObject(app), PlainBuilding(app) { m_position = at; }
    void ReleaseRenderCache() override {}
};

struct City : sessiontest::TestCity {
    City(RV3App* app, RV3Vector at) : KVWorldObject(app), TestCity(app, at) { SetPosition(at); }
    void ReleaseRenderCache() override {}
};

struct Pile : KVEntityCargoPile {
    Pile(RV3App* app, RV3Vector at) : KVWorldObject(app), KVEntityCargoPile(nullptr, app) { SetPlacement(at, 0.0f); }
    void ReleaseRenderCache() override {}
};

// The camera straight down over the point (u, v) from that height, a 90-degree 4:3 view.
inline void LookStraightDown(RV3Camera& camera, float u, float v, float height) {
    camera.SetPosition({v, height, u});
    camera.SetDirection({0.0f, -1.0f, 0.0f});
    camera.SetAspectRatio(4.0f / 3.0f);
    camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
    const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
    camera.UpdateMatrices(&up);
}

}  // namespace worldbench
