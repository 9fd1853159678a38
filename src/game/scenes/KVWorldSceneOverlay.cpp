// The markers the world scene lays flat on the ground: footprints, formation
// brackets and handles, selection and range rings into the first terrain
// overlay texture; one square per selected object on the strategy map; the
// blood decals into the second overlay texture. Every pass builds its quads
// in the scene's staging array and draws them with one copy and one indexed
// draw per shader pass.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVBloodDecal.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/xml/RV3Color.h"

// Turns selected objects, visible brigades, buildings, cities and decals into textured quads on
// the ground plane. DrawTerrainOverlay picks which markers appear by strategyBlend, while
// DrawDecalOverlay works apart from it with its own shader and vertex buffer. The marker builders
// share a write pointer and a quad count that must advance together, four vertices to a quad, and
// the loops check the remaining room before they write. DrawQuads copies from the start of the
// shared staging array, so one pass has to be drawn before the next begins to fill it. Range rings
// also carry state between frames, in a fade kept on the object itself.
static_assert(sizeof(KVEntityWorldScene::SpriteVertex) == 24);

namespace {

constexpr uint32_t kSlotMarkers = 4;  // "UnitHighlight.shd"
constexpr uint32_t kSlotDecals = 45;  // "BloodDecal.shd"
// Four vertices of 24 bytes make 96 bytes a quad. DrawQuads uses this for the raw copy and
// sizeof(SpriteVertex) for the stream stride, so a change to the vertex layout has to agree with
// kSpriteVertexFormat too.
constexpr uint32_t kSpriteQuadBytes = 4 * sizeof(KVEntityWorldScene::SpriteVertex);
// Applies only to the ring round a container that holds a selected brigade; a container selected
// directly keeps the alpha of its tuned colour.
constexpr float    kSelectionRingAlpha = 0.66f;
// The time on the real clock in which a range ring makes one full turn.
constexpr float    kRangeRingPeriod = 120.0f;
// Added to a player city's own radius to get the reach its supply ring shows.
constexpr float    kCitySupplyInteraction = 10.0f;

using Relation = KVEntityFaction::FactionRelation::Status;
using Colour = std::array<float, 4>;

Colour TunedColour(const KVGame& game, KVSession::InterfaceColour which) {
    const RV3Color& c = game.GetTuning().interfaceColours[which];
    return {c.red, c.green, c.blue, c.alpha};
}

uint32_t PackColour(const Colour& c) { return ColourToARGB(c[0], c[1], c[2], c[3]); }

// The relation of a faction to the player's; none for a faction outside the table.
std::optional<Relation> RelationToPlayer(const KVGame& game, int32_t faction) {
    // Both indices are checked for being negative before they are cast to unsigned for the lookup.
    // The player's own faction is answered as Friendly without consulting the relation table. An
    // empty result compares unequal to every status, so callers may compare it directly and a
    // faction outside the table counts as neither hostile nor at truce.
    const int32_t player = game.GetPlayerFactionIndex();
    const auto    count = static_cast<int32_t>(game.GetFactions().size());
    if (faction < 0 || player < 0 || faction >= count || player >= count) return std::nullopt;
    if (faction == player) return Relation::Friendly;
    return game.GetFactionRelation(static_cast<uint32_t>(faction), static_cast<uint32_t>(player)).status;
}

bool IsAtTruce(const KVGame& game, int32_t faction) { return RelationToPlayer(game, faction) == Relation::Truce; }

// The sprite vertex of a map point.
KVEntityWorldScene::SpriteVertex MarkerVertex(const RV3Vector& p, uint32_t colour, float u, float v) {
    // Map y becomes the vertex's x and map x its z, with the height left at 0. Code that builds
    // quads works in map coordinates and relies on this being the one place where the axes are
    // swapped.
    return {p.y, 0.0f, p.x, colour, u, v};
}

// An axis-aligned square round (x, y) with the picture's four corners in order.
void AddMarkerSquare(KVEntityWorldScene::SpriteVertex*& out, const RV3Vector& centre, float r, uint32_t colour,
               const KVMarkerAtlasRect& rect) {
    // The corners with the larger map x come first, and within each pair the smaller y. After the
    // swap in MarkerVertex this reads as top-left, top-right, bottom-left, bottom-right, the order
    // in which rect.uv is read.
    const RV3Vector corners[4] = {{centre.x + r, centre.y - r},
                                  {centre.x + r, centre.y + r},
                                  {centre.x - r, centre.y - r},
                                  {centre.x - r, centre.y + r}};
    for (int i = 0; i < 4; ++i) *out++ = MarkerVertex(corners[i], colour, rect.uv[2 * i], rect.uv[2 * i + 1]);
}

bool IsBrigadeSubclass(const KVBrigade& brigade, KVBrigadeType::Subclass subclass) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && type->GetSubclass() == subclass;
}

