// A building's drawing: the mesh instances it makes from its type while it is
// in close view, the matrices that place them, the drawables it hands the
// world scene's render list each frame (the stage's mesh layers with the next
// one rising out of the ground, ruins, scaffold, flag, the strategic-view
// miniature) and the callbacks the scene draws them through.

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/app/settings/KVSettings.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathMesh.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldView.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/3d/RV3Camera.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Turns a building's state into things to draw. ReleaseRenderCache makes or drops the mesh
// instances as the building enters or leaves close view, and GetRenderObjects then queues them
// with a small parameter record each, which the static callbacks DrawMesh and DrawFlag later read
// back to set shader parameters and draw. Placement comes from cached matrices that
// UpdateWorldMatrix recomputes only when the dirty flag is set, so it must run before a matrix is
// read. A building in strategic view queues its miniature and contents markers in place of the
// full meshes. Throughout, the world x axis takes m_position.y and the world z axis takes
// m_position.x.
constexpr int32_t kBuildingLayerShadows[] = {21, 22};
constexpr int32_t kBuildingLayerMiniature = 23;
constexpr int32_t kBuildingLayerMiniatureCompanion = 24;
constexpr int32_t kBuildingLayerRuins = 27;
constexpr int32_t kBuildingLayerBuilding = 33;
constexpr int32_t kBuildingLayerSecondPass = 34;
constexpr int32_t kBuildingLayerFlag = 36;
constexpr uint32_t kBuildingSkeletonClassId = RV3MakeId("SKEL");
// Stands for "up to the last layer the mesh has": DrawMesh clamps it with BuildingLastLayer, so
// the caller need not know the layer count.
constexpr int32_t kBuildingAllLayers = std::numeric_limits<int32_t>::max();
// The mesh instance slots.
constexpr std::size_t kBuildingBuildingMesh = 0;
constexpr std::size_t kBuildingLowMesh = 1;
// FlushMeshes leaves this slot and the scaffold's filled, and CreateMeshes then keeps the
// instances it finds there.
constexpr std::size_t kBuildingRuinsMesh = 2;
constexpr std::size_t kBuildingScaffoldMesh = 3;

// Null when there is no app or its manager is not an RV3EntityManager; callers treat that as
// "create nothing".
RV3EntityManager* BuildingEntitiesOf(RV3App* app) {
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

template <class T>
T* BuildingAs(const std::unique_ptr<RV3EntityBase>& entity) {
    return dynamic_cast<T*>(entity.get());
}

// Draw states 1 and 2 both count as discovered here. The detail level then splits them into close
// view (1) and strategic view (2), so the two tests below can never both hold.
bool BuildingDiscovered(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }
bool BuildingInCloseView(const KVWorldObject& object) { return BuildingDiscovered(object) && object.GetDetailLevel() == 1; }
bool BuildingInStrategicView(const KVWorldObject& object) { return BuildingDiscovered(object) && object.GetDetailLevel() == 2; }

// The top (max y) of the mesh's box; false without a mesh or a box.
bool BuildingMeshTop(RV3EntityBase* entity, float& top) {
    // The box is laid out as min and max pairs, x in 0 and 1, y in 2 and 3, z in 4 and 5. On
    // failure top keeps the caller's value, which GetScreenAnchor relies on for its default of 2.
    auto* mesh = dynamic_cast<RV3EntityMesh*>(entity);
    float box[6] = {};
    if (!mesh || !mesh->GetBounds(box, false)) return false;
    top = box[3];
    return true;
}

// Caching is asked of the mesh type, not of the instance. A null entity, or one that is not a
// mesh, is passed over, so empty slots can be handed in unchecked.
void BuildingCacheFor(RV3EntityBase* entity, RV3Shader* shader) {
    auto* mesh = dynamic_cast<RV3EntityMesh*>(entity);
    if (RV3EntityMeshType* type = mesh ? mesh->GetMeshType() : nullptr) type->CacheResources(false, shader);
}

// Gives 0 for a mesh without a type or layers, which keeps the ranges built from it from going
// negative.
int32_t BuildingLastLayer(const RV3EntityObjectMesh& mesh) {
    const RV3EntityObjectMeshType* type = mesh.GetObjectMeshType();
    return type && !type->layers.empty() ? static_cast<int32_t>(type->layers.size()) - 1 : 0;
}

// The light direction in the object's frame: the global light turned by the matrix (row vectors).
void SetBuildingLight(RV3Shader& shader, RV3ShaderParamList& globals, const gfx9::D3DXMATRIX& turn) {
    // The turned light is worked out only for shaders that read it. Without a LightDir of at least
    // three values, ObjLightDir keeps what the previous draw left in the shared list.
    if (!shader.UsesParam("ObjLightDir")) return;
    RV3ShaderParam* light = FindShaderParam("LightDir", globals);
    if (!light || light->ValueCount() < 3) return;
    const float* l = light->Values();
    // Callers pass the inverse heading, so a light in world space ends up in the unturned frame of
    // the mesh. Only the 3x3 part is used, since a direction has no position, and a fourth value
    // is carried over as it is.
    const float turned[4] = {l[0] * turn._11 + l[1] * turn._21 + l[2] * turn._31,
                             l[0] * turn._12 + l[1] * turn._22 + l[2] * turn._32,
                             l[0] * turn._13 + l[1] * turn._23 + l[2] * turn._33,
                             light->ValueCount() >= 4 ? l[3] : 0.0f};
    SetShaderVectorParam("ObjLightDir", turned, globals);
}

// The matrices here are built for row vectors and the shader parameter gets the transpose, so a
// matrix must not be transposed before it is passed in.
void SetBuildingWorldParam(RV3ShaderParamList& globals, const gfx9::D3DXMATRIX& world) {
    gfx9::D3DXMATRIX transposed;
    gfx9::D3DXMatrixTranspose(&transposed, &world);
    SetShaderMatrixParam("WorldMat", &transposed._11, globals);
}

// The list belongs to the app's shader manager and is shared by whatever draws through it, so each
// callback has to write its own values just before drawing.
RV3ShaderParamList* BuildingGlobalsOf(const KVWorldObject& object) {
    RV3ShaderManager* shaders = object.GetApp() ? object.GetApp()->GetShaderManager() : nullptr;
    return shaders ? &shaders->Params() : nullptr;
}

// Row-vector matrices: a turn about the vertical, a move, a scale.
gfx9::D3DXMATRIX BuildingTurnY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gfx9::D3DXMATRIX m;
    gfx9::D3DXMatrixIdentity(&m);
    // With an angle of 90 degrees, c is 0 and s is 1, so the point (1, 0, 0) goes to (0, 0, -1).
    // KVBuildingParticles.cpp writes out the same turn by hand, so the two must agree.
    m._11 = c;
    m._13 = -s;
    m._31 = s;
    m._33 = c;
    return m;
}
// With row vectors the translation sits in the fourth row, and in a product the left matrix is
// applied first.
gfx9::D3DXMATRIX BuildingMove(float x, float y, float z) {
    gfx9::D3DXMATRIX m;
    gfx9::D3DXMatrixIdentity(&m);
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}
gfx9::D3DXMATRIX BuildingScale(float x, float y, float z) {
    gfx9::D3DXMATRIX m;
    gfx9::D3DXMatrixIdentity(&m);
    m._11 = x;
    m._22 = y;
    m._33 = z;
    return m;
}

}  // namespace

