// A city's drawing: in close view its wall loft (with the piece being built
// rising out of the ground), towers, turrets, scaffolds and building parts;
// in the strategic view its miniature with the contents and cargo markers.
// The wall, tower and turret drawables draw through the city's two callbacks.

#include <algorithm>
#include <cmath>

#include "game/app/settings/KVSettings.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldRules.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"

namespace {

// The scene's lists the city hands its drawables to.
constexpr int32_t kCityColourLayer = 33;
constexpr int32_t kCityShadowLayers[] = {21, 22};
constexpr int32_t kCitySecondColourLayer = 34;
constexpr int32_t kCityAnimatedLayer = 36;
constexpr int32_t kCityMiniatureLayers[] = {23, 24};

// The cargo markers around the miniature: supplies on the front arc, recruits on the back one.
constexpr float kCityMarkerRadius = 3.35f;
constexpr std::array<float, 2> kCityMarkerSize{0.2f, 0.3f};
// Read as radians, the supply arc spans 78.75 degrees to either side of zero and the recruit arc
// runs from 101.25 to 258.75. That leaves a gap of 22.5 degrees on each side, so the two rows of
// markers do not run into each other.
constexpr float kCitySupplyArc[2] = {-1.3744469f, 1.3744469f};
constexpr float kCityRecruitArc[2] = {1.7671459f, 4.5160394f};

// Goes by the draw state, which is separate from the IsDiscovered() that GetRenderObjects also
// asks for the miniature.
bool CityDiscovered(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

// Relies on the matrix holding its sixteen floats in one run, row by row, starting at _11.
std::array<float, 16> CityMatrixArray(const gfx9::D3DXMATRIX& m) {
    std::array<float, 16> out{};
    std::copy(&m._11, &m._11 + 16, out.begin());
    return out;
}

}  // namespace

// The second model is used once m_walls reaches 1; a first wall still going up, say at 0.75, keeps
// the first model.
RV3EntityMesh* KVCity::GetMiniatureModel(const KVRenderList& list) const {
    return list.GetView().cityMiniatures[m_walls >= 1.0f ? 1 : 0];
}

// Brings the cached meshes in line with the current view: it builds them when the city is in close
// view without them, and frees them when it is no longer in close view. It then passes the city's
// draw state on to its building parts.
void KVCity::ReleaseRenderCache() {
    KVCmdObject::ReleaseRenderCache();
    const bool close = CityDiscovered(*this) && GetDetailLevel() == 1;
    if (!close && m_cached) ReleaseRenderCaches();
    // m_cached keeps the build from being repeated on each call while the city stays in close
    // view.
    if (close && !m_cached) {
        BuildRenderCaches(0);
        DistributeResidents();
    }
    // Parts with a trade node are passed over here and again in GetRenderObjects. The two
    // conditions should stay alike, or a part could be drawn without having been given the city's
    // state.
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        const KVEntityBuildingType* type = part ? part->GetBuildingType() : nullptr;
        if (!part || (type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None)) continue;
        // Clearing comes first so that parts of a city that is not in draw state 1 or 2 end up
        // cleared rather than keeping an earlier state.
        part->ClearDrawState();
        if (CityDiscovered(*this)) {
            part->MarkDrawn(GetDetailLevel());
            part->SetDrawState(GetDrawState());
        }
        part->ReleaseRenderCache();
    }
}

// Drops the towers and both wall lofts, while the building parts stay and only flush their meshes.
// Clearing m_cached is what lets ReleaseRenderCache build everything again on the next close view.
int32_t KVCity::ReleaseRenderCaches() {
    for (const BuildingRef& ref : m_buildings)
        if (KVEntityBuilding* part = ref.Get()) part->FlushMeshes();
    m_towerObjects.clear();
    m_activeTowerObject.reset();
    for (std::unique_ptr<RV3EntityLoftMesh>* loft : {&m_wallLoft, &m_wallLoftBuilding}) {
        if (!*loft) continue;
        (*loft)->FlushGeometry();
        loft->reset();
    }
    m_cached = false;
    return 1;
}

