// The frame's visibility of the map's objects and the drawables of those in view.

#include "game/scenes/KVEntityWorldScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVObjectIndex.h"
#include "game/map/KVGroundCover.h"
#include "game/map/KVGroundCoverPatch.h"
#include "game/nav/KVPathRegion.h"
#include "game/quests/KVQuestObjective.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldView.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/resources/RV3TextureResource.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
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
// Shader slots the visible patches are readied for.
constexpr uint32_t kSlotPatchTerrain = 13;
constexpr uint32_t kSlotPatchTerrainReflect = 16;
// Unit slots of the dying units' entries, and their passes.
constexpr int32_t kSlotUnitNear = 0;
constexpr int32_t kSlotUnitFar = 1;
constexpr int32_t kSlotUnitShadow = 5;
constexpr float   kPassShadow = 4.0f;
// Units standing lower than this wade: their entries carry flag 2.
constexpr float    kWadingHeight = 0.11f;
constexpr uint32_t kWadingFlag = 2;
// Ground cover is drawn this far past its type's far fade: half a patch's
// diagonal reach and a margin.
constexpr float kGroundCoverReach = 11.52f + 2.0f;
// How near the camera a brigade's front counts as near, past its radius.
constexpr float kBrigadeNearReach = 30.0f;
// On the strategy map a grouped brigade this near its leader (squared) is
// shown by the leader's marker.
constexpr float kGroupMarkerReachSquared = 25.0f;
// The quest pillars stand this high; their shadows fall this far along the light.
constexpr float kPillarShadowHeight = 20.0f;
constexpr float kPillarViewRadius = 2.0f;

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

}  // namespace

struct KVEntityWorldScene::FrameLists {
    std::vector<KVBrigade::BrigadeRef> brigades;
    std::vector<KVPathRegion*>         regions;  // at most kMaxRegionsInView
    std::vector<KVPathRegion*>         regionScratch;
    // Ground-cover groups per type, two frames' worth.
    std::array<std::array<std::vector<KVGroundCoverGroup*>, kGroundCoverTypeCount>, 2> groundCover;
    uint32_t                                                                               currentCover = 0;
};

void KVEntityWorldScene::FrameListsDelete::operator()(FrameLists* lists) const { delete lists; }

KVEntityWorldScene::FrameLists& KVEntityWorldScene::Lists() const {
    if (!m_lists) m_lists.reset(new FrameLists);
    return *m_lists;
}

std::vector<KVBrigade*> KVEntityWorldScene::GetVisibleBrigades() const {
    std::vector<KVBrigade*> shown;
    for (const KVBrigade::BrigadeRef& ref : Lists().brigades)
        if (KVBrigade* brigade = ref.Get()) shown.push_back(brigade);
    return shown;
}

const std::vector<KVPathRegion*>& KVEntityWorldScene::GetRegionsInView() const { return Lists().regions; }

const std::vector<KVGroundCoverGroup*>& KVEntityWorldScene::GetVisibleGroundCover(uint32_t type) const {
    const FrameLists& lists = Lists();
    return lists.groundCover[lists.currentCover].at(type);
}

struct KVEntityWorldScene::RouteBuffers {
    std::array<std::array<KVWorldPatch::RouteRef, kRouteBufferSize>, 2> refs;
    std::array<uint32_t, 2>                                               counts{};
    uint32_t                                                              current = 0;
};

void KVEntityWorldScene::RouteBuffersDelete::operator()(RouteBuffers* buffers) const { delete buffers; }

uint32_t KVEntityWorldScene::CountVisibleRoutes() const { return m_routes ? m_routes->counts[m_routes->current] : 0; }

std::span<const KVWorldPatch::RouteRef> KVEntityWorldScene::GetVisibleRoutes() const {
    if (!m_routes) return {};
    return {m_routes->refs[m_routes->current].data(), m_routes->counts[m_routes->current]};
}

