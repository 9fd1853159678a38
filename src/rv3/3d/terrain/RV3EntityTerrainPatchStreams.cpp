// A patch's vertex maps, its device buffers and the ray test over its triangles.
#include <functional>
#include <string>

#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

// The value every patch map carries in its usage field.
constexpr int32_t kPatchMapUsage = 3;

std::unique_ptr<RV3VertexMap> MakeMap(const char* name, int32_t id, int32_t dimensions, uint32_t count) {
    auto map = std::make_unique<RV3VertexMap>(name, id, kPatchMapUsage, dimensions, static_cast<int32_t>(count));
    return map;
}

}  // namespace

// Rebuilds all three maps with one entry per vertex number, while vertexAt turns that number into
// a sample (i, j) of this patch's grid. The old maps are dropped before the type is looked up, so
// a patch without a type ends up with none.
void RV3EntityTerrainPatch::BuildMaps(uint32_t count, const std::function<bool(uint32_t, uint32_t&, uint32_t&)>& vertexAt) {
    vertexMaps.clear();
    const RV3EntityTerrainPatchType* type = GetPatchType();
    if (!type) return;
    const uint32_t w = type->SamplesX(), h = type->SamplesY();
    const float s = type->Spacing(), k = type->HeightScale();
    // Products taken as unsigned 32-bit values, as the grid positions are.
    const uint32_t baseX = (w - 1) * column, baseY = (h - 1) * row;

    auto position = MakeMap("position", kPositionMapId, 3, count);
    auto normal = MakeMap("normal", kNormalMapId, 3, count);
    auto splat = MakeMap("splat", kSplatMapId, 1, count);
    for (uint32_t v = 0; v < count; ++v) {
        uint32_t i = 0, j = 0;
        // A vertex outside the grid keeps zeros rather than reading past the arrays.
        if (!vertexAt(v, i, j) || i >= w || j >= h) continue;
        gfx9::D3DXVECTOR3 n(0.0f, 1.0f, 0.0f);
        // Normals the type already holds are preferred; without them each one is worked out from
        // the samples, with this patch passed along as its place in the terrain.
        if (type->normals)
            type->GetNormal(i, j, n);
        else
            type->ComputeNormal(this, i, j, n);
        // Rows run along x, height along y and columns along z. Neighbours share their edge
        // samples, hence the step of w - 1: in a 17 by 17 grid, column 2, row 1, sample (3, 5)
        // lands at x = 21 * s and z = 35 * s.
        const float at[3] = {s * static_cast<float>(baseY + j), k * static_cast<float>(type->GetHeightSample(i, j)),
                             s * static_cast<float>(baseX + i)};
        const float normalValues[3] = {n.x, n.y, n.z};
        const float texture = static_cast<float>(type->GetSplat(i, j));
        position->SetValues(static_cast<int32_t>(v), 0, at, 3);
        normal->SetValues(static_cast<int32_t>(v), 0, normalValues, 3);
        splat->SetValues(static_cast<int32_t>(v), 0, &texture, 1);
    }
    vertexMaps.push_back(std::move(position));
    vertexMaps.push_back(std::move(normal));
    vertexMaps.push_back(std::move(splat));
}

// Takes count pairs of (i, j). A null list gives three maps of zero entries, and a negative pair
// keeps its vertex number, so the indices of later vertices stay valid.
void RV3EntityTerrainPatch::BuildStreams(const int32_t* vertexList, uint32_t count) {
    if (!vertexList) count = 0;
    BuildMaps(count, [vertexList](uint32_t v, uint32_t& i, uint32_t& j) {
        if (vertexList[2 * v] < 0 || vertexList[2 * v + 1] < 0) return false;
        i = static_cast<uint32_t>(vertexList[2 * v]);
        j = static_cast<uint32_t>(vertexList[2 * v + 1]);
        return true;
    });
}

