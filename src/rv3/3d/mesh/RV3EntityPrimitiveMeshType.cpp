#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Utils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

constexpr const char* kKindNames[] = {"plane", "torus", "parabola", "wirebox"};

struct PlaneMapRow {
    const char* name;
    int32_t     id;
    int32_t     usage;
    int32_t     dimensions;
};
// The plane's maps in the order the type lists them; the colour is packed, one value a vertex.
constexpr PlaneMapRow kPlaneMaps[] = {
    {"position", 1, 3, 3},
    {"texcoord", 6, 5, 2},
    {"color", 11, RV3VertexMap::kUsageColor, 1},
};
constexpr float kPlanePositions[4][3] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}};
constexpr float kPlaneTexCoords[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

bool IsIndexed(int32_t format) {
    return format == RV3EntityMeshType::kIndexedTriList || format == RV3EntityMeshType::kIndexedLineList;
}

// One colour component as a byte: x 255 truncated toward zero. Values outside
// 0..1 would spill into the neighbouring bytes (or overflow the conversion),
// so they stop at the ends.
uint32_t ComponentByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

RV3EntityPrimitiveMeshType::RV3EntityPrimitiveMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    if (definition == nullptr) return;
    definition->Rewind();
    if (definition->FindChild("primitivetype")) {
        std::string text;
        definition->Scan("%s", &text);
        m_kind = ParseKind(text);
    }
    definition->Rewind();
    if (definition->FindChild("diffuseclr")) definition->GetChildColor(m_diffuseColor);
    definition->Rewind();
}

RV3EntityPrimitiveMeshType::~RV3EntityPrimitiveMeshType() {
    FlushResources();  // reaches this type's own FlushGeometry while this destructor runs
    // FlushGeometry has already given the space back; only the reference is left.
    if (m_indexChunk != nullptr) m_indexChunk->DecRef();
}

std::unique_ptr<RV3EntityBase> RV3EntityPrimitiveMeshType::CreateInstance() {
    return std::make_unique<RV3EntityPrimitiveMesh>(this);
}

bool RV3EntityPrimitiveMeshType::IsA(uint32_t classId) const {
    return classId == kRV3ClassPRIM || RV3EntityMeshType::IsA(classId);
}

int32_t RV3EntityPrimitiveMeshType::ParseKind(const std::string& text) {
    std::string lower = text;
    ToLowerInPlace(lower);
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kKindNames)); ++kind)
        if (lower == kKindNames[kind]) return kind;
    return kPlane;
}

uint32_t RV3EntityPrimitiveMeshType::PackColor(const float rgba[4]) {
    return (ComponentByte(rgba[3]) << 24) | (ComponentByte(rgba[0]) << 16) | (ComponentByte(rgba[1]) << 8) |
           ComponentByte(rgba[2]);
}

void RV3EntityPrimitiveMeshType::SetIndices(std::vector<uint16_t> indices, int32_t primitiveCount) {
    m_indices = std::move(indices);
    m_primitiveCount = std::max(primitiveCount, 0);
}

int RV3EntityPrimitiveMeshType::GeneratePlane(int32_t columns, int32_t rows) {
    if (columns != rows) return 1;
    primitiveFormat = kStrip;
    m_vertexCount = 4;
    m_primitiveCount = 2;
    const uint32_t color = PackColor(m_diffuseColor);
    for (const PlaneMapRow& row : kPlaneMaps) {
        auto map = std::make_unique<RV3VertexMap>(row.name, row.id, row.usage, row.dimensions, m_vertexCount);
        for (int32_t v = 0; v < m_vertexCount; ++v) {
            if (row.id == 1)
                map->SetValues(v, 0, kPlanePositions[v], 3);
            else if (row.id == 6)
                map->SetValues(v, 0, kPlaneTexCoords[v], 2);
            else
                map->SetValues(v, 0, &color, 1);
        }
        m_vertexMaps.push_back(std::move(map));
    }
    return 1;
}

int RV3EntityPrimitiveMeshType::CacheGeometry(bool rebuild, RV3Shader* shader) {
    if (rebuild) FlushGeometry();
    if (shader == nullptr || shader->SelectMethod() != 1) return 0;
    if (m_vertexMaps.empty() && m_kind == kPlane) GeneratePlane(1, 1);
    if (CacheVertexStreams(GetRenderHost(), shader->Streams(), m_streamCaches, m_vertexMaps, false, GetResourceName()) != 1)
        return 0;

    const uint32_t indexCount = 3 * static_cast<uint32_t>(m_primitiveCount);
    if (m_indexChunk != nullptr && m_indexChunk->GetCount() < indexCount) DropIndexChunk(m_indexChunk);
    if (IsIndexed(primitiveFormat) && !CacheIndices()) return 0;
    return RV3EntityMeshType::CacheGeometry(rebuild, shader);
}

bool RV3EntityPrimitiveMeshType::CacheIndices() {
    if (m_indexChunk != nullptr && m_indexChunk->IsCached()) return true;
    const uint32_t indexCount = 3 * static_cast<uint32_t>(m_primitiveCount);
    // An index list shorter than the primitives need would be read past its end.
    if (m_indices.empty() || m_primitiveCount == 0 || m_indices.size() < indexCount) return false;
    return FillIndexChunk(GetRenderHost(), m_indexChunk, m_indices.data(), indexCount, GetResourceName());
}

int RV3EntityPrimitiveMeshType::FlushGeometry() {
    ReleaseStreamCaches(m_streamCaches);
    if (m_indexChunk != nullptr) m_indexChunk->Release();
    return RV3EntityMeshType::FlushGeometry();
}