// Seen by the player now: discovered and not under the fog.
bool IsSeenNow(const KVCmdObject& object) { return object.IsDiscovered() && !object.IsHidden(); }

// The object's fade moved toward shown or hidden by the frame's step.
float StepRangeFade(KVCmdObject& object, bool show, float step) {
    // This changes the object, so it must run once per object and frame; a second call would
    // double the speed of the fade. The clamp lets a large step land exactly on 0 or 1.
    object.rangeRingFade = std::clamp(object.rangeRingFade + (show ? step : -step), 0.0f, 1.0f);
    return object.rangeRingFade;
}

// The object the object is ultimately inside; the object itself while on the map.
const KVCmdObject* OutermostContainer(const KVCmdObject& object) {
    const KVCmdObject* outer = &object;
    // A container chain is short; the bound only guards against a loop.
    for (int depth = 0; depth < 16 && outer->GetContainer().IsValid(); ++depth) outer = outer->GetContainer().Get();
    return outer;
}

// The ring's half-size of a selected container: a city's radius, a building's footprint, grown by 0.5.
std::optional<float> SelectionRingHalfSize(const KVCmdObject& object) {
    // An empty result means the object gets no selection ring, which is how callers skip whatever
    // is neither a city nor a building.
    if (const auto* city = dynamic_cast<const KVCity*>(&object)) return city->GetRadius() + 0.5f;
    if (const auto* building = dynamic_cast<const KVEntityBuilding*>(&object))
        return building->GetFootprintRadius() + 0.5f;
    return std::nullopt;
}

}  // namespace

int KVEntityWorldScene::AddMirroredSprite(SpriteVertex*& out, const float centre[2], float halfSize,
                                          const float colour[4], const KVMarkerAtlasRect& rect, float angle) {
    // Builds a turned 3 by 3 grid of points, numbered row by row with the centre at index 4, and
    // draws it as four quads that share the centre. With centre (10, 20), half-size 2 and angle 0,
    // grid[0] is (8, 18) and grid[8] is (12, 22). Sixteen vertices are written without a bounds
    // check, so the caller must have room for four quads and must add the returned 4 to its count.
    const float c = std::cos(angle), s = std::sin(angle);
    RV3Vector   grid[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float x = static_cast<float>(column - 1) * halfSize, y = static_cast<float>(row - 1) * halfSize;
            grid[3 * row + column] = {centre[0] + x * c - y * s, centre[1] + x * s + y * c};
        }
    const uint32_t packed = ColourToARGB(colour[0], colour[1], colour[2], colour[3]);
    // Each cell's grid points by texture corner (top-left, top-right,
    // bottom-left, bottom-right): the centre takes the top-left corner, the
    // cell's outer corner the bottom-right one, the edge point beside the
    // centre in its row the top-right one and the one in its column the
    // bottom-left one, so the quarter picture mirrors across both axes.
    static constexpr int kCells[4][4] = {{4, 3, 1, 0}, {4, 5, 1, 2}, {4, 3, 7, 6}, {4, 5, 7, 8}};
    for (const auto& cell : kCells) {
        for (int corner = 0; corner < 4; ++corner)
            *out++ = MarkerVertex(grid[cell[corner]], packed, rect.uv[2 * corner], rect.uv[2 * corner + 1]);
    }
    return 4;
}

bool KVEntityWorldScene::CanDrawQuads(RV3DynamicVBResource* buffer, RV3Shader* shader) const {
    // The order matters: the pointers are tested before they are used, and SelectMethod is reached
    // only when the device and the cached buffer are there. Passing this check is also what lets
    // DrawQuads use its buffer and shader arguments without testing them for null.
    return m_app && m_app->GetDevice() && buffer && buffer->IsCached() && shader && shader->SelectMethod() == 1;
}

void KVEntityWorldScene::DrawQuads(RV3DynamicVBResource* buffer, RV3Shader* shader, uint32_t quads) {
    gfx9::Device*     device = m_app ? m_app->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    // An empty batch ends here, before the buffer is locked, so callers can pass their count
    // without checking it for 0.
    if (quads == 0 || !device || !shaderManager || !spriteIndexBuffer) return;
    void* data = nullptr;
    if (!buffer->Lock(data) || !data) return;
    // The copy starts at the first staged vertex whatever the caller's write pointer is, and the
    // size is not checked against the buffer. The caller has to keep its count within both the
    // staging array and the vertex buffer.
    std::memcpy(data, quadStaging.data(), quads * kSpriteQuadBytes);
    buffer->Unlock();
    if (!buffer->SetStreamSource(0, sizeof(SpriteVertex)) || !spriteIndexBuffer->SetIndices()) return;
    shaderManager->SetParams(shader->Params());
    device->SetFVF(kSpriteVertexFormat);
    for (const auto& pass : shader->Passes()) {
        // A pass that does not apply is skipped without End, which is called only for passes that
        // were begun.
        if (pass->Apply() != 1) continue;
        // The vertex range is 4 per quad and the primitive count 2 per quad: 3 quads give 12
        // vertices and 6 triangles. The index buffer is a chunk of a shared one, so its offset is
        // passed as the start index.
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, 4 * quads,
                                     static_cast<uint32_t>(spriteIndexBuffer->GetOffset()), 2 * quads);
        pass->End();
    }
}

