/*
 * Turns what a unit asks for while drawing into shader manager parameters, bone registers and mesh
 * draws. A render entry comes in through one of the two static functions, which find the context
 * of the unit's world view and hand it to the unit, whose drawing comes back through the setters
 * and DrawMesh or DrawLayers. The matrix kept by SetWorldTransform is shared state: Draw copies it
 * into the mesh, so the transform has to be set before a mesh is drawn. Without an application or
 * a shader manager the setters leave the parameters alone.
 */
#include "game/scenes/KVSceneUnitDrawContext.h"

#include <algorithm>
#include <cmath>

#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3App.h"

namespace {

// The shader manager's parameters: built-in ones, then the game's registered ones (39 on).
constexpr int32_t kUnitParamWorldMat = 0;
constexpr int32_t kUnitParamAlpha = 9;
constexpr int32_t kUnitParamLightDir = 14;
constexpr int32_t kUnitParamObjLightDir = 16;
constexpr int32_t kUnitParamTexClr = 19;
constexpr int32_t kUnitParamTexClr2 = 20;
constexpr int32_t kUnitParamTexBump = 24;
constexpr int32_t kUnitParamUnitColour = 42;
constexpr int32_t kUnitParamShieldOffset = 43;
constexpr int32_t kUnitParamShieldUVScale = 44;
constexpr int32_t kUnitParamShieldTexture = 45;
constexpr int32_t kUnitParamShieldBumpTexture = 46;
constexpr int32_t kUnitParamUnitDirt = 48;
constexpr int32_t kUnitParamObjAmbient = 60;
// The unit textures of the scene: shields, shield bump, sails, sails bump.
constexpr uint32_t kUnitParamShields = 0, kUnitParamShieldBump = 1, kUnitParamSails = 2, kUnitParamSailsBump = 3;
// The pass kind of a render entry that draws the ordinary colour pass; the others draw plainly.
constexpr float kUnitParamMainPassKind = 0.0f;

// Walks from unit to world to world view; a missing step gives null, and the entry functions then
// draw nothing.
KVUnitDrawContext* UnitDrawContextOf(const KVEntityUnit& unit) {
    KVWorldContext* world = unit.GetWorld();
    KVWorldView* view = world ? world->Drawing().GetWorldView() : nullptr;
    return view ? &view->GetUnitDrawContext() : nullptr;
}

}  // namespace

float KVSceneUnitDrawContext::GetDetailDistance() const {
    const RV3App* app = m_scene.GetApp();
    return app ? app->GetDetailDistance() : 0.0f;
}

float KVSceneUnitDrawContext::GetDetailBias() const {
    const KVGame* game = m_scene.GetSession();
    const KVSettings* settings = game ? game->GetSettings() : nullptr;
    return settings ? settings->UnitLODBias : 0.0f;
}

float KVSceneUnitDrawContext::GetWorldBlend() const { return m_scene.strategyBlend; }

// Reads the light back from the shader manager, so it has to be called after the pass has set it
// there. With fewer than three values the light stays the zero vector, and KVComputeLightDirection
// is given that.
void KVSceneUnitDrawContext::GetLightDirections(RV3Vector3D& light, RV3Vector3D& sun) const {
    RV3ShaderManager* manager = m_scene.GetApp() ? m_scene.GetApp()->GetShaderManager() : nullptr;
    RV3ShaderParam* lightDir = manager ? manager->GetParam(kUnitParamLightDir) : nullptr;
    gfx9::D3DXVECTOR3 l(0.0f, 0.0f, 0.0f);
    if (lightDir && lightDir->ValueCount() >= 3) {
        const float* v = lightDir->Values();
        l = gfx9::D3DXVECTOR3(v[0], v[1], v[2]);
    }
    light = RV3Vector3D(l.x, l.y, l.z);
    gfx9::D3DXVECTOR3 s(0.0f, 0.0f, 0.0f);
    KVComputeLightDirection(s, l);
    sun = RV3Vector3D(s.x, s.y, s.z);
}

// The setters drop a constant that maps to -1, so a new Constant needs a case here to have any
// effect.
int32_t KVSceneUnitDrawContext::ParameterOf(Constant constant) {
    switch (constant) {
    case kSkinTexture: return kUnitParamTexClr;
    case kUnitColour: return kUnitParamUnitColour;
    case kShieldTexture: return kUnitParamShieldTexture;
    case kShieldOffset: return kUnitParamShieldOffset;
    case kShieldUVScale: return kUnitParamShieldUVScale;
    case kUnitDirt: return kUnitParamUnitDirt;
    case kBloodTexture: return kUnitParamTexClr2;
    case kBumpTexture: return kUnitParamTexBump;
    case kShieldBumpTexture: return kUnitParamShieldBumpTexture;
    case kLightDirection: return kUnitParamObjLightDir;
    case kObjAmbient: return kUnitParamObjAmbient;
    case kFade: return kUnitParamAlpha;
    default: return -1;
    }
}

void KVSceneUnitDrawContext::SetVector(Constant constant, const Vector4& value) {
    RV3ShaderManager* manager = m_scene.GetApp() ? m_scene.GetApp()->GetShaderManager() : nullptr;
    const int32_t index = ParameterOf(constant);
    if (manager && index >= 0) manager->SetVectorParam(index, value.data());
}