// The last frame's routes are aged and the buffers swap; the visible
// patches then add theirs (each marked drawn as it is added), and those the
// patches no longer cross drop.
void KVEntityWorldScene::AgeVisibleRoutes() {
    if (!m_routes) m_routes.reset(new RouteBuffers);
    RouteBuffers& b = *m_routes;
    const uint32_t last = b.current;
    b.current = 1 - b.current;
    m_game->AgeRouteViews({b.refs[last].data(), b.counts[last]});
    b.counts[b.current] = 0;
}

void KVEntityWorldScene::DropHiddenRoutes() {
    RouteBuffers& b = *m_routes;
    const uint32_t last = 1 - b.current;
    m_game->DropRouteViews({b.refs[last].data(), b.counts[last]});
}

// The regions are found by their tree cells alone; those past the cap are
// not wanted, so the search is not an error.
void KVEntityWorldScene::FindRegionsInView(float u0, float v0, float u1, float v1) {
    FrameLists& lists = Lists();
    lists.regionScratch.clear();
    m_game->GetRegionTree(KVWorldGround::kWaterRegionTree).Query(u0, v0, u1, v1, nullptr, 0, lists.regionScratch);
    const std::size_t kept = std::min<std::size_t>(lists.regionScratch.size(), kMaxRegionsInView);
    lists.regions.assign(lists.regionScratch.begin(), lists.regionScratch.begin() + static_cast<std::ptrdiff_t>(kept));
}

// Each visible patch is made drawable for the shaders in use, stamped, and
// hands in its routes, all through the session; near enough the 3-D view,
// its ground cover within its type's reach is listed for drawing.
void KVEntityWorldScene::ShowPatches(bool groundCover, const gfx9::D3DXVECTOR3& eye) {
    if (!m_game->GetTerrain()) return;
    const KVSettings* settings = m_game->GetSettings();
    const bool shadowMap = settings && settings->ShadowMap;
    const bool reflections = settings && settings->TerrainReflections;
    const float bias = settings ? settings->GroundCoverLODBias : 0.0f;
    const std::array<RV3Shader*, 3> patchShaders = {shaders[kSlotPatchTerrain],
                                                    shadowMap ? shaders[kSlotTerrainShadowMap] : nullptr,
                                                    reflections ? shaders[kSlotPatchTerrainReflect] : nullptr};
    RouteBuffers& routes = *m_routes;
    m_game->UpdatePatchViews(patchShaders, routes.refs[routes.current].data(), &routes.counts[routes.current],
                             kRouteBufferSize, [&](KVWorldPatch& patch) {
                                 if (groundCover) ListGroundCover(patch, eye, bias);
                             });
}

// Ground cover is drawing state the scene keeps: a group in reach is marked
// seen and listed under its type.
void KVEntityWorldScene::ListGroundCover(KVWorldPatch& patch, const gfx9::D3DXVECTOR3& eye, float bias) {
    const auto& types = m_game->GetGroundCoverTypes();
    FrameLists& lists = Lists();
    // The patch's centre is a map point (u, v): world z, world x.
    const RV3Vector centre = patch.GetCenter();
    const float dx = eye.x - centre.y, dz = eye.z - centre.x;
    const float d2 = dx * dx + eye.y * eye.y + dz * dz;
    for (KVGroundCoverGroup& group : patch.groundCover) {
        if (group.typeIndex >= types.size())
            RV3_THROW(RV3Exception,
                      FormatString("Groundcover layer index exceeds ground cover type array. (Index: %d)",
                                   static_cast<int>(group.typeIndex)),
                      "KVWorldScene");
        if (group.typeIndex >= kGroundCoverTypeCount)
            RV3_THROW(RV3Exception,
                      FormatString("Groundcover layer index exceeds max ground cover types. (Index: %d)",
                                   static_cast<int>(group.typeIndex)),
                      "KVWorldScene");
        const KVGroundCover& type = *types[group.typeIndex];
        if (!type.IsEnabled()) continue;
        float reach = type.GetFadeFar() + kGroundCoverReach + bias;
        if (!(reach > 0.0f)) reach = 0.0f;
        if (reach * reach < d2) continue;
        group.visible = true;
        lists.groundCover[lists.currentCover][group.typeIndex].push_back(&group);
    }
}

