/*
 * Turns a definition node into the data of a morph mesh and keeps the device copies made from it.
 * The constructor reads the counts first, because the indices and every vertex map are checked
 * against them, then the states, the index list and the shared maps. Those arrays stay in memory
 * as the source from which CacheGeometry fills stream caches per state, the shared caches and one
 * index chunk. FlushGeometry gives the device side up again, so a later CacheGeometry can rebuild
 * it. Bad counts or indices end construction with an exception, while an unusable vertex map is
 * merely left out.
 */
#include "rv3/3d/mesh/RV3EntityMorphMeshType.h"

#include <utility>

#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

// 16-bit indices reach this many vertices.
constexpr int32_t kMaxVertices = 65536;
// Faces whose index count still fits a 32-bit count.
constexpr int32_t kMaxFaces = INT32_MAX / 3;

// The noreturn mark lets callers use this as the last statement of a check, with no return after
// it.
[[noreturn]] void ThrowBadDefinition(const std::string& message) {
    RV3_THROW(RV3Exception, message, "3D\\RV3EntityMorphMesh");
}

}  // namespace

RV3EntityMorphMeshType::RV3EntityMorphMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    // An exception raised in here means this type's destructor does not run. Nothing is lost by
    // that: no device copy exists yet, and the members free what was read so far.
    if (definition != nullptr) ReadDefinition(*definition);
}

// While this destructor runs, FlushResources reaches this type's own FlushGeometry.
RV3EntityMorphMeshType::~RV3EntityMorphMeshType() { FlushResources(); }

std::unique_ptr<RV3EntityBase> RV3EntityMorphMeshType::CreateInstance() {
    return std::make_unique<RV3EntityMorphMesh>(this);
}

bool RV3EntityMorphMeshType::IsA(uint32_t classId) const {
    return classId == kRV3ClassMORM || RV3EntityMeshType::IsA(classId);
}

void RV3EntityMorphMeshType::ReadDefinition(RV3ConfigNode& definition) {
    definition.Rewind();
    // A key that is absent leaves the member at its initial value, here 0.
    if (definition.FindChild("animlength")) definition.GetChildFloats(&m_animLength, 1);
    definition.Rewind();
    if (definition.FindChild("numvertices")) definition.GetChildInts(&m_vertexCount, 1);
    // Every map is sized from this count and indexed with 16 bits.
    if (m_vertexCount < 0 || m_vertexCount > kMaxVertices)
        ThrowBadDefinition(FormatString("Error loading morph mesh. Vertex count out of range. (Vertices: %d)",
                                        m_vertexCount));
    definition.Rewind();
    bool faces = definition.FindChild("numfaces") != 0;
    if (!faces) {
        // The failed search has moved through the children, so the second key needs its own start
        // from the first child. "numpolys" is looked for when "numfaces" is absent, so "numfaces"
        // wins where both exist.
        definition.Rewind();
        faces = definition.FindChild("numpolys") != 0;
    }
    if (faces) definition.GetChildInts(&m_faceCount, 1);
    if (m_faceCount < 0 || m_faceCount > kMaxFaces)
        ThrowBadDefinition(FormatString("Error loading morph mesh. Face count out of range. (Faces: %d)", m_faceCount));

    // One rewind before the loop, none inside it: each FindChild goes on from the last match, and
    // a rewind there would find the first state again and again. ReadState rewinds the child node
    // it is given, not this one.
    definition.Rewind();
    while (definition.FindChild("morphstate")) m_states.push_back(ReadState(*definition.CurrentChild()));

    ReadIndices(definition);

    // The older "uv1" list is read when no shared "vertexmap" was kept, which includes the case
    // where some were present but all were rejected.
    if (!ReadVertexMaps(definition, m_commonMaps)) {
        std::unique_ptr<RV3VertexMap> texcoord = ReadLegacyMap(definition, "uv1", "texcoord", 6, 2);
        if (texcoord) m_commonMaps.push_back(std::move(texcoord));
    }
    definition.Rewind();
}