void KVEntityWorldScene::DrawTerrainOverlay(bool strategyPass) {
    RV3ProfileScope section("KVEntityWorldScene::DrawTerrainOverlay", __LINE__);
    if (strategyPass) {
        if (RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr) {
            float* viewProj = nullptr;
            // The marker shaders read their transform from the manager's shared parameters, so the
            // matrix has to be in place before DrawStrategySelection draws. It is transposed into
            // a local copy, which leaves ViewProjMat itself unchanged for other users.
            if (EditShaderMatrixParam("ViewProjMat", viewProj, shaderManager->Params()) && viewProj) {
                float transposed[16];
                for (int row = 0; row < 4; ++row)
                    for (int column = 0; column < 4; ++column) transposed[4 * row + column] = viewProj[4 * column + row];
                SetShaderMatrixParam("WorldViewProjMat", transposed, shaderManager->Params());
            }
        }
        // The near markers need a blend below 0.25 and the strategy squares one above 0.75, so in
        // the range between neither set is drawn and the two never overlap during the change of
        // view.
        if (strategyBlend > 0.75f) DrawStrategySelection();
        return;
    }
    DrawTradeRoutes(false);
    if (strategyBlend < 0.25f) {
        DrawSelectionOverlay();
        DrawBoundary();
    }
}

void KVEntityWorldScene::DrawStrategySelection() {
    RV3Shader* shader = shaders[kSlotMarkers];
    if (!m_game || !CanDrawQuads(markerVertexBuffer, shader)) return;
    // The staging array bounds the markers, four quads short of it as the
    // selection overlay keeps room for a ring.
    const uint32_t limit = std::min(kStrategyMarkerLimit, kMarkerQuadLimit - 4);
    SpriteVertex*  out = quadStaging.data();
    uint32_t       n = 0;
    for (const KVCmdObject::Ref& entry : m_game->GetSelectedObjects()) {
        if (n >= limit) break;
        KVCmdObject* object = entry.Get();
        if (!object) continue;
        // The marker is placed and sized by whatever the object is finally inside: a selected
        // brigade in a city is shown by the city's square. Selected objects are not merged, so two
        // brigades in one city add two squares on the same spot.
        const KVCmdObject* outer = OutermostContainer(*object);
        if ((outer->GetDrawState() != 1 && outer->GetDrawState() != 2)) continue;
        RV3Vector centre = outer->GetPosition();
        float     r = 0.0f;
        if (dynamic_cast<const KVCity*>(outer)) {
            r = 4.5f;
        } else if (dynamic_cast<const KVEntityBuilding*>(outer)) {
            r = outer->IsKindOf(KVWorldObject::kTypeMine) ? 6.0f : 3.5f;
        } else if (const auto* brigade = dynamic_cast<const KVBrigade*>(outer)) {
            // A brigade that is grouped, is not the dummy and stands in its slot gets no square of
            // its own.
            if (brigade->IsGrouped(0) && !brigade->IsDummy() && brigade->inSlot) continue;
            brigade->GetPosition2D(centre);
            // A brigade without a type gets radius 0; its quad collapses to a point but still
            // counts toward the limit.
            r = 3.0f * (brigade->GetBrigadeType() ? brigade->GetBrigadeType()->GetDefinition().miniatureradius : 0.0f);
        } else {
            continue;
        }
        // The square is opaque when the selected object is itself on the map, and has alpha 0x40,
        // about a quarter, when it stands for something inside. Green marks a player-controlled
        // owner and red any other, taken from the outer object rather than the selected one.
        const uint32_t alpha = outer == object ? 0xFF000000u : 0x40000000u;
        const uint32_t colour = alpha | (outer->IsPlayerControlled() ? 0xFF00u : 0xFF0000u);
        AddMarkerSquare(out, centre, r, colour, KVMarkerAtlas::kStrategyMarker);
        ++n;
    }
    DrawQuads(markerVertexBuffer, shader, n);
}