// Queues drawables for one of two views: detail level 1 gives the full city and returns early,
// level 2 gives the miniature, and any other level adds nothing. Entries are drawn later through
// callbacks, so what they need is copied into records that the list keeps.
void KVCity::GetRenderObjects(KVRenderList& list) {
    RV3ProfileScope profile("KVCity::GetRenderObjects", __LINE__);
    const KVRenderList::View& view = list.GetView();
    // The close view fades from 1 at blend 0 to 0 at blend 0.5, the point where the miniature's
    // alpha below starts rising from 0. At blend 0.25 the fade is 0.5.
    const float fade = 1.0f - 2.0f * view.blend;
    if (CityDiscovered(*this) && GetDetailLevel() == 1) {
        const uint32_t style = (m_secondPass ? 1u : 0u) | (m_styleBit2 ? 2u : 0u);
        const KVWorldContext* world = GetWorld();
        RV3Shader* shader = world ? world->Drawing().GetBuildingShader() : nullptr;
        // One drawable in the colour list, the two shadow lists and, with the first flag, the second colour list.
        const auto add = [&](RV3EntityMesh* mesh, const gfx9::D3DXMATRIX* matrix, float sink) {
            if (!mesh) return;
            PartDraw record;
            record.city = this;
            record.hasMatrix = matrix != nullptr;
            if (matrix) record.matrix = *matrix;
            record.fade = fade;
            record.sink = sink;
            const int32_t texture = RV3EntityMeshType::GetTextureParamId(mesh->GetMeshType(), "TexClr");
            const auto put = [&](int32_t layer, int32_t tex, uint32_t flags) {
                // Each entry has its own heap copy, because the local record is gone by the time
                // DrawMeshPart receives the pointer.
                PartDraw* kept = list.KeepData(std::make_unique<PartDraw>(record));
                list.AddRenderObject(layer, tex, mesh->GetVertexBufferId(), &KVCity::DrawMeshPart, kept, mesh,
                                     {fade, sink, 0.0f}, flags);
            };
            put(kCityColourLayer, texture, style);
            // The shadow lists get neither the colour texture nor the style flags.
            for (int32_t layer : kCityShadowLayers) put(layer, 0, 0);
            if (m_secondPass) put(kCitySecondColourLayer, texture, style);
        };
        if (m_wallLoft) {
            if (shader) {
                RV3ProfileScope caching("cachingwallmesh", __LINE__);
                m_wallLoft->CacheGeometry(false, shader);
            }
            add(m_wallLoft.get(), nullptr, 0.0f);
        }
        // The sink is negative while work goes on: at a step fraction of 0.25 it is -0.375, and at
        // 1 it is 0, with the piece at its full height.
        if (m_wallLoftBuilding) {
            if (shader) {
                RV3ProfileScope caching("cachingactivewallmesh", __LINE__);
                m_wallLoftBuilding->CacheGeometry(false, shader);
            }
            // The piece rises as its quarter of the work progresses.
            add(m_wallLoftBuilding.get(), nullptr, -(1.0f - m_wallStepFraction) * 0.5f);
        }
        // Towers are made as the wall reaches their corners, long after the city's caches were
        // built, so each is readied for the shader as it is drawn (at once when it already is).
        const auto tower = [&](const std::unique_ptr<RV3EntityBase>& object) {
            auto* mesh = dynamic_cast<RV3EntityMesh*>(object.get());
            if (RV3EntityMeshType* type = mesh && shader ? mesh->GetMeshType() : nullptr)
                type->CacheResources(false, shader);
            return mesh;
        };
        // Objects and transforms are paired by index, so the loop stops at the shorter of the two
        // and a tower without a transform is not drawn.
        for (std::size_t i = 0; i < m_towerObjects.size() && i < m_towerTransforms.size(); ++i)
            add(tower(m_towerObjects[i]), &m_towerTransforms[i], 0.0f);
        // The index is checked because it points into the transforms, not into the finished
        // towers. At half progress the tower is sunk by 0.375.
        if (m_activeTowerObject && m_activeTowerIndex < m_towerTransforms.size())
            add(tower(m_activeTowerObject), &m_towerTransforms[m_activeTowerIndex],
                -(1.0f - m_activeTowerProgress) * 0.75f);
        for (const TurretRef& ref : m_turrets) {
            KVEntityTurret* turret = ref.Get();
            if (!turret) continue;
            // Like the towers, a turret is made when the wall is whole, perhaps while the city is in view.
            if (shader) turret->CreateMeshes(shader);
            // Map positions are swapped on the way to the scene: the object's y is scene x and its
            // x is scene z. The same swap appears in the turret's and the miniature's translation
            // below.
            const float dx = view.camera[0] - turret->position.y, dz = view.camera[2] - turret->position.x;
            const float near = view.detailDistance + 10.0f;
            // Compares squares to avoid a root. With a detailDistance of 50, turrets up to 60 away
            // use mesh set 0 and those farther off use set 1.
            const std::size_t set = dx * dx + dz * dz <= near * near ? 0 : 1;
            gfx9::D3DXMATRIX placed;
            // The base is only moved into place and never turned; the bow takes its own matrix
            // from the turret.
            gfx9::D3DXMatrixIdentity(&placed);
            placed._41 = turret->position.y;
            placed._42 = turret->height;
            placed._43 = turret->position.x;
            add(dynamic_cast<RV3EntityMesh*>(turret->baseMeshes[set].get()), &placed, 0.0f);
            add(dynamic_cast<RV3EntityMesh*>(turret->bowMeshes[set].get()), &turret->bowMatrix, 0.0f);
            // A turret with a skeleton also gets an entry in the animated list, drawn by
            // DrawSkinnedPart. That callback reads the matrix without looking at hasMatrix, so the
            // matrix must be filled in here.
            if (auto* skeleton = turret->skeleton.get()) {
                PartDraw record;
                record.city = this;
                record.hasMatrix = true;
                record.matrix = turret->bowMatrix;
                record.fade = fade;
                record.skeleton = skeleton;
                PartDraw* kept = list.KeepData(std::make_unique<PartDraw>(record));
                // The bow mesh may be null for this set; the entry then has buffer id 0, and
                // DrawSkinnedPart returns without drawing when its mesh is null.
                auto* bow = dynamic_cast<RV3EntityMesh*>(turret->bowMeshes[set].get());
                list.AddRenderObject(kCityAnimatedLayer, 0, bow ? bow->GetVertexBufferId() : 0, &KVCity::DrawSkinnedPart,
                                     kept, bow, {fade, 0.0f, 0.0f}, style);
            }
        }
        // A fractional m_walls means a wall is under construction: 1.5 shows scaffolds, while 1.0
        // or 2.0 shows none.
        if (m_walls != std::floor(m_walls)) {
            const uint32_t id = GetID();
            // The choice between the two scaffold models depends only on the index and the city's
            // ID, so it stays the same from frame to frame. A city with an odd ID alternates them
            // along the wall; one with an even ID uses the first throughout.
            for (std::size_t i = 0; i < m_wallPieceTransforms.size(); ++i)
                add(view.wallScaffolds[(i * id) % 2], &m_wallPieceTransforms[i], 0.0f);
        }
        for (const BuildingRef& ref : m_buildings) {
            KVEntityBuilding* part = ref.Get();
            const KVEntityBuildingType* type = part ? part->GetBuildingType() : nullptr;
            if (part && (!type || type->GetTradeNode() == KVEntityBuildingType::TradeNode::None))
                part->GetRenderObjects(list);
        }
        return;
    }
    if (!CityDiscovered(*this) || GetDetailLevel() != 2) return;
    const bool farOff = view.zoom >= 1.0f;
    // An undiscovered city can still show its miniature, but only while zoom is below 1.
    if (!IsDiscovered() && farOff) return;
    RV3EntityMesh* miniature = GetMiniatureModel(list);
    if (!miniature) return;
    // A hidden city seen from far off is drawn at height 0 and, through the return further down,
    // without contents or cargo markers.
    const bool veiled = IsHidden() && farOff;
    // Starts from the city's stored rotation and overwrites only the translation row, so the
    // miniature keeps its heading.
    gfx9::D3DXMATRIX placed = m_randomRotation;
    placed._41 = m_position.y;
    placed._42 = veiled ? 0.0f : GetContentsMarkerRadius();
    placed._43 = m_position.x;
    const RV3Color colours = GetFactionColours();
    // Rises from 0 at blend 0.5 to the full view.alpha at blend 1; a blend of 0.75 gives half of
    // it.
    const float alpha = (view.blend - 0.5f) * 2.0f * view.alpha;
    ResourceChipRecord record;
    record.chipMatrix = CityMatrixArray(placed);
    // This field receives the inverse of the rotation alone, with no translation from the
    // placement in it.
    record.worldMatrix = CityMatrixArray(m_randomRotationInverse);
    record.colour = {colours.red, colours.green, colours.blue, alpha};
    record.object = this;
    for (int32_t layer : kCityMiniatureLayers) {
        ResourceChipRecord* kept = list.KeepData(std::make_unique<ResourceChipRecord>(record));
        list.AddRenderObject(layer, 0, miniature->GetVertexBufferId(), &KVCmdObject::DrawResourceChip, kept, miniature,
                             {0.0f, 0.0f, 0.0f}, 0);
    }
    if (veiled) return;
    gfx9::D3DXMATRIX widened = placed;
    // With row vectors, rows 0 and 2 are the local x and z axes. Scaling them spreads the contents
    // markers outwards by 1.6 and leaves the height axis and the position alone.
    for (int32_t column = 0; column < 4; ++column) {
        widened.m[0][column] *= 1.6f;
        widened.m[2][column] *= 1.6f;
    }
    AddContentsMarkers(list, CityMatrixArray(widened), record.worldMatrix, alpha);
    const KVWorldContext* world = GetWorld();
    const KVSettings* settings = world ? world->Rules().GetSettings() : nullptr;
    // The setting governs the supply and recruit markers; the contents markers have already been
    // added by this point.
    if (!settings || !settings->ShowResourceChips) return;
    const std::array<float, 3> cargo = world->Drawing().GetCargoMarkerColour();
    AddResourceChips(list, record.chipMatrix, CargoMarkerCount(GetCargo(kCargoSupplies)), kCitySupplyArc[0], kCitySupplyArc[1],
                     kCityMarkerRadius, {kCityMarkerSize[0], kCityMarkerSize[1]}, record.worldMatrix,
                     {cargo[0], cargo[1], cargo[2], alpha});
    // Recruits are counted one marker each and rounded up, so 3.2 shows four, and a negative
    // amount is raised to zero before the conversion to unsigned.
    AddResourceChips(list, record.chipMatrix, static_cast<uint32_t>(std::ceil(std::max(m_availableRecruits, 0.0f))),
                     kCityRecruitArc[0], kCityRecruitArc[1], kCityMarkerRadius, {kCityMarkerSize[0], kCityMarkerSize[1]},
                     record.worldMatrix, {0.7f, 0.0f, 0.0f, alpha});
}

