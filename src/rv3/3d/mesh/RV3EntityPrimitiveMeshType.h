#pragma once
// The type of primitive meshes (class "primitivemesh"): meshes whose geometry
// the engine generates instead of reading it. A definition names a kind and a
// diffuse colour; the vertex maps are made the first time the type's geometry
// is cached and stay for the type's life. Only the plane is generated (the
// world scene's shadow plane); the other kinds are accepted and stay empty.
// It answers 'PRIM', then what its base type answers.
//
// Definition keys, after the mesh type's:
//   "primitivetype"  "plane", "torus", "parabola" or "wirebox" (any case); anything else is a plane
//   "diffuseclr"     "#" and 3, 4, 6 or 8 hexadecimal digits, or up to four floats r g b a over 1

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMesh.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3SharedIBChunk;

class RV3EntityPrimitiveMeshType : public RV3EntityMeshType {
public:
    // Kinds a definition can name ("primitivetype").
    static constexpr int32_t kPlane = 0;
    static constexpr int32_t kTorus = 1;
    static constexpr int32_t kParabola = 2;
    static constexpr int32_t kWirebox = 3;

    // Reads "primitivetype" and "diffuseclr" when a definition is given.
    RV3EntityPrimitiveMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Flushes, then frees the maps, caches, indices and the index chunk's reference.
    ~RV3EntityPrimitiveMeshType() override;

    // A new primitive mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // Generates the maps on the first call, fills the stream caches and, for
    // indexed formats, the index chunk; marks the shader prepared. 1 or 0.
    int CacheGeometry(bool rebuild, RV3Shader* shader) override;
    // Drops the stream caches and unplaces the index chunk (its reference is kept); 1.
    int FlushGeometry() override;

    // The 1 x 1 plane in x-z at y = 0 as a strip of two triangles, when columns equals rows; 1.
    int GeneratePlane(int32_t columns, int32_t rows);
    // Alpha, red, green, blue from the high byte down, each component x 255 truncated (clamped to a byte).
    static uint32_t PackColor(const float rgba[4]);
    // The kind of a "primitivetype" word (any case); the plane for unknown words.
    static int32_t ParseKind(const std::string& text);

    // Index data for indexed formats, for types built in code (no key fills it).
    void SetIndices(std::vector<uint16_t> indices, int32_t primitiveCount);

    int32_t GetKind() const { return m_kind; }
    const float* GetDiffuseColor() const { return m_diffuseColor; }
    int32_t GetPrimitiveCount() const { return m_primitiveCount; }
    int32_t GetVertexCount() const { return m_vertexCount; }
    const RV3VertexMapList& GetVertexMaps() const { return m_vertexMaps; }
    const RV3VertexStreamCacheList& GetStreamCaches() const { return m_streamCaches; }
    RV3SharedIBChunk* GetIndexChunk() const { return m_indexChunk; }

private:
    // Creates and fills the index chunk when it is missing or unplaced; false when it cannot be.
    bool CacheIndices();

    int32_t                  m_primitiveCount = 0;
    std::vector<uint16_t>    m_indices;                // empty: none
    RV3SharedIBChunk*        m_indexChunk = nullptr;   // one reference held, or null
    int32_t                  m_vertexCount = 0;
    RV3VertexMapList         m_vertexMaps;
    RV3VertexStreamCacheList m_streamCaches;
    int32_t                  m_kind = kPlane;
    float                    m_diffuseColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Registered under "primitivemesh".
using RV3EntityPrimitiveMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityPrimitiveMeshType>;
