// How a brigade is put on screen: one render entry per unit and pass in close view, its
// miniature on the strategy map, its pick boxes (which only the world scene's pointer asks) and
// where a box stands over it.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/present/KVBrigadePresenter.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// Render layers of the world scene.
constexpr int32_t kLayerNormal = 0;
constexpr int32_t kLayerDistant = 1;
constexpr int32_t kLayerReflection = 2;
constexpr int32_t kLayerRefraction = 3;
constexpr int32_t kLayerShadow = 5;
// Pass numbers a unit's mesh is drawn for.
constexpr float kPassNormal = 0.0f;
constexpr float kPassReflection = 1.0f;
constexpr float kPassRefraction = 2.0f;
constexpr float kPassShadow = 4.0f;
// Units above these heights show no reflection, no refraction.
constexpr float kReflectionHeight = 0.61f;
constexpr float kRefractionHeight = 0.11f;
// The level-of-detail distance when no settings are read.
constexpr float kDefaultLodDistance = 3.5f;

// Pick boxes: half widths of the brigade's box on the strategy map and of a unit's box, and a
// unit's height. A unit's box is never smaller than these, and grows to the figure as it is drawn:
// a man stands more than three times this tall, and a box of his shins alone let the pointer on
// his chest fall through to whoever stood behind him.
constexpr float kMapBoxHalf = 1.6f;
constexpr float kUnitBoxHalf = 0.3f;
constexpr float kUnitBoxHeight = 0.5f;

// The world's 3-D frame holds the map point (p, q) at (q, height, p).
gfx9::D3DXVECTOR3 At3D(const RV3Vector& point, float height) { return {point.y, height, point.x}; }

float CameraDistanceSquared(const gfx9::D3DXVECTOR3& a, const RV3Vector3D& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A turn about the vertical axis, row-vector style, with the translation given.
std::array<float, 16> TurnAbout(float angle, float x, float y, float z) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, x, y, z, 1.0f};
}

// The matrix widened on both horizontal axes.
std::array<float, 16> Widened(std::array<float, 16> m, float scale) {
    for (int column : {0, 2})
        for (int row = 0; row < 3; ++row) m[static_cast<size_t>(row * 4 + column)] *= scale;
    return m;
}

// Strategy-map layers of the miniatures.
constexpr int32_t kMiniatureLayers[] = {23, 24};
// A pending move farther than this (squared) shows its ghost at the target.
constexpr float kGhostDistanceSquared = 25.0f;
constexpr int32_t kMoveCommand = 2;

[[noreturn]] void RenderError(const KVEntityUnit& unit, const char* what) {
    const KVEntityUnitType* type = unit.GetUnitType();
    const std::string name = type ? type->GetTypeName() : std::string();
    RV3_THROW(RV3Exception, FormatString(what, name.c_str(), static_cast<int>(unit.mode)), "KVBrigade");
}

// The kind of a command, -1 for none or one without its definition.
int32_t CommandKind(const KVEntityCommand* command) {
    const KVEntityCommandType* type = command ? command->GetCommandType() : nullptr;
    return type ? type->GetCommandType() : -1;
}

void AddMiniatureObjects(KVBrigade& brigade, KVRenderList& list, const KVWorldView& view) {
    // Nothing else makes a lone brigade's miniature: without this it would stand on the strategy
    // map as nothing at all while the map counts it drawn.
    if (!brigade.GetMiniature()) brigade.UpdateMiniature();
    auto* mesh = dynamic_cast<RV3EntityMesh*>(brigade.GetMiniature());
    if (!mesh) return;
    // Zoomed out, the map shows only what the player has found and sees.
    if (view.GetMapZoom() >= 1.0f && !(brigade.IsDiscovered() && !brigade.IsHidden())) return;
    const KVBrigade* leader = brigade.GetGroupLeader(0);
    const bool lagging = !brigade.HasArrived() && leader && leader != &brigade && !leader->IsDraggingFormation();
    const float fade = (view.GetStrategyMapBlend() - 0.5f) * 2.0f * view.GetMapFade();
    const RV3Color colour = brigade.GetFactionColours();
    const float lift =
        brigade.GetContentsMarkerRadius() + 0.2f * static_cast<float>(brigade.GetID() % 10000) / 10000.0f;
    const KVBrigadeType* type = brigade.GetBrigadeType();
    const float radius = type ? type->GetDefinition().miniatureradius : 1.0f;
    RV3Vector place;
    brigade.GetPosition2D(place);
    const auto add = [&](const RV3Vector& at, const RV3Vector& facing, float alpha) {
        const float angle = std::atan2(facing.y, facing.x) + std::numbers::pi_v<float>;
        KVCmdObject::ResourceChipRecord record;
        record.chipMatrix = TurnAbout(angle, at.y, lift, at.x);
        record.worldMatrix = TurnAbout(-angle, 0.0f, 0.0f, 0.0f);
        record.colour = {colour.red, colour.green, colour.blue, alpha};
        record.object = &brigade;
        for (int32_t layer : kMiniatureLayers) {
            auto* kept = list.KeepData(std::make_unique<KVCmdObject::ResourceChipRecord>(record));
            list.AddRenderObject(layer, 0, mesh->GetVertexBufferId(), &KVCmdObject::DrawResourceChip, kept, mesh,
                                 {0.0f, 0.0f, 0.0f}, 0);
        }
        brigade.AddContentsMarkers(list, Widened(record.chipMatrix, radius), record.worldMatrix, alpha);
    };
    add(place, brigade.GetDisplayFacing(), fade * (lagging ? 0.5f : 1.0f));

    const KVWorldContext* world = brigade.GetWorld();
    const bool ownSide = view.ShowsAllFactions() ||
                         (world && brigade.GetFactionIndex() == world->Factions().GetPlayerFactionIndex());
    const KVEntityCommand* pending = brigade.GetPendingCommand();
    if (!ownSide || !(brigade.IsSelected() || view.HighlightsAll()) || CommandKind(pending) != kMoveCommand) return;
    if (pending->GetTarget().GetPosition().DistanceSquared(place) <= kGhostDistanceSquared) return;
    RV3Vector facing(0.0f, -1.0f);
    KVEntityCommand::VariableData dir{};
    if (pending->GetVariable(KVEntityCommandType::kDir, dir)) facing = RV3Vector(dir.point[0], dir.point[1]);
    RV3Vector goal;
    brigade.GetMoveTarget(goal);
    add(goal, facing, fade * 0.3f);
}

}  // namespace

