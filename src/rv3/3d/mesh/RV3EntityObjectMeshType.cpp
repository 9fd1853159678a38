/*
 * Holds a static indexed mesh: reads it from a definition, makes its device copies, measures its
 * bounds and writes it out again. The counts, indices, layers and vertex maps in memory are the
 * source for all of this, and flushing the device copies leaves them in place. Reading is lenient:
 * unusable indices or maps are dropped without an exception, and later steps cope with their
 * absence or report failure. Layer runs are kept as they were read, so whoever uses them has to
 * limit them to the index list. Boxes are worked out on demand and can be stored for later calls.
 */
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/shader/RV3ShaderValueTables.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

// Vertex-map id whose values are packed colours, written as "uint".
constexpr int32_t kColorMapId = 11;

// The older float-list keys, in the order their maps are built.
struct LegacyMapRow {
    // The key is what is searched for in the definition; the name is what the finished map is
    // called.
    const char* key;
    const char* name;
    int32_t     id;
    int32_t     usage;
    int32_t     dimensions;
};
// Each row stands alone, so a definition may have any of the three. A row needs dimensions x
// vertices floats: 100 vertices take 300 for "vertices" and 200 for "uv1".
constexpr LegacyMapRow kLegacyMaps[] = {
    {"vertices", "position", 1, 3, 3},
    {"normals", "normal", 4, 3, 3},
    {"uv1", "texcoord", 6, 5, 2},
};

// The box starts inside out, with each minimum above each maximum, so that the first value
// compared replaces both. If nothing is added it stays that way, which is how an empty result can
// be recognised.
void SetEmptyBox(float* out) {
    for (int axis = 0; axis < 3; ++axis) {
        out[2 * axis] = FLT_MAX;
        out[2 * axis + 1] = -FLT_MAX;
    }
}

// Works on pairs of minimum and maximum for each axis. Adding a box that is still inside out
// changes nothing, so layers without vertices do no harm to the union.
void WidenBox(float* out, const float* box) {
    for (int axis = 0; axis < 3; ++axis) {
        out[2 * axis] = std::min(out[2 * axis], box[2 * axis]);
        out[2 * axis + 1] = std::max(out[2 * axis + 1], box[2 * axis + 1]);
    }
}

// Reads one integer key found from the first child; the target keeps its value when absent.
bool ReadInt(RV3ConfigNode& definition, const char* key, int32_t& out) {
    // Starting from the first child makes the order of the keys irrelevant. The result tells
    // whether the key was present, which is what the choice between two key names depends on.
    definition.Rewind();
    if (!definition.FindChild(key)) return false;
    definition.GetChildInts(&out, 1);
    return true;
}

std::string UndefinedLayerMessage(int64_t layer, const RV3EntityBaseType& type) {
    return "Cannot calculate bounds for undefined layer. (" + std::to_string(layer) + ", " + type.GetClassName() +
           ", " + type.GetTypeName() + ")";
}

void WriteText(RV3File& file, const std::string& text) { file.WriteStringRaw(text); }

// Base64 straight to the file: payloads run far past any formatting buffer.
void WriteBase64(RV3File& file, const void* bytes, std::size_t count) {
    // An empty vector may have a null data pointer, so nothing is encoded or written for it.
    if (count == 0) return;
    std::size_t length = 0;
    const std::unique_ptr<char[]> text = Base64EncodeAlloc(static_cast<const uint8_t*>(bytes), count, length);
    file.WriteRaw(static_cast<uint32_t>(length), text.get());
}

}  // namespace

RV3EntityObjectMeshType::RV3EntityObjectMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    // Without a definition the type starts empty, and code can fill its public members instead.
    if (definition != nullptr) ReadDefinition(*definition);
}

// While this destructor runs, FlushResources reaches this type's own FlushGeometry.
RV3EntityObjectMeshType::~RV3EntityObjectMeshType() { FlushResources(); }

