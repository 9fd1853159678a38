// The strategy map's fog texture: each queued world patch redraws its 8 x 8
// texels and a one-texel border, every texel the weighted count of its 3 x 3
// fog cells that are fogged (blue) and undiscovered (alpha).

#include <algorithm>
#include <array>
#include <cstring>

#include "game/strategymap/KVVectorMap.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3LockedSurface.h"
#include "rv3/xml/RV3Color.h"

namespace {

constexpr int32_t kCells = static_cast<int32_t>(KVWorldPatch::kFogCellsPerSide);
constexpr int32_t kTexture = static_cast<int32_t>(KVVectorMap::kFogTextureSize);
// Patch (X, Y) owns the texels from (8X - 108, 8Y - 56).
constexpr int32_t kColumnOrigin = -108;
constexpr int32_t kRowOrigin = -56;
// The cells a block reads: two beyond the patch on every side (the border
// texels' own neighbours).
constexpr int32_t kReach = 2;
constexpr int32_t kGrid = kCells + 2 * kReach;
constexpr int32_t kCentreWeight = 51, kEdgeWeight = 31, kCornerWeight = 20;
constexpr int kWeights[3][3] = {
    {kCornerWeight, kEdgeWeight, kCornerWeight},
    {kEdgeWeight, kCentreWeight, kEdgeWeight},
    {kCornerWeight, kEdgeWeight, kCornerWeight},
};

KVWorldPatch* StepAcross(KVWorldPatch* patch, int32_t dx) {
    if (!patch || dx == 0) return patch;
    return dx < 0 ? patch->west : patch->east;
}

KVWorldPatch* StepDown(KVWorldPatch* patch, int32_t dy) {
    if (!patch || dy == 0) return patch;
    return dy < 0 ? patch->north : patch->south;
}

// The neighbour dx, dy (each -1 to 1) patches away; a diagonal one through
// either pair of links.
KVWorldPatch* Neighbour(KVWorldPatch& patch, int32_t dx, int32_t dy) {
    if (KVWorldPatch* found = StepDown(StepAcross(&patch, dx), dy)) return found;
    return StepAcross(StepDown(&patch, dy), dx);
}

// The fog cells around a patch: per cell whether it exists and its weights'
// flags, as 0x20 (fogged) and 0x10 (undiscovered); a missing cell has none.
struct FogGrid {
    std::array<std::array<uint8_t, kGrid>, kGrid> flags{};
    std::array<std::array<bool, kGrid>, kGrid>    present{};

    explicit FogGrid(KVWorldPatch& patch) {
        std::array<std::array<KVWorldPatch*, 3>, 3> around{};
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) around[dy + 1][dx + 1] = Neighbour(patch, dx, dy);
        for (int32_t gy = 0; gy < kGrid; ++gy)
            for (int32_t gx = 0; gx < kGrid; ++gx) {
                const int32_t cx = gx - kReach, cy = gy - kReach;
                const int32_t px = cx < 0 ? -1 : cx >= kCells ? 1 : 0;
                const int32_t py = cy < 0 ? -1 : cy >= kCells ? 1 : 0;
                const KVWorldPatch* source = around[py + 1][px + 1];
                if (!source) continue;
                const int32_t lx = cx - px * kCells, ly = cy - py * kCells;
                present[gy][gx] = true;
                flags[gy][gx] = source->fogCells[static_cast<std::size_t>(ly * kCells + lx)] &
                                (KVWorldPatch::kFogHidden | KVWorldPatch::kFogUnexplored);
            }
    }

    // The texel of cell (cx, cy) relative to the patch (-1 to 8 each).
    uint32_t Texel(int32_t cx, int32_t cy) const {
        const int32_t gx = cx + kReach, gy = cy + kReach;
        if (!present[gy][gx]) return KVVectorMap::kMissingPatchTexel;
        uint32_t fog = 0, undiscovered = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const uint8_t cell = flags[gy + dy][gx + dx];
                const int weight = kWeights[dy + 1][dx + 1];
                if (cell & KVWorldPatch::kFogHidden) fog += static_cast<uint32_t>(weight);
                if (cell & KVWorldPatch::kFogUnexplored) undiscovered += static_cast<uint32_t>(weight);
            }
        return (undiscovered << 24) | fog;
    }
};

// Writes the patch's block of 10 x 10 texels, skipping those outside the locked rectangle.
void WriteBlock(KVWorldPatch& patch, const RV3LockedSurface& locked, const gfx9::RECT& rect) {
    const FogGrid grid(patch);
    const int32_t column0 = static_cast<int32_t>(patch.gridX) * kCells + kColumnOrigin;
    const int32_t row0 = static_cast<int32_t>(patch.gridZ) * kCells + kRowOrigin;
    for (int32_t j = -1; j <= kCells; ++j) {
        const int32_t row = row0 + j;
        if (row < rect.top || row >= rect.bottom) continue;
        uint8_t* line = locked.bits + static_cast<std::ptrdiff_t>(row - rect.top) * locked.pitch;
        for (int32_t i = -1; i <= kCells; ++i) {
            const int32_t column = column0 + i;
            if (column < rect.left || column >= rect.right) continue;
            const uint32_t texel = grid.Texel(i, j);
            std::memcpy(line + static_cast<std::ptrdiff_t>(column - rect.left) * 4, &texel, 4);
        }
    }
}

}  // namespace

bool KVVectorMap::UpdateFogTexture() {
    if (!m_source) return true;
    const std::array<int32_t, 4>& area = m_source->GetFogRedrawArea();
    const std::list<KVWorldPatch*>& queue = m_source->GetFogRedrawQueue();
    if (area[2] - area[0] <= 0 || area[3] - area[1] <= 0 || queue.empty()) return true;
    // Patches near the map's edges own texels outside the texture: those are skipped.
    const gfx9::RECT rect{std::max(area[0], 0), std::max(area[1], 0), std::min(area[2], kTexture),
                          std::min(area[3], kTexture)};
    if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
    RV3LockedSurface locked;
    if (!m_fogTexture || !m_fogTexture->LockRect(0, locked, 0, &rect) || !locked.bits) return false;
    for (KVWorldPatch* patch : queue)
        if (patch) WriteBlock(*patch, locked, rect);
    m_fogTexture->UnlockRect(0);
    return true;
}

bool KVVectorMap::ClearMapTexture() {
    RV3LockedSurface locked;
    if (!m_fogTexture || !m_fogTexture->LockRect(0, locked, 0, nullptr) || !locked.bits) return false;
    const uint32_t black = RV3Color(0.0f, 0.0f, 0.0f, 1.0f).ToPixelValue(locked.format);
    for (uint32_t row = 0; row < locked.height; ++row) {
        uint8_t* line = locked.bits + static_cast<std::ptrdiff_t>(row) * locked.pitch;
        for (uint32_t column = 0; column < locked.width; ++column) std::memcpy(line + column * 4, &black, 4);
    }
    m_fogTexture->UnlockRect(0);
    return true;
}