namespace {

// The shaders light a part by its object-space normals, so the scene's light goes into the part's
// frame: turned by the inverse of the part's matrix (row vectors), as a building turns it back by
// its heading. Turned by the matrix itself, a tower standing at a heading took the sun from the
// mirrored side. A part without a matrix (or with a flat one) stands in the world's frame.
void SetCityLight(RV3Shader& shader, RV3ShaderParamList& globals, const gfx9::D3DXMATRIX* placed) {
    if (!shader.UsesParam("ObjLightDir")) return;
    RV3ShaderParam* light = FindShaderParam("LightDir", globals);
    if (!light || light->ValueCount() < 3) return;
    const float* l = light->Values();
    float turned[4] = {l[0], l[1], l[2], light->ValueCount() >= 4 ? l[3] : 0.0f};
    gfx9::D3DXMATRIX back;
    // The inverse is null for a matrix that cannot be inverted, and the light then keeps its world
    // direction.
    if (placed && gfx9::D3DXMatrixInverse(&back, nullptr, placed)) {
        // Only the upper three rows are used, because a direction must not be shifted by the
        // part's position.
        turned[0] = l[0] * back._11 + l[1] * back._21 + l[2] * back._31;
        turned[1] = l[0] * back._12 + l[1] * back._22 + l[2] * back._32;
        turned[2] = l[0] * back._13 + l[1] * back._23 + l[2] * back._33;
    }
    SetShaderVectorParam("ObjLightDir", turned, globals);
}

}  // namespace