void KVEntityWorldScene::DrawDecalOverlay() {
    RV3Shader* shader = shaders[kSlotDecals];
    const RV3TerrainEngine* terrain = m_game ? m_game->GetTerrain() : nullptr;
    if (!terrain || !CanDrawQuads(decalVertexBuffer, shader)) return;
    const float day = m_game->GetGameDay();
    SpriteVertex* out = quadStaging.data();
    uint32_t      n = 0;
    // The decal buffer holds fewer quads than the patches may carry: each full batch is drawn at once.
    for (uint32_t i = 0; i < terrain->visibleCount && i < RV3TerrainEngine::kMaxVisiblePatches; ++i) {
        auto* patch = dynamic_cast<KVWorldPatch*>(terrain->visiblePatches[i]);
        if (!patch) continue;
        for (auto it = patch->bloodDecals.begin(); it != patch->bloodDecals.end();) {
            const KVBloodDecal* decal = it->Get();
            if (!decal) {
                // References whose decal no longer exists are removed while drawing. The iterator
                // must be taken from erase here, and is advanced only on the other path, so no
                // entry is skipped.
                it = patch->bloodDecals.erase(it);
                continue;
            }
            ++it;
            const float age = day - decal->createdDay;
            // Red runs from 1 to 0 over the first day, green stays at 1 until day 7 and reaches 0
            // at day 8. At age 0.5 the pair is 0.5 and 1, at age 7.5 it is 0 and 0.5. Older decals
            // still take up a quad, with both channels at 0.
            const uint32_t colour =
                ColourToARGB(age < 1.0f ? 1.0f - age : 0.0f, std::max(std::min(8.0f - age, 1.0f), 0.0f), 0.0f, 0.0f);
            for (int corner = 0; corner < 4; ++corner)
                *out++ = MarkerVertex(decal->corners[corner], colour, decal->uvs[corner].x, decal->uvs[corner].y);
            if (++n == kDecalBatchQuads) {
                DrawQuads(decalVertexBuffer, shader, n);
                // DrawQuads has already copied the batch, so the staging array can be refilled
                // from its start. The pointer and the count must be reset together.
                out = quadStaging.data();
                n = 0;
            }
        }
    }
    // Draws the last partial batch; when the count came out as an exact multiple of the batch
    // size, n is 0 and nothing happens.
    DrawQuads(decalVertexBuffer, shader, n);
}

void KVEntityWorldScene::DrawSelectionOverlay() {
    RV3Shader* shader = shaders[kSlotMarkers];
    if (!m_game || !CanDrawQuads(markerVertexBuffer, shader)) return;
    SpriteVertex* out = quadStaging.data();
    uint32_t      n = 0;
    // Selection markers are staged first, so they have first claim on the room and range rings get
    // what is left. Both go out in one draw.
    AddSelectionMarkers(out, n);
    if (strategyBlend <= 0.5f) AddRangeRings(out, n);
    DrawQuads(markerVertexBuffer, shader, n);
}

void KVEntityWorldScene::AddSelectionMarkers(SpriteVertex*& out, uint32_t& n) {
    constexpr uint32_t C = kMarkerQuadLimit;
    const float        angle = KVCmdObject::GetSelectionRingAngle();
    const auto&        ringRect = KVMarkerAtlas::kEntries[KVMarkerAtlas::kSelectionRing];
    for (const KVCmdObject::Ref& entry : m_game->GetSelectedObjects()) {
        KVCmdObject* object = entry.Get();
        if (!object) continue;
        if (auto* brigade = dynamic_cast<KVBrigade*>(object)) {
            // Called before the container is looked at; AddFormationMarkers decides by itself
            // whether this brigade may show brackets and handles.
            AddFormationMarkers(*brigade, out, n);
            const KVCmdObject* outer = OutermostContainer(*brigade);
            if (outer == brigade) {
                AddFootprints(*brigade, out, n);
                continue;
            }
            const std::optional<float> half = SelectionRingHalfSize(*outer);
            if (!half) continue;
            // A ring takes four quads at once, so room for all of them is tested first. Running
            // out ends the whole loop, and the selected objects that follow get no markers this
            // frame.
            if (n + 4 > C - 1) break;
            Colour colour = TunedColour(*m_game, outer->IsPlayerControlled() ? KVSession::kColourSelectFriendly
                                                              : KVSession::kColourSelectEnemy);
            if (IsAtTruce(*m_game, outer->GetFactionIndex())) {
                const Colour neutral = TunedColour(*m_game, KVSession::kColourSelectNeutral);
                // Only the three colour channels are replaced, since the alpha is set to the fixed
                // value just below for every owner.
                std::copy_n(neutral.begin(), 3, colour.begin());
            }
            colour[3] = kSelectionRingAlpha;
            const RV3Vector centre = outer->GetPosition();
            const float     at[2] = {centre.x, centre.y};
            n += static_cast<uint32_t>(AddMirroredSprite(out, at, *half, colour.data(), ringRect, angle));
            continue;
        }
        const std::optional<float> half = SelectionRingHalfSize(*object);
        if (!half) continue;
        if (n + 4 >= C) break;
        Colour colour = TunedColour(*m_game, object->IsPlayerControlled() ? KVSession::kColourSelectFriendly
                                                           : KVSession::kColourSelectEnemy);
        // Unlike the ring round a brigade's container, this takes the whole neutral colour, its
        // alpha included.
        if (IsAtTruce(*m_game, object->GetFactionIndex())) colour = TunedColour(*m_game, KVSession::kColourSelectNeutral);
        const RV3Vector centre = object->GetPosition();
        const float     at[2] = {centre.x, centre.y};
        n += static_cast<uint32_t>(AddMirroredSprite(out, at, *half, colour.data(), ringRect, angle));
    }
}

