// The terrain engine's map-making operations: patches of its own, height
// import, height brushes with the modified-patch record, splat painting,
// paint rules over the grid, resampling and a few ground queries.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <set>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3HeightImage.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// The patch and sample under map points visited in order: the last patch is reused while
// the column and row stay; a missing patch is made, and one that cannot be made is null.
class BrushCursor {
public:
    // With record set, each patch the cursor moves onto enters the modified-patch record before
    // the caller gets to change it.
    BrushCursor(RV3TerrainEngine& engine, bool record) : m_engine(engine), m_record(record) {}

    // On a hit or a miss i and j are rewritten, so the caller gets a fresh sample position even
    // when the patch is reused. A negative point returns before that and leaves i, j and the
    // remembered patch as they were.
    RV3EntityTerrainPatch* At(float x, float y, uint32_t& i, uint32_t& j) {
        // Columns and rows are unsigned: a point left of or above the map has no patch.
        if (x < 0.0f || y < 0.0f) return nullptr;
        uint32_t column = 0, row = 0;
        m_engine.WorldToPatchVertex(x, y, column, row, i, j);
        // m_started is needed because column 0, row 0 would otherwise match the initial members
        // and give null without a lookup. A null patch is remembered too, so a failed creation is
        // not tried again at every sample of the same cell.
        if (m_started && column == m_column && row == m_row) return m_patch;
        m_patch = m_engine.GetPatch(column, row);
        if (!m_patch) m_patch = m_engine.CreatePatch(column, row);
        // A row by row scan over two patches switches back and forth and gets here many times for
        // each; RecordModifiedPatch tolerates the repeats.
        if (m_patch && m_record) m_engine.RecordModifiedPatch(m_patch);
        m_column = column;
        m_row = row;
        m_started = true;
        return m_patch;
    }

private:
    RV3TerrainEngine&      m_engine;
    bool                   m_record;
    bool                   m_started = false;
    uint32_t               m_column = 0, m_row = 0;
    RV3EntityTerrainPatch* m_patch = nullptr;
};

// Calls visit(patch, sample column, sample row, falloff w) for every sample position of the
// brush square whose falloff w = 1 - d^2 / radius^2 is above 0.
template <typename Visit>
void ScanBrush(RV3TerrainEngine& engine, float centreX, float centreY, float radius, bool record, Visit visit) {
    const float spacing = engine.spacing;
    // The negated comparisons also turn away NaN, which a plain <= test would let through.
    if (!(radius > 0.0f) || !(spacing > 0.0f)) return;
    const float radiusSquared = radius * radius;
    // Number of steps across the diameter: radius 10 and spacing 4 give 5, so six positions at
    // offsets -10, -6, -2, 2, 6 and 10. The small addition keeps the last step when the quotient
    // lands just under a whole number.
    const int32_t steps = static_cast<int32_t>(std::floor(2.0f * radius / spacing + 1e-4f));
    BrushCursor cursor(engine, record);
    for (int32_t sy = 0; sy <= steps; ++sy) {
        const float y = centreY - radius + static_cast<float>(sy) * spacing;
        for (int32_t sx = 0; sx <= steps; ++sx) {
            const float x = centreX - radius + static_cast<float>(sx) * spacing;
            const float dx = x - centreX, dy = y - centreY;
            // With radius 10, the offset (6, -2) gives 1 - 40 / 100 = 0.6; the centre gives 1.
            const float w = 1.0f - (dx * dx + dy * dy) / radiusSquared;
            // Skipping before the cursor is asked matters: a patch touched only by the corners of
            // the square is neither created nor recorded.
            if (!(w > 0.0f)) continue;
            uint32_t i = 0, j = 0;
            if (RV3EntityTerrainPatch* patch = cursor.At(x, y, i, j)) visit(*patch, i, j, w);
        }
    }
}

int32_t SampleOf(const RV3EntityTerrainPatch& patch, uint32_t i, uint32_t j) {
    const RV3EntityTerrainPatchType* type = patch.GetPatchType();
    return type ? type->GetHeightSample(i, j) : -1;
}

// 8-bit samples are held to 0..255; any other width is treated as signed 16-bit. The 64-bit
// parameter lets callers pass sums that would not fit the result type.
int32_t ClampToSampleRange(int64_t value, uint32_t bits) {
    const int64_t low = bits == 8 ? 0 : -32768, high = bits == 8 ? 255 : 32767;
    return static_cast<int32_t>(std::clamp(value, low, high));
}

