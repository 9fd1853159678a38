#pragma once
// The picture widget of the interface: an element that draws one sprite
// mesh, a textured quad whose texture region belongs to the mesh's type, with
// its type's shader or the shared default one. The sprite owns the mesh,
// made from its type's mesh reference when the sprite is made.

#include <memory>
#include <optional>

#include "rv3/gui/RV3EntityGUIElement.h"

class RV3EntitySpriteMesh;
class RV3EntityGUISpriteType;

class RV3EntityGUISprite : public RV3EntityGUIElement {
public:
    // Two floats: the picture's offset.
    struct TextureOffset {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Keeps the type, which must outlive the entity, and makes the mesh from
    // its reference (none for an empty one); raises the entity manager's
    // error for a reference to a missing type or one that is no sprite mesh.
    explicit RV3EntityGUISprite(RV3EntityBaseType* type);
    ~RV3EntityGUISprite() override;

    // Readies the mesh for the type's shader and animates it while visible,
    // then thinks as an element; raises when there is no mesh or it cannot be readied.
    void Think(float frameMs) override;
    // Draws the mesh over the window when visible and not transparent; answers 1.
    int Draw() override;

    // Moves the picture of every sprite that shares the mesh type; nothing without a mesh.
    virtual void SetTextureOffset(const TextureOffset& offset);
    // The mesh type's offset, or none without a mesh.
    virtual std::optional<TextureOffset> GetTextureOffset() const;

    RV3EntitySpriteMesh* GetMesh() const { return m_mesh.get(); }
    RV3EntityGUISpriteType* GetSpriteType() const;

private:
    std::unique_ptr<RV3EntitySpriteMesh> m_mesh;
};
