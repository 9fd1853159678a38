/*
 * Shows a sprite mesh as an interface element. The mesh is made once, at construction, from the
 * reference in the sprite's type, and belongs to the element. Think makes sure the mesh's
 * resources are cached and raises if they are not, while Draw passes on the element's transform
 * and shader parameters before drawing the mesh.
 */
#include "rv3/gui/RV3EntityGUISprite.h"

#include <string>

#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

namespace {

// The sprite mesh of the reference, or null for an empty one.
std::unique_ptr<RV3EntitySpriteMesh> MakeSpriteMesh(RV3EntityBaseType* type) {
    auto* sprite = dynamic_cast<RV3EntityGUISpriteType*>(type);
    RV3EntityHost* app = sprite ? sprite->GetApp() : nullptr;
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    if (!entities) return nullptr;
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntityFromRef(sprite->GetMeshEntity(), kRV3ClassSPRM);
    // The cast comes before the release, so an entity of another class is still owned by made and
    // destroyed on return.
    auto* mesh = dynamic_cast<RV3EntitySpriteMesh*>(made.get());
    if (!mesh) return nullptr;
    (void)made.release();
    return std::unique_ptr<RV3EntitySpriteMesh>(mesh);
}

}  // namespace

RV3EntityGUISprite::RV3EntityGUISprite(RV3EntityBaseType* type)
    : RV3EntityGUIElement(type), m_mesh(MakeSpriteMesh(type)) {}

RV3EntityGUISprite::~RV3EntityGUISprite() = default;

RV3EntityGUISpriteType* RV3EntityGUISprite::GetSpriteType() const {
    return dynamic_cast<RV3EntityGUISpriteType*>(GetType());
}

void RV3EntityGUISprite::Think(float frameMs) {
    RV3EntityMeshType* meshType = m_mesh ? m_mesh->GetMeshType() : nullptr;
    const RV3EntityGUISpriteType* type = GetSpriteType();
    // This check runs even for a hidden sprite. A sprite without a mesh raises here as well, with
    // both names empty in the message, whereas Draw just skips it.
    if (!meshType || meshType->CacheResources(false, type ? type->GetShader() : nullptr) != 1) {
        const std::string className = meshType ? meshType->GetClassName() : std::string();
        const std::string typeName = meshType ? meshType->GetTypeName() : std::string();
        RV3_THROW(RV3Exception, FormatString("Couldn't create sprite mesh: %s, %s", className.c_str(), typeName.c_str()),
                  "Gui\\RV3EntityGUISprite");
    }
    if (IsVisible()) m_mesh->Think(frameMs);
    RV3EntityGUIElement::Think(frameMs);
}

int RV3EntityGUISprite::Draw() {
    // The negated comparison also skips a NaN alpha.
    if (!IsVisible() || !m_mesh || !(GetAlpha() > 0.0f)) return 1;
    // The transform must be current before its matrix is handed over, or the mesh would be drawn
    // at its previous place.
    UpdateTransform(true);
    m_mesh->SetWorldMatrix(&GetTransform()._11);
    ApplyShaderParams();
    RV3EntityGUIElement::Draw();
    const RV3EntityGUISpriteType* type = GetSpriteType();
    m_mesh->DrawWithShader(type ? type->GetDrawShader() : nullptr, -1);
    return 1;
}

void RV3EntityGUISprite::SetTextureOffset(const TextureOffset& offset) {
    // The offset is stored in the mesh's type and not in this element, so it reaches whatever else
    // uses that type object. Without a mesh the call does nothing.
    if (RV3EntitySpriteMeshType* type = m_mesh ? m_mesh->GetSpriteType() : nullptr) type->SetQuadOffset(offset.x, offset.y);
}

std::optional<RV3EntityGUISprite::TextureOffset> RV3EntityGUISprite::GetTextureOffset() const {
    const RV3EntitySpriteMeshType* type = m_mesh ? m_mesh->GetSpriteType() : nullptr;
    // An empty result tells a sprite without a mesh type from one whose offset is 0, 0.
    if (!type) return std::nullopt;
    return TextureOffset{type->GetQuadOffset()[0], type->GetQuadOffset()[1]};
}