// Brigades are shown by their units in the 3-D view and by their markers on
// the strategy map; each hears of a change of view once, as the objects of
// the indexes do. The scene answers what it sees of each brigade, read only;
// the session sets the marks and makes the units.
class KVEntityWorldScene::BrigadeSight final : public KVGame::BrigadeSight {
public:
    BrigadeSight(const KVEntityWorldScene& scene, const gfx9::D3DXVECTOR3& eye) : m_scene(scene), m_eye(eye) {}

    bool IsConsidered(const KVBrigade& brigade) const override { return m_scene.IsBrigadeConsidered(brigade); }
    bool AreUnitsShown(const KVBrigade& brigade) const override {
        const KVWorldPatch* patch = brigade.GetWorldPatch();
        return patch && patch->visible;
    }
    bool IsUnitInView(const KVBrigade& brigade, const KVEntityUnit& unit) const override {
        return m_scene.IsBrigadeUnitInView(brigade, unit);
    }
    bool IsNear(const KVBrigade& brigade) const override {
        RV3Vector front;
        brigade.GetPosition2D(front);
        const float du = front.x - m_eye.z, dv = front.y - m_eye.x;
        const float reach = brigade.GetFootprintRadius() + kBrigadeNearReach;
        return reach * reach > du * du + dv * dv;
    }
    bool IsMarkerShown(const KVBrigade& brigade) const override { return m_scene.IsBrigadeMarkerShown(brigade); }

private:
    const KVEntityWorldScene& m_scene;
    const gfx9::D3DXVECTOR3&  m_eye;
};

void KVEntityWorldScene::ShowBrigades(bool worldView, const gfx9::D3DXVECTOR3& eye) {
    m_game->UpdateBrigadeViews(worldView, BrigadeSight(*this, eye), Lists().brigades);
}

bool KVEntityWorldScene::IsBrigadeConsidered(const KVBrigade& brigade) const {
    return !brigade.IsPendingRemoval() && !brigade.GetContainer().IsValid() &&
           (brigade.IsDiscovered() || fogBlend < 0.5f);
}

bool KVEntityWorldScene::IsBrigadeUnitInView(const KVBrigade& brigade, const KVEntityUnit& unit) const {
    const bool fogged = brigade.IsHidden() && !(unit.fading.fade > 0.0f) && fogBlend >= 0.5f;
    const float at[2] = {unit.position.x, unit.position.y};
    return !(unit.GetFlags() & KVEntityUnit::kFlagHidden) && !fogged && IsCircleInView(at, 1.0f);
}

bool KVEntityWorldScene::IsBrigadeMarkerShown(const KVBrigade& brigade) const {
    if (brigade.IsHidden() && fogBlend >= 1.0f) return false;
    if (brigade.IsOfSubclass(KVBrigadeType::Subclass::Caravan)) return false;
    RV3Vector at;
    brigade.GetPosition2D(at);
    const float point[2] = {at.x, at.y};
    if (!IsCircleInView(point, 3.0f)) return false;
    if (!brigade.IsDummy() && brigade.IsGrouped(0)) {
        const KVBrigade* leader = brigade.GetGroupLeader(0);
        // A group with no creating path shows its members in place through its own marker.
        if (leader && !leader->GetPathSegment()) {
            RV3Vector leaderAt;
            leader->GetPosition2D(leaderAt);
            if (brigade.HasArrived() || at.DistanceSquared(leaderAt) <= kGroupMarkerReachSquared) return false;
        }
    }
    return true;
}

float KVEntityWorldScene::EyeDistanceSquared(const KVEntityUnit& unit) const {
    const RV3Camera* camera = ViewCamera();
    if (!camera) return 0.0f;
    const gfx9::D3DXVECTOR3& eye = camera->GetPosition();
    // The unit's world point is (v, height, u).
    const float dx = unit.position.y - eye.x, dy = unit.height - eye.y, dz = unit.position.x - eye.z;
    return dx * dx + dy * dy + dz * dz;
}

