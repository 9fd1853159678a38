/*
 * Ties interface sprites to a sprite mesh type through a stored key, m_meshEntity. The key comes
 * from the definition or from SetTexture, and FindMeshType looks it up afresh at each use, so no
 * pointer to the mesh type is held.
 */
#include "rv3/gui/RV3EntityGUISpriteType.h"

#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// Gives null for a missing host and for an entity manager of another class; the callers take that
// as having no mesh type.
RV3EntityManager* SpriteEntityManager(RV3EntityHost* app) {
    return app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
}

}  // namespace

RV3EntityGUISpriteType::RV3EntityGUISpriteType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition) {
    if (!definition) return;
    definition->Rewind();
    if (definition->FindChild("meshent")) definition->GetChildEntityType(m_meshEntity);
    definition->Rewind();
}

std::unique_ptr<RV3EntityBase> RV3EntityGUISpriteType::CreateInstance() {
    return std::make_unique<RV3EntityGUISprite>(this);
}

bool RV3EntityGUISpriteType::IsA(uint32_t classId) const {
    return classId == kRV3ClassGSPR || RV3EntityGUIElementType::IsA(classId);
}

void RV3EntityGUISpriteType::SetTexture(const RV3VRect& rect, const std::string& textureName, unsigned width,
                                        unsigned height) {
    RV3EntityManager* entities = SpriteEntityManager(m_app);
    const RV3EntityTypeKey* key = entities ? entities->DefineEntityType("spritemesh", std::string()) : nullptr;
    if (!key) return;
    // The key is copied before the type is looked up, so it names the new mesh type even if the
    // steps below stop early.
    m_meshEntity = *key;
    auto* mesh = dynamic_cast<RV3EntitySpriteMeshType*>(
        entities->FindEntityType(key->className, key->typeName, kRV3ClassUNKN));
    if (!mesh) return;
    mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordStart, rect.left, rect.top);
    mesh->SetVector2Property(RV3EntitySpriteMeshType::kPropertyTexCoordEnd, rect.right, rect.bottom);
    mesh->SetTextureSize(static_cast<float>(width), static_cast<float>(height));
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    RV3TextureResource* texture = resources ? resources->GetTexture(textureName, 0) : nullptr;
    // A texture that could not be had is passed on as null.
    SetShaderTextureParam("TexClr", texture, mesh->shaderParams);
    // The parameter holds its own reference.
    if (texture) texture->DecRef();
}

float RV3EntityGUISpriteType::GetAspect() const {
    const RV3EntitySpriteMeshType* mesh = FindMeshType();
    if (!mesh) return 0.0f;
    const float* start = mesh->GetTexCoordStart();
    const float* end = mesh->GetTexCoordEnd();
    // The region's share of the texture is turned into pixels. For a region of 0.5 by 0.25 on a
    // texture of 256 by 128, 2 * 2 gives 4, which matches its 128 by 32 pixels.
    return (end[0] - start[0]) / (end[1] - start[1]) * (mesh->GetTextureWidth() / mesh->GetTextureHeight());
}

RV3EntitySpriteMeshType* RV3EntityGUISpriteType::FindMeshType() const {
    RV3EntityManager* entities = SpriteEntityManager(m_app);
    if (!entities) return nullptr;
    return dynamic_cast<RV3EntitySpriteMeshType*>(
        entities->FindEntityType(m_meshEntity.className, m_meshEntity.typeName, kRV3ClassSPRM));
}
