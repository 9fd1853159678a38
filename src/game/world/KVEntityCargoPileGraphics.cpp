// A cargo pile's drawing: one object mesh whose parts are the items of the
// stack, drawn through ranges of parts, and the fire and smoke particle
// systems of a burning pile. Meshes and particles exist only while the pile
// is in view on the ground.

#include <algorithm>
#include <cmath>

#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldView.h"
#include "platform/CrtRand.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Items are queued on this layer, while the shadow copies of the same parts go to the layers
// listed in the next constant.
constexpr int32_t kPileItemLayer = 33;
constexpr int32_t kPileShadowLayers[] = {21, 22};
constexpr uint32_t kPileParticleClassId = RV3MakeId("PSYS");
// Five fire systems stand for a full fire; smoke rises above half.
constexpr float kPileFireSystemsAtFull = 5.0f;
constexpr float kPileSmokeThreshold = 0.5f;

RV3EntityManager* PileEntitiesOf(RV3App* app) {
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

template <class Mesh>
std::unique_ptr<Mesh> PileMeshAs(std::unique_ptr<RV3EntityBase> entity) {
    // The cast comes before the release: an entity of another class is still owned by the argument
    // and is destroyed on return, and the caller gets null. Only after a successful cast does
    // ownership pass to the new pointer, so the object is never held twice.
    auto* mesh = dynamic_cast<Mesh*>(entity.get());
    if (!mesh) return nullptr;
    entity.release();
    return std::unique_ptr<Mesh>(mesh);
}

// The mesh and the particles share this one test, so they appear and vanish under the same
// condition.
bool PileInView(const KVWorldObject& object) {
    return (object.GetDrawState() == 1 || object.GetDrawState() == 2) && object.GetDetailLevel() == 1;
}

// An offset in [-1, 1) in thousandths.
float PileSpread() { return static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f; }

// An identity matrix translated to (x, y, z).
std::array<float, 16> PileTranslation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace

void KVEntityCargoPile::UpdateWorldMatrix() {
    if (!m_matrixStale) return;
    // Row vectors: a turn about y by the heading, then the translation to (q, height, p).
    const float c = std::cos(m_heading), s = std::sin(m_heading);
    // The map point is stored as (p, q), but q goes to world x and p to world z. A pile at
    // m_position {3, 5} with height 2 gets the translation (5, 2, 3). Other placements here swap
    // the pair in the same way.
    m_worldMatrix = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, m_position[1], m_height, m_position[0], 1};
    m_matrixStale = false;
}

int KVEntityCargoPile::EnsureMesh(RV3Shader* shader) {
    const KVEntityCargoPileType* type = GetCargoPileType();
    RV3EntityManager* entities = PileEntitiesOf(GetApp());
    // A mesh is made once and then kept. If the type names no mesh entity or the creation fails,
    // the pointer stays null and the next call tries again, so the return value of 1 does not
    // prove that there is a mesh.
    if (!m_itemMesh && type && entities && !type->GetMeshEntity().typeName.empty())
        m_itemMesh = PileMeshAs<RV3EntityObjectMesh>(entities->CreateEntityFromRef(type->GetMeshEntity(), kRV3ClassOBJM));
    // Caching stands outside the creation step, so a mesh first made without a shader is still
    // readied by a later call that brings one.
    if (m_itemMesh && shader)
        if (RV3EntityMeshType* meshType = m_itemMesh->GetMeshType()) meshType->CacheResources(false, shader);
    return 1;
}

int KVEntityCargoPile::ReleaseMesh() {
    m_itemMesh.reset();
    m_fireSystems.clear();
    m_smokeSystems.clear();
    return 1;
}

void KVEntityCargoPile::ReleaseRenderCache() {
    KVCmdObject::ReleaseRenderCache();
    // A pile inside a container returns before the view test, so its mesh and particles are
    // neither made nor deleted here.
    if (GetContainer().IsValid()) return;
    if (!GetApp() || !GetApp()->GetGameScene()) return;
    // Despite its name this method also builds: coming into view creates the mesh, and leaving it
    // deletes mesh and particles together.
    if (PileInView(*this)) {
        KVWorldContext* world = GetWorld();
        EnsureMesh(world ? world->Drawing().GetBuildingShader() : nullptr);
    } else {
        ReleaseMesh();
    }
}

