/*
 * Draws and hit-tests one placed instance of an object mesh type. Geometry, layers and device
 * buffers all belong to the type; the instance adds the layer range that selects what is drawn.
 * The type's CacheGeometry has to have filled the index chunk and stream caches before BindStreams
 * can succeed for the indexed formats, and BindStreams comes before DrawGeometry, which relies on
 * what was bound. HitTest needs none of that, since it works on the vertex maps and indices in
 * memory.
 */
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"

#include <algorithm>

#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

namespace {

// v x m with the translation row when point is set; never divided by w.
D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m, bool point) {
    // With a matrix that moves x by 5, the point (1, 0, 0) becomes (6, 0, 0), while the direction
    // (1, 0, 0) stays as it is.
    const float w = point ? 1.0f : 0.0f;
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + w * m(3, 0),
            v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + w * m(3, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + w * m(3, 2)};
}

// Vertex v of a map with data; components past the map's dimensions are 0.
D3DXVECTOR3 Position(const RV3VertexMap& map, uint16_t vertex) {
    float p[3] = {0.0f, 0.0f, 0.0f};
    // The values of one vertex lie side by side, so with three dimensions vertex 2 starts at float
    // 6.
    const float* values =
        reinterpret_cast<const float*>(map.data.get()) + static_cast<std::size_t>(map.dimensions) * vertex;
    // The limit of 3 keeps a map with four components from writing past p.
    for (int32_t k = 0; k < std::min(map.dimensions, 3); ++k) p[k] = values[k];
    return {p[0], p[1], p[2]};
}

}  // namespace

RV3EntityObjectMesh::RV3EntityObjectMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {
    if (RV3EntityObjectMeshType* meshType = GetObjectMeshType())
        lastLayer = static_cast<uint32_t>(meshType->layers.size()) - 1u;
}

// Gives null when the entity has no type or one of another class, which is why the callers test
// the result before they use it.
RV3EntityObjectMeshType* RV3EntityObjectMesh::GetObjectMeshType() const {
    return dynamic_cast<RV3EntityObjectMeshType*>(m_type);
}

int RV3EntityObjectMesh::GetBounds(float* out, bool store) {
    RV3EntityObjectMeshType* type = GetObjectMeshType();
    return type != nullptr ? type->GetBounds(out, store) : 0;
}

int RV3EntityObjectMesh::GetLayerRangeBounds(uint32_t first, uint32_t last, float* out) {
    RV3EntityObjectMeshType* type = GetObjectMeshType();
    return type != nullptr ? type->GetLayerRangeBounds(first, last, out) : 0;
}

int RV3EntityObjectMesh::GetLayerBounds(uint32_t layer, float* out, bool store) {
    RV3EntityObjectMeshType* type = GetObjectMeshType();
    return type != nullptr ? type->GetLayerBounds(layer, out, store) : 0;
}

// The last layer is limited first and the first layer then to it, so the range is never reversed.
// With 4 layers, (2, 9) gives 2 to 3, (7, 9) gives 3 to 3, and (3, 1) collapses to 1 to 1. For a
// type without layers the top wraps to 4,294,967,295 and limits nothing.
void RV3EntityObjectMesh::SetLayerRange(uint32_t first, uint32_t last) {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    const uint32_t top = static_cast<uint32_t>(type != nullptr ? type->layers.size() : 0) - 1u;
    lastLayer = std::min(last, top);
    firstLayer = std::min(first, lastLayer);
}

bool RV3EntityObjectMesh::DrawsAllLayers() const {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    const std::size_t count = type != nullptr ? type->layers.size() : 0;
    // The addition is done in 64 bits because lastLayer may hold the wrapped value 4,294,967,295,
    // to which a 32-bit 1 would give 0.
    return count == 0 || (firstLayer == 0 && uint64_t{lastLayer} + 1 == count);
}

const RV3MeshLayer* RV3EntityObjectMesh::GetLayer(uint32_t index) const {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    if (type == nullptr || index >= type->layers.size()) return nullptr;
    return type->layers[index].get();
}

// Looks at the first stream cache alone; 0 covers no type, no caches, no chunk and a chunk that is
// not on the device.
int RV3EntityObjectMesh::GetVertexBufferId() {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    if (type == nullptr || type->streamCaches.empty()) return 0;
    const RV3SharedVBChunk* chunk = type->streamCaches.front().chunk;
    return chunk != nullptr && chunk->IsCached() ? chunk->GetId() : 0;
}