std::unique_ptr<RV3EntityBase> RV3EntityObjectMeshType::CreateInstance() {
    return std::make_unique<RV3EntityObjectMesh>(this);
}

// The order matters: the counts come first because the indices are checked against both of them
// and each map against the vertex count. The older float lists are a fallback for when no
// "vertexmap" was kept.
void RV3EntityObjectMeshType::ReadDefinition(RV3ConfigNode& definition) {
    if (!ReadInt(definition, "numfaces", faceCount)) ReadInt(definition, "numpolys", faceCount);
    ReadInt(definition, "numvertices", vertexCount);
    ReadInt(definition, "numshadowpolys", shadowPolyCount);
    // Counts size arrays and draw ranges: keep them where they cannot reach past the data.
    faceCount = std::max(faceCount, 0);
    // Negative counts become 0 here, where the morph mesh type would refuse the definition.
    vertexCount = std::max(vertexCount, 0);
    // The face count must have been raised to 0 by now, since std::clamp is undefined when its
    // upper limit lies below the lower one.
    shadowPolyCount = std::clamp(shadowPolyCount, 0, faceCount);

    ReadIndices(definition);
    ReadLayers(definition);
    ReadVertexMaps(definition);
    if (vertexMaps.empty()) ReadLegacyMaps(definition);
    definition.Rewind();
}

// Leaves indices null when the key is missing, the list is too short, the values cannot be read or
// one is out of range. The type then still exists, but CacheGeometry fails, HitTest finds nothing,
// GetLayerBounds raises an exception for its layers and WriteXnt leaves the face data out.
void RV3EntityObjectMeshType::ReadIndices(RV3ConfigNode& definition) {
    definition.Rewind();
    if (faceCount == 0 || !definition.FindChild("indices")) return;
    // Computed in 64 bits, as 1,000,000,000 faces would need 3,000,000,000 indices, more than a
    // signed 32-bit integer holds.
    const int64_t needed = 3 * int64_t{faceCount};
    // The node must hold every index before room is set aside for them.
    if (definition.CurrentChild()->ValueCount() < needed) return;
    auto values = std::make_unique<int16_t[]>(static_cast<std::size_t>(needed));
    if (definition.GetChildShorts(values.get(), static_cast<int32_t>(needed)) != 1) return;
    indices = std::make_unique<uint16_t[]>(static_cast<std::size_t>(needed));
    // Copying the bytes keeps the bit patterns, so a value read as -1 becomes index 65,535.
    std::memcpy(indices.get(), values.get(), static_cast<std::size_t>(needed) * sizeof(uint16_t));
    // An index past the vertices would send draws and ray tests outside the maps.
    if (!IndicesInRange()) indices.reset();
}

void RV3EntityObjectMeshType::ReadLayers(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("layer")) {
        auto layer = std::make_unique<RV3MeshLayer>();
        // The six numbers are the layer's index run, its shadow run and its bone range, in the
        // order WriteXnt writes them. None is checked here: DrawRun refuses a run outside the list
        // and GetLayerBounds cuts it to fit.
        definition.Scan("%d %d %d %d %d %d", &layer->firstIndex, &layer->triangleCount, &layer->shadowFirstIndex,
                        &layer->shadowTriangleCount, &layer->firstBone, &layer->lastBone);
        layers.push_back(std::move(layer));
    }
}

void RV3EntityObjectMeshType::ReadVertexMaps(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("vertexmap")) {
        auto map = std::make_unique<RV3VertexMap>();
        // Maps of any other length are dropped, so the ones read here all have one entry per
        // vertex and can share the index list.
        if (map->Load(definition) == 1 && map->HasData() && map->count == vertexCount)
            vertexMaps.push_back(std::move(map));
    }
}

