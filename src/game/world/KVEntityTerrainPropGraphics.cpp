// A terrain prop's mesh and particle systems: made while it is shown, placed
// by its transform and handed to the world scene's render list.

#include <cmath>

#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// Only the main layer's entry carries the texture, the prop's current opacity and the style flags;
// the second and third layers are queued with texture 0, opacity 1 and no flags.
constexpr int32_t kMainLayer = 27;
constexpr int32_t kSecondLayer = 21;
constexpr int32_t kThirdLayer = 22;
constexpr uint32_t kParticleClassId = RV3MakeId("PSYS");

RV3EntityManager* EntitiesOf(RV3App* app) {
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

// Ownership moves only once the cast has succeeded. An entity of another class stays with the
// parameter, which deletes it on return, and the caller gets null.
std::unique_ptr<RV3EntityMesh> AsMesh(std::unique_ptr<RV3EntityBase> entity) {
    auto* mesh = dynamic_cast<RV3EntityMesh*>(entity.get());
    if (!mesh) return nullptr;
    entity.release();
    return std::unique_ptr<RV3EntityMesh>(mesh);
}

}  // namespace

// Makes only what is still missing, so it can be called again while the prop stays shown. The
// result is true even when there is no type or entity manager and nothing was made.
bool KVEntityTerrainProp::LoadGraphics(RV3Shader* shader) {
    KVEntityTerrainPropType* type = GetPropType();
    RV3EntityManager* entities = EntitiesOf(GetApp());
    if (!m_mesh && type && entities) {
        m_mesh = AsMesh(entities->CreateEntityFromRef(type->GetMesh(), kRV3ClassOBJM));
        // A new mesh has not been given the prop's matrix yet, so the transform is marked dirty
        // before UpdateTransform runs below.
        m_transformDirty = true;
    }
    // Kept apart from the creation above: a mesh made while no shader was at hand still gets its
    // resources cached on a later call that brings one.
    if (m_mesh && shader)
        if (RV3EntityMeshType* meshType = m_mesh->GetMeshType()) meshType->CacheResources(false, shader);
    if (m_particles.empty() && type && entities) {
        for (const auto& definition : type->GetParticles())
            if (auto particles = AsMesh(entities->CreateEntity(definition->className, definition->typeName,
                                                               kParticleClassId)))
                m_particles.push_back(std::move(particles));
        m_transformDirty = true;
    }
    UpdateTransform();
    return true;
}

void KVEntityTerrainProp::UpdateGraphics() {
    // A prop that is no longer drawn gives up its mesh and particles at once; LoadGraphics makes
    // them anew when it is next drawn.
    if (!IsDrawn(1)) {
        ReleaseGraphics();
        return;
    }
    KVWorldContext* world = GetWorld();
    LoadGraphics(world ? world->Drawing().GetBuildingShader() : nullptr);
}

bool KVEntityTerrainProp::ReleaseGraphics() {
    m_mesh.reset();
    m_particles.clear();
    return true;
}

void KVEntityTerrainProp::PlaceGraphics() {
    if (m_mesh) m_mesh->SetWorldMatrix(&m_world._11);
    KVEntityTerrainPropType* type = GetPropType();
    const std::size_t defined = type ? type->GetParticles().size() : 0;
    // Guards the indexing below. Without a type the defined count is 0, so a held particle system
    // raises here before the null type could be dereferenced in the loop.
    if (m_particles.size() > defined)
        RV3_THROW(RV3Exception,
                  FormatString("Prop particle list is greater than defined particle list. (%s)",
                               type ? type->GetTypeName().c_str() : ""),
                  "KVEntityTerrainProp");
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        // Each system starts from a fresh copy, so offsets do not add up from one to the next. The
        // offset goes into the translation row, along the world's axes, and is not turned or
        // scaled with the prop: a prop at (10, 2, 5) with offset (1, 0.5, 0) places the system at
        // (11, 2.5, 5).
        gfx9::D3DXMATRIX placed = m_world;
        const std::array<float, 3>& offset = type->GetParticles()[i]->offset;
        placed(3, 0) += offset[0];
        placed(3, 1) += offset[1];
        placed(3, 2) += offset[2];
        m_particles[i]->SetWorldMatrix(&placed._11);
    }
}

