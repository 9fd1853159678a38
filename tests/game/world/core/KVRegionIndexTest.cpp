/*
 * Checks how KVRegionIndex answers lookups over map regions, world patches and region trees. The
 * lookup tests fill a new index by hand and compare the addresses it returns with those of the
 * objects put in, so an equal but different region would not pass. Map regions are handed over in
 * a unique_ptr, while patches and path regions go in as plain pointers to objects the test itself
 * keeps.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "game/map/KVMapRegion.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/core/RV3Exception.h"

namespace {

// The four corners run around the rectangle in order, so the outline does not cross itself. The
// index owns the region afterwards; the returned reference is what lookups are compared with.
KVMapRegion& AddMapRegion(KVRegionIndex& index, int32_t id, const std::string& name, float x0, float z0, float x1, float z1) {
    auto region = std::make_unique<KVMapRegion>();
    region->m_id = id;
    region->m_name = name;
    region->SetOutline({RV3Vector(x0, z0), RV3Vector(x1, z0), RV3Vector(x1, z1), RV3Vector(x0, z1)});
    return index.AddMapRegion(std::move(region));
}

}  // namespace

TEST(worldRegionIndexTest, LookupsFindTheFirstRegionInMapFileOrderAndCompareNamesExactly) {
    KVRegionIndex index;
    KVMapRegion& west = AddMapRegion(index, 7, "Westmarch", 0, 0, 10, 10);
    // Shares x from 5 to 10 with the region before it, so the point (7, 5) lies in both and the
    // one added first must win.
    KVMapRegion& overlap = AddMapRegion(index, 3, "Eastmarch", 5, 0, 20, 10);
    KVMapRegion& twin = AddMapRegion(index, 9, "Westmarch", 30, 0, 40, 10);
    auto empty = std::make_unique<KVMapRegion>();
    empty->m_id = 11;
    empty->SetOutline({});
    index.AddMapRegion(std::move(empty));

    EXPECT_EQ(index.FindMapRegionAt(RV3Vector(7, 5)), &west);
    EXPECT_EQ(index.FindMapRegionAt(RV3Vector(15, 5)), &overlap);
    EXPECT_EQ(index.FindMapRegionAt(RV3Vector(25, 5)), nullptr);
    EXPECT_EQ(index.FindMapRegionByName("Westmarch"), &west);
    EXPECT_EQ(index.FindMapRegionByName("westmarch"), nullptr);
    EXPECT_EQ(index.FindMapRegionByName("West"), nullptr);
    EXPECT_EQ(index.FindMapRegionById(9), &twin);
    EXPECT_EQ(index.FindMapRegionById(3), &overlap);
    EXPECT_EQ(index.FindMapRegionById(2), nullptr);  // ids are not positions
    EXPECT_EQ(overlap.m_centre, RV3Vector(12.5f, 5.0f));
    EXPECT_EQ(index.GetMapRegions().back()->m_centre, RV3Vector(0, 0));
}

TEST(worldRegionIndexTest, WorldPatchesAreFoundByTheLow16BitsOfTheColumnInTheSameRow) {
    KVWorldPatchType type(nullptr, nullptr);
    auto made = type.CreateInstance();
    // The cast only borrows the patch: made goes on owning it and, declared before the index,
    // outlives it.
    auto* patch = dynamic_cast<KVWorldPatch*>(made.get());
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(type.IsA(kKVClassWPCH));
    EXPECT_TRUE(type.IsA(kRV3ClassTPCH));
    EXPECT_FALSE(patch->queued);
    EXPECT_EQ(patch->fogCells[0], 0x30);
    EXPECT_EQ(patch->fogCells[63], 0x30);

    KVRegionIndex index;
    index.GetWorldPatches()[KVRegionIndex::WorldPatchKey(0, 3)] = patch;
    EXPECT_EQ(index.GetWorldPatch(0, 3), patch);
    // 65536 is 0x10000, whose low 16 bits are 0, so this column meets the key stored for column 0.
    EXPECT_EQ(index.GetWorldPatch(65536, 3), patch);
    EXPECT_EQ(index.GetWorldPatch(0, 2), nullptr);
    EXPECT_EQ(index.GetWorldPatch(1, 3), nullptr);
}

TEST(worldRegionIndexTest, ANewIndexHoldsNoRegionsAndItsRegionTreesCoverTheMapSquare) {
    KVRegionIndex index;
    EXPECT_TRUE(index.GetMapRegions().empty());
    EXPECT_TRUE(index.GetPathRegions().empty());
    EXPECT_TRUE(index.GetWorldPatches().empty());
    EXPECT_EQ(index.FindPathRegionAt(RV3Vector(1, 1)), nullptr);  // no terrain yet
    EXPECT_EQ(index.GetTerrainHeight(1, 1, false), 0.0f);
    KVPathRegion region(nullptr, 1);
    for (KVRegionIndex::RegionTree& tree : index.GetRegionTrees()) {
        EXPECT_EQ(tree.GetHalfSize(), 1000.0f);
        // The half size of 1000 gives a side of 2000: 1999 is accepted, while 2000 itself is
        // already outside and throws.
        tree.Insert(1999.0f, 1.0f, 1.0f, &region);
        EXPECT_THROW(tree.Insert(2000.0f, 1.0f, 1.0f, &region), RV3Exception);
    }
}