// Builds one state from its own node. The vertex count must be known by now, since it decides
// which maps are kept and how large the older arrays are.
std::unique_ptr<RV3MorphState> RV3EntityMorphMeshType::ReadState(RV3ConfigNode& node) const {
    auto state = std::make_unique<RV3MorphState>();
    node.Rewind();
    if (node.FindChild("duration")) node.GetChildFloats(&state->duration, 1);
    node.Rewind();
    if (node.FindChild("name")) node.Scan("%s", &state->name);
    if (!ReadVertexMaps(node, state->maps)) {
        // The older form: whole arrays, decided once so that "normals" does not depend on "vertices".
        std::unique_ptr<RV3VertexMap> positions = ReadLegacyMap(node, "vertices", "position", 1, 3);
        std::unique_ptr<RV3VertexMap> normals = ReadLegacyMap(node, "normals", "normal", 4, 3);
        if (positions) state->maps.push_back(std::move(positions));
        if (normals) state->maps.push_back(std::move(normals));
    }
    node.Rewind();
    return state;
}

// Fills m_indices with exactly three entries per face or raises an exception. Without the key, or
// with no faces, the list stays empty and CacheGeometry succeeds without an index chunk.
void RV3EntityMorphMeshType::ReadIndices(RV3ConfigNode& definition) {
    definition.Rewind();
    if (!definition.FindChild("indices")) return;
    // This cannot overflow, because ReadDefinition has limited the face count: 3 x 715,827,882 is
    // 2,147,483,646, one below the largest 32-bit integer.
    const int32_t wanted = 3 * m_faceCount;
    if (wanted == 0) return;
    // The draws hand these to the device unchecked: a short list or an index
    // past the vertices would have it read beyond the mesh's data. The face
    // count comes from the file too, so the values are counted before room is
    // set aside for them.
    const auto refuse = [&] {
        ThrowBadDefinition(FormatString("Error loading morph mesh indices. (Faces: %d, Values: %d)", m_faceCount,
                                        definition.CurrentChild()->ValueCount()));
    };
    if (definition.CurrentChild()->ValueCount() < wanted) refuse();
    std::vector<int16_t> values(static_cast<std::size_t>(wanted), 0);
    if (definition.GetChildShorts(values.data(), wanted) != 1) refuse();
    m_indices.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The values arrive signed, so indices above 32,767 look negative until they are cast:
        // 40,000 is read as -25,536 and becomes 40,000 again here.
        const uint16_t index = static_cast<uint16_t>(values[i]);
        // The largest 16-bit index, 65,535, passes when the mesh has the full 65,536 vertices.
        // With no vertices every index is refused.
        if (index >= m_vertexCount)
            ThrowBadDefinition(FormatString("Error loading morph mesh indices. Index out of range. (Index: %u, "
                                            "Vertices: %d)",
                                            static_cast<unsigned>(index), m_vertexCount));
        m_indices[i] = index;
    }
}

bool RV3EntityMorphMeshType::ReadVertexMaps(RV3ConfigNode& node, RV3VertexMapList& out) const {
    bool kept = false;
    node.Rewind();
    while (node.FindChild("vertexmap")) {
        auto map = std::make_unique<RV3VertexMap>();
        // A map of another length would put the streams out of step with the indices, so it is
        // skipped and the search goes on with the next child.
        if (map->Load(node) != 1 || !map->HasData() || map->count != m_vertexCount) continue;
        out.push_back(std::move(map));
        kept = true;
    }
    return kept;
}