bool KVEntityTerrainProp::DrawWithShader(RV3Shader* shader) {
    Draw(this, m_mesh.get(), shader, {1.0f, 0.0f, 0.0f});
    return true;
}

// The entries take raw pointers to this prop and its mesh, so both must outlive the drawing of the
// list; ReleaseGraphics must not come in between.
void KVEntityTerrainProp::GetRenderObjects(KVRenderList& list) {
    if (m_fadeState == kHidden || !m_mesh) return;
    const int32_t value = m_mesh->GetVertexBufferId();
    const int32_t texture = RV3EntityMeshType::GetTextureParamId(m_mesh->GetMeshType(), "TexClr");
    // Both style bits together give 3.
    const uint32_t flags = (m_styleBit1 ? 1u : 0u) | (m_styleBit2 ? 2u : 0u);
    list.AddRenderObject(kMainLayer, texture, value, &KVEntityTerrainProp::Draw, this, m_mesh.get(),
                         {m_opacity, 0.0f, 0.0f}, flags, nullptr);
    list.AddRenderObject(kSecondLayer, 0, value, &KVEntityTerrainProp::Draw, this, m_mesh.get(), {1.0f, 0.0f, 0.0f}, 0,
                         nullptr);
    list.AddRenderObject(kThirdLayer, 0, value, &KVEntityTerrainProp::Draw, this, m_mesh.get(), {1.0f, 0.0f, 0.0f}, 0,
                         nullptr);
}

// The render list's callback, static and with an untyped owner. The cast from void* checks
// nothing, so the owner must really be a terrain prop.
void KVEntityTerrainProp::Draw(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params) {
    auto* prop = static_cast<KVEntityTerrainProp*>(owner);
    if (!prop || !mesh || !shader || !mesh->GetMeshType() || !mesh->GetMeshType()->IsA(kRV3ClassOBJM)) return;
    RV3ShaderManager* shaders = prop->GetApp() ? prop->GetApp()->GetShaderManager() : nullptr;
    if (shaders) {
        RV3ShaderParamList& globals = shaders->Params();
        if (shader->UsesParam("ObjLightDir"))
            if (RV3ShaderParam* light = FindShaderParam("LightDir", globals); light && light->ValueCount() >= 3) {
                // The light in the prop's own frame: turned back by its rotation about the vertical.
                const float* l = light->Values();
                // With a rotation of 90 degrees c is 0 and s is -1, so a light of (1, 0, 0)
                // becomes (0, 0, 1); the vertical part is left as it is.
                const float c = std::cos(-prop->m_rotation), s = std::sin(-prop->m_rotation);
                const float turned[4] = {c * l[0] + s * l[2], l[1], -s * l[0] + c * l[2],
                                         light->ValueCount() >= 4 ? l[3] : 0.0f};
                SetShaderVectorParam("ObjLightDir", turned, globals);
            }
        gfx9::D3DXMATRIX transposed;
        // D3DX keeps the translation in the fourth row; transposing moves it to the fourth column
        // for the shader.
        gfx9::D3DXMatrixTranspose(&transposed, &mesh->worldMatrix);
        SetShaderMatrixParam("WorldMat", &transposed._11, globals);
        const float tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Only the fourth component is used: the opacity from the main layer's entry, 1 from the
        // other callers.
        const float alpha[4] = {0.0f, 0.0f, 0.0f, params[0]};
        const RV3Color& light = prop->m_light;
        const float ambient[4] = {light.red, light.green, light.blue, light.alpha};
        SetShaderVectorParam("Tint", tint, globals);
        SetShaderVectorParam("Alpha", alpha, globals);
        SetShaderVectorParam("ObjAmbient", ambient, globals);
    }
    // Comes after the parameters are set, since they live in the manager's shared list and would
    // otherwise hold the values of an earlier draw.
    mesh->DrawWithShader(shader, -1);
}