void RV3EntityObjectMeshType::ReadLegacyMaps(RV3ConfigNode& definition) {
    for (const LegacyMapRow& row : kLegacyMaps) {
        definition.Rewind();
        if (!definition.FindChild(row.key)) continue;
        const int64_t needed = int64_t{row.dimensions} * vertexCount;
        // A list that is too short is skipped as a whole, so no map is built with part of its
        // values missing. Extra values are ignored.
        if (vertexCount == 0 || definition.CurrentChild()->ValueCount() < needed) continue;
        auto map = std::make_unique<RV3VertexMap>(row.name, row.id, row.usage, row.dimensions, vertexCount);
        definition.GetChildFloats(map->FloatData(), static_cast<int32_t>(needed));
        vertexMaps.push_back(std::move(map));
    }
}

// Gives 0 when there is no index array, so loops that run up to this count need no null test of
// their own.
uint32_t RV3EntityObjectMeshType::IndexCount() const {
    return indices ? 3u * static_cast<uint32_t>(std::max(faceCount, 0)) : 0u;
}

bool RV3EntityObjectMeshType::IndicesInRange() const {
    const uint32_t count = IndexCount();
    // With no indices the loop does not run and the answer is true, so CacheGeometry has to test
    // for a missing array separately.
    for (uint32_t i = 0; i < count; ++i)
        if (static_cast<int32_t>(indices[i]) >= vertexCount) return false;
    return true;
}

// Gets the device copies ready for one shader. The base class is called last, after streams and
// indices have succeeded, so a failure on the way returns 0 without reaching it.
int RV3EntityObjectMeshType::CacheGeometry(bool rebuild, RV3Shader* shader) {
    if (rebuild) FlushGeometry();
    RV3RenderHost* render = GetRenderHost();
    if (render == nullptr || render->GetDevice() == nullptr || shader == nullptr) return 0;
    if (shader->SelectMethod() != 1) return 0;
    // This comes after SelectMethod, so the shader has its method selected even when there is
    // nothing left to cache.
    if (IsShaderPrepared(shader->GetId())) return 1;

    const std::string name = GetResourceName();
    if (CacheVertexStreams(GetRenderHost(), shader->Streams(), streamCaches, vertexMaps, false, name) != 1) return 0;

    // Taken from faceCount and not from IndexCount, which would be 0 without the array: a chunk
    // already on the device is then still measured against the real need.
    const uint32_t count = 3u * static_cast<uint32_t>(std::max(faceCount, 0));
    if (indexChunk != nullptr && indexChunk->GetCount() < count) DropIndexChunk(indexChunk);
    // A cached chunk of sufficient size is enough, even when the array in memory is gone, so this
    // test stands before the one for indices.
    if (indexChunk != nullptr && indexChunk->IsCached()) return RV3EntityMeshType::CacheGeometry(rebuild, shader);
    // Types built in code are not checked while reading, so the range check is repeated here.
    if (!indices || faceCount == 0 || !IndicesInRange()) return 0;

    if (!FillIndexChunk(GetRenderHost(), indexChunk, indices.get(), count, name)) return 0;
    return RV3EntityMeshType::CacheGeometry(rebuild, shader);
}

// Releases device copies alone. The arrays and any stored boxes remain, so CacheGeometry can fill
// new chunks from them.
int RV3EntityObjectMeshType::FlushGeometry() {
    DropIndexChunk(indexChunk);
    ReleaseStreamCaches(streamCaches);
    return RV3EntityMeshType::FlushGeometry();
}