void KVEntityCargoPile::GetRenderObjects(KVRenderList& list) {
    // Later steps read through m_itemMesh, so a pile whose mesh has not been made or was released
    // adds nothing to the list.
    if (m_state == State::Dead || !m_itemMesh) return;
    const uint32_t n = m_shownItems;
    const int32_t value = m_itemMesh->GetVertexBufferId();
    const int32_t texture = RV3EntityMeshType::GetTextureParamId(m_itemMesh->GetMeshType(), "TexClr");
    const KVEntityCargoPileType* type = GetCargoPileType();
    // Without a type the pile casts shadows, which is also the type's default.
    const bool shadows = !type || type->DrawsShadowVolume();
    const auto item = [&](const std::array<float, 3>& range) {
        // The entry holds plain pointers to the pile and its mesh. Both must outlive the drawing
        // of the list, so the mesh must not be released between filling and drawing.
        list.AddRenderObject(kPileItemLayer, texture, value, &KVEntityCargoPile::DrawItems, this, m_itemMesh.get(), range,
                             0, nullptr);
    };
    // Used for items at rest and for the whole stack. The single item that grows or shrinks goes
    // through the other lambda and gets no shadow entries.
    const auto set = [&](const std::array<float, 3>& range) {
        item(range);
        if (!shadows) return;
        for (int32_t layer : kPileShadowLayers)
            list.AddRenderObject(layer, 0, value, &KVEntityCargoPile::DrawItems, this, m_itemMesh.get(), range, 0,
                                 nullptr);
    };
    const auto at = [](uint32_t i) { return static_cast<float>(i); };
    switch (m_state) {
    case State::ItemAdded:
        // The new item is already counted in n. With n = 3, items 0 to 1 are drawn full and item 2
        // at m_itemScale. The test for n > 1 keeps the unsigned n - 2 from wrapping round when the
        // first item grows in.
        if (n > 1) set({1.0f, 0.0f, at(n - 2)});
        if (n >= 1) item({m_itemScale, at(n - 1), at(n - 1)});
        break;
    case State::ItemRemoved:
        // The leaving item is no longer counted in n. With n = 3, items 0 to 2 are drawn full and
        // item 3 shrinks; with n = 0 only item 0 is drawn, shrinking.
        if (n >= 1) set({1.0f, 0.0f, at(n - 1)});
        item({m_itemScale, at(n), at(n)});
        break;
    default:
        // In the other states m_itemScale applies to the whole stack at once, and an empty stack
        // draws nothing.
        if (n >= 1) set({m_itemScale, 0.0f, at(n - 1)});
        break;
    }
}

void KVEntityCargoPile::DrawItems(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                  const std::array<float, 3>& range) {
    // The owner has to be handed over as a KVEntityCargoPile pointer. The class has two bases, so
    // a base pointer turned into void* could hold another address and this cast would not correct
    // it.
    auto* pile = static_cast<KVEntityCargoPile*>(owner);
    auto* items = dynamic_cast<RV3EntityObjectMesh*>(mesh);
    if (!pile || !items || !shader || !items->GetMeshType() || !items->GetMeshType()->IsA(kRV3ClassOBJM)) return;
    if (RV3ShaderManager* shaders = pile->GetApp() ? pile->GetApp()->GetShaderManager() : nullptr) {
        RV3ShaderParamList& globals = shaders->Params();
        if (shader->UsesParam("ObjLightDir"))
            if (RV3ShaderParam* light = FindShaderParam("LightDir", globals); light && light->ValueCount() >= 3) {
                // The light in the pile's own frame: turned back by its heading.
                const float* l = light->Values();
                // With a heading of 90 degrees c is 0 and s is -1, so a light along (1, 0, 0)
                // becomes (0, 0, 1). The world matrix turns that vector back to (1, 0, 0), which
                // shows that the two rotations are inverse. Changing a sign in one requires the
                // same change in the other.
                const float c = std::cos(-pile->m_heading), s = std::sin(-pile->m_heading);
                const float turned[4] = {c * l[0] + s * l[2], l[1], -s * l[0] + c * l[2],
                                         light->ValueCount() >= 4 ? l[3] : 0.0f};
                SetShaderVectorParam("ObjLightDir", turned, globals);
            }
        gfx9::D3DXMATRIX transposed;
        // The matrix sent is the mesh's own, not m_worldMatrix, so the mesh must have been given
        // the pile's placement before it is drawn. Transposing moves the translation from the
        // fourth row to the fourth column.
        gfx9::D3DXMatrixTranspose(&transposed, &items->worldMatrix);
        SetShaderMatrixParam("WorldMat", &transposed._11, globals);
        // A carried pile takes the hover fade of its container, so it lights up together with its
        // carrier.
        const KVCmdObject* lit = pile->GetContainer().IsValid() ? pile->GetContainer().Get() : pile;
        const float tint[4] = {lit->GetHoverFade(), 0.0f, 0.0f, 0.0f};
        // The item scale of the range travels in the fourth component of this parameter.
        const float alpha[4] = {0.0f, 0.0f, 0.0f, range[0]};
        SetShaderVectorParam("Tint", tint, globals);
        SetShaderVectorParam("Alpha", alpha, globals);
    }
    // A mesh with fewer parts than the range draws the parts it has.
    const RV3EntityObjectMeshType* type = items->GetObjectMeshType();
    // Counting at least one part keeps parts - 1 from wrapping round when the mesh has no layers.
    const std::size_t parts = type ? std::max<std::size_t>(type->layers.size(), 1) : 1;
    // Both ends are inclusive. With 6 parts, a range of 0 to 9 becomes 0 to 5, and a single item 8
    // becomes part 5. Clamping first to last keeps the range in order.
    const auto last = std::min(static_cast<uint32_t>(range[2]), static_cast<uint32_t>(parts - 1));
    const auto first = std::min(static_cast<uint32_t>(range[1]), last);
    items->SetLayerRange(first, last);
    items->DrawWithShader(shader, -1);
}