// Recovers each (i, j) from a stored offset by dividing by the row length: with a row of 17,
// offset 40 gives i = 6, j = 2. The early returns leave the existing maps in place, and the zero
// check guards the division.
void RV3EntityTerrainPatch::BuildStreamsFromOffsets() {
    const RV3EntityTerrainPatchType* type = GetPatchType();
    if (!vertexOffsets || !type) return;
    const uint32_t rowBytes = type->SamplesX() * type->BitsPerSample() / 8;
    if (rowBytes == 0) return;
    const uint16_t* offsets = vertexOffsets.get();
    BuildMaps(vertexCount, [offsets, rowBytes](uint32_t v, uint32_t& i, uint32_t& j) {
        i = offsets[v] % rowBytes;
        j = offsets[v] / rowBytes;
        return true;
    });
}

bool RV3EntityTerrainPatch::RebuildFromStored() {
    BuildStreamsFromOffsets();
    dirty = 0;
    return true;
}

// Work is done once per shader: a shader is recorded only after its streams and the indices have
// succeeded, so a failed call is tried again next time. With force the buffers are released first,
// even when shader is null.
bool RV3EntityTerrainPatch::PrepareForShader(bool force, RV3Shader* shader) {
    if (force) ReleaseBuffers();
    if (!shader) return false;
    if (preparedShaders.count(shader)) return true;
    if (shader->SelectMethod() == 0) return false;

    const std::string name = FormatString("Patch (%d, %d)", static_cast<int>(column), static_cast<int>(row));
    RV3EntityTerrainPatchType* type = GetPatchType();
    RV3RenderHost* app = type ? RenderHostOf(type->GetApp()) : nullptr;
    if (RV3EntityMeshType::CacheVertexStreams(app, shader->Streams(), vertexBuffers, vertexMaps, false, name) != 1)
        return false;

    // A chunk too small for the current indices is dropped here so that the next block fills a new
    // one; a larger one is kept.
    if (indexChunk && indexChunk->GetCount() < indexCount) RV3EntityMeshType::DropIndexChunk(indexChunk);
    // A chunk that could not be filled is not taken as prepared: the next call
    // fills it rather than the draw reading whatever the buffer held there.
    if (indexCount > 0 && (!indexChunk || !indexChunk->IsCached())) {
        if (!indices || !RV3EntityMeshType::FillIndexChunk(app, indexChunk, indices.get(), indexCount, name))
            return false;
    }
    preparedShaders.insert(shader);
    return true;
}

// Tests triangles in index order and stops at the first hit, which need not be the nearest. The
// ray must be in the position map's axis order; out is written only on a hit.
bool RV3EntityTerrainPatch::IntersectRay(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction,
                                         gfx9::D3DXVECTOR3& out) const {
    const RV3VertexMap* map = FindVertexMap(vertexMaps, kPositionMapId);
    if (!map || !map->data || !indices || indexCount < 3 || map->dimensions < 3) return false;
    const float* positions = reinterpret_cast<const float*>(map->data.get());
    const uint32_t stride = static_cast<uint32_t>(map->dimensions);
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge limit.
    const uint32_t limit = static_cast<uint32_t>(std::max(map->count, 0));
    auto corner = [&](uint32_t index) {
        const float* p = positions + static_cast<std::size_t>(index) * stride;
        return gfx9::D3DXVECTOR3(p[0], p[1], p[2]);
    };
    // Leftover indices that make no whole triangle are ignored: with 8 indices, t takes 0 and 3
    // only.
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3) {
        const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // corner does no range check of its own, so this test must come before it is called.
        if (a >= limit || b >= limit || c >= limit) continue;
        gfx9::D3DXVECTOR3 hit;
        if (!IntersectRayTriangle(origin, direction, corner(a), corner(b), corner(c), &hit)) continue;
        // Reorders the hit from the map's (row, height, column) axes to (column, row, height).
        out = gfx9::D3DXVECTOR3(hit.z, hit.x, hit.y);
        return true;
    }
    return false;
}