// Fills the empty mesh slots from the building's type and places what the building contains.
// Filled slots are left alone, so it can be called again, as ReleaseRenderCache does while the
// building is in close view. A building without a type makes nothing and still returns 1.
int32_t KVEntityBuilding::CreateMeshes(RV3Shader* detail) {
    KVEntityBuildingType* type = const_cast<KVEntityBuildingType*>(GetBuildingType());
    if (!type) return 1;
    const KVWorldContext* world = GetWorld();
    // Must come before the loop below, which reads the templates this call resolves. It changes
    // the type, hence the const_cast above.
    type->ResolveMeshTemplates(detail, world ? world->Rules().GetSettings() : nullptr);
    for (std::size_t slot : {kBuildingBuildingMesh, kBuildingLowMesh}) {
        RV3EntityBaseType* meshTemplate = type->GetMeshTemplates()[slot];
        if (!m_meshInstances[slot] && meshTemplate)
            m_meshInstances[slot] = RV3EntityManager::CreateEntityFromType(meshTemplate);
    }
    if (auto* mesh = BuildingAs<RV3EntityMesh>(m_meshInstances[kBuildingBuildingMesh])) {
        float box[6] = {};
        mesh->GetBounds(box, false);
        // Half sizes measured from the mesh's origin rather than its centre: a box from -2 to 5
        // along x gives an extent of 5, not 3.5.
        m_meshExtent = {std::max(std::fabs(box[0]), std::fabs(box[1])), std::max(std::fabs(box[2]), std::fabs(box[3])),
                        std::max(std::fabs(box[4]), std::fabs(box[5]))};
    }
    // A failure to create one of the named entities is thrown again with the building's class and
    // type name added, since the inner message need not say which building asked for it.
    try {
        RV3EntityManager* entities = BuildingEntitiesOf(GetApp());
        const auto make = [&](std::unique_ptr<RV3EntityBase>& slot, const RV3EntityTypeKey& key, uint32_t classId) {
            // An empty type name means the type has no such part. The slot then stays null, and
            // the drawing code checks for that before it uses the part.
            if (!slot && entities && !key.typeName.empty()) slot = entities->CreateEntity(key.className, key.typeName, classId);
        };
        make(m_meshInstances[kBuildingRuinsMesh], type->GetRuinsMesh(), kRV3ClassOBJM);
        make(m_meshInstances[kBuildingScaffoldMesh], type->GetScaffoldMesh(), kRV3ClassOBJM);
        if (detail)
            for (std::size_t slot : {kBuildingRuinsMesh, kBuildingScaffoldMesh}) BuildingCacheFor(m_meshInstances[slot].get(), detail);
        make(m_flagEntity, type->GetFlagEntity(), kRV3ClassMESH);
        BuildingCacheFor(m_flagEntity.get(), detail);
        make(m_flagSkeleton, type->GetFlagSkeleton(), kBuildingSkeletonClassId);
    } catch (const RV3Exception& error) {
        RV3_THROW(RV3Exception,
                  FormatString("Error while caching building: (%s %s)\n%s.", type->GetClassName().c_str(),
                               type->GetTypeName().c_str(), error.what()),
                  "KVEntityBuilding");
    }
    if (auto* skeleton = BuildingAs<RV3EntitySkeleton>(m_flagSkeleton)) skeleton->SetMode(RV3EntitySkeleton::kModeLoop);
    // Cargo piles inside the building get their mesh here and take over its position, height and
    // heading, so they stand where it stands. Contents of other kinds are left alone.
    for (const Ref& content : GetContents()) {
        if (!content.IsValid() || !content->IsKindOf(kTypeCargoPile)) continue;
        auto* pile = dynamic_cast<KVEntityCargoPile*>(content.Get());
        if (!pile) continue;
        pile->EnsureMesh(detail);
        pile->SetPlacement(m_position, m_height);
        pile->SetHeading(m_heading);
    }
    // Makes the next UpdateWorldMatrix recompute the matrices even if they were worked out
    // earlier.
    m_worldMatrixDirty = true;
    return 1;
}

