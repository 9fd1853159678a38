/*
 * Connects a terrain patch to its type, engine and neighbours, carries height edits across patch
 * borders, and reads stored triangle lists. Heights and splat belong to the type, so a patch
 * without one ignores height edits and reads splat as 0. ReadTessellation replaces batches,
 * indices and vertex offsets only; RebuildFromStored then makes the vertex maps and
 * PrepareForShader the device buffers.
 */
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3File.h"
#include "rv3/resources/RV3SharedIBChunk.h"

// Both roots point back at this object, so it has to stay at its address.
RV3EntityTerrainPatch::RV3EntityTerrainPatch(RV3EntityBaseType* type) : RV3EntityBase(type) {
    rootA.owner = this;
    rootB.owner = this;
}

// Neighbours hold plain pointers to this patch, so Detach has to run before a linked patch is
// destroyed.
RV3EntityTerrainPatch::~RV3EntityTerrainPatch() {
    FreeChildren(&rootA);
    FreeChildren(&rootB);
    ReleaseBuffers();
}

// The cast is unchecked: m_type must be a terrain patch type or null.
RV3EntityTerrainPatchType* RV3EntityTerrainPatch::GetPatchType() const {
    return static_cast<RV3EntityTerrainPatchType*>(m_type);
}

RV3TerrainEngine* RV3EntityTerrainPatch::GetEngine() const {
    RV3EntityTerrainPatchType* type = GetPatchType();
    return type ? type->engine : nullptr;
}

uint8_t RV3EntityTerrainPatch::GetSplat(uint32_t i, uint32_t j) const {
    const RV3EntityTerrainPatchType* type = GetPatchType();
    return type ? type->GetSplat(i, j) : 0;
}

bool RV3EntityTerrainPatch::ReleaseBuffers() {
    RV3EntityMeshType::DropIndexChunk(indexChunk);
    RV3EntityMeshType::ReleaseStreamCaches(vertexBuffers);
    // The set has to empty along with the buffers, or IsPreparedFor would still answer true for
    // shaders whose buffers are gone.
    preparedShaders.clear();
    return true;
}

void RV3EntityTerrainPatch::FreeBatches() { batches.clear(); }

bool RV3EntityTerrainPatch::IsPreparedFor(RV3Shader* shader) const {
    return shader && preparedShaders.count(shader) != 0;
}

namespace {

// Where a shared vertex lies in the neighbour across a border or corner: the
// neighbour, reached by up to two steps through neighbour slots.
RV3EntityTerrainPatch* Step(RV3EntityTerrainPatch* from, int first, int second) {
    RV3EntityTerrainPatch* at = from ? from->neighbours[first] : nullptr;
    // A negative second stops after one step; a missing first neighbour gives null.
    return at && second >= 0 ? at->neighbours[second] : at;
}

void SetSample(RV3EntityTerrainPatch* patch, uint32_t i, uint32_t j, int32_t v) {
    RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
    if (type) type->SetHeightSample(i, j, v);
}

}  // namespace

// Border vertices are stored once in each patch that touches them, and differing copies would open
// a crack. The neighbours are addressed with this patch's w and h, so linked patches need grids of
// equal size.
void RV3EntityTerrainPatch::SetHeight(uint32_t i, uint32_t j, int32_t v) {
    using P = RV3EntityTerrainPatch;
    RV3EntityTerrainPatchType* type = GetPatchType();
    if (!type) return;
    const uint32_t w = type->SamplesX(), h = type->SamplesY();
    type->SetHeightSample(i, j, v);

    const bool left = i == 0, right = i == w - 1, top = j == 0, bottom = j == h - 1;
    if (left) SetSample(neighbours[kPrevColumn], w - 1, j, v);
    if (right) SetSample(neighbours[kNextColumn], 0, j, v);
    if (top) SetSample(neighbours[kPrevRow], i, h - 1, v);
    if (bottom) SetSample(neighbours[kNextRow], i, 0, v);

    // A corner vertex is also held by the diagonal patch, reached either way round.
    struct Corner {
        bool    at;
        int     horizontal, vertical;
        uint32_t i, j;
    };
    // With w = h = 65, vertex (64, 0) is right and top: it is (0, 0) in the next column, (64, 64)
    // in the previous row and (0, 64) in the diagonal patch.
    const Corner corners[] = {
        {left && top, P::kPrevColumn, P::kPrevRow, w - 1, h - 1},
        {right && top, P::kNextColumn, P::kPrevRow, 0, h - 1},
        {left && bottom, P::kPrevColumn, P::kNextRow, w - 1, 0},
        {right && bottom, P::kNextColumn, P::kNextRow, 0, 0},
    };
    for (const Corner& corner : corners) {
        if (!corner.at) continue;
        RV3EntityTerrainPatch* diagonal = Step(this, corner.horizontal, corner.vertical);
        // At the edge of the grid or beside an unlinked patch one route may be broken while the
        // other still reaches the diagonal.
        if (!diagonal) diagonal = Step(this, corner.vertical, corner.horizontal);
        SetSample(diagonal, corner.i, corner.j, v);
    }
}