void KVBrigadePresenter::AddRenderObjects(KVBrigade& brigade, KVRenderList& list) {
    const int32_t state = brigade.GetDrawState();
    if (state != 1 && state != 2) return;
    KVWorldContext* world = brigade.GetWorld();
    KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    if (!view) return;
    if (brigade.GetDetailLevel() == 2) {
        AddMiniatureObjects(brigade, list, *view);
        return;
    }
    if (brigade.GetDetailLevel() != 1 || !(brigade.GetFlags() & KVBrigade::kFlagUnitsCached)) return;
    const KVSettings* settings = world->Rules().GetSettings();
    const bool shadows = settings && settings->ShadowMap;
    const bool reflections = settings && settings->UnitReflections;
    const bool refractions = settings && settings->UnitRefractions;
    const float lod = settings ? settings->UnitShaderLODDist : kDefaultLodDistance;
    const float distant = lod * lod * (brigade.IsWaterUnit() ? 4.0f : 1.0f);
    const RV3Vector3D camera = view->GetCameraPosition();
    const KVRenderList::DrawCallback ordinary = view->GetUnitDrawRoutine(false);
    const KVRenderList::DrawCallback shadowRoutine = view->GetUnitDrawRoutine(true);

    const auto draw = [&](KVEntityUnit& unit) {
        const float d2 = CameraDistanceSquared(At3D(unit.position, unit.height), camera);
        unit.SelectLodMesh(view->GetUnitDrawContext(), view->GetUnitShader(), d2);
        const KVUnitMode* mode = unit.GetCurrentMode();
        if (!mode) RenderError(unit, "Error rendering unit: %s. Mode (%d) not defined.");
        auto* mesh = dynamic_cast<RV3EntityMesh*>(unit.appearance.lodMesh.get());
        if (!mesh) RenderError(unit, "Error rendering unit: %s. Mesh not defined for mode: %d.");
        if (!mode->skinTexture) RenderError(unit, "Error rendering unit: %s. Skin texture not defined for mode: %d.");
        const int32_t skin = mode->skinTexture->GetId();
        list.AddRenderObject(d2 >= distant ? kLayerDistant : kLayerNormal, skin, mesh->GetVertexBufferId(), ordinary,
                             &unit, mesh, {d2, kPassNormal, 0.0f}, 0);
        // The second mesh draws every pass but the first; a unit without it fails once one is on.
        const bool reflected = reflections && unit.height <= kReflectionHeight;
        const bool refracted = refractions && unit.height <= kRefractionHeight;
        if (!shadows && !reflected && !refracted) return;
        auto* far = dynamic_cast<RV3EntityMesh*>(unit.appearance.farMesh.get());
        if (!far) RenderError(unit, "Error rendering unit: %s. Mesh not defined for mode: %d.");
        const int32_t farValue = far->GetVertexBufferId();
        if (shadows)
            list.AddRenderObject(kLayerShadow, skin, farValue, shadowRoutine, &unit, far, {d2, kPassShadow, 0.0f}, 0);
        if (reflected)
            list.AddRenderObject(kLayerReflection, skin, farValue, ordinary, &unit, far, {d2, kPassReflection, 0.0f},
                                 0);
        if (refracted)
            list.AddRenderObject(kLayerRefraction, skin, farValue, ordinary, &unit, far, {d2, kPassRefraction, 0.0f},
                                 0);
    };
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !unit->IsDrawn(KVWorldObject::kAnyDetail)) continue;
        draw(*unit);
        for (const KVEntityUnit::LinkedUnitEntry& linked : unit->linkedUnits)
            if (KVEntityUnit* attached = linked.unit.Get()) draw(*attached);
    }
}