std::unique_ptr<RV3VertexMap> RV3EntityMorphMeshType::ReadLegacyMap(RV3ConfigNode& node, const char* key,
                                                                    const char* name, int32_t id,
                                                                    int32_t dimensions) const {
    node.Rewind();
    if (!node.FindChild(key)) return nullptr;
    // Id 6 is paired with 5 and the other ids with 3, the same pairs that the object mesh type
    // lists in kLegacyMaps.
    auto map = std::make_unique<RV3VertexMap>(name, id, id == 6 ? 5 : 3, dimensions, m_vertexCount);
    // With no vertices there is nothing to read, yet the caller still gets a map with a count of
    // 0. A null result means that the key is missing.
    if (m_vertexCount > 0) node.GetChildFloats(map->FloatData(), dimensions * m_vertexCount);
    return map;
}

// Searches in file order, so the first of several states with one name is found. An empty name
// matches the first unnamed state.
int32_t RV3EntityMorphMeshType::FindState(const std::string& name) const {
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i] && rv3cfg::EqualsNoCase(m_states[i]->name, name)) return static_cast<int32_t>(i);
    return -1;
}

// An animation can be one named state followed by unnamed ones. With the names "walk", "", "",
// "run", asking for "walk" starts at 0 and steps over two empty names to return 2, while "run"
// returns 3.
int32_t RV3EntityMorphMeshType::FindStateRunEnd(const std::string& name) const {
    int32_t index = FindState(name);
    if (index < 0) return -1;
    while (static_cast<std::size_t>(index) + 1 < m_states.size() && m_states[static_cast<std::size_t>(index) + 1] &&
           m_states[static_cast<std::size_t>(index) + 1]->name.empty())
        ++index;
    return index;
}

const RV3MorphState* RV3EntityMorphMeshType::GetState(uint32_t index) const {
    // The unsigned index also covers a failed FindState: -1 passed on becomes 4,294,967,295, which
    // is past the end and gives null.
    return index < m_states.size() ? m_states[index].get() : nullptr;
}

int RV3EntityMorphMeshType::CacheGeometry(bool rebuild, RV3Shader* shader) {
    // The flush comes before the device checks, so a rebuild that then fails leaves no older
    // copies behind.
    if (rebuild) FlushGeometry();
    RV3RenderHost* render = GetRenderHost();
    if (render == nullptr || render->GetDevice() == nullptr || shader == nullptr || shader->SelectMethod() != 1)
        return 0;
    const std::string name = GetResourceName();
    // The flag is true for the states' maps, which feed the morph streams, and false for the
    // shared maps below. A failure returns 0 with the earlier states still cached; FlushGeometry
    // releases them.
    for (const auto& state : m_states)
        if (CacheVertexStreams(GetRenderHost(), shader->Streams(), state->caches, state->maps, true, name) != 1) return 0;
    if (CacheVertexStreams(GetRenderHost(), shader->Streams(), m_commonCaches, m_commonMaps, false, name) != 1) return 0;

    const uint32_t indexCount = 3 * static_cast<uint32_t>(m_faceCount);
    // A chunk too small for the present face count cannot hold the list, so it is given up before
    // its cached state is asked for.
    if (m_indexChunk != nullptr && m_indexChunk->GetCount() < indexCount) DropIndexChunk(m_indexChunk);
    // A mesh without indices counts as cached here, with its vertex streams alone. The object mesh
    // type treats the same case as a failure.
    if ((m_indexChunk != nullptr && m_indexChunk->IsCached()) || m_indices.empty() || m_faceCount == 0) return 1;
    return FillIndexChunk(GetRenderHost(), m_indexChunk, m_indices.data(), indexCount, name) ? 1 : 0;
}

int RV3EntityMorphMeshType::FlushGeometry() {
    for (const auto& state : m_states) ReleaseStreamCaches(state->caches);
    ReleaseStreamCaches(m_commonCaches);
    if (m_indexChunk != nullptr) m_indexChunk->DecRef();
    // The reference was just given back, so the pointer is cleared: a second flush, such as the
    // one from the destructor, must not release it twice.
    m_indexChunk = nullptr;
    return RV3EntityMeshType::FlushGeometry();
}