// Moves h towards target by the share w and rounds up: h 10, target 20, w 0.25 gives 12.5 and so
// 13. Negative results round towards zero, -12.5 becoming -12.
int32_t Blend(int32_t h, float w, float target) {
    return static_cast<int32_t>(std::ceil((1.0f - w) * static_cast<float>(h) + w * target));
}

}  // namespace

// The counter is raised before it is returned, so nextPatchId holds the last id given out.
int32_t RV3TerrainEngine::AllocatePatchId() { return ++nextPatchId; }

// Makes a patch with its own type and blank arrays and puts it in the grid. Every failure returns
// null before AddPatch, so the cell stays empty and callers must test the result.
RV3EntityTerrainPatch* RV3TerrainEngine::CreatePatch(uint32_t column, uint32_t row) {
    auto* manager = application ? dynamic_cast<RV3EntityManager*>(application->GetEntityManager()) : nullptr;
    if (!manager) return nullptr;
    const RV3EntityTypeKey* key = manager->DefineEntityType("terrainpatch", std::string());
    if (!key) return nullptr;
    auto* type = dynamic_cast<RV3EntityTerrainPatchType*>(
        manager->FindEntityType(key->className, key->typeName, kRV3ClassTPCH));
    if (!type) return nullptr;
    std::unique_ptr<RV3EntityBase> entity;
    // An RV3Exception becomes the same null result as the other failures; other exceptions pass
    // through to the caller.
    try {
        entity = manager->CreateEntityFromRef(*key, kRV3ClassTPCH);
    } catch (const RV3Exception&) {
        return nullptr;
    }
    auto* patch = dynamic_cast<RV3EntityTerrainPatch*>(entity.get());
    if (!patch) return nullptr;
    // Released only after the cast has succeeded: until then the unique_ptr still destroys an
    // entity of the wrong class. From here on the patch is a raw pointer.
    entity.release();

    // ResampleGrid compares this pointer to tell its own types from those of another engine.
    type->engine = this;
    type->id = static_cast<uint32_t>(AllocatePatchId());
    const uint32_t count = samplesX * samplesY, bytes = bitsPerSample / 8;
    type->samples = std::make_unique<uint8_t[]>(count * bytes);
    // In 16 bits the fill makes each sample 0x8080, which is -32640 as a signed value and near the
    // bottom of the range; in 8 bits it is 0, the lowest value.
    std::memset(type->samples.get(), bitsPerSample == 8 ? 0x00 : 0x80, count * bytes);
    // The splat array is one byte longer than the sample count. make_unique zeroes that last byte,
    // which the memset below does not reach.
    type->splat = std::make_unique<uint8_t[]>(count + 1);
    std::memset(type->splat.get(), 0, count);
    // Added last, so the patch enters the grid with its arrays already in place.
    AddPatch(column, row, patch, true);
    return patch;
}

// Takes the patch out of the grid without deleting it and hands it to the caller; null means the
// cell was empty.
RV3EntityTerrainPatch* RV3TerrainEngine::RemovePatch(uint32_t column, uint32_t row) {
    RV3EntityTerrainPatch* patch = GetPatch(column, row);
    if (!patch) return nullptr;
    patch->Detach();
    patches.erase(PatchKey(column, row));
    // The caller may delete it: no list of the engine may keep pointing at it.
    auto* visibleEnd = std::remove(visiblePatches, visiblePatches + visibleCount, patch);
    // std::remove closes the gap and keeps the order of the rest: A, P, B without P becomes A, B,
    // B with a count of 2.
    visibleCount = static_cast<uint32_t>(visibleEnd - visiblePatches);
    // The slots behind the new end still hold old pointers after std::remove, such as the second B
    // above, so they are set to null.
    std::fill(visiblePatches + visibleCount, visiblePatches + kMaxVisiblePatches, nullptr);
    modifiedPatches.erase(std::remove(modifiedPatches.begin(), modifiedPatches.end(), patch), modifiedPatches.end());
    return patch;
}

// The visible count and the modified list are emptied before the patches go, so neither refers to
// a patch that ClearPatches has dropped.
void RV3TerrainEngine::ClearGrid() {
    visibleCount = 0;
    modifiedPatches.clear();
    ClearPatches();
}