void KVEntityCargoPile::UpdateParticles() {
    if (!PileInView(*this)) {
        m_fireSystems.clear();
        m_smokeSystems.clear();
        return;
    }
    // Rounding up gives the smallest fire one system: 0.01 wants 1, 0.5 wants 3, and 1 wants 5.
    // Surplus systems are dropped from the back, so the older flames keep their places.
    const auto wanted = static_cast<std::size_t>(std::ceil(kPileFireSystemsAtFull * m_fire));
    while (m_fireSystems.size() > wanted) m_fireSystems.pop_back();
    RV3EntityManager* entities = PileEntitiesOf(GetApp());
    const float p = m_position[0], q = m_position[1];
    if (m_fireSystems.size() < wanted && m_itemMesh && entities) {
        float b[6] = {};
        m_itemMesh->GetBounds(b, false);
        // The spread is the mean size of the first and last pair of bounds, with the middle pair
        // left out. Values of -1, 1, -2 and 2 give 1.5.
        const float reach = (std::fabs(b[0]) + std::fabs(b[1]) + std::fabs(b[4]) + std::fabs(b[5])) / 4.0f;
        for (std::size_t i = m_fireSystems.size(); i < wanted; ++i) {
            auto fire = PileMeshAs<RV3EntityMesh>(entities->CreateEntity("fireparticles", "brazierfireparticles", kPileParticleClassId));
            // A failed creation leaves the count short, and the next update tries again.
            if (!fire) continue;
            // Two separate statements fix which random draw belongs to which axis; as arguments of
            // one call their order would be unspecified.
            const float r1 = PileSpread();
            const float r2 = PileSpread();
            const std::array<float, 16> placed = PileTranslation(q + r1 * reach, m_height, p + r2 * reach);
            fire->SetWorldMatrix(placed.data());
            m_fireSystems.push_back(std::move(fire));
        }
    }
    // At exactly half fire neither branch runs: smoke that is already there stays, but none is
    // started.
    if (m_fire < kPileSmokeThreshold) {
        m_smokeSystems.clear();
    } else if (m_fire > kPileSmokeThreshold && m_smokeSystems.empty() && entities) {
        if (auto smoke = PileMeshAs<RV3EntityMesh>(entities->CreateEntity("smokeparticles", "smokeparticles", kPileParticleClassId))) {
            const float r1 = PileSpread();
            const float r2 = PileSpread();
            const std::array<float, 16> placed = PileTranslation(q + r1 * 0.2f, m_height + 0.5f, p + r2 * 0.2f);
            smoke->SetWorldMatrix(placed.data());
            m_smokeSystems.push_back(std::move(smoke));
        }
    }
    KVWorldContext* world = GetWorld();
    // Without a world the particles are stepped by zero milliseconds. Systems made above get their
    // first step in this same call.
    const float ms = world ? world->Clock().GetFrameTime().realMs : 0.0f;
    for (auto& fire : m_fireSystems) fire->Think(ms);
    for (auto& smoke : m_smokeSystems) smoke->Think(ms);
}

void KVEntityCargoPile::GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                                        const RV3Vector& size, RV3Vector* objectPoint) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    const RV3Camera* camera = view ? view->GetCamera() : nullptr;
    // On this return neither out nor objectPoint is written, so callers keep the values they
    // passed in.
    if (!camera || !window) return;
    const RV3Vector ground = CameraGroundDirection(*camera);
    const float shift = atBase ? -0.375f : 0.375f;
    const float q = m_position[1], p = m_position[0];
    const auto onScreen = [&](const gfx9::D3DXVECTOR3& at) {
        const gfx9::D3DXVECTOR3 projected = ProjectAnchorPoint(*camera, at);
        // The floor prevents a division by zero, and the absolute value keeps a point with
        // negative depth from being mirrored.
        const float depth = std::max(std::fabs(projected.z), 1e-6f);
        return RV3Vector(projected.x / depth, projected.y / depth);
    };
    const gfx9::D3DXVECTOR3 point(q + shift * ground.x, m_height + (atBase ? 0.0f : 1.0f), p + shift * ground.y);
    out = PlaceAnchoredBox(*view, *window, onScreen(point), size, atBase, clamp);
    // The pile's own point is taken without the shift or the raised height used for the box.
    if (objectPoint) *objectPoint = WindowPointAt(*view, *window, onScreen(gfx9::D3DXVECTOR3(q, m_height, p)));
}