// The level of detail is chosen through the world view the game holds, as
// the brigades' units choose theirs; without one it stays as it was.
// The session sets the draw marks and has the units marked in view this
// frame choose their mesh for the distance the scene measures.
void KVEntityWorldScene::ShowDyingUnits() {
    m_game->UpdateDyingUnitViews([this](const KVEntityUnit& unit) {
        const float at[2] = {unit.position.x, unit.position.y};
        return IsCircleInView(at, 1.0f);
    });
    m_game->SelectDyingUnitMeshes(shaders[kSlotUnitNear],
                                  [this](const KVEntityUnit& unit) { return EyeDistanceSquared(unit); });
}

// A pillar is drawn while it or its shadow, cast 20 up along the light, is
// in view; the session marks the pillars and has the shown ones drawn.
void KVEntityWorldScene::ShowQuestPillars(bool shown) {
    const RV3TerrainEngine* terrain = m_game->GetTerrain();
    // The light direction stands at least 35 degrees above the ground, so l.y is never 0.
    gfx9::D3DXVECTOR3 l(0.0f, 1.0f, 0.0f);
    if (shown && terrain) KVComputeLightDirection(l, terrain->GetInterpolatedLight(4));
    const float s = kPillarShadowHeight / l.y;
    m_game->UpdateQuestPillarViews(
        shown,
        [this, &l, s](const KVQuestObjective& objective) {
            const float at[2] = {objective.position.x, objective.position.y};
            const float shadow[2] = {at[0] - s * l.z, at[1] - s * l.x};
            return IsCircleInView(at, kPillarViewRadius) || IsCircleInView(shadow, kPillarViewRadius);
        },
        m_renderList);
}

// Ground cover kept last frame and not found again gives up its instance
// data; the lists of that frame are emptied for the next.
void KVEntityWorldScene::ReleaseHiddenGroundCover() {
    FrameLists& lists = Lists();
    for (std::vector<KVGroundCoverGroup*>& groups : lists.groundCover[1 - lists.currentCover]) {
        for (KVGroundCoverGroup* group : groups)
            if (!group->visible)
                for (KVGroundCoverPatch& instance : group->instances) std::vector<float>().swap(instance.bones);
        groups.clear();
    }
}

void KVEntityWorldScene::ForgetFrameLists() {
    if (!m_lists) return;
    m_lists->brigades.clear();
    m_lists->regions.clear();
    for (auto& buffer : m_lists->groundCover)
        for (auto& groups : buffer) groups.clear();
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

    // Last frame's ground cover starts this one unseen; the lists swap.
    FrameLists& lists = Lists();
    for (auto& groups : lists.groundCover[lists.currentCover])
        for (KVGroundCoverGroup* group : groups) group->visible = false;
    AgeVisibleRoutes();
    lists.currentCover = 1 - lists.currentCover;

    // The full strategy map draws no patches, so no route crosses the view.
    lists.regions.clear();
    if (blend < 1.0f) {
        FindRegionsInView(u0, v0, u1, v1);
        ShowPatches(blend < 0.5f, eye);
    }
    // The water pass draws the regions the frame found.
    regionsInView = lists.regions;
    DropHiddenRoutes();
    CheckBufferBookkeeping();

    // The 3-D view up to a blend of 0.5; from there the strategy map, which
    // shows each kind up to its zoom.
    const KVGameCamera* cameraLogic = (m_game ? m_game->GetCameraLogic() : nullptr);
    const float         zoom = cameraLogic ? cameraLogic->GetZoom() : 0.0f;
    const bool          worldView = blend < 0.5f;
    const int           cityMode = worldView ? 1 : (zoom < kCitiesHiddenZoom ? 2 : 0);
    const int           objectMode = worldView ? 1 : (zoom < kObjectsHiddenZoom ? 2 : 0);
    const RV3Vector3D*  objectPlanes = worldView ? viewPlanes.data() : shadowPlanes.data();
    m_game->UpdateObjectViews(cityMode, objectMode, footprint, shadowPlanes.data(), objectPlanes, nearSquare);

    ShowBrigades(worldView, eye);
    if (worldView) ShowDyingUnits();
    ShowQuestPillars(blend > 0.5f && zoom < kObjectsHiddenZoom &&
                     m_game->GetGamePhase() >= KVWorldRules::GamePhase::Rurevuz);
    ReleaseHiddenGroundCover();
}