// Builds the ring once and keeps it. Until the ring is dropped, as FlushMeshes does, a later call
// returns at once, even if the stage and so the radius has changed.
void KVEntityBuilding::BuildRangeRing() {
    if (GetRangeRingMesh()) return;
    const KVEntityBuildingType* type = GetBuildingType();
    const KVBuildingStage* stage = GetCurrentStage();
    float radius = 0.0f;
    KVPathColourKey colour;
    if (stage && !stage->buffs.empty()) {
        // Only the stage's first buff sets the ring, and a buff takes precedence over the farm and
        // fort case. A range of 12 gives a radius of 11.5.
        radius = stage->buffs.front().range - 0.5f;
        colour = {0.0f, 0.25f, 0.25f, 1.0f, 1.0f};
    } else if (type && (IsKindOf(kTypeFarm) || IsKindOf(kTypeFort))) {
        // Measured from the centre, so the building's own radius is added to its reach: a block
        // radius of 3 and an interaction radius of 5 give 7.75.
        radius = type->GetBlockRadius() + GetInteractionRadius() - 0.25f;
        colour = {0.0f, 0.75f, 0.75f, 0.0f, 1.0f};
    } else {
        return;
    }
    RV3ArcSegment ring;
    ring.SetFromAngles(m_position, radius, 0.0f, RV3ArcSegment::kTwoPi, false);
    auto mesh = std::make_unique<KVPathMesh>(GetApp());
    mesh->Build(&ring, 0.0f, 0.4f, 0, {colour});
    SetRangeRingMesh(std::move(mesh));
}

// Finds where a box of the given size belongs on screen, above the building or at its base.
// Without a camera or a window both outputs keep their old values, so the caller should set them
// beforehand.
void KVEntityBuilding::GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                                       const RV3Vector& size, RV3Vector* objectPoint) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    const RV3Camera* camera = view ? view->GetCamera() : nullptr;
    if (!camera || !window) return;
    const auto onScreen = [&](const gfx9::D3DXVECTOR3& at) {
        const gfx9::D3DXVECTOR3 projected = ProjectAnchorPoint(*camera, at);
        // The perspective divide uses the size of the depth and never less than 1e-6, so a point
        // in the camera's plane does not divide by zero.
        const float depth = std::max(std::fabs(projected.z), 1e-6f);
        return RV3Vector(projected.x / depth, projected.y / depth);
    };
    const float a = m_position.x, b = m_position.y;
    if (objectPoint) *objectPoint = WindowPointAt(*view, *window, onScreen(gfx9::D3DXVECTOR3(b, m_height, a)));
    const RV3Vector ahead = CameraGroundDirection(*camera);
    const KVEntityBuildingType* type = GetBuildingType();
    // Moves the anchor off the centre by three quarters of the block radius, along the camera's
    // ground direction for the top and against it for the base. A radius of 4 shifts it by 3 or
    // -3.
    const float shift = 0.75f * (type ? type->GetBlockRadius() : 0.0f) * (atBase ? -1.0f : 1.0f);
    float top = 2.0f;
    // The default of 2 stands when the building mesh is not loaded, because BuildingMeshTop writes
    // only on success.
    if (!atBase) BuildingMeshTop(m_meshInstances[kBuildingBuildingMesh].get(), top);
    const gfx9::D3DXVECTOR3 anchor(b + shift * ahead.x, m_height + (atBase ? 0.0f : top), a + shift * ahead.y);
    out = PlaceAnchoredBox(*view, *window, onScreen(anchor), size, atBase, clamp);
}

