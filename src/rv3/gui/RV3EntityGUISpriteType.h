#pragma once
// The type of interface sprites (class "guisprite"): an element type that
// names the sprite mesh its sprites draw. Code can give it a texture region
// instead, which defines a new anonymous sprite mesh type; sprites made
// before keep the mesh they have. It answers 'GSPR', then what an element
// type answers.
//
// Definition keys, after the element type's:
//   meshent  the sprite mesh type: two words (class and type)

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISprite.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3EntitySpriteMeshType;

class RV3EntityGUISpriteType : public RV3EntityGUIElementType {
public:
    // Reads the definition (null: no mesh named).
    RV3EntityGUISpriteType(RV3EntityHost* app, RV3ConfigNode* definition);

    // A new interface sprite of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // Defines a new anonymous sprite mesh type showing the rectangle (left,
    // top, right, bottom in texture units) of the named texture of that size
    // in pixels, and names it as this type's mesh.
    void SetTexture(const RV3VRect& rect, const std::string& textureName, unsigned width, unsigned height);
    // Width over height of the mesh's texture region in pixels; 0 when the mesh type does not exist.
    float GetAspect() const;

    const RV3EntityTypeKey& GetMeshEntity() const { return m_meshEntity; }

private:
    // The sprite mesh type named by the mesh reference, or null.
    RV3EntitySpriteMeshType* FindMeshType() const;

    RV3EntityTypeKey m_meshEntity;
};

// Registered under "guisprite".
using RV3EntityGUISpritePrototype = RV3EntityTypePrototypeOf<RV3EntityGUISpriteType>;
