// The objects under the mouse, the drag gesture and the selection it makes.

#include "game/scenes/KVEntityWorldScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/present/KVBrigadePresenter.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3PathSegment.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/units/KVEntityUnit.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/input/RV3CursorManager.h"

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

namespace {

using CmdObjectRef = KVWorldObjects::CmdObjectRef;
using Command = KVEntityCommandType;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Below this camera height a brigade under the cursor is found by the boxes of its units on the
// screen; higher up, by the ground its formation covers.
constexpr float kRayTestHeight = 20.0f;
// The strategic view reaches brigades within 30 of the mouse point.
constexpr float kStrategicBrigadeReach = 900.0f;
// Beyond this zoom the strategy map shows cities as points, found within 5 of the mouse point.
constexpr float kCityPointZoom = 220.0f;
constexpr float kCityPointReach = 25.0f;
// The box drag selects only below this zoom, from at most this many points.
constexpr float kBoxZoom = 180.0f;
constexpr size_t kBoxPoints = 500;
constexpr size_t kBoxPointsBeforePair = 498;
// A drag box smaller than this either way shows no drag window.
constexpr float kSmallestDragBox = 0.01f;
// How near the mouse map point a drag handle is picked (squared): a group's corner, one brigade's handle.
constexpr float kGroupHandleReach = 0.36f;
constexpr float kBrigadeHandleReach = 0.09f;
// A quest pillar is found by its screen box below this camera height, farther up by its map point
// within 10 of the mouse map point.
constexpr float kPillarRayHeight = 200.0f;
constexpr float kPillarReach = 100.0f;
// A trade route's point is reached within a fifth of the camera height (squared, less this).
constexpr float kRoutePointSlack = 0.25f;
// The routes' paths are picked below this zoom, within these distances of the mouse map point.
constexpr float kRoutePathZoom = 500.0f;
constexpr float kRoutePathReachStrategic = 4.0f;
constexpr float kRoutePathReach = 0.25f;
constexpr uint32_t kRoutePatchCells = 8;

// The game sound of a selection made.
constexpr int32_t kSelectSound = 11;
constexpr uint32_t kNormalCursor = 0;

bool SeenNow(const KVCmdObject& object) { return object.IsDiscovered() && !object.IsHidden(); }
bool IsFree(const KVCmdObject& object) { return !object.GetContainer().IsValid(); }
bool IsDrawnNow(const KVWorldObject& object) { return object.IsDrawn(KVWorldObject::kAnyDetail); }

// A map vector (u, v) as a world vector (x = v, z = u).
D3DXVECTOR3 World(const RV3Vector& map, float height) { return D3DXVECTOR3(map.y, height, map.x); }

// The screen box of a map box: corners at the centre moved back along right and forward by the
// half size at the bottom height, and on along both at the top height, taken to the screen. The
// cursor hits it between the corners; depth gets the box's mean depth. right runs to the screen's
// left and forward toward the camera, so the first corner is the bottom one to the screen's right,
// as the brigades' own boxes are laid.
bool RayTestBox(const RV3Vector& clip, const RV3Vector& centre, float half, float bottom, float top,
                const D3DXVECTOR3& right, const D3DXVECTOR3& forward, const D3DXMATRIX& matrix, float& depth) {
    const D3DXVECTOR3 c = World(centre, 0.0f);
    const D3DXVECTOR3 first(c.x - half * right.x + half * forward.x, bottom, c.z - half * right.z + half * forward.z);
    const D3DXVECTOR3 second(c.x + half * right.x - half * forward.x, top, c.z + half * right.z - half * forward.z);
    D3DXVECTOR3 a, b;
    gfx9::D3DXVec3TransformCoord(&a, &first, &matrix);
    gfx9::D3DXVec3TransformCoord(&b, &second, &matrix);
    if (clip.x < b.x || clip.x > a.x || clip.y < a.y || clip.y > b.y) return false;
    depth = (a.z + b.z) * 0.5f;
    return true;
}

// The top of the brigade's tallest figure as drawn, above its feet.
float TallestFigure(const KVBrigade& brigade) {
    float top = 0.0f;
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
        if (const KVEntityUnit* unit = entry.unit.Get()) top = std::max(top, unit->GetDrawnExtent().top);
    return top;
}

bool IsRoutedOrSurrendered(const KVBrigade& brigade) {
    const auto state = brigade.GetCaptiveState();
    return state == KVBrigade::BrigadeCaptiveState::Routing || state == KVBrigade::BrigadeCaptiveState::Surrendered;
}

// A drag handle: its formation-local point and the drag mode it starts.
struct Handle {
    float   forward, lateral;
    int32_t mode;
};

// The mode of the handle nearest the point among those within reach (squared); 0 when none is.
int32_t NearestHandle(const KVBrigade& brigade, int32_t kind, const std::vector<Handle>& handles, const RV3Vector& point,
                      float reach) {
    int32_t mode = 0;
    float   best = reach;
    for (const Handle& handle : handles) {
        const float d2 = brigade.GetFormationOffset(kind, 0, handle.forward, handle.lateral).DistanceSquared(point);
        if (d2 < best) {
            best = d2;
            mode = handle.mode;
        }
    }
    return mode;
}

}  // namespace

