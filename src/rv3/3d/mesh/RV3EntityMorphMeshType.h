#pragma once
// The type of morph meshes (class "morphmesh"): animations that blend
// between whole vertex sets. The type holds a cyclic sequence of morph
// states, each a set of vertex maps (usually positions and normals) with a
// duration, the maps every state shares (usually texture coordinates) and
// one index list. Each state's maps are cached for the shader's morph
// streams, the shared maps for its plain streams; the vertex shader blends
// the two states an entity binds. It answers 'MORM', then what its base
// type answers.
//
// Definition keys, after the mesh type's (single keys are found from the
// first child, so their order does not matter):
//   "animlength"   1 float, kept
//   "numvertices"  1 integer: vertices of every map (0 to 65,536)
//   "numfaces"     1 integer ("numpolys" when absent)
//   "indices"      3 x faces 16-bit integers, each below "numvertices"
//   "vertexmap"    repeated, direct children only: shared maps, kept when their count is "numvertices"
//   "uv1"          2 x vertices floats: the shared map "texcoord" when no "vertexmap" was kept
//   "morphstate"   repeated, one state each, in file order:
//       "duration"   1 float, seconds; 0 or less holds the animation on the state
//       "name"       text
//       "vertexmap"  repeated: the state's maps, kept as above
//       "vertices", "normals"  3 x vertices floats each: the maps "position" and "normal"
//                    when the state kept no "vertexmap"
// A definition whose indices are too few or name a vertex past the last is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntityMorphMesh.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3SharedIBChunk;

// One key vertex set of a morph mesh and its device copies.
struct RV3MorphState {
    std::string              name;
    float                    duration = 0.0f;  // seconds
    RV3VertexMapList         maps;
    RV3VertexStreamCacheList caches;  // for the shader's morph streams
};

class RV3EntityMorphMeshType : public RV3EntityMeshType {
public:
    // Reads the keys above when a definition is given; raises RV3Exception for bad indices.
    RV3EntityMorphMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Flushes, then frees states, maps, caches and indices.
    ~RV3EntityMorphMeshType() override;

    // A new morph mesh of this type, at state 0, time 0, animating.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // Caches every state's maps for the morph streams, the shared maps for the
    // plain streams and the index chunk; 1 or 0. Records no prepared shader.
    int CacheGeometry(bool rebuild, RV3Shader* shader) override;
    // Drops every stream cache and forgets the index chunk (its space stays placed); 1.
    int FlushGeometry() override;

    // The first state with that name (any case), or -1.
    int32_t FindState(const std::string& name) const;
    // The last of the unnamed states directly after the named one; -1 when there is none of that name.
    int32_t FindStateRunEnd(const std::string& name) const;

    // The state at index, or null past the last.
    const RV3MorphState* GetState(uint32_t index) const;
    uint32_t GetStateCount() const { return static_cast<uint32_t>(m_states.size()); }
    int32_t GetVertexCount() const { return m_vertexCount; }
    int32_t GetFaceCount() const { return m_faceCount; }
    float GetAnimLength() const { return m_animLength; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const RV3VertexMapList& GetCommonMaps() const { return m_commonMaps; }
    const RV3VertexStreamCacheList& GetCommonCaches() const { return m_commonCaches; }
    RV3SharedIBChunk* GetIndexChunk() const { return m_indexChunk; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    std::unique_ptr<RV3MorphState> ReadState(RV3ConfigNode& node) const;
    void ReadIndices(RV3ConfigNode& definition);
    // Appends every valid "vertexmap" child of the node; whether any was kept.
    bool ReadVertexMaps(RV3ConfigNode& node, RV3VertexMapList& out) const;
    // A map of the vertex count read from the first child of that key, or null without the key.
    std::unique_ptr<RV3VertexMap> ReadLegacyMap(RV3ConfigNode& node, const char* key, const char* name, int32_t id,
                                                int32_t dimensions) const;

    RV3SharedIBChunk*                           m_indexChunk = nullptr;  // one reference held, or null
    std::vector<uint16_t>                       m_indices;               // 3 x faces, or empty
    RV3VertexMapList                            m_commonMaps;
    RV3VertexStreamCacheList                    m_commonCaches;  // for the shader's plain streams
    int32_t                                     m_vertexCount = 0;
    int32_t                                     m_faceCount = 0;
    float                                       m_animLength = 0.0f;  // read; nothing uses it
    std::vector<std::unique_ptr<RV3MorphState>> m_states;
};

// Registered under "morphmesh".
using RV3EntityMorphMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityMorphMeshType>;
