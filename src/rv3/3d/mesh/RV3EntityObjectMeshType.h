#pragma once
// The type of object meshes (class "objectmesh"): the static indexed meshes of
// units, buildings, props and ground cover. It holds the vertex maps, the
// 16-bit triangle indices (a tail of shadow triangles at the end) and the
// layers, runs of the index list that entities draw one range at a time. It
// answers 'OBJM', then what its base type answers.
//
// Definition keys, each single key found from the first child (order-free):
//   numfaces (or numpolys), indices (3 x faces shorts), numvertices,
//   numshadowpolys, layer (repeated: six integers, see RV3MeshLayer),
//   vertexmap (repeated; kept when its count is the vertex count), and only
//   when no map was kept the older vertices / normals / uv1 float lists.
// Indices naming a vertex the mesh lacks, or fewer values than the face count
// needs, leave the type without indices (it is then never drawn).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3File;
class RV3SharedIBChunk;

// One "layer" line: where a layer's triangles and shadow triangles lie in the
// index list (positions in indices, counts in triangles) and the bones its
// vertices use.
struct RV3MeshLayer {
    int32_t firstIndex = 0;
    int32_t triangleCount = 0;
    int32_t shadowFirstIndex = 0;
    int32_t shadowTriangleCount = 0;
    int32_t firstBone = 0;
    int32_t lastBone = 0;
    std::unique_ptr<float[]> bounds;  // six floats once stored, or null
};

class RV3EntityObjectMeshType : public RV3EntityMeshType {
public:
    // Reads the keys above after the mesh type's own.
    RV3EntityObjectMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Flushes the geometry and drops the parameters' textures.
    ~RV3EntityObjectMeshType() override;

    // A new object mesh drawing every layer.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassOBJM || RV3EntityMeshType::IsA(classId);
    }

    // Fills the stream caches the shader needs and the index chunk; 1 when
    // both are on the device, 0 when something is missing or will not fit.
    int CacheGeometry(bool rebuild, RV3Shader* shader) override;
    // Releases the index chunk and the stream caches; 1.
    int FlushGeometry() override;

    // Whole-mesh bounds (min x, max x, min y, max y, min z, max z); with
    // store they are kept and answered from then on. 0 without out.
    virtual int GetBounds(float* out, bool store);
    // The union of the bounds of layers first..last; the empty box when
    // first > last. Raises for a layer that does not exist.
    virtual int GetLayerRangeBounds(uint32_t first, uint32_t last, float* out);
    // One layer's bounds (layer 0 of a type without layers: the whole mesh).
    // Raises for a layer that does not exist and when there are no indices.
    virtual int GetLayerBounds(uint32_t layer, float* out, bool store);

    // Writes the type as an entity definition (class "objectmesh") under the
    // name, or the type's own name when that is empty.
    void WriteXnt(RV3File& file, const std::string& name) const;

    // Whether every index names a vertex of the mesh (true without indices).
    bool IndicesInRange() const;
    // 3 x faceCount with indices, else 0.
    uint32_t IndexCount() const;

    int32_t                                   vertexCount = 0;
    int32_t                                   shadowPolyCount = 0;
    int32_t                                   faceCount = 0;
    std::unique_ptr<uint16_t[]>               indices;               // 3 x faceCount, or null
    RV3SharedIBChunk*                         indexChunk = nullptr;  // one reference held, or null
    std::vector<std::unique_ptr<RV3MeshLayer>> layers;
    RV3VertexMapList                          vertexMaps;
    RV3VertexStreamCacheList                  streamCaches;
    std::unique_ptr<float[]>                  bounds;  // six floats once stored, or null

private:
    void ReadDefinition(RV3ConfigNode& definition);
    void ReadIndices(RV3ConfigNode& definition);
    void ReadLayers(RV3ConfigNode& definition);
    void ReadVertexMaps(RV3ConfigNode& definition);
    // Builds the older position / normal / texcoord maps from float lists.
    void ReadLegacyMaps(RV3ConfigNode& definition);
    // Widens out over the vertices the count indices of list name (the first count vertices when list is null).
    void AddVertexBounds(float* out, const uint16_t* list, uint32_t count) const;
};

// Registered under "objectmesh".
using RV3EntityObjectMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>;