// Drops the building, low-detail and flag instances together with the particles and the range
// ring.
int32_t KVEntityBuilding::FlushMeshes() {
    // The render list is given raw mesh pointers, so destroying the meshes while render objects
    // are locked could leave queued entries pointing at freed memory.
    if (GetApp() && GetApp()->GetRenderObjectsLocked())
        RV3_THROW(RV3Exception, L"Not allowed to flush meshes while render objects are locked.", "KVEntityBuilding");
    m_meshInstances[kBuildingBuildingMesh].reset();
    m_meshInstances[kBuildingLowMesh].reset();
    m_flagEntity.reset();
    m_flagSkeleton.reset();
    m_activeParticles.clear();
    SetRangeRingMesh(nullptr);
    return 1;
}

// Brings the instances in line with the current view: it makes them in close view and flushes them
// otherwise. A contained building, or an app without a game scene, stops after the base class has
// done its part.
void KVEntityBuilding::ReleaseRenderCache() {
    KVCmdObject::ReleaseRenderCache();
    if (IsContained() || !GetApp() || !GetApp()->GetGameScene()) return;
    KVWorldContext* world = GetWorld();
    RV3Shader* shader = world ? world->Drawing().GetBuildingShader() : nullptr;
    if (BuildingInCloseView(*this)) {
        // The meshes come first, then the particles, because FlushMeshes clears both and both have
        // to be restored on return to close view.
        CreateMeshes(shader);
        UpdateParticles();
    } else {
        FlushMeshes();
    }
    // Only a miniature that already exists is cached. GetMiniatureMesh is what creates it, on
    // first request.
    if (BuildingInStrategicView(*this) && m_miniatureMesh) BuildingCacheFor(m_miniatureMesh.get(), shader);
}

// Recomputes the world, inverse heading and flag matrices together. Code that changes position,
// height or heading has to set m_worldMatrixDirty, or the building keeps being drawn at its old
// place.
void KVEntityBuilding::UpdateWorldMatrix() {
    if (!m_worldMatrixDirty) return;
    m_worldMatrixDirty = false;
    const float a = m_position.x, b = m_position.y;
    m_worldMatrix = BuildingTurnY(m_heading);
    m_worldMatrix._41 = b;
    m_worldMatrix._42 = m_height;
    m_worldMatrix._43 = a;
    m_inverseHeadingMatrix = BuildingTurnY(-m_heading);
    const KVEntityBuildingType* type = GetBuildingType();
    const std::array<float, 4> flag = type ? type->GetFlagCoord() : std::array<float, 4>{};
    // The type stores the flag's coordinates with height last, so the second and third are swapped
    // to make y the vertical. A building without a type gets a zero offset, at its own origin.
    const gfx9::D3DXMATRIX offset = BuildingMove(flag[0], flag[2], flag[1]);
    // The offset is on the left so that it is applied in the building's own frame first; the flag
    // then turns and moves with the building.
    gfx9::D3DXMatrixMultiply(&m_flagMatrix, &offset, &m_worldMatrix);
}

// Returns the topmost layer to show and sets blend to how far that layer has risen. A blend of 1
// means it is complete, and below 1 the caller draws the layers under it whole.
int32_t KVEntityBuilding::GetStageMeshLayer(float& blend) const {
    const KVBuildingStage* stage = GetCurrentStage();
    if (!stage) {
        blend = 1.0f;
        return 0;
    }
    const float f = m_constructionStage - std::floor(m_constructionStage);
    // A whole stage number means no work is in progress, so the stage's own layer is shown
    // complete.
    if (f <= 0.0f || f >= 1.0f) {
        blend = 1.0f;
        return stage->meshlayer;
    }
    // The stage adds no layers of its own, so its single layer rises over the entire stage. This
    // also keeps n below from being zero.
    if (stage->meshlayer == stage->fromLayer) {
        blend = f;
        return stage->meshlayer;
    }
    // The stage's progress is cut into n equal steps, one mesh layer each.
    const auto n = static_cast<float>(stage->meshlayer - stage->fromLayer);
    // With fromLayer 0, meshlayer 4 and f 0.375, n is 4 and each step lasts 0.25. The remainder
    // 0.125 gives a blend of 0.5, and ceil(1.5) gives layer 2, so layers 0 and 1 stand complete
    // and layer 2 is half up.
    blend = std::fmod(f, 1.0f / n) * n;
    return stage->fromLayer + static_cast<int32_t>(std::ceil(f * n));
}