void KVEntityWorldScene::AddFootprints(const KVBrigade& brigade, SpriteVertex*& out, uint32_t& n) {
    using enum KVSession::InterfaceColour;
    KVSession::InterfaceColour which = kColourSelectFriendly;
    const int32_t              faction = brigade.GetFactionIndex();
    // Surrender is tested first, so a surrendered brigade shows as neutral even when its faction
    // is hostile. Whatever matches no case, including a faction with no known relation, keeps the
    // friendly colour.
    if (brigade.GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Surrendered)
        which = kColourSelectNeutral;
    else if (RelationToPlayer(*m_game, faction) == Relation::Hostile)
        which = kColourSelectEnemy;
    else if (IsAtTruce(*m_game, faction))
        which = kColourSelectNeutral;
    const uint32_t colour = PackColour(TunedColour(*m_game, which));
    const bool     water = brigade.GetBrigadeType() && brigade.GetBrigadeType()->IsWaterUnit();
    const bool     large = IsBrigadeSubclass(brigade, KVBrigadeType::Subclass::Catapult) ||
                       IsBrigadeSubclass(brigade, KVBrigadeType::Subclass::Caravan);
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
        const KVEntityUnit* unit = entry.unit.Get();
        // A unit in view this frame is drawn at the near detail level (the visible lists mark it).
        if (!unit || (unit->GetFlags() & KVEntityUnit::kFlagHidden) || !unit->IsDrawn(1)) continue;
        if (n >= kMarkerQuadLimit) return;
        const bool  general = entry.type && entry.type->general;
        // Water units take precedence over the other sizes, so a general in one gets 0.6 and not
        // 0.4. The picture depends on the general flag alone.
        const float r = water ? 0.6f : (general || large ? 0.4f : 0.2f);
        AddMarkerSquare(out, unit->position, r, colour,
                  KVMarkerAtlas::kEntries[general ? KVMarkerAtlas::kGeneralFootprint : KVMarkerAtlas::kFootprint]);
        ++n;
    }
}

namespace {

// A quad of four map points with the texture corners in the same order.
void AddMarkerQuad(KVEntityWorldScene::SpriteVertex*& out, const RV3Vector (&p)[4], uint32_t colour,
                   const std::array<float, 8>& uv) {
    for (int i = 0; i < 4; ++i) *out++ = MarkerVertex(p[i], colour, uv[2 * i], uv[2 * i + 1]);
}

RV3Vector Along(const RV3Vector& a, const RV3Vector& f, float s, const RV3Vector& g, float t) {
    return {a.x + s * f.x + t * g.x, a.y + s * f.y + t * g.y};
}

// Texture corners of the bracket and handle pictures, as the quads below take them.
using namespace KVMarkerAtlas;
// In the bracket tables the V0 edge lies toward the formation and U0 at the inner end. The back
// table swaps the V values because the formation is on the other side of its anchor. The handle
// tables likewise keep U0 toward the formation, and the end handles run V along the row, which
// turns the picture a quarter. Changing the corner order in a quad builder means changing these
// tables too.
constexpr std::array<float, 8> kFrontBracket = {kBracketU1, kBracketV0, kBracketU0, kBracketV0,
                                                kBracketU1, kBracketV1, kBracketU0, kBracketV1};
constexpr std::array<float, 8> kBackBracket = {kBracketU1, kBracketV1, kBracketU0, kBracketV1,
                                               kBracketU1, kBracketV0, kBracketU0, kBracketV0};
constexpr std::array<float, 8> kEndHandleFront = {kBracketU0, kBracketV1, kBracketU0, kHandleV1,
                                                  kBracketU1, kBracketV1, kBracketU1, kHandleV1};
constexpr std::array<float, 8> kEndHandleBack = {kBracketU1, kBracketV1, kBracketU1, kHandleV1,
                                                 kBracketU0, kBracketV1, kBracketU0, kHandleV1};
constexpr std::array<float, 8> kSideHandle = {kBracketU1, kBracketV1, kBracketU0, kBracketV1,
                                              kBracketU1, kHandleV1, kBracketU0, kHandleV1};

// The two brackets of one edge, s = -1 then +1: each from `inner` to `outer`
// along f, `depth` either side of the anchor across it.
void AddBracketPair(KVEntityWorldScene::SpriteVertex*& out, const RV3Vector& a, const RV3Vector& f, float inner,
                    float outer, float depth, uint32_t colour, const std::array<float, 8>& uv) {
    // Since f is the row axis, its perpendicular points away from the facing, so positive depth is
    // toward the back of the formation.
    const RV3Vector across(-f.y, f.x);
    for (float s : {-1.0f, 1.0f}) {
        // Multiplying both distances by s puts one bracket on each side and mirrors its picture.
        // With inner 5 and outer 5.8 the first spans -5.8 to -5 along f and the second 5 to 5.8.
        // Two quads are written, which the caller must add to its count.
        const RV3Vector p[4] = {Along(a, f, s * outer, across, depth), Along(a, f, s * inner, across, depth),
                                Along(a, f, s * outer, across, -depth), Along(a, f, s * inner, across, -depth)};
        AddMarkerQuad(out, p, colour, uv);
    }
}

// A handle square of half-size 0.2 round the anchor.
void AddEndHandle(KVEntityWorldScene::SpriteVertex*& out, const RV3Vector& a, const RV3Vector& f, uint32_t colour,
                  const std::array<float, 8>& uv) {
    const RV3Vector across(-f.y, f.x);
    const RV3Vector p[4] = {Along(a, f, -0.2f, across, 0.2f), Along(a, f, 0.2f, across, 0.2f),
                            Along(a, f, -0.2f, across, -0.2f), Along(a, f, 0.2f, across, -0.2f)};
    AddMarkerQuad(out, p, colour, uv);
}

// The lateral axis of the formation there: the perpendicular (-y, x) of its
// facing, along which GetFormationOffset lays its lateral offsets.
RV3Vector RowAxis(const KVBrigade& brigade, int32_t kind, int32_t layer, float forward, float lateral) {
    // The facing is asked for at the anchor's own offset, so each marker lies square to the
    // formation at its own place, even if the facing differs elsewhere.
    const RV3Vector facing = brigade.GetFormationFacing(kind, layer, forward, lateral);
    return {-facing.y, facing.x};
}

}  // namespace

