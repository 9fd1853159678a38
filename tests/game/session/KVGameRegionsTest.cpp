/*
 * Checks the region index of a game and the world patches and fog redraw state kept beside it. Map
 * regions are added in a chosen order, because lookups by position and by name return the first
 * match in that order. Patches are registered under a packed key and found through the game, and
 * marking one dirty feeds both a queue and a growing rectangle. The last test fixes what a game
 * holds before any map is loaded.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "game/map/KVMapRegion.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/core/RV3Exception.h"

namespace {

// Adds an axis-aligned rectangle as an outline of four corners. The index takes ownership, and the
// returned reference stays good for the tests because they never remove a region.
KVMapRegion& AddMapRegion(KVGame& game, int32_t id, const std::string& name, float x0, float z0, float x1, float z1) {
    auto region = std::make_unique<KVMapRegion>();
    region->m_id = id;
    region->m_name = name;
    region->SetOutline({RV3Vector(x0, z0), RV3Vector(x1, z0), RV3Vector(x1, z1), RV3Vector(x0, z1)});
    return game.GetRegionIndex().AddMapRegion(std::move(region));
}

}  // namespace

TEST(sessionMapRegionTest, LookupsFindTheFirstRegionInMapFileOrderAndCompareNamesExactly) {
    KVGame game;
    KVMapRegion& west = AddMapRegion(game, 7, "Westmarch", 0, 0, 10, 10);
    KVMapRegion& overlap = AddMapRegion(game, 3, "Eastmarch", 5, 0, 20, 10);
    KVMapRegion& twin = AddMapRegion(game, 9, "Westmarch", 30, 0, 40, 10);
    // An outline without points must still give a centre, (0, 0), and match no position.
    auto empty = std::make_unique<KVMapRegion>();
    empty->m_id = 11;
    empty->SetOutline({});
    game.GetRegionIndex().AddMapRegion(std::move(empty));

    // The point lies in both rectangles, x 0 to 10 and x 5 to 20. The one added first wins
    // although its id is the higher.
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionAt(RV3Vector(7, 5)), &west);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionAt(RV3Vector(15, 5)), &overlap);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionAt(RV3Vector(25, 5)), nullptr);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionByName("Westmarch"), &west);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionByName("westmarch"), nullptr);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionByName("West"), nullptr);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionById(9), &twin);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionById(3), &overlap);
    EXPECT_EQ(game.GetRegionIndex().FindMapRegionById(2), nullptr);  // ids are not positions
    EXPECT_EQ(overlap.m_centre, RV3Vector(12.5f, 5.0f));
    EXPECT_EQ(game.GetRegionIndex().GetMapRegions().back()->m_centre, RV3Vector(0, 0));
}

TEST(sessionMapRegionTest, WorldPatchesAreFoundByTheLow16BitsOfTheColumnInTheSameRow) {
    KVWorldPatchType type(nullptr, nullptr);
    auto made = type.CreateInstance();
    auto* patch = dynamic_cast<KVWorldPatch*>(made.get());
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(type.IsA(kKVClassWPCH));
    EXPECT_TRUE(type.IsA(kRV3ClassTPCH));
    EXPECT_FALSE(patch->queued);
    EXPECT_EQ(patch->fogCells[0], 0x30);
    EXPECT_EQ(patch->fogCells[63], 0x30);

    KVGame game;
    game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(0, 3)] = patch;
    EXPECT_EQ(game.GetWorldPatch(0, 3), patch);
    // 65536 is 0x10000, whose low 16 bits are 0, so it gives the key of column 0.
    EXPECT_EQ(game.GetWorldPatch(65536, 3), patch);
    EXPECT_EQ(game.GetWorldPatch(0, 2), nullptr);
    EXPECT_EQ(game.GetWorldPatch(1, 3), nullptr);
}

TEST(sessionMapRegionTest, MarkingAPatchQueuesItEachTimeAndWidensTheRedrawAreaByItsTexels) {
    KVWorldPatchType type(nullptr, nullptr);
    KVWorldPatch patch(&type), other(&type);
    patch.gridX = 14;
    patch.gridZ = 7;
    other.gridX = 16;
    other.gridZ = 3;
    // Declared after the patches, so the game and its queue of plain pointers go first.
    KVGame game;
    game.MarkWorldPatchDirty(patch);
    // The margins are 2 texels below the patch's first texel and 9 above it: from (4, 0) that
    // gives 2 to 13 and -2 to 9.
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -2, 13, 9}));
    EXPECT_TRUE(patch.queued);
    game.MarkWorldPatchDirty(patch);
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -2, 13, 9}));
    game.MarkWorldPatchDirty(other);  // texels (20, -32)
    // 20 + 9 = 29 raises the right edge and -32 - 2 = -34 lowers the near one; the other two edges
    // already reach further and stay.
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{2, -34, 29, 9}));
    EXPECT_EQ(game.GetFogRedrawQueue(), (std::list<KVWorldPatch*>{&patch, &patch, &other}));
}

TEST(sessionMapRegionTest, ANewGameHoldsNoRegionsAndItsRegionTreesCoverTheMapSquare) {
    KVGame game;
    EXPECT_TRUE(game.GetRegionIndex().GetMapRegions().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetPathRegions().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetWorldPatches().empty());
    EXPECT_EQ(game.FindPathRegionAt(RV3Vector(1, 1)), nullptr);  // no terrain yet
    EXPECT_EQ(game.GetRegionIndex().GetTerrainHeight(1, 1, false), 0.0f);
    KVPathRegion region(nullptr, 1);
    for (KVGame::RegionTree& tree : game.GetRegionIndex().GetRegionTrees()) {
        EXPECT_EQ(tree.GetHalfSize(), 1000.0f);
        // The square runs to twice the half size, 2000, and that upper edge is already outside.
        tree.Insert(1999.0f, 1.0f, 1.0f, &region);
        EXPECT_THROW(tree.Insert(2000.0f, 1.0f, 1.0f, &region), RV3Exception);
    }
}