void KVBrigadePresenter::GetScreenAnchor(const KVBrigade& brigade, RV3Vector& out, RV3EntityGUIWindow* window,
                                         bool atBase, bool clamp, const RV3Vector& size, RV3Vector* objectPoint) {
    constexpr size_t kMostPoints = 200;
    const KVWorldContext* world = brigade.GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    const RV3Camera* camera = view ? view->GetCamera() : nullptr;
    if (!camera || !window) return;
    const RV3Vector ahead = CameraGroundDirection(*camera);
    const RV3Vector side(ahead.y, -ahead.x);
    const float sign = atBase ? -1.0f : 1.0f;
    std::vector<gfx9::D3DXVECTOR3> points;
    const auto add = [&](const RV3Vector& at, float k, float height) {
        if (points.size() < kMostPoints)
            points.emplace_back(at.y + sign * k * side.x, height, at.x + sign * k * side.y);
    };
    const KVCmdObject* container = brigade.GetContainer().Get();
    RV3Vector place;
    brigade.GetPosition2D(place);
    if (view->GetStrategyMapBlend() >= 1.0f || container) {
        add(place, 3.0f, atBase ? 0.0f : brigade.GetContentsMarkerRadius() + 6.0f);
    } else if (brigade.GetFlags() & KVBrigade::kFlagUnitsCached) {
        add(brigade.GetPosition(), 0.3f, brigade.GetCentreHeight());
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit || (unit->GetFlags() & KVEntityUnit::kFlagHidden) || unit->fading.fade < 0.5f) continue;
            add(unit->position, 0.3f, unit->height + (atBase ? 0.0f : 0.5f));
        }
    } else {
        add(place, 3.0f, atBase ? 0.0f : 1.0f);
    }

    out = PlaceBoxOverPoints(*camera, *view, *window, points, size, atBase, clamp, objectPoint);
}

bool KVBrigadePresenter::HitTest(const KVBrigade& brigade, float x, float y, const RV3Vector3D& right,
                                 const RV3Vector3D& forward, const gfx9::D3DXMATRIX& matrix, float& depth) {
    const auto hits = [&](const RV3Vector& at, float half, float bottom, float top) {
        const gfx9::D3DXVECTOR3 centre = At3D(at, 0.0f);
        const gfx9::D3DXVECTOR3 first(centre.x - half * right.x + half * forward.x, bottom,
                                      centre.z - half * right.z + half * forward.z);
        const gfx9::D3DXVECTOR3 second(centre.x + half * right.x - half * forward.x, top,
                                       centre.z + half * right.z - half * forward.z);
        // A tall box leans on the screen away from its middle, its top off to the side of its
        // foot: it covers the screen between its four outer edges, not only between two corners.
        const gfx9::D3DXVECTOR3 firstTop(first.x, top, first.z), secondFoot(second.x, bottom, second.z);
        gfx9::D3DXVECTOR3 a, b, c, d;
        gfx9::D3DXVec3TransformCoord(&a, &first, &matrix);
        gfx9::D3DXVec3TransformCoord(&b, &second, &matrix);
        gfx9::D3DXVec3TransformCoord(&c, &firstTop, &matrix);
        gfx9::D3DXVec3TransformCoord(&d, &secondFoot, &matrix);
        if (x < std::min({a.x, b.x, c.x, d.x}) || x > std::max({a.x, b.x, c.x, d.x}) ||
            y < std::min({a.y, b.y, c.y, d.y}) || y > std::max({a.y, b.y, c.y, d.y}))
            return false;
        depth = (a.z + b.z) * 0.5f;
        return true;
    };
    const KVWorldContext* world = brigade.GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    if (view && view->GetStrategyMapBlend() > 0.0f) {
        RV3Vector place;
        brigade.GetPosition2D(place);
        return hits(place, kMapBoxHalf, 0.0f, brigade.GetContentsMarkerRadius() + brigade.GetModelHeight());
    }
    if (!(brigade.GetFlags() & KVBrigade::kFlagUnitsCached)) return false;
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !unit->IsDrawn(KVWorldObject::kAnyDetail)) continue;
        const KVEntityUnit::DrawnExtent figure = unit->GetDrawnExtent();
        if (hits(unit->position, std::max(kUnitBoxHalf, figure.across), unit->height,
                 unit->height + std::max(kUnitBoxHeight, figure.top)))
            return true;
    }
    return false;
}