// Queues the building's drawables for one frame, in close or strategic view. Nothing is drawn
// here: the list keeps the records and calls the callbacks later, so a record must hold all that
// its callback needs.
void KVEntityBuilding::GetRenderObjects(KVRenderList& list) {
    RV3ProfileScope profile("KVEntityBuilding::GetRenderObjects", __LINE__);
    const KVRenderList::View& view = list.GetView();
    // Close meshes fade over the first half of the view blend and the miniature over the second.
    // At 0.25 this gives 0.5, at 0.5 both are at zero, and at 0.75 the miniature has half of the
    // view's alpha.
    const float fade = 1.0f - 2.0f * view.blend;
    if (BuildingInCloseView(*this)) {
        UpdateWorldMatrix();
        const float a = m_position.x, b = m_position.y;
        const KVEntityBuildingType* type = GetBuildingType();
        const KVWorldContext* world = GetWorld();
        const KVSettings* settings = world ? world->Rules().GetSettings() : nullptr;
        const float bias = settings ? settings->BuildingLODBias : 0.0f;
        // The bias may be negative, so the sum is held at zero or above; at zero the building
        // always counts as far. Otherwise a distance of 40 with a bias of 10 switches meshes at
        // 50.
        const float reach = std::max((type ? type->GetLodDistance() : 0.0f) + bias, 0.0f);
        const float dx = view.camera[0] - b, dy = view.camera[1] - m_height, dz = view.camera[2] - a;
        // Compares squares to avoid a square root, which is valid because reach cannot be
        // negative.
        const bool far = reach * reach <= dx * dx + dy * dy + dz * dz;
        auto* high = BuildingAs<RV3EntityObjectMesh>(m_meshInstances[kBuildingBuildingMesh]);
        auto* low = BuildingAs<RV3EntityObjectMesh>(m_meshInstances[kBuildingLowMesh]);
        // Each mesh stands in for the other, so a building with only one of them is still drawn at
        // every distance.
        RV3EntityObjectMesh* chosen = far ? (low ? low : high) : (high ? high : low);
        const uint32_t style = (m_secondPass ? 1u : 0u) | (m_styleBit2 ? 2u : 0u);

        const auto add = [&](int32_t layer, RV3EntityMesh* mesh, uint32_t flags, int32_t first, int32_t last, float sink,
                             bool shadow) {
            if (!mesh) return;
            mesh->SetWorldMatrix(&m_worldMatrix._11);
            DrawParams record;
            record.building = this;
            record.fade = fade;
            record.sink = sink;
            record.firstLayer = first;
            record.lastLayer = last;
            record.shadowPass = shadow;
            // The record is moved to the heap and owned by the list because the local one is gone
            // before DrawMesh runs.
            DrawParams* kept = list.KeepData(std::make_unique<DrawParams>(record));
            // Shadow entries pass texture 0, while colour entries pass the id of the mesh type's
            // TexClr.
            const int32_t texture = shadow ? 0 : RV3EntityMeshType::GetTextureParamId(mesh->GetMeshType(), "TexClr");
            list.AddRenderObject(layer, texture, mesh->GetVertexBufferId(), &KVEntityBuilding::DrawMesh, kept, mesh,
                                 {fade, sink, 0.0f}, flags);
        };
        // A colour drawable with its two shadows.
        const auto addLit = [&](int32_t layer, RV3EntityMesh* mesh, uint32_t flags, int32_t first, int32_t last,
                                float sink) {
            add(layer, mesh, flags, first, last, sink, false);
            for (int32_t shadow : kBuildingLayerShadows) add(shadow, mesh, 0, first, last, sink, true);
        };

        auto* ruins = BuildingAs<RV3EntityMesh>(m_meshInstances[kBuildingRuinsMesh]);
        // Stage 0 exactly is the ruined state. It draws the ruins if there are any, and never
        // falls back to the building mesh.
        if (m_constructionStage == 0.0f) {
            if (ruins) {
                addLit(kBuildingLayerRuins, ruins, style, 0, kBuildingAllLayers, 0.0f);
                if (m_secondPass) add(kBuildingLayerSecondPass, ruins, style, 0, kBuildingAllLayers, 0.0f, false);
            }
        } else if (chosen) {
            float blend = 1.0f;
            const int32_t k = GetStageMeshLayer(blend);
            // When layer 0 is still rising there is no finished layer beneath it, so this draw is
            // left out. In the other cases the finished layers run up to k, or to k - 1 while k
            // itself is rising.
            if (k != 0 || blend >= 1.0f) {
                const int32_t last = blend < 1.0f ? k - 1 : k;
                addLit(kBuildingLayerBuilding, chosen, style, 0, last, 0.0f);
                // The second pass takes the low-detail mesh where there is one, even near the
                // camera. That mesh may have fewer layers, which is allowed because DrawMesh
                // clamps the range to the mesh it is given.
                if (m_secondPass) add(kBuildingLayerSecondPass, low ? low : chosen, style, 0, last, 0.0f, false);
            }
            if (blend < 1.0f) {
                // The next layer rises out of the ground as the step progresses.
                float box[6] = {};
                chosen->GetLayerBounds(static_cast<uint32_t>(k), box, false);
                // Sinks the layer by the part of its top height that is not yet built: a top of 8
                // and a blend of 0.25 give -6. It is queued apart from the finished layers because
                // the sink applies to a whole drawable.
                addLit(kBuildingLayerBuilding, chosen, 0, k, k, -(1.0f - blend) * box[3]);
            }
        }
        if (IsUnderConstruction())
            if (auto* scaffold = BuildingAs<RV3EntityMesh>(m_meshInstances[kBuildingScaffoldMesh]))
                addLit(kBuildingLayerRuins, scaffold, style, 0, kBuildingAllLayers, 0.0f);

        KVEntityFaction* faction = nullptr;
        if (world) {
            // A contained building flies the banner of its container's faction instead of its own.
            const int32_t index = IsContained() ? GetContainer()->GetFactionIndex() : GetFactionIndex();
            faction = world->Factions().GetFaction(index);
        }
        auto* flag = BuildingAs<RV3EntityMesh>(m_flagEntity);
        RV3TextureResource* banner = faction ? faction->GetBannerTexture() : nullptr;
        // Compares the completed stages only: with a flag stage of 2, a building at 1.9 has no
        // flag and one at 2.0 has it.
        if (type && std::floor(m_constructionStage) >= static_cast<float>(type->GetFlagStage()) && banner && flag &&
            m_flagSkeleton && !IsHidden()) {
            // Set before AddRenderObject below, which looks up TexClr in the same mesh type.
            if (RV3EntityMeshType* flagType = flag->GetMeshType())
                SetShaderTextureParam("TexClr", banner, flagType->shaderParams);
            FlagParams record;
            record.building = this;
            record.skeleton = m_flagSkeleton.get();
            record.rotation = m_inverseHeadingMatrix;
            record.fade = fade;
            record.bannerOffset = faction->GetBannerOffset();
            flag->SetWorldMatrix(&m_flagMatrix._11);
            FlagParams* kept = list.KeepData(std::make_unique<FlagParams>(record));
            list.AddRenderObject(kBuildingLayerFlag, RV3EntityMeshType::GetTextureParamId(flag->GetMeshType(), "TexClr"),
                                 flag->GetVertexBufferId(), &KVEntityBuilding::DrawFlag, kept, flag,
                                 {fade, 0.0f, 0.0f}, m_secondPass ? 1u : 0u);
        }
        // Piles queue themselves into the same list; they were placed at the building by
        // CreateMeshes.
        if (!IsHidden() && IsDiscovered())
            for (const Ref& content : GetContents())
                if (content.IsValid() && content->IsKindOf(kTypeCargoPile)) content->GetRenderObjects(list);
        return;
    }
    // A building that is not discovered by IsDiscovered can still show its miniature while the
    // zoom is below 1.
    if (!BuildingInStrategicView(*this) || !(IsDiscovered() || view.zoom < 1.0f)) return;
    if (IsContained()) return;
    auto* miniature = BuildingAs<RV3EntityMesh>(m_miniatureMesh);
    if (!miniature) return;
    UpdateWorldMatrix();
    ResourceChipRecord record;
    gfx9::D3DXMATRIX placed = m_worldMatrix;
    // Changes the height in a copy, so the cached m_worldMatrix stays right for the contents
    // markers below.
    placed._42 = IsHidden() ? 0.0f : GetContentsMarkerRadius();
    std::copy(&placed._11, &placed._11 + 16, record.chipMatrix.begin());
    // Here worldMatrix carries the inverse heading; the placement itself is in chipMatrix.
    std::copy(&m_inverseHeadingMatrix._11, &m_inverseHeadingMatrix._11 + 16, record.worldMatrix.begin());
    // Ruins are shown grey instead of in faction colours, and a mine stays grey up to and
    // including stage 1.
    const bool grey = m_constructionStage == 0.0f || (IsKindOf(kTypeMine) && m_constructionStage <= 1.0f);
    const RV3Color colour = grey ? RV3Color{0.3f, 0.3f, 0.3f, 1.0f} : GetFactionColours();
    const float alpha = (view.blend - 0.5f) * 2.0f * view.alpha;
    record.colour = {colour.red, colour.green, colour.blue, alpha};
    record.object = this;
    for (int32_t layer : {kBuildingLayerMiniature, kBuildingLayerMiniatureCompanion}) {
        // Each of the two layers gets a record of its own, since the list takes ownership of every
        // record it is handed.
        ResourceChipRecord* kept = list.KeepData(std::make_unique<ResourceChipRecord>(record));
        list.AddRenderObject(layer, 0, miniature->GetVertexBufferId(), &KVCmdObject::DrawResourceChip, kept, miniature,
                             {0.0f, 0.0f, 0.0f}, 0);
    }
    if (IsHidden()) return;
    const float s = IsKindOf(kTypeMine) ? 2.5f : 1.4f;
    const gfx9::D3DXMATRIX scale = BuildingScale(s, 1.0f, s);
    gfx9::D3DXMATRIX scaled;
    // The scale is on the left and so acts about the building's origin before the turn and the
    // move. The markers spread by 2.5 or 1.4 in the ground plane while height and position are
    // unchanged.
    gfx9::D3DXMatrixMultiply(&scaled, &scale, &m_worldMatrix);
    std::array<float, 16> transform{}, rotation{};
    std::copy(&scaled._11, &scaled._11 + 16, transform.begin());
    std::copy(&m_inverseHeadingMatrix._11, &m_inverseHeadingMatrix._11 + 16, rotation.begin());
    AddContentsMarkers(list, transform, rotation, alpha);
}

