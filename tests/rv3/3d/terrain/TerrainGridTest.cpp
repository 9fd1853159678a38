/*
 * Places three patches in an L that meets at (1, 1) and checks what the grid derives from them:
 * the packed keys, the links in both directions and the bounds. It then fills the visible and
 * modified lists by hand, because clearing has to empty those along with the patches.
 */
#include <gtest/gtest.h>

#include "TerrainTestSupport.h"

// The grid keys patches row by row and links each new patch to the ones beside it.
TEST(terrainGrid, AddPatchKeysByRowThenColumnAndLinksNeighbours) {
    TerrainGrid grid;
    // Both minimums start at the largest value so that added patches can lower them.
    grid.engine.minColumn = grid.engine.minRow = 0xFFFFFFFFu;
    RV3EntityTerrainPatch& a = grid.AddPatch(1, 0, false);
    RV3EntityTerrainPatch& b = grid.AddPatch(0, 1, false);
    RV3EntityTerrainPatch& c = grid.AddPatch(1, 1, false);

    EXPECT_EQ(grid.engine.GetPatch(1, 1), &c);
    EXPECT_EQ(grid.engine.GetPatch(0, 0), nullptr);
    std::vector<uint32_t> keys;
    for (const auto& entry : grid.engine.patches) keys.push_back(entry.first);
    // The row sits above the low 16 bits, so column 1, row 1 gives 0x10001 and the map iterates
    // row by row.
    EXPECT_EQ(keys, (std::vector<uint32_t>{1, 0x10000, 0x10001}));
    EXPECT_EQ(c.neighbours[RV3EntityTerrainPatch::kPrevColumn], &b);
    EXPECT_EQ(b.neighbours[RV3EntityTerrainPatch::kNextColumn], &c);
    EXPECT_EQ(c.neighbours[RV3EntityTerrainPatch::kPrevRow], &a);
    EXPECT_EQ(a.neighbours[RV3EntityTerrainPatch::kNextRow], &c);
    EXPECT_EQ(grid.engine.minColumn, 0u);
    EXPECT_EQ(grid.engine.maxRow, 1u);

    // Nothing keeps pointing at the deleted patches.
    grid.engine.visiblePatches[0] = &c;
    grid.engine.visibleCount = 1;
    grid.engine.modifiedPatches = {&a, &c};
    grid.engine.ClearPatches();
    EXPECT_TRUE(grid.engine.patches.empty());
    EXPECT_EQ(grid.engine.visibleCount, 0u);
    EXPECT_EQ(grid.engine.visiblePatches[0], nullptr);
    EXPECT_TRUE(grid.engine.modifiedPatches.empty());
    EXPECT_EQ(grid.engine.minColumn, 0u);
    EXPECT_EQ(grid.engine.minRow, 0u);
}