namespace {

// Never returns, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void RefuseRecord(const char* why) {
    RV3_THROW(RV3Exception, std::string("Invalid stored terrain tessellation: ") + why + ".",
              "3D\\RV3EntityTerrainPatch");
}

// Bytes left to read, so that no count from the file allocates more than the file holds.
uint32_t Remaining(RV3File& file) {
    const int size = file.GetSize(), at = file.Tell();
    // A position that is negative or past the end counts as nothing left.
    return size > at && at >= 0 ? static_cast<uint32_t>(size - at) : 0;
}

// A count of 0 gives null, which ReadTessellation takes as a sign to keep its old array.
std::unique_ptr<uint16_t[]> ReadWords(RV3File& file, uint32_t count, const char* what) {
    if (count == 0) return nullptr;
    // Halving the remaining bytes avoids the overflow that doubling a large 32-bit count could
    // cause.
    if (Remaining(file) / 2 < count) RefuseRecord(what);
    auto words = std::make_unique<uint16_t[]>(count);
    for (uint32_t n = 0; n < count; ++n) words[n] = file.ReadUInt16();
    return words;
}

}  // namespace

void RV3EntityTerrainPatch::ReadTessellation(RV3File& file) {
    const RV3EntityTerrainPatchType* type = GetPatchType();
    const uint32_t w = type ? type->SamplesX() : 65, h = type ? type->SamplesY() : 65;
    // Row pitch in bytes: 65 samples of 16 bits make 130.
    const uint32_t rowBytes = w * (type ? type->BitsPerSample() : 16) / 8;
    const RV3TerrainEngine* engine = GetEngine();
    // At least 3 slots, because each stored batch fills three; further slots stay 0 from
    // make_unique.
    const uint32_t slots = engine && engine->textureSlots > 3 ? static_cast<uint32_t>(engine->textureSlots) : 3;

    // Everything is read aside and checked first: a refused record leaves the patch as it was.
    const int8_t batchCount = file.ReadInt8();
    if (batchCount < 0) RefuseRecord("negative batch count");
    std::vector<RV3TerrainBatch> readBatches(static_cast<std::size_t>(batchCount));
    for (RV3TerrainBatch& batch : readBatches) {
        // One batch takes 3 + 4 + 2 + 2 = 11 bytes.
        if (Remaining(file) < 11) RefuseRecord("batch list cut short");
        batch.textures = std::make_unique<uint8_t[]>(slots);
        for (uint32_t s = 0; s < 3; ++s) batch.textures[s] = file.ReadUInt8();
        batch.mask = file.ReadUInt32();
        batch.firstIndex = file.ReadUInt16();
        batch.triangleCount = file.ReadUInt16();
    }
    if (Remaining(file) < 4) RefuseRecord("index count missing");
    const uint32_t readIndexCount = file.ReadUInt32();
    std::unique_ptr<uint16_t[]> readIndices = ReadWords(file, readIndexCount, "index list cut short");
    if (Remaining(file) < 4) RefuseRecord("vertex count missing");
    const uint32_t readVertexCount = file.ReadUInt32();
    std::unique_ptr<uint16_t[]> readOffsets = ReadWords(file, readVertexCount, "vertex offsets cut short");

    // A batch count of 0 keeps the patch's present batches, which must then fit the new index list
    // too.
    const std::vector<RV3TerrainBatch>& kept = batchCount != 0 ? readBatches : batches;
    // A batch with first index 6 and 4 triangles needs 6 + 12 = 18 indices. The sum is done in 64
    // bits so that it cannot wrap.
    for (const RV3TerrainBatch& batch : kept)
        if (static_cast<uint64_t>(batch.firstIndex) + 3ull * batch.triangleCount > readIndexCount)
            RefuseRecord("batch beyond the index list");
    for (uint32_t n = 0; n < readIndexCount; ++n)
        if (readIndices[n] >= readVertexCount) RefuseRecord("index beyond the vertex list");
    // Must precede the loop below, which divides by rowBytes.
    if (readVertexCount > 0 && rowBytes == 0) RefuseRecord("vertex offsets without a grid");
    // The column is added unscaled to a byte pitch: with pitch 130, offset 132 is column 2 of row
    // 1, while offset 100 is refused because column 100 is outside 65.
    for (uint32_t n = 0; n < readVertexCount; ++n)
        if (readOffsets[n] % rowBytes >= w || readOffsets[n] / rowBytes >= h)
            RefuseRecord("vertex offset outside the patch");

    // From here on nothing raises, so the patch changes completely or not at all.
    if (batchCount != 0) batches = std::move(readBatches);
    indexCount = readIndexCount;
    if (readIndices) indices = std::move(readIndices);
    vertexCount = readVertexCount;
    if (readOffsets) vertexOffsets = std::move(readOffsets);
    indexCapacity = 0;
    vertexOffsetCapacity = 0;
}
