#pragma once
// A terrain patch: one tile of the terrain engine's grid. Its type holds the
// data (heights, splat, normals); the patch holds what drawing needs: its grid
// position, the triangle list split into batches by texture set, vertex maps
// ("position", "normal", "splat"), the vertex buffers made from them per
// shader, an index chunk of the shared index buffer, links to its four
// neighbours and the two triangle trees of its tessellation.
//
// Stored tessellation record of the binary map file (little-endian):
//   i8 batch count n; n times: 3 texture bytes, u32 mask, u16 first index,
//   u16 triangle count
//   u32 index count c, c u16 indices
//   u32 vertex count v, v u16 vertex offsets (j * (W * B/8) + i)

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/terrain/RV3TerrainTriNode.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/entities/RV3EntityBase.h"

class RV3EntityTerrainPatchType;
class RV3File;
class RV3Shader;
class RV3SharedIBChunk;
class RV3TerrainEngine;

// One draw call of a patch: the texture set it blends and its triangles.
struct RV3TerrainBatch {
    std::unique_ptr<uint8_t[]> textures;       // one index per texture slot; an empty slot holds 0
    uint32_t                   mask = 0;       // bit 0, and bit t + 1 for every texture t of the batch
    uint32_t                   firstIndex = 0; // in the patch's index array
    uint32_t                   triangleCount = 0;
    uint32_t*                  listStart = nullptr;  // triangle offsets, only while batches are filled
    uint32_t*                  listEnd = nullptr;
};

class RV3EntityTerrainPatch : public RV3EntityBase {
public:
    // Neighbour slots.
    enum Neighbour { kPrevColumn = 0, kPrevRow = 1, kNextColumn = 2, kNextRow = 3 };
    // Vertex-map ids of the three maps a patch draws from.
    static constexpr int32_t kPositionMapId = 1;
    static constexpr int32_t kNormalMapId = 4;
    static constexpr int32_t kSplatMapId = 6;

    // Counts 0, threshold 1, dirty, not visible, two single roots owned by this patch.
    explicit RV3EntityTerrainPatch(RV3EntityBaseType* type);
    // Frees the arrays, the index chunk, the vertex buffers and both trees; does not unlink neighbours.
    ~RV3EntityTerrainPatch() override;

    RV3EntityTerrainPatchType* GetPatchType() const;
    // The engine of the type, or null.
    RV3TerrainEngine* GetEngine() const;

    // Reads the stored tessellation record laid out above. A record reaching
    // outside its own lists or the patch's grid raises RV3Exception and leaves the patch as it was.
    void ReadTessellation(RV3File& file);
    // Writes the stored tessellation record; false (nothing written) when a batch's
    // first index or triangle count does not fit the record's 16-bit fields.
    bool WriteTessellation(RV3File& file) const;
    // Vertex maps from the stored vertex offsets; clears the dirty flag; true.
    bool RebuildFromStored();
    // Makes the patch drawable with the shader (vertex buffers, index chunk).
    bool PrepareForShader(bool force, RV3Shader* shader);
    bool IsPreparedFor(RV3Shader* shader) const;
    // Releases the index chunk and the vertex buffers; maps, indices and batches stay; true.
    bool ReleaseBuffers();
    void MarkDirty() { dirty = 1; }
    uint8_t GetSplat(uint32_t i, uint32_t j) const;
    // Frees every batch; the next rebuild makes new batch sets.
    void FreeBatches();
    // Sets the sample here and in every neighbour sharing the vertex.
    void SetHeight(uint32_t i, uint32_t j, int32_t v);
    // The first triangle in index order that the line crosses; out = (map x, map y, height).
    bool IntersectRay(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction,
                      gfx9::D3DXVECTOR3& out) const;

    // Batch sets from the type's textures vector; nothing when batches exist.
    void BuildBatchSets();
    // Splits the emitted triangle list into the batches and writes the index array
    // (vertex textures from the emitted vertex list of vertexCount pairs).
    void FillBatches(const uint16_t* indexList, uint32_t indexCount);
    // As above with the vertex list given: vertex k's texture is the splat entry
    // at (vertexList[2k], vertexList[2k + 1]).
    void FillBatches(const uint16_t* indexList, uint32_t indexCount, const int32_t* vertexList,
                     uint32_t vertexListCount);
    // Vertex maps from the emitted vertex list of (i, j) pairs.
    void BuildStreams(const int32_t* vertexList, uint32_t vertexCount);
    // Vertex maps from the stored vertex offsets.
    void BuildStreamsFromOffsets();

    // Makes both trees single roots again, unlinking the neighbours' trees first when asked.
    void Reset(bool unlinkNeighbours);
    // Unlinks the patch from its four neighbours and frees the trees' children.
    void Detach();
    // Splits the trees where the error bytes and the texture indices ask; true.
    bool Tessellate();
    // Emits the leaves into the shared scratch lists; sets the vertex and index counts.
    void BuildLists();
    // Line-list emission of the leaves (six indices a leaf) into the shared scratch lists.
    void BuildLineLists();
    // The shared scratch of the last emission: vertexCount (i, j) pairs and indexCount indices.
    static const int32_t* EmittedVertexList();
    static const uint16_t* EmittedIndexList();
    // Vertex offsets of the emitted vertex list.
    void BuildVertexOffsets();
    // Batch sets, lists, streams, batches; clears dirty; true.
    bool Rebuild();
    // Batch sets, lists, vertex offsets, batches (the stored record's data); clears dirty; true.
    bool RebuildLists();
    bool Split(RV3TerrainTriNode* node);
    bool CreateChildren(RV3TerrainTriNode* node);
    void FreeChildren(RV3TerrainTriNode* node);
    // Clears every link of node and its descendants that points into the patch.
    static void UnlinkFrom(RV3TerrainTriNode* node, const RV3EntityTerrainPatch* patch);
    // Links two trees meeting at a patch border, splitting the coarser side.
    static void StitchEdge(RV3TerrainTriNode* a, RV3TerrainTriNode* b);

    // Replaces the vertex maps by count vertices, vertexAt giving each one's (i, j) (false: left zero).
    void BuildMaps(uint32_t count, const std::function<bool(uint32_t, uint32_t&, uint32_t&)>& vertexAt);
    // The texture index of entry `index` of the vertex list, 0 outside it.
    uint8_t VertexTexture(uint16_t index, const int32_t* vertexList, uint32_t vertexListCount) const;

    uint32_t                           column = 0;
    uint32_t                           row = 0;
    RV3TerrainTriNode                  rootA;
    RV3TerrainTriNode                  rootB;
    uint8_t                            visible = 0;
    uint32_t                           varianceThreshold = 1;
    uint8_t                            dirty = 1;
    uint32_t                           vertexCount = 0;
    uint32_t                           indexCount = 0;
    uint32_t                           vertexOffsetCapacity = 0;
    uint32_t                           indexCapacity = 0;
    std::unique_ptr<uint16_t[]>        indices;
    std::unique_ptr<uint16_t[]>        vertexOffsets;
    RV3SharedIBChunk*                  indexChunk = nullptr;  // one reference held, or null
    RV3VertexMapList                   vertexMaps;
    RV3VertexStreamCacheList           vertexBuffers;
    std::unordered_set<RV3Shader*>     preparedShaders;
    std::vector<RV3TerrainBatch>       batches;  // the batch count is its size
    RV3EntityTerrainPatch*             neighbours[4] = {nullptr, nullptr, nullptr, nullptr};  // not owned
};
