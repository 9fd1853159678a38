/*
 * Checks the fog texture texel by texel against patches whose fog cells are known. Place builds
 * and links patches, Queue puts them and their redraw area into the source, UpdateFogTexture
 * redraws from that, and Texels reads the result back. A patch owns 8 by 8 texels, and each texel
 * blends its own cell with the eight around it, following the links into neighbouring patches. The
 * texture is cleared before each update so that texels left alone have a known value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "StrategyMapTestSupport.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"

namespace strategymaptest {

// A grid of linked world patches, queued as the game queues a patch whose
// fog changed (the redraw area widened by its texels).
class strategy_map_fog : public StrategyMapTest {
protected:
    // The fog texture must exist before a test can clear, update or read it.
    strategy_map_fog() { map.CreateResources(); }

    // Links the new patch both ways with the neighbours placed so far, so the order of placing
    // does not matter and a patch never placed leaves null links around its gap.
    KVWorldPatch& Place(uint16_t column, uint16_t row) {
        patches.push_back(std::make_unique<KVWorldPatch>(&type));
        KVWorldPatch& patch = *patches.back();
        patch.gridX = column;
        patch.gridZ = row;
        patch.fogCells.fill(0);
        // The new patch is already in the list, but it matches none of the conditions: each needs
        // a column or row one away from its own.
        for (const auto& other : patches) {
            if (other->gridZ == row && other->gridX + 1 == column) patch.west = other.get(), other->east = &patch;
            if (other->gridZ == row && other->gridX == column + 1) patch.east = other.get(), other->west = &patch;
            if (other->gridX == column && other->gridZ + 1 == row) patch.north = other.get(), other->south = &patch;
            if (other->gridX == column && other->gridZ == row + 1) patch.south = other.get(), other->north = &patch;
        }
        return patch;
    }
    void Queue(KVWorldPatch& patch) {
        // Grid position to first texel: patch (14, 7) starts at 8 * 14 - 108 = 4 and 8 * 7 - 56 =
        // 0. The area reaches two texels past the patch on each side, since x0 + 9 is its last
        // texel, x0 + 7, plus two; a changed cell also alters the texels next to it.
        const int32_t x0 = 8 * patch.gridX - 108, y0 = 8 * patch.gridZ - 56;
        source.area = {std::min(source.area[0], x0 - 2), std::min(source.area[1], y0 - 2),
                       std::max(source.area[2], x0 + 9), std::max(source.area[3], y0 + 9)};
        source.queue.push_back(&patch);
    }
    // The fog texture as it reached the device.
    std::vector<uint32_t> Texels() {
        auto* texture = static_cast<gfx9::Texture*>(map.GetFogTexture()->GetTexture());
        gfx9::D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, gfx9::D3DLOCK_READONLY), gfx9::D3D_OK);
        std::vector<uint32_t> out(1024 * 1024);
        // Copied row by row because the locked pitch may be wider than the 4096 bytes that 1024
        // texels of four bytes take.
        for (uint32_t row = 0; row < 1024; ++row)
            std::memcpy(&out[row * 1024], static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch, 4096);
        texture->UnlockRect(0);
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& texels, int column, int row) { return texels[row * 1024 + column]; }

    // Declared before the patches that point to it, so it is destroyed after them.
    KVWorldPatchType type{nullptr, nullptr};
    // Held by pointer so that the links, the queue and the references Place returns stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<KVWorldPatch>> patches;
};

TEST_F(strategy_map_fog, ClearingMakesTheTextureOpaqueBlack) {
    ASSERT_TRUE(map.ClearMapTexture());
    const std::vector<uint32_t> texels = Texels();
    EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](uint32_t t) { return t == 0xFF000000u; }));
}

// Patches (14..16, 7..9) own texels 4..27 by 0..23. Every cell is fogged
// and undiscovered but one, clear, at texel (10, 12); the centre patch's
// neighbour to the east, (16, 8) with texels 20..27 by 8..15, is missing.
TEST_F(strategy_map_fog, EachTexelWeighsItsNineCellsAndMissingNeighboursAddNothing) {
    // Placed row by row with (16, 8) left out, so patches[3] below is (14, 8), the first of the
    // middle row.
    for (uint16_t row = 7; row <= 9; ++row)
        for (uint16_t column = 14; column <= 16; ++column) {
            if (column == 16 && row == 8) continue;
            KVWorldPatch& patch = Place(column, row);
            patch.fogCells.fill(KVWorldPatch::kFogHidden | KVWorldPatch::kFogUnexplored);
            Queue(patch);
        }
    // Texel (10, 12): patch (14, 8), cell (6, 4).
    patches[3]->fogCells[4 * 8 + 6] = 0;
    ASSERT_TRUE(map.ClearMapTexture());
    ASSERT_TRUE(map.UpdateFogTexture());
    const std::vector<uint32_t> texels = Texels();

    // The weights are 51 for the cell itself, 31 for each of the four beside it and 20 for each
    // diagonal: 51 + 4 * 31 + 4 * 20 = 255. Unexplored cells count in the top byte and hidden ones
    // in the lowest; both flags are set here, so both bytes hold the same sum.
    auto texel = [](uint32_t weight) { return (weight << 24) | weight; };
    const struct {
        int      column, row;
        uint32_t value;
        const char* what;
    } cases[] = {
        {8, 5, texel(255), "inside"},
        {4, 0, texel(51 + 31 + 31 + 20), "the grid's corner: five neighbours missing"},
        {10, 0, texel(51 + 3 * 31 + 2 * 20), "the grid's top edge"},
        {3, 5, 0xFF000000u, "left of the grid: no source patch"},
        {10, 12, texel(255 - 51), "the clear cell itself"},
        {11, 13, texel(255 - 20), "diagonal to it"},
        {11, 12, texel(255 - 31), "beside it"},
        {12, 10, texel(255), "across a patch edge from (11, 10)"},
        {16, 10, texel(255), "the centre patch"},
        {20, 12, 0xFF000000u, "the missing patch's texels"},
        {19, 12, texel(255 - 31 - 2 * 20), "beside the missing patch"},
        {24, 4, texel(255), "the patch north of the missing one"},
        {19, 7, texel(255 - 20), "the corner towards the missing patch"},
        {1000, 1000, 0xFF000000u, "far away: not redrawn"},
    };
    for (const auto& c : cases) EXPECT_EQ(At(texels, c.column, c.row), c.value) << c.what;
}

TEST_F(strategy_map_fog, PatchesNearTheTexturesEdgesWriteOnlyTheTexelsInsideIt) {
    // (13, 7) owns texels from (-4, 0), (141, 134) from (1020, 1016), (0, 0)
    // lies wholly outside.
    KVWorldPatch& left = Place(13, 7);
    KVWorldPatch& far = Place(141, 134);
    KVWorldPatch& outside = Place(0, 0);
    for (KVWorldPatch* patch : {&left, &far, &outside}) {
        // Only the hidden flag is set, so the top byte falls to 0 and the expected values are the
        // plain weight.
        patch->fogCells.fill(KVWorldPatch::kFogHidden);
        Queue(*patch);
    }
    ASSERT_TRUE(map.ClearMapTexture());
    ASSERT_TRUE(map.UpdateFogTexture());
    const std::vector<uint32_t> texels = Texels();
    EXPECT_EQ(At(texels, 0, 0), 51u + 31 + 31 + 20 + 31 + 20);  // column 0 is cell 4 of (13, 7); row 0 its first
    EXPECT_EQ(At(texels, 4, 3), 0xFF000000u);                    // the border texel, a missing patch's
    EXPECT_EQ(At(texels, 1023, 1020), 255u);                     // (141, 134)'s cell 3, 4
    EXPECT_EQ(At(texels, 1023, 1023), 255u - 31 - 2 * 20);  // its last row: nothing south

    // A queue of patches that own no texel changes nothing and still answers true.
    source.queue = {&outside};
    // The area Queue would have given this patch: its first texel is (-108, -56), so it lies
    // wholly at negative coordinates.
    source.area = {-110, -58, -99, -47};
    EXPECT_TRUE(map.UpdateFogTexture());
}

TEST_F(strategy_map_fog, AnEmptyAreaOrQueueRedrawsNothing) {
    KVWorldPatch& patch = Place(20, 20);
    patch.fogCells.fill(KVWorldPatch::kFogHidden);
    ASSERT_TRUE(map.ClearMapTexture());
    source.queue = {&patch};  // the area stays empty
    EXPECT_TRUE(map.UpdateFogTexture());
    source.queue.clear();
    source.area = {0, 0, 1024, 1024};
    EXPECT_TRUE(map.UpdateFogTexture());
    // The patch's first texel, (52, 104). A redraw would have cleared its top byte, so the cleared
    // value shows that neither call wrote it.
    EXPECT_EQ(At(Texels(), 8 * 20 - 108, 8 * 20 - 56), 0xFF000000u);
}

}  // namespace strategymaptest