void KVSceneUnitDrawContext::SetModeTexture(Constant constant, RV3TextureResource* texture) {
    RV3ShaderManager* manager = m_scene.GetApp() ? m_scene.GetApp()->GetShaderManager() : nullptr;
    const int32_t index = ParameterOf(constant);
    if (manager && index >= 0) manager->SetTextureParam(index, texture);
}

void KVSceneUnitDrawContext::SetShieldTexture(Constant constant, bool sail) {
    const bool bump = constant == kShieldBumpTexture;
    // For kShieldBumpTexture a sail picks 3 and a shield 1; for another constant a sail picks 2
    // and a shield 0. The constant still decides which parameter the texture goes to.
    const uint32_t which = sail ? (bump ? kUnitParamSailsBump : kUnitParamSails) : (bump ? kUnitParamShieldBump : kUnitParamShields);
    SetModeTexture(constant, m_scene.unitTextures[which]);
}

void KVSceneUnitDrawContext::SetWorldTransform(const gfx9::D3DXMATRIX& transposed) {
    // The shaders get the matrix as it came and the mesh gets it turned back: a translation in the
    // last column of the argument is in the last row of m_world. This is done even without a
    // manager, as Draw relies on it.
    gfx9::D3DXMatrixTranspose(&m_world, &transposed);
    if (RV3ShaderManager* manager = m_scene.GetApp() ? m_scene.GetApp()->GetShaderManager() : nullptr)
        manager->SetMatrixParam(kUnitParamWorldMat, transposed.m[0]);
}

void KVSceneUnitDrawContext::PrepareMeshType(RV3EntityBaseType& meshType, RV3Shader* shader) {
    auto* type = dynamic_cast<RV3EntityMeshType*>(&meshType);
    // A type already prepared for this shader's id returns here, which lets Draw ask before each
    // mesh.
    if (!type || !shader || type->IsShaderPrepared(shader->GetId())) return;
    type->CacheResources(false, shader);
}

void KVSceneUnitDrawContext::UploadBones(RV3EntitySkeleton& skeleton, uint32_t firstBone, uint32_t count) const {
    // Past the rows the shaders keep, the bones would overwrite the other constants.
    count = std::min(count, kMostBones);
    // The bones are written from register 0 whatever firstBone is. With 64 bones at three rows
    // each the last register written is 191.
    if (count > 0) skeleton.SetBoneConstants(0, firstBone, count);
}

void KVSceneUnitDrawContext::Draw(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass) {
    // An entry's mesh is readied for the shader of the list it is drawn from (the second mesh of
    // the shadow and water passes is not readied when the level of detail is chosen).
    if (RV3EntityBaseType* type = mesh.GetType()) PrepareMeshType(*type, shader);
    // Must precede the draw, which makes the combined view and projection matrix from this one.
    mesh.worldMatrix = m_world;
    mesh.DrawWithShader(shader, pass);
}

void KVSceneUnitDrawContext::DrawMesh(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass,
                                      RV3EntitySkeleton& skeleton) {
    const auto* type = dynamic_cast<const RV3EntitySkeletonType*>(skeleton.GetType());
    const int32_t bones = type ? type->GetNumBones() : 0;
    UploadBones(skeleton, 0, bones > 0 ? static_cast<uint32_t>(bones) : 0);
    Draw(mesh, shader, pass);
}

void KVSceneUnitDrawContext::DrawLayers(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass, uint32_t firstLayer,
                                        uint32_t lastLayer, RV3EntitySkeleton& skeleton, uint32_t firstBone,
                                        uint32_t lastBone) {
    // Both ends are included: bones 4 to 9 give 9 - 4 + 1 = 6. A last bone below the first means
    // none, and without the test the unsigned difference would wrap.
    if (lastBone >= firstBone) UploadBones(skeleton, firstBone, lastBone - firstBone + 1);
    auto* layered = dynamic_cast<RV3EntityObjectMesh*>(&mesh);
    if (!layered) {
        Draw(mesh, shader, pass);
        return;
    }
    // The layer range belongs to the mesh, which later draws may use as well, so it is kept and
    // put back after this one.
    const uint32_t keptFirst = layered->firstLayer, keptLast = layered->lastLayer;
    layered->SetLayerRange(firstLayer, lastLayer);
    Draw(mesh, shader, pass);
    layered->firstLayer = keptFirst;
    layered->lastLayer = keptLast;
}

void KVSceneUnitDrawContext::DrawUnitEntry(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                           const std::array<float, 3>& params) {
    // The owner arrives untyped and the cast checks nothing: an entry must be given a pointer to
    // the KVEntityUnit itself.
    auto* unit = static_cast<KVEntityUnit*>(owner);
    KVUnitDrawContext* context = unit ? UnitDrawContextOf(*unit) : nullptr;
    if (!context || !mesh) return;
    // Params starting with 400 and 0 pass on 400 and false, the ordinary colour pass; a kind other
    // than 0 gives true. The -1 asks for all passes.
    unit->SetDrawParameters(*context, *mesh, shader, -1, {params[0], params[1] != kUnitParamMainPassKind});
}

void KVSceneUnitDrawContext::DrawUnitShadowEntry(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                                 const std::array<float, 3>&) {
    auto* unit = static_cast<KVEntityUnit*>(owner);
    KVUnitDrawContext* context = unit ? UnitDrawContextOf(*unit) : nullptr;
    if (!context || !mesh) return;
    unit->DrawSkinned(*context, *mesh, shader, -1);
}