// Widens a box that the caller has already set up, normally with SetEmptyBox. With a list, count
// is the number of indices to follow; with null, vertices 0 to count - 1 are taken.
void RV3EntityObjectMeshType::AddVertexBounds(float* out, const uint16_t* list, uint32_t count) const {
    if (vertexCount == 0) return;
    for (const auto& map : vertexMaps) {
        // The id is tested as well as the usage because the "position" map built from the older
        // keys has id 1 but usage 3. If several maps qualify, the box covers them all.
        if (!map->HasData() || map->count != vertexCount || (map->id != 1 && map->usage != 0)) continue;
        // A map with two dimensions leaves the third axis of the box untouched, and a fourth
        // component is ignored.
        const int32_t axes = std::min(map->dimensions, 3);
        const float* values = map->FloatData();
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t vertex = list != nullptr ? list[i] : static_cast<int32_t>(i);
            // Indices set by code may point past the vertices; those are left out of the box.
            if (vertex >= vertexCount) continue;
            const float* v = values + static_cast<std::size_t>(map->dimensions) * static_cast<std::size_t>(vertex);
            for (int32_t k = 0; k < axes; ++k) {
                out[2 * k] = std::min(out[2 * k], v[k]);
                out[2 * k + 1] = std::max(out[2 * k + 1], v[k]);
            }
        }
    }
}

int RV3EntityObjectMeshType::GetBounds(float* out, bool store) {
    if (out == nullptr) return 0;
    // A stored box is returned without looking at the vertices again, so code that changes the
    // maps must also reset it.
    if (bounds) {
        std::memcpy(out, bounds.get(), 6 * sizeof(float));
        return 1;
    }
    SetEmptyBox(out);
    // Every vertex counts here, including those used by shadow triangles or by no triangle.
    AddVertexBounds(out, nullptr, static_cast<uint32_t>(vertexCount));
    if (store) {
        bounds = std::make_unique<float[]>(6);
        std::memcpy(bounds.get(), out, 6 * sizeof(float));
    }
    return 1;
}

// Measures the vertices that one layer's ordinary triangles use; its shadow run is not included.
// An unknown layer or a missing index list raises an exception, unlike a null out, which returns
// 0.
int RV3EntityObjectMeshType::GetLayerBounds(uint32_t layer, float* out, bool store) {
    if (out == nullptr) return 0;
    // A type without layers acts as if it had a single layer 0 that covers the whole mesh.
    if (layer == 0 && layers.empty()) return GetBounds(out, store);
    if (layer >= layers.size()) RV3_THROW(RV3Exception, UndefinedLayerMessage(layer, *this), "3d\\RV3EntityObjectMesh");
    if (!indices)
        RV3_THROW(RV3Exception,
                  "Indices must be cached to calculate layer bounds. (" + GetClassName() + " " + GetTypeName() + ")",
                  "3d\\RV3EntityObjectMesh");
    RV3MeshLayer& entry = *layers[layer];
    if (entry.bounds) {
        std::memcpy(out, entry.bounds.get(), 6 * sizeof(float));
        return 1;
    }
    SetEmptyBox(out);
    // Layer fields come from files: only the part of the run inside the index list counts.
    const int64_t total = IndexCount();
    const int64_t first = std::clamp<int64_t>(entry.firstIndex, 0, total);
    // The lower limit is first, so a negative triangle count gives an empty run and not a negative
    // length. With 30 indices, a layer of 4 triangles from index 24 would end at 36; it is cut to
    // 30, which leaves 6 indices to measure.
    const int64_t end = std::clamp<int64_t>(int64_t{entry.firstIndex} + 3 * int64_t{entry.triangleCount}, first, total);
    AddVertexBounds(out, indices.get() + first, static_cast<uint32_t>(end - first));
    if (store) {
        entry.bounds = std::make_unique<float[]>(6);
        std::memcpy(entry.bounds.get(), out, 6 * sizeof(float));
    }
    return 1;
}