// Sets the constants that the parts of a city share. The ambient light comes from the first
// building, so the walls and towers match it; with no building, or an empty reference, it is plain
// white.
void KVCity::SetPartConstants(RV3ShaderParamList& globals) const {
    RV3Color light(1.0f, 1.0f, 1.0f, 1.0f);
    if (!m_buildings.empty())
        if (const KVEntityBuilding* first = m_buildings.front().Get()) light = first->GetTerrainLight();
    const float ambient[4] = {light.red, light.green, light.blue, light.alpha};
    const float tint[4] = {GetHoverFade(), IsHidden() ? 1.0f : 0.0f, 0.0f, m_burnLevel};
    SetShaderVectorParam("ObjAmbient", ambient, globals);
    SetShaderVectorParam("Tint", tint, globals);
}

// Callback for walls, towers, turrets and scaffolds. The constants must be set before the draw
// call at the end, since the parameter list is shared and still holds the values of whatever was
// drawn before.
void KVCity::DrawMeshPart(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>&) {
    const auto* record = static_cast<const PartDraw*>(owner);
    if (!record || !record->city || !mesh || !shader) return;
    const KVCity& city = *record->city;
    RV3ShaderManager* shaders = city.GetApp() ? city.GetApp()->GetShaderManager() : nullptr;
    if (shaders) {
        RV3ShaderParamList& globals = shaders->Params();
        SetCityLight(*shader, globals, record->hasMatrix ? &record->matrix : nullptr);
        if (record->hasMatrix) {
            mesh->SetWorldMatrix(&record->matrix._11);
            // The mesh takes the matrix as it is, while the shader parameter is given the
            // transposed form.
            gfx9::D3DXMATRIX transposed;
            gfx9::D3DXMatrixTranspose(&transposed, &record->matrix);
            SetShaderMatrixParam("WorldMat", &transposed._11, globals);
        }
        city.SetPartConstants(globals);
        // The parameter named Alpha carries two things: the vertical sink in its second value and
        // the fade in its fourth.
        const float offset[4] = {0.0f, record->sink, 0.0f, record->fade};
        SetShaderVectorParam("Alpha", offset, globals);
    }
    mesh->DrawWithShader(shader, -1);
}

