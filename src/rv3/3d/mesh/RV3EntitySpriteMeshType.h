#pragma once
// The type of sprite meshes (class "spritemesh"): a textured unit quad in the
// x-y plane showing one rectangle of a texture. The type holds the texture's
// size in pixels, the rectangle's texture coordinates, the quad's centre and
// the quad's four vertices (fixed vertex format, position and one 2D texture
// coordinate, 20 bytes each) in a chunk of the shared vertex buffer. It
// answers 'SPRM', then what a mesh type answers.
//
// Definition keys, after the mesh type's:
//   "texturewidth", "textureheight"  the texture's size in pixels (512 each);
//   "texturecoord"     four expressions us vs ue ve (0 0 1 1);
//   "texturecoordpxl"  four expressions xs ys xe ye in pixels, divided by the
//                      texture's size; read only without "texturecoord".
// The expressions are evaluated once, without variables.
//
// Type properties: 257 and 258 (float accessors) answer 1 and change
// nothing; 259 and 260 (two floats) set the rectangle's start and end and
// flush the type's resources when the value changes.

#include <cstdint>
#include <memory>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3SharedVBChunk;

class RV3EntitySpriteMeshType : public RV3EntityMeshType {
public:
    // Property ids.
    static constexpr int32_t kPropertyQuiet1 = 257;
    static constexpr int32_t kPropertyQuiet2 = 258;
    static constexpr int32_t kPropertyTexCoordStart = 259;
    static constexpr int32_t kPropertyTexCoordEnd = 260;
    // Position and one 2D texture coordinate.
    static constexpr uint32_t kVertexFormat = 258;
    static constexpr uint32_t kVertexSize = 20;

    // Reads the texture keys when a definition is given.
    RV3EntitySpriteMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Flushes, releases the parameters' textures and drops the chunk.
    ~RV3EntitySpriteMeshType() override;

    // A new sprite mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // 257 and 258: 1, nothing stored; others 0.
    int SetFloatProperty(int32_t id, float value) override;
    // 257 and 258: 1, out left alone; others 0.
    int GetFloatProperty(int32_t id, float& out) override;
    // 259 and 260: stores the pair, flushing on a change; 1. Others 0.
    int SetVector2Property(int32_t id, float x, float y) override;

    // Builds the quad unless its chunk is cached (rebuild: flush first), then marks the shader prepared.
    int CacheGeometry(bool rebuild, RV3Shader* shader) override;
    // Gives the chunk's space back (the chunk stays) and empties the prepared shaders; 1.
    int FlushGeometry() override;
    // 1 when the quad's chunk is placed.
    int IsGeometryCached() const;

    // The quad's centre; the chunk keeps the old quad until the next flush and caching.
    void SetQuadOffset(float x, float y);
    // The texture's size in pixels, for types made in code.
    void SetTextureSize(float width, float height) {
        m_textureWidth = width;
        m_textureHeight = height;
    }

    uint32_t GetVertexFormat() const { return m_vertexFormat; }
    RV3SharedVBChunk* GetVertexChunk() const { return m_vertexChunk; }
    float GetTextureWidth() const { return m_textureWidth; }
    float GetTextureHeight() const { return m_textureHeight; }
    const float* GetTexCoordStart() const { return m_texCoordStart; }
    const float* GetTexCoordEnd() const { return m_texCoordEnd; }
    const float* GetQuadOffset() const { return m_quadOffset; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    // The quad's four vertices, a triangle strip, into out (80 bytes).
    void BuildVertices(float out[20]) const;

    uint32_t          m_vertexFormat = kVertexFormat;
    RV3SharedVBChunk* m_vertexChunk = nullptr;  // one reference held
    float             m_textureWidth = 512.0f;
    float             m_textureHeight = 512.0f;
    float             m_texCoordStart[2] = {0.0f, 0.0f};
    float             m_texCoordEnd[2] = {1.0f, 1.0f};
    float             m_quadOffset[2] = {0.0f, 0.0f};
};

// Registered under "spritemesh".
using RV3EntitySpriteMeshPrototype = RV3EntityTypePrototypeOf<RV3EntitySpriteMeshType>;