// What one DoHighlight reads of the frame, and the two best values its tests compete for. The
// pass reads the session through its const view and marks what it finds through the selection's
// own operations.
struct KVEntityWorldScene::HighlightPass {
    const KVGame&            game;
    KVSelection&             selection;
    const KVGame::Globals&   globals;
    const RV3Camera&         camera;
    float                    zoom = 0.0f;
    float                    camHeight = 0.0f;
    bool                     strategic = false;
    bool                     debug = false;
    RV3Vector                clip;                     // the cursor
    RV3Vector                point;                    // the mouse map point
    // The ground under the cursor's ray, from the mouse map point back toward the camera: the way
    // to the camera and how far along it the ray comes per unit it rises.
    RV3Vector                rayBack;
    float                    rayBackPerRise = 0.0f;
    D3DXVECTOR3              right, forward;           // the screen boxes' axes (see RayTestBox)
    float                    bestNear = kInfinity;     // 2-D closeness
    float                    bestRay = kInfinity;      // ray depth

    bool IsPlayers(const KVCmdObject& object) const { return game.IsPlayerFaction(object.GetFactionIndex()); }
    void Highlight(const KVCmdObject& object) const { selection.Highlight(object, false); }
    void HighlightBrigade(const KVBrigade& brigade, int32_t kind) const {
        selection.HighlightBrigade(brigade, false, kind);
    }
};

void KVEntityWorldScene::DoHighlight() {
    RV3ProfileScope section("KVEntityWorldScene::DoHighlight", __LINE__);
    if (!m_game) return;
    m_game->GetSelection().ClearHighlighted(KVWorldObject::kTypeAny);
    m_highlightedObjective = nullptr;
    RV3EntityGUIWindow* root = GetRoot();
    RV3EntityGUIWindow* cursor = root ? root->FindChild("Cursor", kTagAny, false) : nullptr;
    const RV3Camera* camera = ViewCamera();
    const CameraLogic* controller = GetCameraLogic();
    if (!cursor || !cursor->IsVisible() || !camera || !controller) return;

    const KVGame& game = Session();
    HighlightPass pass{game, m_game->GetSelection(), game.GetGlobals(), *camera};
    pass.zoom = controller->GetZoom();
    pass.camHeight = camera->GetPosition().y;
    pass.strategic = strategyBlend >= 0.5f;
    pass.debug = m_app && m_app->GetDebug();
    pass.clip = m_app ? m_app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f);
    float mouse[2];
    GetMouseMapPos(mouse, nullptr);
    pass.point = RV3Vector(mouse[0], mouse[1]);
    const D3DXVECTOR3& d = camera->GetDirection();
    RV3Vector f(d.z, d.x);
    f.Normalize();
    const RV3Vector g(-f.y, f.x);
    pass.right = World(RV3Vector(-g.x, -g.y), 0.0f);
    D3DXVECTOR3 rayOrigin, rayDirection;
    camera->Unproject(pass.clip.x, pass.clip.y, &rayOrigin, &rayDirection);
    const float across = std::hypot(rayDirection.z, rayDirection.x);
    if (across > 0.0f && rayDirection.y < 0.0f) {
        pass.rayBack = RV3Vector(-rayDirection.z / across, -rayDirection.x / across);
        pass.rayBackPerRise = across / -rayDirection.y;
    }
    pass.forward = World(RV3Vector(-f.x, -f.y), 0.0f);

    const bool boxDrag = dragMode == 0 && dragState == 2;
    if (mouseOverWorld && !boxDrag) {
        if (pass.globals.maxUnitSelectDistance > pass.zoom) HighlightBrigadesAt(pass);
        if (pass.globals.maxBuildingSelectDistance > pass.zoom) HighlightBuildingsAt(pass);
        if (pass.globals.maxCitySelectDistance > pass.zoom) HighlightCitiesAt(pass);
        if (!pass.strategic && pass.globals.maxUnitSelectDistance > pass.camHeight && dragMode == 0 &&
            pass.bestNear > 0.0f)
            HighlightTradeRoutesAt(pass);
        if (pass.strategic && game.GetGamePhase() > KVWorldRules::GamePhase::Prelude) HighlightPillarsAt(pass);
        if (pass.selection.GetHighlighted().empty() && !m_highlightedObjective && pass.zoom < kRoutePathZoom &&
            dragMode == 0)
            HighlightRoutePathsAt(pass);
    } else if (mouseOverWorld && boxDrag && pass.zoom < kBoxZoom) {
        HighlightInBox(pass);
    }
}

