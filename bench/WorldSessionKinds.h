#pragma once
// The world objects of the world scene benchmarks' synthetic session: a prop, a building, a city
// and a cargo pile at a point, none reacting to entering or leaving view, so that a timing is the
// scene's own.

#include "game/cities/PlainBuilding.h"
#include "game/session/SessionTestKinds.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"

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

}  // namespace worldbench