void KVEntityWorldScene::AddFormationMarkers(KVBrigade& brigade, SpriteVertex*& out, uint32_t& n) {
    constexpr uint32_t C = kMarkerQuadLimit;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // Nothing is shown while a drag is under way, and only for a selected brigade of the player's
    // faction whose formation can be adjusted.
    if (dragState != 0 || !brigade.IsSelected() || !m_game->IsPlayerFaction(brigade.GetFactionIndex()) ||
        !brigade.CanAdjustFormation())
        return;
    const uint32_t friendly = PackColour(TunedColour(*m_game, KVSession::kColourSelectFriendly));
    // The marker whose number equals dragMode is drawn white: 7 for the brackets, 5 for the front
    // handle, 4 for the back one, 2 and 3 for the two sides.
    const auto     colourOf = [&](int32_t mode) { return dragMode == mode ? kWhite : friendly; };
    const uint32_t selected = m_game->CountSelected(KVWorldObject::kTypeBrigade);

    if (brigade.IsDummy()) {
        // A free group's head, the whole group selected: brackets round the group.
        if (brigade.GetPathSegment() || n + 6 >= C || brigade.CountGroupMembers(0, true) != selected ||
            !brigade.FindGroupMember(0, KVBrigade::kSelectedMember, KVBrigade::kAnyMember, false, true))
            return;
        const KVGroupExtent e = brigade.GetGroupExtent(KVBrigade::FormationSlotGroupTarget, 0, false);
        // W is half the group's width and D its depth. For left -5, right 5, front 0 and back -12
        // they are 5 and 12: the brackets reach from 5 to 5.8 on either side, the front pair
        // centred at 0.4 and the back pair at -12.4. With a depth of 0.4 each way, both pairs just
        // touch the group's edges.
        const float         W = std::fabs(e.right - e.left) / 2.0f, D = std::fabs(e.back - e.front);
        const uint32_t      colour = colourOf(7);
        const RV3Vector     front = brigade.GetFormationOffset(1, 0, 0.4f, 0.0f);
        AddBracketPair(out, front, RowAxis(brigade, 1, 0, 0.4f, 0.0f), W, W + 0.8f, 0.4f, colour,
                       kFrontBracket);
        const RV3Vector back = brigade.GetFormationOffset(1, 0, -D - 0.4f, 0.0f);
        AddBracketPair(out, back, RowAxis(brigade, 1, 0, -D - 0.4f, 0.0f), W, W + 0.8f, 0.4f, colour,
                       kBackBracket);
        n += 4;
        return;
    }

    const KVEntityFormation* target = brigade.GetFinalTargetFormation();
    // Eight is the most this branch can add: two bracket pairs, two end handles and two side
    // handles. The single test here covers them all, so another marker would need a larger number.
    if (selected != 1 || n + 8 > C || !target) return;
    const int32_t k = brigade.GetFormationKind();
    const float   w = target->GetWidth(), l = target->GetLength(), f = target->GetFrontOffset();
    // Brackets and handles are independent: a grouped brigade loses its brackets but may keep its
    // handles, and a brigade of one unit, or one not in the normal captive state, gets no handles.
    const bool    handles = target->CanResize() && brigade.GetUnitCount() >= 2 &&
                         brigade.GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Normal;
    const bool    brackets = !brigade.IsGrouped(0);
    const uint32_t c = colourOf(7);

    // The brackets and handles spread along the formation's rows: the row's
    // lateral axis is F, F's perpendicular points back from the front.
    const RV3Vector A = brigade.GetFormationOffset(k, 0, 0.2f - f, 0.0f);
    const RV3Vector F = RowAxis(brigade, k, 0, 0.2f - f, 0.0f);
    if (brackets) {
        AddBracketPair(out, A, F, w / 2.0f, w / 2.0f + 0.4f, 0.2f, c, kFrontBracket);
        n += 2;
    }
    if (handles) {
        AddEndHandle(out, A, F, colourOf(5), kEndHandleFront);
        ++n;
        for (float s : {-1.0f, 1.0f}) {
            const RV3Vector As = brigade.GetFormationOffset(k, 0, -l / 2.0f - f, s * w / 2.0f);
            const RV3Vector Fs = RowAxis(brigade, k, 0, -l / 2.0f - f, s * w / 2.0f);
            const RV3Vector across(-Fs.y, Fs.x);
            // The quad starts on the formation's side edge and reaches 0.4 outward. Multiplying by
            // s mirrors it, so the same texture corners serve both sides.
            const RV3Vector p[4] = {Along(As, Fs, 0.4f * s, across, 0.2f), Along(As, Fs, 0.0f, across, 0.2f),
                                    Along(As, Fs, 0.4f * s, across, -0.2f), Along(As, Fs, 0.0f, across, -0.2f)};
            AddMarkerQuad(out, p, colourOf(s < 0.0f ? 2 : 3), kSideHandle);
            ++n;
        }
    }
    const RV3Vector B = brigade.GetFormationOffset(k, 0, -l - 0.2f - f, 0.0f);
    const RV3Vector FB = RowAxis(brigade, k, 0, -l - 0.2f - f, 0.0f);
    if (brackets) {
        AddBracketPair(out, B, FB, w / 2.0f, w / 2.0f + 0.4f, 0.2f, c, kBackBracket);
        n += 2;
    }
    if (handles) {
        AddEndHandle(out, B, FB, colourOf(4), kEndHandleBack);
        ++n;
    }
}

