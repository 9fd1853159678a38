#pragma once
// One named array of per-vertex data of a mesh (positions, normals, texture
// coordinates, packed colours ...), each vertex holding `dimensions` 32-bit
// values. Mesh types keep their geometry as a list of these; stream caching
// interleaves them into the layout a shader's vertex stream declares, matching
// each stream element to a map by its vertex-map id (the element's `kind`).
//
// Text form, as read from a "vertexmap" child of a definition:
//   <vertexmap name="N" [id="I"] usage="U" dimensions="D" type="float|uint"
//              encoding="base64" numvals="V">payload</vertexmap>
// The configuration node decodes the payload; colour maps (usage 10) hold
// unsigned packed colours, every other map floats.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RV3ConfigNode;
struct RV3ShaderVertexElement;

class RV3VertexMap {
public:
    // Declaration usage of colour maps, whose values are packed colours.
    static constexpr int32_t kUsageColor = 10;

    RV3VertexMap() = default;
    // A map of that name, id, usage and dimensions, zeroed for count vertices.
    RV3VertexMap(std::string name, int32_t id, int32_t usage, int32_t dimensions, int32_t count);
    // The defaults, then Load(node).
    explicit RV3VertexMap(RV3ConfigNode& node);

    // Reads the map from the node's current child: 1 with data, 0 when an
    // attribute is missing; raises when the values cannot be read.
    int32_t Load(RV3ConfigNode& node);
    // Copies count values from entry dimensions x vertex + first on (clipped to the data).
    void SetValues(int32_t vertex, int32_t first, const void* values, int32_t count);
    // Sizes the data for count vertices of the map's dimensions, zeroed.
    void Allocate(int32_t vertexCount);
    // Vertex v's values start here (as floats or as packed colours).
    float* FloatData() { return reinterpret_cast<float*>(data.get()); }
    uint32_t* UintData() { return data.get(); }
    bool HasData() const { return data != nullptr; }

    std::string name;
    int32_t     id = 0;
    int32_t     usage = 0;
    int32_t     dimensions = 1;
    int32_t     count = 0;
    std::unique_ptr<uint32_t[]> data;  // count x dimensions values, or null
};

using RV3VertexMapList = std::vector<std::unique_ptr<RV3VertexMap>>;

// The first map of the list with that vertex-map id, or null.
RV3VertexMap* FindVertexMap(const RV3VertexMapList& maps, int32_t id);
// The first map that feeds the element: same non-zero id; or, for id 0 on
// both sides, the same usage or the same (case-sensitive) name.
RV3VertexMap* FindVertexMapForElement(const RV3VertexMapList& maps, const RV3ShaderVertexElement& element);