// The cursor on a figure's upper half points past its feet to the ground behind it, as far behind
// as the figure stands tall: a brigade within reach of the ground the ray crosses on its way down
// through its tallest figure is under the cursor too.
bool KVEntityWorldScene::ReachesUnderRay(const KVBrigade& brigade, const RV3Vector& reference, float reach,
                                         const HighlightPass& pass) {
    if (pass.rayBackPerRise <= 0.0f) return false;
    const RV3Vector offset(reference.x - pass.point.x, reference.y - pass.point.y);
    const float along = offset.x * pass.rayBack.x + offset.y * pass.rayBack.y;
    if (along <= 0.0f || offset.x * offset.x + offset.y * offset.y - along * along >= reach) return false;
    const float back = std::min(along, TallestFigure(brigade) * pass.rayBackPerRise);
    const RV3Vector nearest(pass.point.x + back * pass.rayBack.x, pass.point.y + back * pass.rayBack.y);
    return reference.DistanceSquared(nearest) < reach;
}

void KVEntityWorldScene::HighlightBrigadesAt(HighlightPass& pass) {
    KVSelection& selection = pass.selection;
    const uint32_t selected = selection.CountSelected(KVWorldObject::kTypeBrigade);
    const auto* primary = dynamic_cast<const KVBrigade*>(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    const bool dragging = dragState == 2;
    const bool generalMove =
        selected == 1 && dragging && primary && primary->IsOfSubclass(KVBrigadeType::Subclass::General);
    const float margin = pass.camHeight / 15.0f;
    for (const KVBrigade& q : pass.game.GetBrigades()) {
        if (q.GetUnitCount() == 0 && !q.IsDummy()) continue;
        // Dummies stand for their groups only on the map; a dummy a city or building made is never picked.
        if ((q.IsDummy() && !pass.strategic) || q.GetPathSegment() || !IsFree(q) || !SeenNow(q)) continue;
        const KVBrigade* leader = q.GetGroupLeader(0);
        // On the map a grouped brigade in its place is shown by its group's marker.
        if (pass.strategic && !q.IsDummy() && q.HasArrived() && q.IsGrouped(0) && !leader->GetPathSegment()) continue;
        const bool caravanOk = !q.IsOfSubclass(KVBrigadeType::Subclass::Caravan) ||
                               ((pass.debug || !q.IsPlayerControlled()) && strategyBlend <= 0.5f);
        const bool eligible = caravanOk && (!dragging || generalMove || (!q.IsSelected() && !pass.IsPlayers(q)));
        if (eligible && IsDrawnNow(q)) {
            RV3Vector reference = q.GetPosition();
            if (!pass.strategic && q.GetUnitCount() == 1 && (q.GetFlags() & KVBrigade::kFlagUnitsCached))
                for (const KVBrigade::UnitEntry& entry : q.GetUnits())
                    if (const KVEntityUnit* unit = entry.unit.Get()) reference = unit->position;
            const float radius = q.GetFootprintRadius() + 2.0f;
            const float reach = pass.strategic ? kStrategicBrigadeReach : radius * radius;
            const bool rayTest = pass.camHeight < kRayTestHeight || pass.strategic;
            if (reference.DistanceSquared(pass.point) < reach || (rayTest && !pass.strategic && ReachesUnderRay(q, reference, reach, pass))) {
                if (rayTest) {
                    float depth = 0.0f;
                    const RV3Vector3D right(pass.right.x, 0.0f, pass.right.z);
                    const RV3Vector3D forward(pass.forward.x, 0.0f, pass.forward.z);
                    if (KVBrigadePresenter::HitTest(q, pass.clip.x, pass.clip.y, right, forward,
                                                    pass.camera.GetViewProjectionMatrix(), depth) &&
                        depth < pass.bestRay) {
                        pass.HighlightBrigade(q, 0);
                        pass.bestNear = 0.0f;
                        pass.bestRay = depth;
                    }
                } else {
                    float distance = 0.0f;
                    if (q.HitTestFormation(pass.point, KVBrigade::FormationSlotCurrent, margin, distance) &&
                        distance < pass.bestNear) {
                        pass.HighlightBrigade(q, 0);
                        pass.bestNear = distance;
                    }
                }
            }
        }
        // A selected brigade's target footprint can be picked up again while its group may still be moved.
        const int32_t kind = q.GetFormationKind();
        const KVEntityCommand* pending = leader->GetPendingCommand();
        const bool movable = leader->GetPathSegment() || !pending || pending->GetCommandKind() == Command::kMove;
        if (kind != 0 && q.IsSelected() && movable && !(q.HasArrived() && leader->HasArrived()) &&
            (!pending || pending->HasVariable(Command::kDir))) {
            float distance = 0.0f;
            if (q.HitTestFormation(pass.point, kind, margin, distance) && distance < pass.bestNear) {
                pass.HighlightBrigade(q, kind);
                pass.bestNear = distance;
            }
        }
    }
}

void KVEntityWorldScene::HighlightBuildingsAt(HighlightPass& pass) {
    const D3DXMATRIX& matrix = pass.camera.GetViewProjectionMatrix();
    for (const KVEntityBuilding& building : pass.game.GetBuildings().GetList()) {
        const KVCmdObject* container = building.GetContainer().Get();
        const bool qualifies = container ? !pass.strategic && IsDrawnNow(*container) && SeenNow(*container)
                                         : IsDrawnNow(building) && SeenNow(building);
        if (!qualifies || building.GetPosition().DistanceSquared(pass.point) - 2.0f > 500.0f) continue;
        float depth = 0.0f;
        const bool hit = pass.strategic ? RayTestBox(pass.clip, building.GetPosition(), 2.0f, 0.0f,
                                                     building.GetMarkerHeight() + building.GetContentsMarkerRadius(),
                                                     pass.right, pass.forward, matrix, depth)
                                        : RayTestBox(pass.clip, building.GetPosition(), building.GetTypeRadius(), 0.0f,
                                                     building.GetHeight(), pass.right, pass.forward, matrix, depth);
        if (!hit || depth >= pass.bestRay) continue;
        // A part of another side's place is picked as the place itself.
        if (container && !pass.strategic && !pass.IsPlayers(*container))
            pass.Highlight(*container);
        else
            pass.Highlight(building);
        pass.bestNear = 0.0f;
        pass.bestRay = depth;
    }
}

void KVEntityWorldScene::HighlightCitiesAt(HighlightPass& pass) {
    const D3DXMATRIX& matrix = pass.camera.GetViewProjectionMatrix();
    for (const KVCity& city : pass.game.GetCities().GetList()) {
        if (!city.IsDiscovered()) continue;
        if (pass.strategic && pass.zoom < kCityPointZoom) {
            float depth = 0.0f;
            if (RayTestBox(pass.clip, city.GetPosition(), 2.0f, 0.0f, city.GetContentsMarkerRadius() + 2.0f, pass.right,
                           pass.forward, matrix, depth) &&
                depth < pass.bestRay) {
                pass.Highlight(city);
                pass.bestNear = 0.0f;
                pass.bestRay = depth;
            }
        } else if (pass.strategic) {
            const float d2 = city.GetPosition().DistanceSquared(pass.point);
            if (d2 < kCityPointReach && d2 < pass.bestNear) {
                pass.Highlight(city);
                pass.bestNear = d2;
                pass.bestRay = 0.0f;
            }
        } else if (city.ContainsPoint(pass.point, 0.0f)) {
            pass.Highlight(city);
        }
    }
}

void KVEntityWorldScene::HighlightTradeRoutesAt(HighlightPass& pass) {
    for (const KVTradeRoute& route : pass.game.GetTradeRoutes()) {
        if (!route.IsDiscovered()) continue;
        const float reach = route.GetPosition().DistanceSquared(pass.point) - kRoutePointSlack;
        if (reach < pass.camHeight / 5.0f && reach < pass.bestNear) {
            pass.Highlight(route);
            pass.bestNear = 0.0f;
            pass.bestRay = 0.0f;
            return;
        }
    }
}

// The pillar under the cursor becomes the hovered marker; it stands for no object of the
// highlight list, which is emptied whenever a pillar is taken.
void KVEntityWorldScene::HighlightPillarsAt(HighlightPass& pass) {
    const KVQuestManager* quests = pass.game.GetQuestManager();
    if (!quests) return;
    const RV3Vector f(-pass.forward.z, -pass.forward.x), g(-f.y, f.x);
    for (const KVQuestObjective& objective : quests->GetObjectives()) {
        bool taken = false;
        if (pass.camHeight < kPillarRayHeight) {
            float depth = 0.0f;
            if (objective.visible &&
                objective.HitTestPillar(pass.clip, f, g, pass.camera.GetViewProjectionMatrix(), depth) &&
                depth < pass.bestRay) {
                pass.bestRay = depth;
                pass.bestNear = 0.0f;
                taken = true;
            }
        } else {
            const float d2 = objective.position.DistanceSquared(pass.point);
            if (d2 < kPillarReach && d2 < pass.bestNear) {
                pass.bestNear = d2;
                pass.bestRay = 0.0f;
                taken = true;
            }
        }
        if (!taken) continue;
        m_highlightedObjective = &objective;
        pass.selection.ClearHighlighted(KVWorldObject::kTypeAny);
    }
}

// The nearest stretch of the player's working routes in the mouse point's patch, unless that
// ground is unexplored or the primary selection is laying a route.
void KVEntityWorldScene::HighlightRoutePathsAt(HighlightPass& pass) {
    const KVCmdObject* primary = pass.selection.GetPrimarySelection(KVWorldObject::kTypeAny);
    const KVEntityCommand* pending = primary ? primary->GetPendingCommand() : nullptr;
    if (pending && pending->GetCommandKind() == Command::kCreateTradeRoute) return;
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    pass.game.GetPatchCell(pass.point.x, pass.point.y, column, row, cell, kRoutePatchCells);
    const KVWorldPatch* patch = pass.game.GetWorldPatch(column, row);
    if (!patch || cell < 0 || static_cast<std::size_t>(cell) >= patch->fogCells.size() ||
        (patch->fogCells[static_cast<std::size_t>(cell)] & KVWorldPatch::kFogUnexplored))
        return;
    const float reach = pass.strategic ? kRoutePathReachStrategic : kRoutePathReach;
    float best = reach * reach;
    const KVTradeRoute* winner = nullptr;
    for (const auto& piece : patch->routePieces) {
        const KVTradeRoute* route = piece->route.Get();
        const RV3PathSegment* path = route ? route->GetPath() : nullptr;
        if (!path) continue;
        const auto state = route->GetState();
        if (state != KVTradeRoute::RouteState::Building && state != KVTradeRoute::RouteState::Active) continue;
        if (pass.strategic && !route->GetStartObject().IsValid()) continue;
        if (!pass.IsPlayers(*route)) continue;
        // The segments of the path that lie along this stretch.
        for (const RV3PathSegment* segment = path; segment; segment = segment->GetNext()) {
            if (segment->GetStartDistance() > piece->end) break;
            if (segment->GetStartDistance() + segment->GetLength() < piece->start) continue;
            float local = 0.0f;
            const float d2 = segment->ClosestPoint(pass.point, local, nullptr);
            if (d2 < best) {
                best = d2;
                winner = route;
            }
        }
    }
    if (winner) pass.Highlight(*winner);
}

void KVEntityWorldScene::HighlightInBox(HighlightPass& pass) {
    RV3Vector cursorLocal;
    ScreenToLocal(cursorLocal, pass.clip);
    const float left = std::min(pressLocalPos[0], cursorLocal.x), right = std::max(pressLocalPos[0], cursorLocal.x);
    const float top = std::min(pressLocalPos[1], cursorLocal.y), bottom = std::max(pressLocalPos[1], cursorLocal.y);
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    if (RV3EntityGUIWindow* drag = items ? items->FindChild("DragWindow", kTagAny, false) : nullptr;
        drag && right - left > kSmallestDragBox && bottom - top > kSmallestDragBox) {
        drag->SetVisible(true);
        drag->SetPos(left, top);
        drag->SetSize(right - left, bottom - top);
    }
    const float aspect = GetHeight() > 0.0f ? GetWidth() / GetHeight() : 1.0f;
    const float clipLeft = left / aspect * 2.0f - 1.0f, clipRight = right / aspect * 2.0f - 1.0f;
    const float clipTop = 1.0f - 2.0f * top, clipBottom = 1.0f - 2.0f * bottom;

    // The held toggle keeps to the primary selection's kind and side.
    KVSelection& selection = pass.selection;
    int32_t kind = KVWorldObject::kTypeAny + 1, faction = -1;
    const KVCmdObject* primary = selection.GetPrimarySelection(KVWorldObject::kTypeAny);
    const bool preset = IsPrimaryToggleHeld() && primary;
    if (preset) {
        kind = primary->GetObjectType();
        faction = primary->GetFactionIndex();
    }

    // Each object spans its screen extent by a pair of points.
    std::array<D3DXVECTOR3, kBoxPoints> points;
    std::array<const KVCmdObject*, kBoxPoints / 2> owners{};
    size_t used = 0;
    const auto add = [&](const KVCmdObject& owner, const RV3Vector& at, float half, float low, float high,
                         const RV3Vector& across, const RV3Vector& along) {
        if (used >= kBoxPointsBeforePair) return;
        const RV3Vector a(at.x - half * across.x + half * along.x, at.y - half * across.y + half * along.y);
        const RV3Vector b(at.x + half * across.x - half * along.x, at.y + half * across.y - half * along.y);
        owners[used / 2] = &owner;
        points[used++] = World(a, low);
        points[used++] = World(b, high);
    };
    // The pairs run from the screen's bottom right to its top left (see RayTestBox).
    const RV3Vector across(pass.right.z, pass.right.x), along(pass.forward.z, pass.forward.x);
    const std::unique_ptr<RV3StaticPoly> view = GetViewGroundPolygon(1.0f, 0.0f);
    const auto nearView = [&view](const RV3Vector& at, float within) {
        return view && view->DistanceTo(at, nullptr) <= within;
    };
    const RV3TerrainEngine* terrain = pass.game.GetTerrain();
    const float viewDistance = terrain ? terrain->pickDistance : kInfinity;
    const D3DXVECTOR3& eye = pass.camera.GetPosition();
    if (pass.globals.maxUnitSelectDistance > pass.camHeight) {
        for (const KVBrigade& q : pass.game.GetBrigades()) {
            if (q.GetUnitCount() == 0 || !IsFree(q) || !SeenNow(q) || !nearView(q.GetPosition(), 10.0f)) continue;
            if (q.IsOfSubclass(KVBrigadeType::Subclass::Caravan) && q.IsPlayerControlled() && !pass.debug) continue;
            const D3DXVECTOR3 at = World(q.GetPosition(), eye.y);
            const float dx = at.x - eye.x, dz = at.z - eye.z;
            if (dx * dx + dz * dz >= viewDistance * viewDistance) continue;
            if (!pass.strategic || !IsDrawnNow(q)) {
                const KVEntityCommand* pending = q.GetPendingCommand();
                if (q.IsSelected() && pass.IsPlayers(q) && pending && pending->GetCommandKind() == Command::kMove)
                    if (const KVEntityFormation* target = q.GetFinalTargetFormation())
                        for (const KVEntityFormation::FormationPos& slot : target->GetPositions())
                            add(q, q.GetFormationOffset(q.GetFormationKind(), 0, slot.offset.y, slot.offset.x), 0.2f,
                                0.0f, 0.0f, across, along);
                if (q.GetFlags() & KVBrigade::kFlagUnitsCached)
                    for (const KVBrigade::UnitEntry& entry : q.GetUnits())
                        if (const KVEntityUnit* unit = entry.unit.Get())
                            add(q, unit->position, 0.2f, unit->height, unit->height + 0.5f, across, along);
            } else {
                add(q, q.GetPosition(), 1.6f, 0.0f, q.GetContentsMarkerRadius() + 5.0f, across, along);
            }
        }
    }
    if (pass.globals.maxBuildingSelectDistance > pass.camHeight) {
        for (const KVEntityBuilding& building : pass.game.GetBuildings().GetList()) {
            const KVCmdObject* container = building.GetContainer().Get();
            const bool qualifies = container ? !pass.strategic && IsDrawnNow(*container) && SeenNow(*container)
                                             : IsDrawnNow(building) && SeenNow(building);
            if (qualifies && nearView(building.GetPosition(), 2.0f))
                add(building, building.GetPosition(), building.GetTypeRadius(), 0.0f, building.GetHeight(), across, along);
        }
    }
    if (pass.globals.maxCitySelectDistance > pass.camHeight)
        for (const KVCity& city : pass.game.GetCities().GetList())
            if (SeenNow(city)) add(city, city.GetPosition(), 0.5f, 0.5f, 2.5f, across, along);

    gfx9::D3DXVec3TransformCoordArray(points.data(), sizeof(D3DXVECTOR3), points.data(), sizeof(D3DXVECTOR3),
                                      &pass.camera.GetViewProjectionMatrix(), static_cast<uint32_t>(used));
    std::vector<const KVCmdObject*> candidates;
    int32_t smallest = -1;
    for (size_t i = 0; i + 1 < used; i += 2) {
        const D3DXVECTOR3& a = points[i];
        const D3DXVECTOR3& b = points[i + 1];
        if (a.x < clipLeft || a.y > clipTop || b.x > clipRight || b.y < clipBottom) continue;
        const KVCmdObject* owner = owners[i / 2];
        if (std::find(candidates.begin(), candidates.end(), owner) != candidates.end()) continue;
        candidates.push_back(owner);
        if (preset) continue;
        const auto* brigade = dynamic_cast<const KVBrigade*>(owner);
        if (pass.IsPlayers(*owner) && !(brigade && IsRoutedOrSurrendered(*brigade)))
            faction = pass.game.GetPlayerFactionIndex();
        smallest = smallest < 0 ? owner->GetObjectType() : std::min(smallest, owner->GetObjectType());
    }
    if (!preset && smallest >= 0) kind = smallest;

    bool first = true;
    for (const KVCmdObject* candidate : candidates) {
        if (faction >= 0 && candidate->GetFactionIndex() != faction) continue;
        if (kind != KVWorldObject::kTypeAny + 1 && candidate->GetObjectType() != kind) continue;
        if (selection.Highlight(*candidate, true) != 1) continue;
        if (first) {
            kind = candidate->GetObjectType();
            faction = candidate->GetFactionIndex();
            first = false;
        }
        const auto* brigade = dynamic_cast<const KVBrigade*>(candidate);
        if (!brigade || brigade->GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Surrendered) break;
    }
}

bool KVEntityWorldScene::IsPrimaryToggleHeld() const { return inputHandles[kBindSelectionPrimaryToggle].IsActive(); }

void KVEntityWorldScene::UpdateDragMode() {
    dragMode = 0;
    if (!m_game) return;
    KVSelection& selection = m_game->GetSelection();
    const bool debug = m_app && m_app->GetDebug();
    const auto isPlayers = [&](const KVCmdObject& object) {
        return debug || m_game->IsPlayerFaction(object.GetFactionIndex());
    };
    if (const auto* highlighted = dynamic_cast<KVBrigade*>(selection.GetFirstHighlighted(KVWorldObject::kTypeBrigade));
        highlighted && isPlayers(*highlighted)) {
        dragMode = 1;
        return;
    }
    if (strategyBlend > 0.0f) return;
    const uint32_t selected = selection.CountSelected(KVWorldObject::kTypeBrigade);
    auto* primary = dynamic_cast<KVBrigade*>(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    if (!primary) return;
    float mouse[2];
    GetMouseMapPos(mouse, nullptr);
    const RV3Vector point(mouse[0], mouse[1]);

    if (selected > 1) {
        // A wholly selected group turns by its corners.
        KVBrigade* leader = primary->GetGroupLeader(0);
        if (!isPlayers(*leader) || leader->CountGroupMembers(0, true) != selected ||
            !leader->FindGroupMember(0, 1, 0, false, true) || !leader->CanAdjustFormation())
            return;
        const KVGroupExtent e = leader->GetGroupExtent(KVBrigade::FormationSlotGroupTarget, 0, false);
        const std::vector<Handle> corners = {{0.4f, e.left - 0.4f, 7},
                                             {0.4f, e.right + 0.4f, 7},
                                             {e.back - 0.4f, e.left - 0.4f, 7},
                                             {e.back - 0.4f, e.right + 0.4f, 7}};
        dragMode = NearestHandle(*leader, KVBrigade::FormationSlotGroupTarget, corners, point, kGroupHandleReach);
        return;
    }
    if (selected != 1 || primary->IsDummy() || !m_game->IsPlayerFaction(primary->GetFactionIndex()) ||
        !primary->CanAdjustFormation())
        return;
    const KVEntityFormation* target = primary->GetFinalTargetFormation();
    if (!target) return;
    const float f = target->GetFrontOffset(), w = target->GetWidth(), dp = target->GetLength();
    std::vector<Handle> handles;
    // A grouped brigade turns with its group, so only its own sides are offered.
    if (!primary->IsGrouped(0))
        handles = {{0.2f - f, -w / 2.0f - 0.2f, 7},
                   {0.2f - f, w / 2.0f + 0.2f, 7},
                   {-f - dp - 0.2f, -w / 2.0f - 0.2f, 7},
                   {-f - dp - 0.2f, w / 2.0f + 0.2f, 7}};
    if (primary->GetUnitCount() >= 2 && primary->GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Normal &&
        target->CanResize()) {
        handles.push_back({-dp / 2.0f - f, -w / 2.0f - 0.2f, 2});
        handles.push_back({-dp / 2.0f - f, w / 2.0f + 0.2f, 3});
        handles.push_back({0.2f - f, 0.0f, 5});
        handles.push_back({-f - dp - 0.2f, 0.0f, 4});
    }
    dragMode = NearestHandle(*primary, primary->GetFormationKind(), handles, point, kBrigadeHandleReach);
}

bool KVEntityWorldScene::UpdateCursor() {
    if (!m_app) return !mouseOverWorld;
    RV3CursorManager& cursors = m_app->GetCursorManager();
    // A cursor the registry does not map stays unshown: the frame goes on.
    const auto show = [&cursors](uint32_t id) {
        if (id < cursors.GetIdMap().size() && cursors.GetIdMap()[id]) cursors.SetCursor(id);
    };
    if (const CameraLogic* camera = GetCameraLogic()) {
        const int32_t action = camera->GetActionCursor();
        if (action != CameraLogic::kNoCursor && action >= 0) {
            show(static_cast<uint32_t>(action));
            return true;
        }
    }
    show(kNormalCursor);
    return !mouseOverWorld;
}

void KVEntityWorldScene::OnSelectionPress(bool) {
    dragState = 0;
    if (!mouseOverWorld) return;
    dragOffset = {0.0f, 0.0f};
    float mouse[2];
    GetMouseMapPos(mouse, nullptr);
    pressMapPos = {mouse[0], mouse[1]};
    RV3Vector local;
    ScreenToLocal(local, m_app ? m_app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f));
    pressLocalPos = {local.x, local.y};
    resizeAmount = 0.0f;
    if (dragMode == 0)
        dragState = 1;
    else if (dragMode >= 2 && dragMode <= 5 && m_app)
        // A resize reads the cursor's movement from the screen's middle.
        m_app->GetCursorManager().SetClipPosition(RV3Vector(0.0f, 0.0f));
}

void KVEntityWorldScene::OnSelectionRelease(bool toggle) {
    ShowDragWindow(false);
    if (!mouseOverWorld || (dragState == 2 && dragMode != 0)) {
        if (dragMode >= 2 && dragMode <= 5 && m_app) {
            RV3Vector screen;
            LocalToScreen(screen, RV3Vector(pressLocalPos[0], pressLocalPos[1]));
            m_app->GetCursorManager().SetClipPosition(screen);
        }
        return;
    }
    SelectHighlighted(toggle ? 1 : 0);
}

void KVEntityWorldScene::SelectHighlighted(int modifiers) {
    if (!m_game) return;
    const KVSettings* settings = m_game->GetSettings();
    const bool groupStyle = settings && settings->primarySelectionStyle == KVSettings::SelectionStyle::Group;
    KVSelection& selection = m_game->GetSelection();
    // The selection may change the highlight it is made from.
    const std::list<CmdObjectRef> candidates = selection.GetHighlighted();
    selection.SetSelection(candidates, (modifiers & 1) != 0, groupStyle != ((modifiers & 2) != 0));
    if (selection.GetHighlighted().empty()) return;
    if (KVSessionSound* sound = m_game->GetSoundDesigner()) sound->PlayGUISound(kSelectSound);
}