int RV3EntityObjectMesh::BindStreams(RV3Shader* shader) {
    RV3EntityObjectMeshType* type = GetObjectMeshType();
    if (type == nullptr || shader == nullptr) return 0;
    const int32_t format = type->primitiveFormat;
    // The two indexed formats cannot be drawn without the index chunk, so binding fails early when
    // it is absent or cannot be set. Other formats go straight to the vertex streams.
    if (format == RV3EntityMeshType::kIndexedTriList || format == RV3EntityMeshType::kIndexedLineList) {
        if (type->indexChunk == nullptr || !type->indexChunk->SetIndices()) return 0;
    }
    return shader->SetStreamSources(type->streamCaches, RV3Shader::kPlainStreams) == 1 ? 1 : 0;
}

// Takes a triangle count but an index position, hence the factor 3 in the test. With 10 faces
// there are 30 indices: 2 triangles from index 24 end at 30 and are drawn, 3 would end at 33 and
// are refused. The type is not tested here, so callers must have done so.
int RV3EntityObjectMesh::DrawRun(int64_t count, int64_t first) {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    // Layer fields come from files or game code: a run outside the index list is not drawn.
    if (count < 0 || first < 0 || first + 3 * count > int64_t{3} * type->faceCount) return 0;
    return DrawPrimitives(static_cast<uint32_t>(count), static_cast<uint32_t>(type->vertexCount), type->indexChunk,
                          static_cast<uint32_t>(first));
}

int RV3EntityObjectMesh::DrawGeometry(RV3Shader* shader, int32_t pass) {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    if (type == nullptr || shader == nullptr) return 0;
    const auto& passes = shader->Passes();
    if (pass < 0 || static_cast<std::size_t>(pass) >= passes.size()) return 0;
    const bool shadowPass = (passes[static_cast<std::size_t>(pass)]->GetFlags() & RV3ShaderPass::kShadowPolys) != 0;

    if (DrawsAllLayers()) {
        // The shadow triangles are the tail of the whole list, so leaving them out is a matter of
        // drawing fewer faces. With 100 faces, 20 of them shadow ones, an ordinary pass draws 80
        // and a shadow pass draws 100.
        const int32_t shadows = shadowPass ? 0 : std::clamp(type->shadowPolyCount, 0, type->faceCount);
        return DrawRun(int64_t{type->faceCount} - shadows, 0);
    }
    // The range fields are public and can be set without SetLayerRange. A reversed range is an
    // empty draw and succeeds, while a last layer that does not exist fails.
    if (lastLayer < firstLayer) return 1;
    if (lastLayer >= type->layers.size()) return 0;
    int64_t triangles = 0;
    int64_t shadows = 0;
    // The layers are drawn as one run from the first layer's start, so the runs of neighbouring
    // layers must follow each other in the index list, and their shadow runs likewise. Two layers
    // of 10 and 15 triangles that start at 0 and 30 become one draw of 25 from index 0.
    for (uint32_t layer = firstLayer; layer <= lastLayer; ++layer) {
        triangles += type->layers[layer]->triangleCount;
        shadows += type->layers[layer]->shadowTriangleCount;
    }
    const RV3MeshLayer& first = *type->layers[firstLayer];
    if (triangles > 0 && DrawRun(triangles, first.firstIndex) != 1) return 0;
    if (shadows > 0 && shadowPass) return DrawRun(shadows, first.shadowFirstIndex);
    return 1;
}

bool RV3EntityObjectMesh::HitTest(const D3DXVECTOR3& first, const D3DXVECTOR3& second) {
    const RV3EntityObjectMeshType* type = GetObjectMeshType();
    if (type == nullptr) return false;
    const RV3VertexMap* positions = FindVertexMap(type->vertexMaps, 1);
    if (positions == nullptr || !positions->HasData() || positions->count != type->vertexCount || !type->indices)
        return false;
    if (type->faceCount == 0 || type->vertexCount == 0) return false;

    D3DXMATRIX inverse;
    // A world matrix that cannot be inverted, such as one with a scale of 0, gives null and so
    // counts as no hit.
    if (gfx9::D3DXMatrixInverse(&inverse, nullptr, &worldMatrix) == nullptr) return false;
    // The ray is taken into mesh space once, which spares transforming the corners of every
    // triangle into world space.
    const D3DXVECTOR3 origin = Transform(first, inverse, true);
    // The second vector is a direction: the mesh's translation must not move it.
    const D3DXVECTOR3 direction = Transform(second, inverse, false);

    const uint16_t* list = type->indices.get();
    for (int32_t face = 0; face < type->faceCount; ++face) {
        const uint16_t* corner = list + 3 * static_cast<std::size_t>(face);
        // Types built in code may carry indices that nobody has checked, so a face with a corner
        // past the vertices is passed over instead of being read.
        if (corner[0] >= type->vertexCount || corner[1] >= type->vertexCount || corner[2] >= type->vertexCount)
            continue;
        // The first face hit in list order ends the search; it need not be the nearest one.
        if (IntersectRayTriangle(origin, direction, Position(*positions, corner[0]), Position(*positions, corner[1]),
                                 Position(*positions, corner[2]), nullptr))
            return true;
    }
    return false;
}