int RV3EntityObjectMeshType::GetLayerRangeBounds(uint32_t first, uint32_t last, float* out) {
    if (out == nullptr) return 0;
    SetEmptyBox(out);
    // A reversed range is not an error: the caller gets the inside-out empty box and 1.
    if (first > last) return 1;
    // The counter has 64 bits because last may be 4,294,967,295, the wrapped value that a mesh
    // without layers carries; a 32-bit counter could never pass it.
    for (uint64_t layer = first; layer <= last; ++layer) {
        // A layer equal to the number of layers is let through on purpose of the next call:
        // GetLayerBounds answers layer 0 of a type without layers with the whole mesh and raises
        // the same message otherwise.
        if (layer > layers.size())
            RV3_THROW(RV3Exception, UndefinedLayerMessage(static_cast<int64_t>(layer), *this),
                      "3d\\RV3EntityObjectMesh");
        float box[6];
        // Each layer's box is stored, so asking for overlapping ranges measures a layer once.
        GetLayerBounds(static_cast<uint32_t>(layer), box, true);
        WidenBox(out, box);
    }
    return 1;
}

// Writes the mesh under the keys that ReadDefinition looks for. An empty name falls back on the
// type's own name.
void RV3EntityObjectMeshType::WriteXnt(RV3File& file, const std::string& name) const {
    WriteText(file, "<entity>\n\t<class>objectmesh</class>\n");
    WriteText(file, "\t<type>" + (name.empty() ? GetTypeName() : name) + "</type>\n\n");
    WriteText(file, "\t<numvertices>" + std::to_string(vertexCount) + "</numvertices>\n\n");
    for (const auto& layer : layers) {
        WriteText(file, "\t<layer type=\"stringlist\">" + std::to_string(layer->firstIndex) + ", " +
                            std::to_string(layer->triangleCount) + ", " + std::to_string(layer->shadowFirstIndex) +
                            ", " + std::to_string(layer->shadowTriangleCount) + ", " +
                            std::to_string(layer->firstBone) + ", " + std::to_string(layer->lastBone) + "</layer>\n");
    }
    // The face count is written together with the indices, so a type without them reads back with
    // no faces.
    if (indices) {
        WriteText(file, "\t<numpolys>" + std::to_string(faceCount) + "</numpolys>\n");
        // Without the count a read-back type would draw its shadow tail in every pass.
        if (shadowPolyCount != 0)
            WriteText(file, "\t<numshadowpolys>" + std::to_string(shadowPolyCount) + "</numshadowpolys>\n");
        WriteText(file, "\t<indices type=\"short\" encoding=\"base64\" numvals=\"" + std::to_string(IndexCount()) +
                            "\">");
        // Indices go out little-endian whatever the host order.
        std::vector<uint8_t> bytes(2 * static_cast<std::size_t>(IndexCount()));
        for (std::size_t i = 0; i < IndexCount(); ++i) {
            // The low byte goes first: index 0x1234 is written as 34 12.
            bytes[2 * i] = static_cast<uint8_t>(indices[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(indices[i] >> 8);
        }
        WriteBase64(file, bytes.data(), bytes.size());
        WriteText(file, "</indices>\n\n");
    }
    for (const auto& map : vertexMaps) {
        // The multiplication is done in 64 bits, and a negative count is taken as 0 so that the
        // size of the byte array below cannot go wrong.
        const int64_t values = int64_t{map->dimensions} * std::max(map->count, 0);
        WriteText(file, "\t<vertexmap name=\"" + map->name + "\" usage=\"" + DeclUsageName(map->usage) +
                            "\" dimensions=\"" + std::to_string(map->dimensions) + "\" type=\"" +
                            (map->id == kColorMapId ? "uint" : "float") + "\" encoding=\"base64\" numvals=\"" +
                            std::to_string(values) + "\">");
        if (map->HasData()) {
            std::vector<uint8_t> bytes(4 * static_cast<std::size_t>(values));
            for (std::size_t i = 0; i < static_cast<std::size_t>(values); ++i) {
                // Each value is handled as its raw 32-bit word, so floats and packed colours take
                // the same path without conversion. The float 1.0 is the word 0x3F800000 and goes
                // out as 00 00 80 3F.
                const uint32_t word = map->data[i];
                for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
            }
            WriteBase64(file, bytes.data(), bytes.size());
        }
        WriteText(file, "</vertexmap>\n\n");
    }
    WriteText(file, "</entity>\n");
}