// Callback for a turret's animated bow. It differs from DrawMeshPart in setting a texture offset
// and the bone matrices, and in ignoring the record's sink: the second value of Alpha is 0 here.
void KVCity::DrawSkinnedPart(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>&) {
    const auto* record = static_cast<const PartDraw*>(owner);
    if (!record || !record->city || !mesh || !shader) return;
    const KVCity& city = *record->city;
    RV3ShaderManager* shaders = city.GetApp() ? city.GetApp()->GetShaderManager() : nullptr;
    if (shaders) {
        RV3ShaderParamList& globals = shaders->Params();
        SetCityLight(*shader, globals, &record->matrix);
        const float offsets[4] = {record->offset[0], record->offset[1], 0.0f, 0.0f};
        SetShaderVectorParam("TexOffset", offsets, globals);
        // A record without a skeleton, or a skeleton type without bones, skips the bone constants
        // and the mesh is still drawn.
        if (auto* skeleton = dynamic_cast<RV3EntitySkeleton*>(record->skeleton)) {
            const auto* type = dynamic_cast<const RV3EntitySkeletonType*>(skeleton->GetType());
            if (type && type->GetNumBones() > 0)
                skeleton->SetBoneConstants(0, 0, static_cast<uint32_t>(type->GetNumBones()));
        }
        mesh->SetWorldMatrix(&record->matrix._11);
        gfx9::D3DXMATRIX transposed;
        gfx9::D3DXMatrixTranspose(&transposed, &record->matrix);
        SetShaderMatrixParam("WorldMat", &transposed._11, globals);
        city.SetPartConstants(globals);
        const float offset[4] = {0.0f, 0.0f, 0.0f, record->fade};
        SetShaderVectorParam("Alpha", offset, globals);
    }
    mesh->DrawWithShader(shader, -1);
}

// Turns an amount of supplies into a number of markers along a flattening curve, so large stores
// do not need a marker per unit. An amount of 0 gives 6 and 100 gives 26; the curve peaks at 199
// near 1904 and falls again beyond that.
uint32_t KVCity::CargoMarkerCount(float amount) {
    const double c = amount;
    const double count = std::floor(-0.0000532093 * c * c + 0.2026142 * c + 6.5203815);
    // Converting a negative double to unsigned is undefined, so results of zero or below are
    // turned into 0 first.
    return count > 0.0 ? static_cast<uint32_t>(count) : 0u;
}
