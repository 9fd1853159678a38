// The frame's visibility of the map's objects and the drawables of those in view.

#include "game/scenes/KVEntityWorldScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

// How far the footprint reaches past the screen's edges: farther on the
// strategy map, whose markers stand up from the ground.
constexpr float kStrategyMargin = 25.0f;
constexpr float kWorldMargin = 10.0f;
// Half the side of the square around the camera whose objects count as near.
constexpr float kNearHalfSide = 30.0f;
// How far toward the light the lines reach, so that an object whose shadow
// falls into view counts as in view.
constexpr float kShadowReach = 20.0f;

// The footprint lines as the objects' frustum test takes them: over the
// objects' ground positions, which are map points as the lines' are.
std::array<RV3Vector3D, 4> AsPlanes(const std::array<KVEntityWorldScene::ViewLine, 4>& lines) {
    std::array<RV3Vector3D, 4> planes;
    for (std::size_t i = 0; i < lines.size(); ++i) planes[i] = {lines[i].a, lines[i].b, lines[i].d};
    return planes;
}

// A map rectangle (u0, v0)-(u1, v1) as the object indexes' trees take it.
RV3VRect TreeRect(float u0, float v0, float u1, float v1) { return {u0, v0, u1, v1}; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

template <class T>
void RenderViewed(KVObjectIndex<T>& index, KVRenderList& list) {
    auto& viewed = index.GetStateArray(KVObjectIndex<T>::kViewCurrent);
    for (uint32_t i = 0; i < viewed.count; ++i) viewed.items[i]->GetRenderObjects(list);
}

}  // namespace

struct KVEntityWorldScene::RouteBuffers {
    std::array<std::array<KVWorldPatch::RouteRef, kRouteBufferSize>, 2> refs;
    std::array<uint32_t, 2>                                               counts{};
    uint32_t                                                              current = 0;
};

void KVEntityWorldScene::RouteBuffersDelete::operator()(RouteBuffers* buffers) const { delete buffers; }

uint32_t KVEntityWorldScene::CountVisibleRoutes() const { return m_routes ? m_routes->counts[m_routes->current] : 0; }

// The last frame's routes are aged, the visible patches add theirs (each
// marked drawn as it is added), and those the patches no longer cross drop.
void KVEntityWorldScene::CollectVisibleRoutes(bool patchesShown) {
    if (!m_routes) m_routes.reset(new RouteBuffers);
    RouteBuffers& b = *m_routes;
    const uint32_t last = b.current;
    b.current = 1 - b.current;
    for (uint32_t i = 0; i < b.counts[last]; ++i)
        if (KVTradeRoute* route = b.refs[last][i].Get()) route->AgeDrawMark();
    b.counts[b.current] = 0;
    RV3TerrainEngine* terrain = (m_game ? m_game->GetTerrain() : nullptr);
    if (patchesShown && terrain)
        for (uint32_t i = 0; i < terrain->visibleCount && i < RV3TerrainEngine::kMaxVisiblePatches; ++i)
            if (auto* patch = dynamic_cast<KVWorldPatch*>(terrain->visiblePatches[i]))
                patch->CollectRoutes(b.refs[b.current].data(), &b.counts[b.current], kRouteBufferSize);
    for (uint32_t i = 0; i < b.counts[last]; ++i) {
        if (KVTradeRoute* route = b.refs[last][i].Get()) route->DropStaleDrawMark();
        b.refs[last][i].Reset();
    }
}

// Patch and route buffers are released as their owners leave view; more of
// them cached than there is in view means that bookkeeping went wrong.
void KVEntityWorldScene::CheckBufferBookkeeping() const {
    const RV3ResourceManager* resources = RV3ResourceManager::Instance();
    const RV3TerrainEngine*   terrain = (m_game ? m_game->GetTerrain() : nullptr);
    if (!resources) return;
    uint32_t patchBuffers = 0, routeBuffers = 0;
    for (const std::unique_ptr<RV3Resource>& resource : resources->GetResources()) {
        if (resource->GetKind() != RV3ResourceVertexBuffer || !resource->IsCached()) continue;
        if (StartsWith(resource->GetName(), "Patch")) ++patchBuffers;
        if (resource->GetName() == "Trade Route") ++routeBuffers;
    }
    const uint32_t patches = terrain ? terrain->visibleCount : 0;
    if (patchBuffers > 2 * patches)
        RV3_THROW(RV3Exception,
                  FormatString("Num patch buffers doesn't match num visible patches. (%d/%d)",
                               static_cast<int>(patchBuffers), static_cast<int>(patches)),
                  "KVWorldScene");
    if (routeBuffers > CountVisibleRoutes())
        RV3_THROW(RV3Exception,
                  FormatString("Num trade route buffers doesn't match num visible trade routes. (%d/%d)",
                               static_cast<int>(routeBuffers), static_cast<int>(CountVisibleRoutes())),
                  "KVWorldScene");
}