void KVEntityWorldScene::GetRenderObjects() {
    RV3ProfileScope profile("KVEntityWorldScene::GetRenderObjects", __LINE__);
    if (!m_game) return;
    // The cities and buildings read the frame's blend, zoom and fade, and the cities' miniatures, from
    // the list, as the brigades read them from the scene: without them no city or building stands on
    // the strategy map, their fade below zero. The eye and the detail distance choose the buildings'
    // and turrets' close meshes, and a city raising its walls stands its pieces in the scaffolds.
    KVRenderList::View& frame = m_renderList.GetView();
    frame.blend = strategyBlend;
    frame.zoom = GetMapZoom();
    frame.alpha = GetMapFade();
    const RV3Vector3D eye = GetCameraPosition();
    frame.camera = {eye.x, eye.y, eye.z};
    const RV3App* app = GetApp();
    frame.detailDistance = app ? app->GetDetailDistance() : 0.0f;
    for (std::size_t i = 0; i < cityMiniatureMeshes.size(); ++i)
        frame.cityMiniatures[i] = dynamic_cast<RV3EntityMesh*>(cityMiniatureMeshes[i].get());
    for (std::size_t i = 0; i < scaffoldMeshes.size(); ++i)
        frame.wallScaffolds[i] = dynamic_cast<RV3EntityMesh*>(scaffoldMeshes[i].get());
    m_game->CollectRenderObjects(m_renderList, Lists().brigades);
    RenderDyingUnits();
}

// A dying unit draws with its mode's skin in the near or far unit slot by
// its distance, and casts its shadow with its second mesh; the world view
// the game holds gives the routines, and without one nothing is added.
void KVEntityWorldScene::RenderDyingUnits() {
    const KVWorldView* view = m_game->GetWorldView();
    if (!view) return;
    const KVSettings* settings = m_game->GetSettings();
    const float       lod = settings ? settings->UnitShaderLODDist : KVSettings().UnitShaderLODDist;
    for (const auto& ref : m_game->GetDyingUnits()) {
        KVEntityUnit* unit = ref.Get();
        if (!unit || !unit->IsDrawn(KVWorldObject::kAnyDetail)) continue;
        const float       d2 = EyeDistanceSquared(*unit);
        const KVUnitMode* mode = unit->GetCurrentMode();
        auto*             mesh = dynamic_cast<RV3EntityMesh*>(unit->appearance.lodMesh.get());
        if (!mesh || !mode || !mode->skinTexture) continue;
        const int32_t skin = mode->skinTexture->GetId();
        const uint32_t flags = unit->height < kWadingHeight ? kWadingFlag : 0;
        m_renderList.AddRenderObject(d2 < lod * lod ? kSlotUnitNear : kSlotUnitFar, skin, mesh->GetVertexBufferId(),
                                     view->GetUnitDrawRoutine(false), unit, mesh, {d2, kPassMain, 0.0f}, flags);
        if (auto* shadow = dynamic_cast<RV3EntityMesh*>(unit->appearance.farMesh.get()))
            m_renderList.AddRenderObject(kSlotUnitShadow, skin, shadow->GetVertexBufferId(), view->GetUnitDrawRoutine(true),
                                         unit, shadow, {d2, kPassShadow, 0.0f}, 0);
    }
}

const KVEntityWorldScene::GroundCoverLayers& KVEntityWorldScene::GetVisibleGroundCover() const {
    const FrameLists& lists = Lists();
    return lists.groundCover[lists.currentCover];
}