namespace {

// Copies rows x columns source samples starting at source (x, y) into the type at sample (i, j):
// byte for byte when the widths match, else value by value (8-bit unsigned or 16-bit signed in,
// 16 bits or the low byte out).
void CopyHeights(RV3EntityTerrainPatchType& type, const uint8_t* source, uint32_t sourceBytes, uint32_t sourceWidth,
                 uint32_t x, uint32_t y, uint32_t i, uint32_t j, uint32_t columns, uint32_t rows) {
    // The row width comes from the type being written. Bounds are not checked here: ImportHeights
    // cuts columns and rows to fit beforehand.
    const uint32_t targetBytes = type.BitsPerSample() / 8, width = type.SamplesX();
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* from = source + ((y + r) * sourceWidth + x) * sourceBytes;
        uint8_t* to = type.samples.get() + ((j + r) * width + i) * targetBytes;
        if (sourceBytes == targetBytes) {
            std::memcpy(to, from, columns * sourceBytes);
            continue;
        }
        for (uint32_t c = 0; c < columns; ++c) {
            const uint8_t* at = from + c * sourceBytes;
            // 16-bit input is read low byte first and goes through uint16_t to int16_t to regain
            // its sign: bytes FF FF give -1.
            const int32_t v = sourceBytes == 1 ? at[0] : static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
            // Values are not scaled between widths: 200 from an 8-bit source is stored as 200 in
            // 16 bits, and 300 (0x012C) put into 8 bits keeps 0x2C, which is 44.
            to[c * targetBytes] = static_cast<uint8_t>(v & 0xFF);
            if (targetBytes == 2) to[c * targetBytes + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
}

}  // namespace

// Spreads the source over as many patches as it needs, making those that do not exist. The sample
// offsets apply to the first column and row of patches only; later ones are filled from sample 0.
void RV3TerrainEngine::ImportHeights(uint32_t firstColumn, uint32_t firstRow, uint32_t firstSampleColumn,
                                     uint32_t firstSampleRow, const uint8_t* source, uint32_t sourceBits,
                                     uint32_t sourceWidth, uint32_t sourceHeight) {
    const uint32_t sourceBytes = sourceBits / 8;
    if (!source || (sourceBytes != 1 && sourceBytes != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) return;
    uint32_t row = firstRow, startJ = firstSampleRow;
    for (uint32_t sourceY = 0; sourceY < sourceHeight; ++row, startJ = 0) {
        const uint32_t rowsHere = std::min(sourceHeight - sourceY, samplesY - std::min(startJ, samplesY));
        uint32_t column = firstColumn, startI = firstSampleColumn;
        for (uint32_t sourceX = 0; sourceX < sourceWidth; ++column, startI = 0) {
            // With 257 samples per row, a start at 200 and a source 300 wide, the first patch
            // takes 57 columns and the second 243. The inner min stops the unsigned subtraction
            // from wrapping; a start past the patch copies nothing and the loop goes on to the
            // next column.
            const uint32_t columnsHere = std::min(sourceWidth - sourceX, samplesX - std::min(startI, samplesX));
            RV3EntityTerrainPatch* patch = GetPatch(column, row);
            if (!patch) patch = CreatePatch(column, row);
            RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
            if (type && type->samples) {
                CopyHeights(*type, source, sourceBytes, sourceWidth, sourceX, sourceY, startI, startJ, columnsHere,
                            rowsHere);
                type->ComputeVariance();
            }
            // Advances even when no patch could be made, so the loop still ends and the rest of
            // the source lands in its proper place.
            sourceX += columnsHere;
        }
        sourceY += rowsHere;
    }
}

// Lists the patch itself in modifiedPatches, but puts the types of the patch, its direct
// neighbours and its diagonals into modifiedTypes.
void RV3TerrainEngine::RecordModifiedPatch(RV3EntityTerrainPatch* patch) {
    if (!patch) return;
    // The search keeps each patch in the list once, in the order of first change.
    if (std::find(modifiedPatches.begin(), modifiedPatches.end(), patch) == modifiedPatches.end())
        modifiedPatches.push_back(patch);
    using N = RV3EntityTerrainPatch;
    // Missing neighbours and patches without a type are passed over, so the calls below need no
    // tests of their own.
    auto add = [this](const RV3EntityTerrainPatch* p) {
        if (p && p->GetPatchType()) modifiedTypes.insert(p->GetPatchType());
    };
    // A diagonal is reached through one axis's neighbour, else through the other's.
    auto diagonal = [](const RV3EntityTerrainPatch* p, int first, int second) -> const RV3EntityTerrainPatch* {
        // Either route may be broken by a missing patch. When the first neighbour exists but has
        // no link onward, the second route is still tried.
        if (p->neighbours[first] && p->neighbours[first]->neighbours[second])
            return p->neighbours[first]->neighbours[second];
        if (p->neighbours[second]) return p->neighbours[second]->neighbours[first];
        return nullptr;
    };
    add(patch);
    for (const RV3EntityTerrainPatch* neighbour : patch->neighbours) add(neighbour);
    add(diagonal(patch, N::kPrevColumn, N::kPrevRow));
    add(diagonal(patch, N::kNextColumn, N::kPrevRow));
    add(diagonal(patch, N::kPrevColumn, N::kNextRow));
    add(diagonal(patch, N::kNextColumn, N::kNextRow));
}

// Adds amount times the falloff to each sample; a negative amount lowers the ground.
void RV3TerrainEngine::RaiseCircle(float centreX, float centreY, float radius, int32_t amount, bool record) {
    const uint32_t bits = bitsPerSample;
    ScanBrush(*this, centreX, centreY, radius, record,
              [&](RV3EntityTerrainPatch& patch, uint32_t i, uint32_t j, float w) {
                  // The blend below amounts to h + w * amount: h 100, amount 10 and w 0.25 give
                  // 102.5, rounded up to 103. Working in double keeps h + amount from overflowing
                  // an int32_t.
                  const int32_t h = SampleOf(patch, i, j);
                  const double raised =
                      std::ceil((1.0 - w) * h + static_cast<double>(w) * (static_cast<double>(h) + amount));
                  // Clamped because a raise may leave the range that the sample width can hold.
                  patch.SetHeight(i, j, ClampToSampleRange(static_cast<int64_t>(raised), bits));
              });
}

// Ignores the falloff: every sample inside the circle gets the full value, which leaves a hard
// edge. The value is passed on without clamping here.
void RV3TerrainEngine::SetHeightCircle(float centreX, float centreY, float radius, int32_t value, bool record) {
    ScanBrush(*this, centreX, centreY, radius, record,
              [&](RV3EntityTerrainPatch& patch, uint32_t i, uint32_t j, float) {
                  patch.SetHeight(i, j, value);
              });
}

namespace {

// The sample at grid vertex (x, y) counted over the whole grid, or false where there is none.
// A vertex on a shared edge is also read from the patch before it when the one after is missing.
bool GridSample(const RV3TerrainEngine& engine, int64_t x, int64_t y, int32_t& out) {
    if (x < 0 || y < 0) return false;
    // Neighbouring patches share their edge samples, so a patch advances the grid by one less than
    // its sample count: 17 samples span 16 steps.
    const int64_t spanX = engine.samplesX - 1, spanY = engine.samplesY - 1;
    if (spanX <= 0 || spanY <= 0) return false;
    // The tests for x > 0 and y > 0 keep the step back below from reaching column or row -1.
    const bool sharedX = x > 0 && x % spanX == 0, sharedY = y > 0 && y % spanY == 0;
    // With a span of 16, x = 32 is sample 0 of column 2, or sample 16 of column 1 when column 2 is
    // missing. At a corner up to four patches are tried.
    for (int64_t backX = 0; backX <= (sharedX ? 1 : 0); ++backX) {
        for (int64_t backY = 0; backY <= (sharedY ? 1 : 0); ++backY) {
            const int64_t column = x / spanX - backX, row = y / spanY - backY;
            const RV3EntityTerrainPatch* patch =
                engine.GetPatch(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
            const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
            if (!type || !type->samples) continue;
            out = type->GetHeightSample(static_cast<uint32_t>(x - column * spanX),
                                        static_cast<uint32_t>(y - row * spanY));
            return true;
        }
    }
    return false;
}

}  // namespace

// Replaces each sample by a mix of itself and the weighted average around it, across patch
// borders. It runs in two passes: averages are gathered first and written afterwards.
void RV3TerrainEngine::SmoothCircle(float centreX, float centreY, float radius, int32_t kernelWidth, bool record) {
    struct Change {
        RV3EntityTerrainPatch* patch;
        uint32_t               i, j;
        int32_t                value;
    };
    std::vector<Change> changes;
    const int32_t width = RV3EntityTerrainPatchType::ClampKernelWidth(kernelWidth);
    const uint32_t* kernel = RV3EntityTerrainPatchType::BinomialKernel(width);
    // Offset of the first kernel entry: width 5 starts at -2 and is centred, while an even width
    // such as 4 starts at -1 and reaches one further forward.
    const int32_t first = -((width - 1) >> 1);
    ScanBrush(*this, centreX, centreY, radius, record,
              [&](RV3EntityTerrainPatch& patch, uint32_t i, uint32_t j, float w) {
                  // Turned into a vertex of the whole grid, so that the kernel can reach into
                  // neighbouring patches through GridSample.
                  const int64_t x = static_cast<int64_t>(patch.column) * (samplesX - 1) + i;
                  const int64_t y = static_cast<int64_t>(patch.row) * (samplesY - 1) + j;
                  double sum = 0.0, total = 0.0;
                  for (int32_t ky = 0; ky < width; ++ky)
                      for (int32_t kx = 0; kx < width; ++kx) {
                          int32_t sample = 0;
                          // A missing sample adds neither value nor weight, so the average at the
                          // border of the map is not pulled towards 0.
                          if (!GridSample(*this, x + first + kx, y + first + ky, sample)) continue;
                          const double weight = static_cast<double>(kernel[kx]) * kernel[ky];
                          sum += weight * sample;
                          total += weight;
                      }
                  const int32_t h = SampleOf(patch, i, j);
                  // Falls back to the present height when no sample was found, which also avoids a
                  // division by zero.
                  const float average = total > 0.0 ? static_cast<float>(sum / total) : static_cast<float>(h);
                  changes.push_back({&patch, i, j, Blend(h, w, average)});
              });
    // Writing only now means that each average was taken from heights this stroke had not yet
    // altered; writing during the scan would feed smoothed samples into later ones.
    for (const Change& change : changes) change.patch->SetHeight(change.i, change.j, change.value);
}

// Builds a slope from the ground height at the start to that at the end, at full strength on the
// centre line and fading to nothing at halfWidth.
void RV3TerrainEngine::RampBetween(float startX, float startY, float endX, float endY, float halfWidth, bool record) {
    const float lineX = endX - startX, lineY = endY - startY;
    const float length = std::sqrt(lineX * lineX + lineY * lineY);
    // Start and end at the same point would divide by zero when the direction is worked out.
    if (!(length > 0.0f) || !(halfWidth > 0.0f) || !(spacing > 0.0f)) return;
    // Both end heights are read before any sample is written, so the ramp does not shift its own
    // targets. A point without a patch counts as height 0.
    const float h1 = static_cast<float>(GetHeightAt(startX, startY));
    const float h2 = static_cast<float>(GetHeightAt(endX, endY));
    const float ux = lineX / length, uy = lineY / length;
    // Every grid position of the segment's box widened by the half width.
    const float x0 = std::max(0.0f, std::floor((std::min(startX, endX) - halfWidth) / spacing) * spacing);
    // Snapped down to a multiple of the spacing and kept off negative ground: a lowest y of 10,
    // halfWidth 3 and spacing 4 give 7 / 4, floored to 1, so 4.
    const float y0 = std::max(0.0f, std::floor((std::min(startY, endY) - halfWidth) / spacing) * spacing);
    const int32_t columns = static_cast<int32_t>(std::ceil((std::max(startX, endX) + halfWidth - x0) / spacing));
    const int32_t rows = static_cast<int32_t>(std::ceil((std::max(startY, endY) + halfWidth - y0) / spacing));
    BrushCursor cursor(*this, record);
    for (int32_t sy = 0; sy <= rows; ++sy) {
        for (int32_t sx = 0; sx <= columns; ++sx) {
            const float x = x0 + static_cast<float>(sx) * spacing, y = y0 + static_cast<float>(sy) * spacing;
            const float px = x - startX, py = y - startY;
            // t is the distance along the line and d the distance from it: for direction (0.6,
            // 0.8) and offset (10, 0), t is 6 and d is 8.
            const float t = px * ux + py * uy;
            const float d = std::fabs(px * uy - py * ux);
            // Points before the start or past the end are dropped, so the ramp is cut off square
            // instead of ending in half circles.
            if (t < 0.0f || t > length || d >= halfWidth) continue;
            uint32_t i = 0, j = 0;
            RV3EntityTerrainPatch* patch = cursor.At(x, y, i, j);
            if (!patch) continue;
            // Halfway between heights 100 and 200 the target is 150. With halfWidth 4 and d 1 the
            // weight is 0.75, so a sample of 50 becomes 125.
            const float target = h1 + (t / length) * (h2 - h1);
            const float w = 1.0f - d / halfWidth;
            patch->SetHeight(i, j, Blend(SampleOf(*patch, i, j), w, target));
        }
    }
}

// The first sample position is the corner of the brush's square, not its centre, which lies radius
// samples further along both axes. Unlike the height brushes, this one creates no patches.
void RV3TerrainEngine::PaintSplatCircle(uint32_t firstColumn, uint32_t firstRow, uint32_t firstSampleColumn,
                                        uint32_t firstSampleRow, int32_t radius, uint8_t texture) {
    if (radius <= 0 || samplesX < 2 || samplesY < 2) return;
    const int64_t spanX = samplesX - 1, spanY = samplesY - 1;
    std::vector<RV3EntityTerrainPatch*> visited;
    // The range leaves out +radius: a radius of 2 visits -2 to 1.
    for (int32_t dy = -radius; dy < radius; ++dy) {
        for (int32_t dx = -radius; dx < radius; ++dx) {
            if (static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy >
                static_cast<int64_t>(radius) * radius)
                continue;
            // dx + radius is never below 0, so the divisions and remainders below work on values
            // that are not negative.
            const int64_t x = static_cast<int64_t>(firstSampleColumn) + dx + radius;
            const int64_t y = static_cast<int64_t>(firstSampleRow) + dy + radius;
            RV3EntityTerrainPatch* patch = GetPatch(firstColumn + static_cast<uint32_t>(x / spanX),
                                                    firstRow + static_cast<uint32_t>(y / spanY));
            RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
            if (!type || !type->splat) continue;
            // A position on a shared edge goes to the next patch: with 17 samples, x = 16 is
            // sample 0 of the following column.
            type->splat[(y % spanY) * samplesX + (x % spanX)] = texture;
            if (std::find(visited.begin(), visited.end(), patch) == visited.end()) visited.push_back(patch);
        }
    }
    // Done after all the painting, so each patch rebuilds its texture list once and from its
    // finished splat array.
    for (RV3EntityTerrainPatch* patch : visited) {
        patch->GetPatchType()->RebuildTextureList();
        patch->FreeBatches();
    }
}

// rect holds first column, first row, last column and last row, both ends included; null fills the
// whole grid.
void RV3TerrainEngine::FillSplat(uint8_t texture, const uint32_t* rect) {
    for (const auto& [key, patch] : patches) {
        if (!patch) continue;
        if (rect && (patch->column < rect[0] || patch->row < rect[1] || patch->column > rect[2] || patch->row > rect[3]))
            continue;
        RV3EntityTerrainPatchType* type = patch->GetPatchType();
        if (!type) continue;
        // The size includes the extra byte behind the samples, so it takes the texture value as
        // well.
        if (type->splat) std::memset(type->splat.get(), texture, samplesX * samplesY + 1);
        type->RebuildTextureList();
        patch->FreeBatches();
    }
}

void RV3TerrainEngine::SetPatchFlags(uint8_t value, uint32_t firstColumn, uint32_t firstRow, uint32_t lastColumn,
                                     uint32_t lastRow) {
    for (const auto& [key, patch] : patches) {
        if (!patch || patch->column < firstColumn || patch->column > lastColumn || patch->row < firstRow ||
            patch->row > lastRow)
            continue;
        // The whole flags value is replaced, not combined with the old one. Both ends of the
        // column and row ranges are included.
        if (RV3EntityTerrainPatchType* type = patch->GetPatchType()) type->flags = value;
    }
}

// Applies the enabled rules in list order, to one patch or, when patch is null, to the whole grid.
// Each rule covers all the patches before the next one starts.
void RV3TerrainEngine::ApplyPaintRules(RV3EntityTerrainPatch* patch) {
    for (const auto& rule : paintRules) {
        if (!rule || !rule->enabled) continue;
        if (patch) {
            if (RV3EntityTerrainPatchType* type = patch->GetPatchType()) type->ApplyPaintRule(patch, *rule);
            continue;
        }
        for (const auto& [key, each] : patches)
            if (RV3EntityTerrainPatchType* type = each ? each->GetPatchType() : nullptr)
                type->ApplyPaintRule(each, *rule);
    }
}

void RV3TerrainEngine::ResetTessellation() {
    for (const auto& [key, patch] : patches)
        if (patch) patch->Reset(false);
}

namespace {

// The w x h array of `bits`-wide values resized to the new size by the height image's resampling.
std::unique_ptr<uint8_t[]> ResampleArray(const uint8_t* values, uint32_t bits, uint32_t w, uint32_t h,
                                         uint32_t newW, uint32_t newH, uint32_t extra) {
    // The height image serves as scratch space for any array of this width, which is how splat
    // values are resized too.
    RV3HeightImage image;
    image.Allocate(static_cast<int32_t>(bits), static_cast<int32_t>(w), static_cast<int32_t>(h));
    std::memcpy(image.samples.get(), values, static_cast<size_t>(w) * h * bits / 8);
    image.Resample(static_cast<int32_t>(newW), static_cast<int32_t>(newH));
    const size_t bytes = static_cast<size_t>(newW) * newH * bits / 8;
    // The extra bytes at the end stay zero, since make_unique clears the array and the copy stops
    // before them.
    auto out = std::make_unique<uint8_t[]>(bytes + extra);
    std::memcpy(out.get(), image.samples.get(), bytes);
    return out;
}

}  // namespace

void RV3TerrainEngine::ResampleGrid(uint32_t newSamplesX, uint32_t newSamplesY) {
    // The old size must be kept: the arrays are still laid out by it when they are resampled
    // below.
    const uint32_t oldX = samplesX, oldY = samplesY;
    samplesX = newSamplesX;
    samplesY = newSamplesY;
    // Only this grid's types take its new size; another engine's keep theirs.
    // The grid's own patches count too: types a map loader made need not be
    // known to the entity manager, yet they read their arrays at the new size.
    std::set<RV3EntityTerrainPatchType*> resized;
    auto* manager = application ? dynamic_cast<RV3EntityManager*>(application->GetEntityManager()) : nullptr;
    if (manager) {
        for (const auto& [name, base] : manager->Types()) {
            auto* type = dynamic_cast<RV3EntityTerrainPatchType*>(base.get());
            if (type && type->IsA(kRV3ClassTPCH)) resized.insert(type);
        }
    }
    // Using a set matters here, because a type found both through the manager and through a patch
    // must be resampled once only; a second pass would read the new array by the old size.
    for (const auto& [key, patch] : patches)
        if (patch && patch->GetPatchType()) resized.insert(patch->GetPatchType());
    for (RV3EntityTerrainPatchType* type : resized) {
        if (type->engine != this || !type->samples) continue;
        type->samples = ResampleArray(type->samples.get(), bitsPerSample, oldX, oldY, newSamplesX, newSamplesY, 0);
        // Arrays sized for the old grid would be read past their ends at the new size.
        if (type->splat) type->splat = ResampleArray(type->splat.get(), 8, oldX, oldY, newSamplesX, newSamplesY, 1);
        // Normals and blend maps made for the old size are dropped; the variance is recomputed
        // from the new samples.
        type->normals.reset();
        type->ClearBlendMaps();
        type->ComputeVariance();
    }
    for (const auto& [key, patch] : patches)
        if (patch) patch->MarkDirty();
}

// Joins the patch at (column, row) with the next ones in column, row and both into one block of
// samples for target.
void RV3TerrainEngine::MergeNeighbourSamples(uint32_t column, uint32_t row, RV3EntityTerrainPatchType& target) {
    const uint32_t bytes = bitsPerSample / 8;
    // The middle row and column are shared, so four patches of 17 x 17 samples make 33 x 33.
    const uint32_t width = 2 * samplesX - 1, height = 2 * samplesY - 1;
    auto block = std::make_unique<uint8_t[]>(width * height * bytes);
    // The quarter of a missing patch keeps this fill: 5 in 8 bits, 0x0505 or 1285 in 16 bits.
    std::memset(block.get(), 5, width * height * bytes);
    for (uint32_t quadrant = 0; quadrant < 4; ++quadrant) {
        // Bit 0 of the quadrant is the column step and bit 1 the row step. Later quadrants
        // overwrite the shared middle samples of earlier ones.
        const uint32_t dc = quadrant & 1, dr = quadrant >> 1;
        const RV3EntityTerrainPatch* patch = GetPatch(column + dc, row + dr);
        const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
        if (!type || !type->samples) continue;
        for (uint32_t j = 0; j < samplesY; ++j)
            std::memcpy(block.get() + ((dr * (samplesY - 1) + j) * width + dc * (samplesX - 1)) * bytes,
                        type->samples.get() + j * samplesX * bytes, samplesX * bytes);
    }
    // Replaced only after all four have been copied, so target may itself be the type of one of
    // the source patches.
    target.samples = std::move(block);
    // The new splat array is all zero; the painting of the four patches is not carried over.
    target.splat = std::make_unique<uint8_t[]>(width * height + 1);
    target.normals.reset();
    target.variance.reset();
}

int RV3TerrainEngine::BuildVisiblePatchesAndTessellate(bool tessellate) {
    // Copied because ChooseVisiblePatches may change the list, and the loop below has to know
    // which patches are new to it. Without a camera the list stays as it is.
    const std::vector<RV3EntityTerrainPatch*> before(visiblePatches, visiblePatches + visibleCount);
    if (camera) ChooseVisiblePatches();
    if (!tessellate) return 1;
    for (uint32_t k = 0; k < visibleCount; ++k) {
        RV3EntityTerrainPatch* patch = visiblePatches[k];
        // Patches that were visible before are not tessellated again here; they are rebuilt below
        // if marked dirty.
        if (patch && std::find(before.begin(), before.end(), patch) == before.end()) patch->Tessellate();
    }
    triangleTotal = 0;
    for (uint32_t k = 0; k < visibleCount; ++k) {
        RV3EntityTerrainPatch* patch = visiblePatches[k];
        if (!patch) continue;
        if (patch->dirty) {
            patch->Rebuild();
            patch->ReleaseBuffers();
        }
        // Counted after a possible rebuild, so the total reflects the new index count, at three
        // indices a triangle.
        triangleTotal += patch->indexCount / 3;
    }
    return 1;
}

// Returns 0 where there is no patch, which a caller cannot tell from real ground at height 0.
int32_t RV3TerrainEngine::GetHeightAt(float u, float v) const {
    uint32_t column = 0, row = 0, i = 0, j = 0;
    WorldToPatchVertex(u, v, column, row, i, j);
    const RV3EntityTerrainPatch* patch = GetPatch(column, row);
    const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
    return type ? type->GetHeightSample(i, j) : 0;
}

void RV3TerrainEngine::GetNormalAt(float u, float v, gfx9::D3DXVECTOR3& out) const {
    uint32_t column = 0, row = 0, i = 0, j = 0;
    WorldToPatchVertex(u, v, column, row, i, j);
    const RV3EntityTerrainPatch* patch = GetPatch(column, row);
    // Without a patch or type out is left untouched, so the caller should set it beforehand.
    if (const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr) type->GetNormal(i, j, out);
}

void RV3TerrainEngine::GetVisibleBounds(const gfx9::D3DXMATRIX& matrix, gfx9::D3DXVECTOR3& minimum,
                                        gfx9::D3DXVECTOR3& maximum) const {
    // The box starts inside out, so the first corner replaces both ends. With no visible patch it
    // stays that way, minimum above maximum.
    minimum = gfx9::D3DXVECTOR3(1e10f, 1e10f, 1e10f);
    maximum = gfx9::D3DXVECTOR3(-1e10f, -1e10f, -1e10f);
    const float spanU = static_cast<float>(samplesX - 1) * spacing, spanV = static_cast<float>(samplesY - 1) * spacing;
    for (uint32_t k = 0; k < std::min(visibleCount, kMaxVisiblePatches); ++k) {
        const RV3EntityTerrainPatch* patch = visiblePatches[k];
        if (!patch) continue;
        const float u0 = static_cast<float>(patch->column) * spanU, v0 = static_cast<float>(patch->row) * spanV;
        for (uint32_t corner = 0; corner < 4; ++corner) {
            const float u = u0 + ((corner & 1) ? spanU : 0.0f), v = v0 + ((corner & 2) ? spanV : 0.0f);
            // u runs along z and v along x. The height is 0, so the box covers the flat outline of
            // the patches and not their relief.
            const gfx9::D3DXVECTOR3 ground(v, 0.0f, u);
            gfx9::D3DXVECTOR3 p;
            gfx9::D3DXVec3TransformCoord(&p, &ground, &matrix);
            minimum = gfx9::D3DXVECTOR3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
            maximum = gfx9::D3DXVECTOR3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
        }
    }
}

// Reads a square of 16-bit heights stored high byte first. If the file cannot be opened it returns
// false and image is not changed.
bool RV3TerrainEngine::LoadHeightFile(const std::string& fileName, RV3HeightImage& image) {
    std::unique_ptr<std::streambuf> buffer = plat::fs::Current().OpenRead(fileName);
    if (!buffer) return false;
    constexpr int32_t kSide = 1201;
    image.Allocate(16, kSide, kSide);
    std::istream in(buffer.get());
    // Zeroed beforehand, so a file shorter than the full 2884802 bytes leaves the remaining
    // samples at 0; the result is still true.
    std::vector<uint8_t> bytes(static_cast<size_t>(kSide) * kSide * 2, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (size_t k = 0; k < bytes.size() / 2; ++k) {
        // Swaps each pair into the low byte first order that CopyHeights reads: 01 2C in the file
        // becomes 2C 01, which is 300.
        image.samples[k * 2] = bytes[k * 2 + 1];
        image.samples[k * 2 + 1] = bytes[k * 2];
    }
    return true;
}