void KVEntityWorldScene::MakeVisibleLists(float /*frameTime*/) {
    const RV3Camera* camera = ViewCamera();
    if (!camera || !m_game) return;
    const float blend = strategyBlend;

    // The footprint's bounding rectangle, widened on every side.
    const float margin = blend > 0.5f ? kStrategyMargin : kWorldMargin;
    const std::unique_ptr<RV3StaticPoly> polygon = GetViewGroundPolygon(1.0f, margin);
    float u0 = polygon->GetPoint(0).x, u1 = u0, v0 = polygon->GetPoint(0).y, v1 = v0;
    for (uint32_t i = 1; i < polygon->GetCount(); ++i) {
        const RV3Vector& p = polygon->GetPoint(i);
        u0 = std::min(u0, p.x);
        u1 = std::max(u1, p.x);
        v0 = std::min(v0, p.y);
        v1 = std::max(v1, p.y);
    }
    const RV3VRect footprint = TreeRect(u0, v0, u1, v1);

    // The light's heading on the ground.
    float hx = 0.0f, hz = 0.0f;
    if (const RV3TerrainEngine* terrain = (m_game ? m_game->GetTerrain() : nullptr)) {
        const gfx9::D3DXVECTOR3 light = terrain->GetInterpolatedLight(4);
        const float             length = std::hypot(light.x, light.z);
        if (length > 0.0f) {
            hx = light.x / length;
            hz = light.z / length;
        }
    }

    RV3ProfileScope profile("KVEntityWorldScene::MakeVisibleLists", __LINE__);
    const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
    const RV3VRect nearSquare = TreeRect(eye.z - kNearHalfSide, eye.x - kNearHalfSide, eye.z + kNearHalfSide,
                                   eye.x + kNearHalfSide);
    UpdateViewFrustumLines();
    std::array<ViewLine, 4> shadowLines = m_viewLines;
    for (ViewLine& line : shadowLines) line.d -= std::min((line.a * hz + line.b * hx) * kShadowReach, 0.0f);
    const std::array<RV3Vector3D, 4> viewPlanes = AsPlanes(m_viewLines);
    const std::array<RV3Vector3D, 4> shadowPlanes = AsPlanes(shadowLines);

    // The full strategy map draws no patches, so no route crosses the view.
    CollectVisibleRoutes(blend < 1.0f);
    CheckBufferBookkeeping();

    // The 3-D view up to a blend of 0.5; from there the strategy map, which
    // shows each kind up to its zoom.
    const KVGameCamera* cameraLogic = (m_game ? m_game->GetCameraLogic() : nullptr);
    const float         zoom = cameraLogic ? cameraLogic->GetZoom() : 0.0f;
    const bool          worldView = blend < 0.5f;
    const int           cityMode = worldView ? 1 : (zoom < kCitiesHiddenZoom ? 2 : 0);
    const int           objectMode = worldView ? 1 : (zoom < kObjectsHiddenZoom ? 2 : 0);
    const RV3Vector3D*  objectPlanes = worldView ? viewPlanes.data() : shadowPlanes.data();
    m_game->GetCities().UpdateView(cityMode, footprint, shadowPlanes.data(), 4);
    m_game->GetBuildings().UpdateView(objectMode, footprint, objectPlanes, 4);
    m_game->GetCargoPileIndex().UpdateView(objectMode, footprint, objectPlanes, 4);
    m_game->GetTerrainProps().UpdateView(objectMode, footprint, objectPlanes, 4);

    m_game->GetCities().UpdateNear(nearSquare);
    m_game->GetBuildings().UpdateNear(nearSquare);
    m_game->GetTerrainProps().UpdateNear(nearSquare);
}

void KVEntityWorldScene::GetRenderObjects() {
    RV3ProfileScope profile("KVEntityWorldScene::GetRenderObjects", __LINE__);
    if (!m_game) return;
    RenderViewed(m_game->GetCities(), m_renderList);
    RenderViewed(m_game->GetBuildings(), m_renderList);
    RenderViewed(m_game->GetCargoPileIndex(), m_renderList);
    RenderViewed(m_game->GetTerrainProps(), m_renderList);
}

// body: h62d
const KVEntityWorldScene::GroundCoverLayers& KVEntityWorldScene::GetVisibleGroundCover() const {
    static const GroundCoverLayers none;
    return none;
}