void KVEntityWorldScene::AddRangeRings(SpriteVertex*& out, uint32_t& n) {
    constexpr uint32_t C = kMarkerQuadLimit;
    // Two units of fade per second of game time: a 16 ms frame moves it by 0.032, and a ring
    // appears or vanishes fully in half a second.
    const float        step = 2.0f * m_game->GetFrameTime().gameMs / 1000.0f;
    // The remainder is taken in double before narrowing to float, so the turn stays smooth when
    // the clock has grown large. A clock of 150 leaves 30 of 120, a quarter turn.
    const float        theta = 2.0f * std::numbers::pi_v<float> *
                        static_cast<float>(std::fmod(m_game->GetRealClock(), static_cast<double>(kRangeRingPeriod))) /
                        kRangeRingPeriod;
    float mouse[2] = {0.0f, 0.0f};
    GetMouseMapPos(mouse, nullptr);
    // Ties the rings of buildings and cities to the zoom: 1 at blend 0, 0.5 at blend 0.25, and 0
    // from 0.5 upward.
    const float fadeScale = 2.0f * std::max(0.5f - strategyBlend, 0.0f);
    const auto  nearMouse = [&](const KVCmdObject& object, float radius) {
        if (!mouseOverWorld) return false;
        if (object.IsHovered()) return true;
        const RV3Vector p = object.GetPosition();
        const float     dx = p.x - mouse[0], dy = p.y - mouse[1];
        // Compares squared distances, which avoids a root. The extra 1 makes the ring appear just
        // before the mouse crosses its edge.
        return dx * dx + dy * dy < (radius + 1.0f) * (radius + 1.0f);
    };
    // A ring for an object whose fade is above 0 after the step.
    const auto ring = [&](KVCmdObject& object, bool show, float half, KVSession::InterfaceColour colourKey,
                          KVMarkerAtlas::Entry picture, float alphaScale) {
        // The step is taken even when show is false, since that is what makes a ring fade out
        // after the mouse leaves. The tuned colour's alpha is then replaced by the fade, and a
        // ring at 0 uses no quads.
        const float fade = StepRangeFade(object, show, step);
        if (fade <= 0.0f) return;
        Colour colour = TunedColour(*m_game, colourKey);
        colour[3] = fade * alphaScale;
        const RV3Vector centre = object.GetPosition();
        const float     at[2] = {centre.x, centre.y};
        n += static_cast<uint32_t>(
            AddMirroredSprite(out, at, half, colour.data(), KVMarkerAtlas::kEntries[picture], theta));
    };
    const KVTuning& tuning = m_game->GetTuning();

    auto& buildings = m_game->GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
    // The room for one ring is checked before each building. Objects not reached, and those
    // skipped as contained or unseen, keep their fade as it was.
    for (uint32_t i = 0; i < buildings.count && n + 4 < C; ++i) {
        KVEntityBuilding& building = *buildings.items[i];
        if (building.GetContainer().IsValid() || !IsSeenNow(building)) continue;
        const bool  player = building.IsPlayerControlled();
        const float stage = building.GetConstructionStage();
        // Something can count as both fort and villa; the villa test takes those out, so they get
        // neither the missile ring nor the supply ring of a fort.
        const bool  fort = building.IsKindOf(KVWorldObject::kTypeFort) && !building.IsKindOf(KVWorldObject::kTypeVilla);
        const KVBuildingStage* current = building.GetCurrentStage();
        if (fort && stage >= 1.0f && !player && building.GetGarrison() > 0 && building.GetSupplies() > 0.45f) {
            const float R = tuning.fortCatapultRange;
            // The mouse is tested against the true range R, while the quad is half a unit larger
            // here and half a unit smaller for the buff and supply rings.
            ring(building, nearMouse(building, R), R + 0.5f, KVSession::kColourEnemyMissileRange,
                 KVMarkerAtlas::kMissileRing, fadeScale);
        } else if (building.IsKindOf(KVWorldObject::kTypeShrine) && player && current && !current->buffs.empty()) {
            // Only the first buff's range is shown; the test for an empty list in the condition
            // above is what makes front() valid.
            const float R = current->buffs.front().range;
            ring(building, nearMouse(building, R), R - 0.5f, KVSession::kColourBuff, KVMarkerAtlas::kBuffRing,
                 fadeScale);
        } else if (building.IsKindOf(KVWorldObject::kTypeFarm) || (fort && player && stage >= 1.0f)) {
            // Farms show their supply ring whoever owns them, forts only when finished and the
            // player's.
            const float R = building.GetInteractionRadius() + building.GetFootprintRadius();
            ring(building, nearMouse(building, R), R - 0.5f, KVSession::kColourSupply, KVMarkerAtlas::kSupplyRing,
                 fadeScale);
        } else {
            // No ring applies now, but the fade still runs down undrawn. If a fort runs out of
            // supplies its ring vanishes at once, and a later ring starts from the lowered value.
            StepRangeFade(building, false, step);
        }
    }
    auto& cities = m_game->GetCities().GetStateArray(KVObjectIndex<KVCity>::kViewCurrent);
    for (uint32_t i = 0; i < cities.count && n + 4 < C; ++i) {
        KVCity& city = *cities.items[i];
        if (city.GetContainer().IsValid() || !IsSeenNow(city)) continue;
        if (city.IsPlayerControlled()) {
            // A city of radius 6 gives R = 16: the ring shows with the mouse within 17 of the
            // centre and is drawn with half-size 15.5.
            const float R = kCitySupplyInteraction + city.GetRadius();
            ring(city, nearMouse(city, R), R - 0.5f, KVSession::kColourSupply, KVMarkerAtlas::kSupplyRing, fadeScale);
        } else if (city.GetWalls() >= 1.0f && city.GetGarrison() > 0 && city.GetSupplies() > 0.45f) {
            const float R = tuning.cityCatapultRange;
            ring(city, nearMouse(city, R), R + 0.5f, KVSession::kColourEnemyMissileRange, KVMarkerAtlas::kMissileRing,
                 fadeScale);
        } else {
            StepRangeFade(city, false, step);
        }
    }
    for (KVBrigade* brigade : GetVisibleBrigades()) {
        if (n + 4 >= C) break;
        // Brigades ignore the distance to the mouse: a selected one shows its ring while the mouse
        // is anywhere over the world. When any of these conditions ends, the ring fades out
        // instead of disappearing.
        const bool  show = brigade->IsAvailable() && mouseOverWorld && (brigade->IsSelected() || brigade->IsHovered());
        const float range = brigade->GetBrigadeType() ? brigade->GetBrigadeType()->GetMissileRange() : 0.0f;
        // The scale of 1 leaves these rings unaffected by the zoom fade. A brigade with no type or
        // no missile range passes half-size 0, and its ring shrinks to a point while still using
        // four quads.
        ring(*brigade, show, range,
             brigade->IsPlayerControlled() ? KVSession::kColourFriendlyMissileRange : KVSession::kColourEnemyMissileRange,
             KVMarkerAtlas::kMissileRing, 1.0f);
    }
}

