/*
 * Works out where a placed ground cover instance lies on the map and fits it to the terrain below.
 * The bounds and centres follow from the instance's cell and the size of its cached mesh.
 * UpdateBones reads the terrain's heights and normals once and keeps four floats a cell, in the
 * cell and corner order that the generated meshes' blend indices and weights use.
 */
#include "game/map/KVGroundCoverPatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/map/KVGroundCover.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

// Must equal the cell size used when the meshes are generated, or bounds and meshes would
// disagree.
constexpr float kCoverPatchCell = 0.36f;
// An 8-cell patch mesh has 9 x 9 corners.
constexpr int32_t kCoverMaxCorners = 81;

[[noreturn]] void TooManyBones() {
    RV3_THROW(RV3Exception, std::string("Too many bones for ground cover patch."), "KVGroundCover");
}

// The last vertex index of a patch axis of that many samples, never beyond the patch's 33.
uint32_t LastVertex(uint32_t samples) {
    // 33 samples give 32. Zero is caught first because the unsigned subtraction would wrap to a
    // huge index.
    return std::min<uint32_t>(KVGroundCoverPatch::kPatchCells, samples > 0 ? samples - 1 : 0);
}

}  // namespace

float KVGroundCoverPatch::Extent(const std::vector<std::unique_ptr<KVGroundCover>>& types) const {
    if (group && group->typeIndex < types.size() && types[group->typeIndex]) {
        const auto& cache = types[group->typeIndex]->GetMeshCache();
        if (meshIndex < cache.size()) return kCoverPatchCell * static_cast<float>(cache[meshIndex]->size);
    }
    return 0.1f;
}

std::array<float, 4> KVGroundCoverPatch::GetBounds(const std::vector<std::unique_ptr<KVGroundCover>>& types) const {
    const float s = Extent(types);
    // Cell 10 with a size 4 mesh spans 3.6 to 5.04.
    const float x = kCoverPatchCell * static_cast<float>(cellX), z = kCoverPatchCell * static_cast<float>(cellZ);
    return {x, z, x + s, z + s};
}

std::array<float, 2> KVGroundCoverPatch::GetCentre(const std::vector<std::unique_ptr<KVGroundCover>>& types) const {
    const std::array<float, 4> bounds = GetBounds(types);
    // One half serves both axes, as the bounds are square.
    const float half = (bounds[2] - bounds[0]) / 2.0f;
    return {bounds[0] + half, bounds[1] + half};
}

std::array<float, 3> KVGroundCoverPatch::GetCentre3D(const std::vector<std::unique_ptr<KVGroundCover>>& types) const {
    const std::array<float, 2> centre = GetCentre(types);
    return {centre[1], 0.0f, centre[0]};
}

void KVGroundCoverPatch::UpdateBones(const RV3EntityTerrainPatch* terrainPatch, int32_t size) {
    // Bones stay as first computed, even if the terrain or the size differs later; they must be
    // emptied to be computed again.
    if (!bones.empty()) return;
    const RV3EntityTerrainPatchType* type = terrainPatch ? terrainPatch->GetPatchType() : nullptr;
    if (!type)
        RV3_THROW(RV3Exception, std::string("Error updating groundcover bones. Terrain patch is NULL."),
                  "KVGroundCover");
    // Guards the two fixed arrays below: size 8 fills all 81 entries, size 9 would need 100.
    if (size < 1 || (size + 1) * (size + 1) > kCoverMaxCorners) TooManyBones();

    // A corner beyond the patch's last vertex takes that edge vertex: the neighbour's
    // heights are not at hand, and the edge is the nearest the patch knows.
    const uint32_t lastColumn = LastVertex(type->SamplesX()), lastRow = LastVertex(type->SamplesY());
    gfx9::D3DXVECTOR3 normals[kCoverMaxCorners];
    float heights[kCoverMaxCorners];
    int32_t k = 0;
    for (int32_t r = 0; r <= size; ++r)
        for (int32_t c = 0; c <= size; ++c, ++k) {
            // Map cells become cells of the terrain patch: cell 62 is 30, and the corner 3 further
            // on would be 33, so it is held at 32.
            const uint32_t i = std::min<uint32_t>(cellX % kPatchCells + static_cast<uint32_t>(c), lastColumn);
            const uint32_t j = std::min<uint32_t>(cellZ % kPatchCells + static_cast<uint32_t>(r), lastRow);
            normals[k] = type->GetNormalOrUp(i, j);
            heights[k] = static_cast<float>(type->GetHeightSample(i, j)) * 256.0f;
        }

    if (size * size * 4 > kMaxBoneFloats) TooManyBones();
    std::vector<float> computed;
    computed.reserve(static_cast<std::size_t>(size * size * 4));
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column) {
            // With size 2, the cell in row 1, column 0 has corners 3, 4, 6 and 7.
            const int32_t a = (size + 1) * row + column, b = a + 1, c = a + size + 1, d = c + 1;
            gfx9::D3DXVECTOR3 n(normals[a].x + normals[b].x + normals[c].x + normals[d].x,
                                normals[a].y + normals[b].y + normals[c].y + normals[d].y,
                                normals[a].z + normals[b].z + normals[c].z + normals[d].z);
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // Normals that cancel out have no direction, so the cell counts as level.
            n = length > 0.0f ? gfx9::D3DXVECTOR3(n.x / length, n.y / length, n.z / length)
                              : gfx9::D3DXVECTOR3(0.0f, 1.0f, 0.0f);
            // Each normal component is moved from -1..1 to 0..255, which fits below one height
            // step of 256. A height sample of 5 with n.y = 1 gives 1280 + 255 = 1535.
            computed.insert(computed.end(), {heights[a] + n.x * 127.5f + 127.5f, heights[b] + n.y * 127.5f + 127.5f,
                                             heights[c] + n.z * 127.5f + 127.5f, heights[d]});
        }
    // Stored only when complete, so an exception leaves the instance without bones.
    bones = std::move(computed);
}
