#pragma once
// An element that draws any number of textured quads with one draw call per
// shader pass. Its owner fills the quads in the element's local units; the
// group copies them into one dynamic vertex buffer of its own, made again
// only when they no longer fit or the device lost it. Texture and shader come
// from the element machinery (the type's shader and parameters, then the
// element's). Clicks pass through it.
//
// Vertices, six per quad in quad order (top-left, top-right, bottom-left,
// bottom-left, top-right, bottom-right), in the vertex format
//   0x102 (position, one 2D texture coordinate): x y z u v, 20 bytes, or, when the type's "usecolour" is set,
//   0x142 (position, diffuse, one 2D texture coordinate): x y z colour u v, 24 bytes.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3VRect.h"
#include "rv3/gui/RV3EntityGUIElement.h"

class RV3DynamicVBResource;

// One quad: two triangles, six vertices stored as three arrays (144 bytes).
struct RV3SpriteQuad {
    float    position[6][3] = {};  // local units, z always 0
    uint32_t colour[6] = {};       // 0xAARRGGBB
    float    uv[6][2] = {};
};

class RV3EntityGUISpriteGroup : public RV3EntityGUIElement {
public:
    // Keeps the type, which must outlive the entity; no quads, no buffer, dirty, no clip.
    explicit RV3EntityGUISpriteGroup(RV3EntityBaseType* type);
    // Lets go of the vertex buffer.
    ~RV3EntityGUISpriteGroup() override;

    // Uploads the quads when they changed, raising engine text 15 when the buffer cannot be locked; then thinks as an element.
    void Think(float frameMs) override;
    // Draws the uploaded quads, cut to clip when it is set; 0 without device or shader.
    int Draw() override;
    // A new size marks the quads for upload.
    void SetSize(float width, float height) override;
    // Never: clicks pass through a sprite group.
    bool ContainsPoint(const RV3Vector& local) const override;

    // Appends a quad at (x, y), rotated by degrees about its centre; the texture is not rotated.
    void AddSprite(float x, float y, float width, float height, float u, float v, float textureWidth,
                   float textureHeight, float degrees, float red, float green, float blue, float alpha);
    // Appends an unrotated quad between two corners with the texture corners at the matching vertices.
    void AddSpriteRect(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1,
                       float unused, float red, float green, float blue, float alpha);
    // Covers the area with tiles that each show the texture rectangle, in opaque white; the
    // last column and row are cut, with their texture. Tiles of no positive finite size, or
    // too small to move on at that position, add nothing.
    void AddTiledSprites(float x, float y, float width, float height, float tileWidth, float tileHeight, float u,
                         float v, float textureWidth, float textureHeight);
    // Empties the quads: nothing is drawn until new ones are uploaded.
    void ClearSprites();
    // 1 when the buffer holds the current quads (or there are none), 0 when it cannot be locked.
    int UpdateVertexBuffer();
    // True when some quad's box holds the local point, edges included.
    bool QuadsContain(float x, float y) const;

    const std::vector<RV3SpriteQuad>& GetQuads() const { return m_quads; }
    uint32_t GetDrawnCount() const { return m_drawnCount; }
    RV3DynamicVBResource* GetVertexBuffer() const { return m_vertexBuffer; }
    bool IsDirty() const { return m_dirty; }
    // Clipping is on while right - left > 0; owners set it directly.
    RV3VRect& GetClip() { return m_clip; }

private:
    // Whether the type asks for vertex colours.
    bool UsesColour() const;
    // A buffer for the current quads, made when the held one is missing, lost or too small.
    bool EnsureBuffer(uint32_t format, uint32_t vertexSize);
    void WriteVertices(uint8_t* out, bool colour) const;
    void DrawQuads();

    std::vector<RV3SpriteQuad> m_quads;
    uint32_t                   m_drawnCount = 0;
    RV3DynamicVBResource*      m_vertexBuffer = nullptr;  // one reference held
    bool                       m_dirty = true;
    RV3VRect                   m_clip;
};