// Render list callback for the building, ruins and scaffold. The owner must be the DrawParams
// queued with it, as the cast is unchecked. Meshes that are not object meshes are skipped, because
// the layer range exists only on those.
void KVEntityBuilding::DrawMesh(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>&) {
    const auto* record = static_cast<const DrawParams*>(owner);
    auto* object = dynamic_cast<RV3EntityObjectMesh*>(mesh);
    if (!record || !record->building || !object || !shader || !object->GetMeshType() ||
        !object->GetMeshType()->IsA(kRV3ClassOBJM))
        return;
    const KVEntityBuilding& building = *record->building;
    if (RV3ShaderParamList* globals = BuildingGlobalsOf(building)) {
        SetBuildingLight(*shader, *globals, building.m_inverseHeadingMatrix);
        SetBuildingWorldParam(*globals, object->worldMatrix);
        // The second component of Alpha is the vertical offset, zero for finished layers and
        // negative for a rising one.
        const float offset[4] = {0.0f, record->sink, 0.0f, 1.0f};
        SetShaderVectorParam("Alpha", offset, *globals);
        // The shadow pass leaves the tint and ambient parameters as they are, since they are set
        // only for colour drawing.
        if (!record->shadowPass) {
            const float tint[4] = {building.HighlightOf(), 0.7f, 0.0f, building.m_burnLevel};
            const RV3Color& light = building.m_terrainLight;
            const float ambient[4] = {light.red, light.green, light.blue, light.alpha};
            SetShaderVectorParam("Tint", tint, *globals);
            SetShaderVectorParam("ObjAmbient", ambient, *globals);
        }
    }
    // Both ends are clamped, the last to the mesh and then the first to the last, so the range is
    // never reversed. The range is kept on the mesh, which several entries share, so it has to be
    // set again before every draw.
    const int32_t last = std::min(record->lastLayer, BuildingLastLayer(*object));
    const int32_t first = std::min(record->firstLayer, last);
    object->SetLayerRange(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    object->DrawWithShader(shader, -1);
}

// Render list callback for the flag. It also animates it: the skeleton advances by the frame's
// real time when the flag is drawn, so a flag that is not drawn does not move.
void KVEntityBuilding::DrawFlag(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>&) {
    const auto* record = static_cast<const FlagParams*>(owner);
    if (!record || !record->building || !mesh || !shader) return;
    const KVEntityBuilding& building = *record->building;
    auto* skeleton = dynamic_cast<RV3EntitySkeleton*>(record->skeleton);
    if (RV3ShaderParamList* globals = BuildingGlobalsOf(building)) {
        SetBuildingLight(*shader, *globals, record->rotation);
        if (skeleton) {
            const KVWorldContext* world = building.GetWorld();
            skeleton->Think(world ? world->Clock().GetFrameTime().realMs : 0.0f);
            const auto* type = dynamic_cast<const RV3EntitySkeletonType*>(skeleton->GetType());
            // The bones must be uploaded after Think, so that the draw uses this frame's pose.
            if (type && type->GetNumBones() > 0)
                skeleton->SetBoneConstants(0, 0, static_cast<uint32_t>(type->GetNumBones()));
        }
        const RV3Color& light = building.m_terrainLight;
        const float ambient[4] = {light.red, light.green, light.blue, light.alpha};
        const float banner[4] = {record->bannerOffset[0], record->bannerOffset[1], 0.0f, 0.0f};
        const float tint[4] = {building.HighlightOf(), 0.7f, 0.0f, 0.0f};
        // Unlike in DrawMesh, the fourth component here carries the fade.
        const float offset[4] = {0.0f, 0.0f, 0.0f, record->fade};
        SetShaderVectorParam("ObjAmbient", ambient, *globals);
        SetShaderVectorParam("TexOffset", banner, *globals);
        SetBuildingWorldParam(*globals, mesh->worldMatrix);
        SetShaderVectorParam("Tint", tint, *globals);
        SetShaderVectorParam("Alpha", offset, *globals);
    }
    mesh->DrawWithShader(shader, -1);
}

// A contained building lights up with its container. A trade node is the exception: it shows its
// own hover fade unless the container itself is hovered.
float KVEntityBuilding::HighlightOf() const {
    if (IsContained()) {
        const KVCmdObject* container = GetContainer().Get();
        const KVEntityBuildingType* type = GetBuildingType();
        const bool node = type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None;
        if (!node || container->IsHovered()) return container->GetHoverFade();
    }
    return GetHoverFade();
}

// Draws the building at once with the given shader instead of queueing it. A null shader only sets
// the matrices and the layer range. Returns 0 when the building mesh is not loaded.
int32_t KVEntityBuilding::RenderWithShader(RV3Shader* shader) {
    auto* mesh = BuildingAs<RV3EntityObjectMesh>(m_meshInstances[kBuildingBuildingMesh]);
    if (!mesh) return 0;
    if (RV3ShaderParamList* globals = shader ? BuildingGlobalsOf(*this) : nullptr) {
        SetBuildingLight(*shader, *globals, m_inverseHeadingMatrix);
        UpdateWorldMatrix();
        mesh->SetWorldMatrix(&m_worldMatrix._11);
        SetBuildingWorldParam(*globals, m_worldMatrix);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        SetShaderVectorParam("Tint", zero, *globals);
        SetShaderVectorParam("Alpha", zero, *globals);
    } else {
        UpdateWorldMatrix();
        mesh->SetWorldMatrix(&m_worldMatrix._11);
    }
    const KVEntityBuildingType* type = GetBuildingType();
    const bool node = type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None;
    if (IsContained() && !node) {
        float blend = 1.0f;
        // A contained building that is not a trade node shows only the layers up to its present
        // stage, with the rising layer at full height because blend is ignored. The other
        // buildings show every layer.
        const int32_t last = std::min(GetStageMeshLayer(blend), BuildingLastLayer(*mesh));
        mesh->SetLayerRange(0, static_cast<uint32_t>(std::max(last, 0)));
    } else {
        mesh->SetLayerRange(0, static_cast<uint32_t>(BuildingLastLayer(*mesh)));
    }
    if (shader) mesh->DrawWithShader(shader, -1);
    if (auto* flag = BuildingAs<RV3EntityMesh>(m_flagEntity)) {
        flag->Think(0.0f);
        // The flag matrix is current because both branches above have called UpdateWorldMatrix.
        flag->SetWorldMatrix(&m_flagMatrix._11);
        if (shader) flag->DrawWithShader(shader, -1);
    }
    return 1;
}

// Writes 24 floats for each decal, four corners of six values (x, 0, z, 0, u, v), and moves the
// cursor past them. The caller must provide the room. Returns 0 with the cursor unmoved when there
// is nothing to write.
int32_t KVEntityBuilding::GetDecalQuads(float*& cursor) const {
    const KVEntityBuildingType* type = GetBuildingType();
    if (!type) return 0;
    const std::list<std::unique_ptr<KVBuildingDecal>>* decals = nullptr;
    // Ruins without decals of their own fall through to those of the current stage, if there is
    // one.
    if (m_constructionStage == 0.0f && !type->GetRuinsStage().terrainDecals.empty())
        decals = &type->GetRuinsStage().terrainDecals;
    else if (const KVBuildingStage* stage = GetCurrentStage())
        decals = &stage->terrainDecals;
    if (!decals || decals->empty()) return 0;
    const float a = m_position.x, b = m_position.y;
    const float c = std::cos(m_heading), s = std::sin(m_heading);
    for (const auto& decal : *decals) {
        // The size is half an edge: a size of 3 makes a quad 6 units wide, centred on the
        // building.
        const float m = decal->size;
        const struct {
            float lx, lz, u, v;
        } corners[4] = {{-m, m, decal->uMin, decal->vMin},
                        {m, m, decal->uMax, decal->vMin},
                        {-m, -m, decal->uMin, decal->vMax},
                        {m, -m, decal->uMax, decal->vMax}};
        for (const auto& corner : corners) {
            *cursor++ = b + corner.lx * c - corner.lz * s;
            *cursor++ = 0.0f;
            *cursor++ = a + corner.lx * s + corner.lz * c;
            *cursor++ = 0.0f;
            *cursor++ = corner.u;
            *cursor++ = corner.v;
        }
    }
    return 1;
}

// Asks for the miniature and so may create it. The height 7 is used when there is none or it has
// no box.
float KVEntityBuilding::GetMarkerHeight() const {
    float top = 0.0f;
    return BuildingMeshTop(GetMiniatureMesh(), top) ? top : 7.0f;
}

// Creates the miniature on first use and keeps it. If creation gives null, the next call tries
// again.
RV3EntityBase* KVEntityBuilding::GetMiniatureMesh() const {
    const KVEntityBuildingType* type = GetBuildingType();
    RV3EntityManager* entities = BuildingEntitiesOf(GetApp());
    if (!m_miniatureMesh && type && entities && !type->GetMiniatureMesh().typeName.empty())
        m_miniatureMesh =
            entities->CreateEntity(type->GetMiniatureMesh().className, type->GetMiniatureMesh().typeName, kRV3ClassMESH);
    return m_miniatureMesh.get();
}

// Measures the mesh that matches the state, the ruins at stage 0 and the building otherwise, and
// falls back on the type's radius when it is not loaded.
float KVEntityBuilding::GetMeshTopHeight() {
    float top = 0.0f;
    RV3EntityBase* mesh = m_meshInstances[m_constructionStage == 0.0f ? kBuildingRuinsMesh : kBuildingBuildingMesh].get();
    return BuildingMeshTop(mesh, top) ? top : GetTypeRadius();
}

float KVEntityBuilding::GetMeshExtent() {
    auto* mesh = BuildingAs<RV3EntityMesh>(m_meshInstances[kBuildingBuildingMesh]);
    float box[6] = {};
    if (!mesh || !mesh->GetBounds(box, false)) return GetTypeRadius();
    // Only x and z count, so this is the widest reach on the ground; height is ignored.
    return std::max({std::fabs(box[0]), std::fabs(box[1]), std::fabs(box[4]), std::fabs(box[5])});
}
