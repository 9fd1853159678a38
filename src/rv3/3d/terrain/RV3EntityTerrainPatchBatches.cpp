// Splitting a patch's triangle list into draw batches by texture set.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

constexpr uint32_t kDefaultTextureSlots = 3;
constexpr uint32_t kListEntries = 2048;  // a batch's triangle list holds at least this many
constexpr uint32_t kMaxBatches = 56;

// Number of batches by the number of textures beyond the slots: the 3-element
// subsets of T + k textures; from six extra textures on nothing is drawn.
constexpr uint32_t kBatchCounts[] = {1, 4, 10, 20, 35, 56, 0};

struct Subset {
    uint8_t c0, c1, c2;
};

// The 3-element subsets of {0 ... 7}, by largest element, then smallest, then middle.
constexpr std::array<Subset, kMaxBatches> MakeSubsets() {
    std::array<Subset, kMaxBatches> out{};
    uint32_t n = 0;
    for (uint8_t c2 = 2; c2 < 8; ++c2)
        for (uint8_t c0 = 0; c0 + 1 < c2; ++c0)
            for (uint8_t c1 = c0 + 1; c1 < c2; ++c1) out[n++] = {c0, c1, c2};
    return out;
}
constexpr std::array<Subset, kMaxBatches> kSubsets = MakeSubsets();

// Triangle lists of every batch, shared by all patches (main thread only).
// Each batch owns an equal stretch, at least kListEntries long, and longer
// when a rebuild emits more triangles than that.
std::vector<uint32_t>& TriangleLists() {
    static std::vector<uint32_t> lists;
    return lists;
}

void PlaceLists(std::vector<RV3TerrainBatch>& batches, uint32_t stride) {
    std::vector<uint32_t>& lists = TriangleLists();
    const std::size_t needed = static_cast<std::size_t>(stride) * std::max<std::size_t>(batches.size(), 1);
    if (lists.size() < needed) lists.resize(needed);
    for (std::size_t b = 0; b < batches.size(); ++b) {
        batches[b].listStart = lists.data() + b * stride;
        batches[b].listEnd = batches[b].listStart;
    }
}

uint32_t TextureSlots(const RV3TerrainEngine* engine) {
    // Fewer than three slots cannot hold a subset; the batch layout needs three.
    return engine ? std::max<uint32_t>(static_cast<uint32_t>(std::max(engine->textureSlots, 0)), 3)
                  : kDefaultTextureSlots;
}

// The mask bit of a texture in a triangle's mask. Indices past what a 32-bit
// batch mask can hold get a bit no batch has, so such a triangle is not drawn.
uint64_t TriangleBit(uint8_t t) { return t < 62 ? 2ull << t : 1ull << 63; }

}  // namespace

void RV3EntityTerrainPatch::BuildBatchSets() {
    if (!batches.empty()) return;
    const RV3EntityTerrainPatchType* type = GetPatchType();
    if (!type) return;
    const uint32_t slots = TextureSlots(type->engine);
    const std::vector<uint8_t>& textures = type->textures;
    const uint32_t n = static_cast<uint32_t>(textures.size());
    const uint32_t extra = n > slots ? n - slots : 0;
    const uint32_t count = extra < std::size(kBatchCounts) ? kBatchCounts[extra] : 0;
    const uint32_t fixed = std::min(slots - 3, n);

    batches.resize(count);
    for (uint32_t b = 0; b < count; ++b) {
        RV3TerrainBatch& batch = batches[b];
        batch.textures = std::make_unique<uint8_t[]>(slots);
        batch.mask = 1;
        auto place = [&](uint32_t slot, uint32_t position) {
            if (position >= n) return;
            const uint8_t t = textures[position];
            batch.textures[slot] = t;
            if (t < 31) batch.mask |= 2u << t;
        };
        for (uint32_t s = 0; s < fixed; ++s) place(s, s);
        const Subset& subset = kSubsets[b];
        place(fixed, fixed + subset.c0);
        place(fixed + 1, fixed + subset.c1);
        place(fixed + 2, fixed + subset.c2);
    }
    PlaceLists(batches, kListEntries);
}

void RV3EntityTerrainPatch::FillBatches(const uint16_t* indexList, uint32_t count) {
    // Called right after the emission, which left vertexCount pairs in the shared list.
    FillBatches(indexList, count, EmittedVertexList(), vertexCount);
}

uint8_t RV3EntityTerrainPatch::VertexTexture(uint16_t index, const int32_t* vertexList, uint32_t listCount) const {
    const RV3EntityTerrainPatchType* type = GetPatchType();
    if (!type || !type->splat || !vertexList || index >= listCount) return 0;
    const int32_t i = vertexList[2 * index], j = vertexList[2 * index + 1];
    if (i < 0 || j < 0 || static_cast<uint32_t>(i) >= type->SamplesX() || static_cast<uint32_t>(j) >= type->SamplesY())
        return 0;
    return type->GetSplat(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

void RV3EntityTerrainPatch::FillBatches(const uint16_t* indexList, uint32_t count, const int32_t* vertexList,
                                        uint32_t listCount) {
    if (indexCapacity < count || !indices) {
        // The engine's maximum bounds the slack, never the room the list itself needs.
        uint32_t capacity = count + 300;
        const RV3TerrainEngine* engine = GetEngine();
        if (engine && engine->maxIndexCount > 0)
            capacity = std::max(count, std::min(capacity, static_cast<uint32_t>(engine->maxIndexCount)));
        indices = std::make_unique<uint16_t[]>(capacity);
        indexCapacity = capacity;
    }

    if (batches.size() == 1) {
        if (count) std::memcpy(indices.get(), indexList, count * sizeof(uint16_t));
        batches[0].firstIndex = 0;
        batches[0].triangleCount = count / 3;
        indexCount = count;
        return;
    }

    const uint32_t triangles = count / 3;
    PlaceLists(batches, std::max(kListEntries, triangles));
    for (uint32_t offset = 0; offset + 3 <= count; offset += 3) {
        const uint64_t mask = TriangleBit(VertexTexture(indexList[offset], vertexList, listCount)) |
                              TriangleBit(VertexTexture(indexList[offset + 1], vertexList, listCount)) |
                              TriangleBit(VertexTexture(indexList[offset + 2], vertexList, listCount));
        for (RV3TerrainBatch& batch : batches) {
            if ((mask & ~static_cast<uint64_t>(batch.mask)) != 0) continue;
            *batch.listEnd++ = offset;
            break;
        }
    }

    uint32_t written = 0;
    for (RV3TerrainBatch& batch : batches) {
        batch.firstIndex = written;
        batch.triangleCount = static_cast<uint32_t>(batch.listEnd - batch.listStart);
        for (const uint32_t* at = batch.listStart; at != batch.listEnd; ++at) {
            std::memcpy(indices.get() + written, indexList + *at, 3 * sizeof(uint16_t));
            written += 3;
        }
    }
    // Triangles that fit no batch are left out of the array as well as the draws.
    indexCount = written;
}
