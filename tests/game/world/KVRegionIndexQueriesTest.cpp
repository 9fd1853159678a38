/*
 * Checks the game's region and terrain queries against a small navigation world whose regions,
 * flags and heights are known beforehand. Each test takes a fresh world from the fixture and
 * queries it through KVGame or its region index, going from the region at a point to blocked
 * points and segments, sight, clearance and neighbourhoods, and last to patch cells and heights.
 * Many expected numbers follow from the layout: strip regions are 0.2 wide along x and chain
 * regions 1 wide, so crossings fall on multiples of those widths. Some tests add a patch, a region
 * or a mesh halfway through, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../session/NavigationFixture.h"
#include "game/session/KVGame.h"
#include "rv3/3d/mesh/RV3VertexMap.h"

namespace {

using kvtest::NavigationWorld;

// The region ids of a set, in its order.
std::vector<int32_t> RegionIds(const KVGame::PathRegionSet& regions) {
    std::vector<int32_t> ids;
    for (const KVPathRegion* region : regions) ids.push_back(region->GetId());
    return ids;
}

// Gives a point in the middle of chain region 200 + j, since those regions are one unit wide: j =
// 1 gives (1.5, 2.5), inside region 201 between x = 1 and x = 2.
RV3Vector ChainPoint(uint32_t j) { return RV3Vector(static_cast<float>(j) + 0.5f, 2.5f); }

}  // namespace

// GoogleTest builds a new fixture for each test, so patches, regions and meshes added by one test
// don't reach the next.
class worldRegionQueryTest : public ::testing::Test {
protected:
    kvtest::NavigationWorld world;
    // Refers into world, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    KVGame& game = world.game;
};

TEST_F(worldRegionQueryTest, FindPathRegionAtSearchesOnlyThePointsPatchAndTheHintComesFirst) {
    // Strip region j covers x from 0.2 * j to 0.2 * (j + 1), so x = 0.3 lies in strip[1], whose id
    // is 101.
    EXPECT_EQ(game.FindPathRegionAt(RV3Vector(0.3f, 0.5f)), world.strip[1]);
    EXPECT_EQ(game.FindPathRegionAt(RV3Vector(10.8f, 0.5f)), nullptr);  // between regions
    EXPECT_EQ(game.FindPathRegionAt(RV3Vector(40.0f, 0.5f)), nullptr);  // no world patch
    EXPECT_EQ(game.GetRegionIndex().GetRegionById(301), world.behindDeadEnd);
    EXPECT_EQ(game.GetRegionIndex().GetRegionById(302), nullptr);

    // A region no patch lists (a detour's) is found only as a hint.
    KVPathRegion detour(nullptr, 900);
    // With flags 0x02 the region admits mover 1 and bars mover 2, so the same hint can be tried
    // with both results. Its square also covers (0.3, 0.5), the point the patch search places in
    // region 101, which shows which of the two won.
    detour.SetFlags(0x02);
    detour.SetOutline(NavigationWorld::Square(0.0f, 0.0f, 1.0f, 1.0f));
    struct Case {
        RV3Vector     point;
        KVPathRegion* hint;
        uint32_t      mover;
        int32_t       region;  // 0: none
        uint8_t       blocked;
    };
    // A point without a region counts as blocked, even for mover 0. Mover 0x0A combines bits 2 and
    // 8; the 8 is what opens gated region 206, which bars mover 2 alone.
    const Case cases[] = {
        {RV3Vector(0.3f, 0.5f), nullptr, 2, 101, 0},
        {RV3Vector(0.3f, 0.5f), &detour, 2, 900, 1},           // the hint holds the point: water-only for a land mover
        {RV3Vector(0.3f, 0.5f), &detour, 1, 900, 0},
        {RV3Vector(0.3f, 0.5f), world.field, 2, 101, 0},       // a hint without the point is ignored
        {ChainPoint(1), nullptr, 2, 201, 1},
        {ChainPoint(6), nullptr, 2, 206, 1},                   // gated
        {ChainPoint(6), nullptr, 0x0A, 206, 0},
        {RV3Vector(10.8f, 0.5f), nullptr, 2, 0, 1},
        {RV3Vector(40.0f, 0.5f), world.field, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const KVGame::PathRegionLookup found = game.GetRegionIndex().LookupPathRegion(c.point, c.hint, c.mover);
        // Region 0 stands for a null result, so a failed lookup is compared without dereferencing
        // it.
        EXPECT_EQ(found.region ? found.region->GetId() : 0, c.region) << c.point.x << "," << c.point.y;
        EXPECT_EQ(found.blocked, c.blocked) << c.point.x << "," << c.point.y << " mover " << c.mover;
    }
}

TEST_F(worldRegionQueryTest, IsPointBlockedFollowsTheFlagTableForEveryMoverKind) {
    // The order of these movers is the column order of the table below; adding or moving one means
    // changing each row as well.
    const uint32_t movers[] = {0, 1, 2, 3, 4, 8, 0x10};
    // One row per region of the chain (kChainFlags), one column per mover.
    const bool expected[][7] = {
        {false, true, false, true, false, false, false},   // 0x01 land only
        {false, false, true, true, false, false, false},   // 0x02 water only
        {false, false, false, false, false, false, false}, // 0x03 both
        {true, true, true, true, true, true, true},        // 0x00 neither
        {true, true, true, true, true, true, true},        // 0x83 closed
        {false, false, false, false, true, false, false},  // 0x07 enclosed
        {true, true, true, true, true, false, true},       // 0x13 gated
        {false, false, false, false, false, false, true},  // 0x43 marked
    };
    // The loop bound comes from kChainFlags, not from the table, so a flag added to the chain
    // needs its own row here or the read runs past the end of expected.
    for (uint32_t j = 0; j < std::size(kvtest::kChainFlags); ++j)
        for (uint32_t k = 0; k < std::size(movers); ++k)
            EXPECT_EQ(game.IsPointBlocked(ChainPoint(j), nullptr, movers[k]), expected[j][k])
                << "flags 0x" << std::hex << kvtest::kChainFlags[j] << " mover 0x" << movers[k];
    EXPECT_TRUE(game.IsPointBlocked(RV3Vector(10.8f, 0.5f), nullptr, 0));
}

TEST_F(worldRegionQueryTest, ASegmentWalkStopsAtTheFirstBarrierAndReportsWhere) {
    struct Case {
        const char*   what;
        RV3Vector     from, to;
        KVPathRegion* hint;
        uint32_t      mover;
        bool          blocked;
        RV3Vector     hit;
        uint32_t      hitFlags;  // 0xFFFF: left as it was
    };
    // The hit point is the last edge crossed on an open walk, or the edge that stopped a blocked
    // one, and the flags are those of the region beyond it. From chain 2 to chain 0 the walk
    // crosses x = 2 and then x = 1, so it reports (1, 2.5) and 0x01. Without a crossing the hit is
    // the start and the flags stay untouched. The last two rows pin the limit of 50 regions: x =
    // 9.9 lies in strip[49], the 50th, while x = 10.1 lies in strip[50] and the walk ends at its
    // edge, x = 10.0.
    const Case cases[] = {
        {"same open region", RV3Vector(0.5f, 4.5f), RV3Vector(1.5f, 4.5f), nullptr, 2, false, RV3Vector(0.5f, 4.5f), 0xFFFF},
        {"start off the regions", RV3Vector(10.8f, 0.5f), RV3Vector(0.5f, 4.5f), world.deadEnd, 2, true,
         RV3Vector(10.8f, 0.5f), 0xFFFF},
        {"flags 3 barred even where the point test admits them", ChainPoint(2), RV3Vector(2.8f, 2.5f), nullptr, 3, true,
         ChainPoint(2), 0xFFFF},
        {"into a water-only region", ChainPoint(0), ChainPoint(1), nullptr, 2, true, RV3Vector(1.0f, 2.5f), 0x02},
        {"through an open chain", ChainPoint(1), ChainPoint(2), nullptr, 1, false, RV3Vector(2.0f, 2.5f), 0x03},
        {"back through the edges it came in by", ChainPoint(2), ChainPoint(0), nullptr, 0, false, RV3Vector(1.0f, 2.5f),
         0x01},
        {"an edge without neighbour", RV3Vector(0.5f, 4.5f), RV3Vector(2.5f, 4.5f), nullptr, 0, true,
         RV3Vector(2.0f, 4.5f), 0},
        {"to in the 50th region", RV3Vector(0.1f, 0.5f), RV3Vector(9.9f, 0.5f), nullptr, 2, false,
         RV3Vector(9.8f, 0.5f), 0x01},
        {"to in the 51st region", RV3Vector(0.1f, 0.5f), RV3Vector(10.1f, 0.5f), nullptr, 2, true,
         RV3Vector(10.0f, 0.5f), 0x01},
    };
    for (const Case& c : cases) {
        // Both start with values that no expected crossing has, so a result that was not written
        // can be told from one that was.
        RV3Vector hit(-1.0f, -1.0f);
        uint32_t hitFlags = 0xFFFF;
        EXPECT_EQ(game.IsSegmentBlocked(c.from, c.to, c.hint, c.mover, &hit, &hitFlags), c.blocked) << c.what;
        EXPECT_NEAR(hit.x, c.hit.x, 1e-4f) << c.what;
        EXPECT_NEAR(hit.y, c.hit.y, 1e-4f) << c.what;
        EXPECT_EQ(hitFlags, c.hitFlags) << c.what;
    }
}

TEST_F(worldRegionQueryTest, ASegmentFromARegionsCentreIsBlockedByABarrierOrAnyOtherRegionsOutline) {
    // The dead-end region ends at x = 2 with no neighbour there: a target at x = 1.5 stays inside,
    // one at x = 2.5 has to cross that edge.
    EXPECT_FALSE(game.GetRegionIndex().IsSegmentFromRegionBlocked(*world.deadEnd, RV3Vector(1.5f, 4.5f), 2));
    EXPECT_TRUE(game.GetRegionIndex().IsSegmentFromRegionBlocked(*world.deadEnd, RV3Vector(2.5f, 4.5f), 2));  // no neighbour
    // Open to walk, but the next strip region's outline is crossed.
    EXPECT_FALSE(game.IsSegmentBlocked(world.strip[0]->GetCentre(), RV3Vector(0.3f, 0.5f), world.strip[0], 2));
    // This query is stricter than IsSegmentBlocked: the same segment is open to walk, yet it
    // counts as blocked here because it crosses x = 0.2 into strip[1].
    EXPECT_TRUE(game.GetRegionIndex().IsSegmentFromRegionBlocked(*world.strip[0], RV3Vector(0.3f, 0.5f), 2));
}

TEST_F(worldRegionQueryTest, RegionsInSightAreThePatchsRegionsWhoseCentreSeesThePointEachListedOnce) {
    // In the chain the walk from region 200's centre to region 202 is open,
    // but it passes through 201's outline.
    ASSERT_FALSE(game.IsSegmentBlocked(world.chain[0]->GetCentre(), ChainPoint(2), world.chain[0], 0));
    std::vector<KVPathRegion*> regions;
    // The query adds to the caller's vector and doesn't empty it, so the repeated call below has
    // to recognise the region already held.
    game.GetRegionIndex().CollectRegionsInSight(ChainPoint(2), regions, 0);
    EXPECT_EQ(regions, (std::vector<KVPathRegion*>{world.chain[2]}));
    game.GetRegionIndex().CollectRegionsInSight(ChainPoint(2), regions, 0);
    EXPECT_EQ(regions.size(), 1u) << "nothing twice";

    // The field's centre sees the point, but the field is already in the vector, so the size stays
    // 1. The two calls that find no patch or no region must leave the existing entry alone.
    std::vector<KVPathRegion*> held{world.field};
    game.GetRegionIndex().CollectRegionsInSight(RV3Vector(5.0f, 8.0f), held, 2);
    EXPECT_EQ(held, (std::vector<KVPathRegion*>{world.field}));
    game.GetRegionIndex().CollectRegionsInSight(RV3Vector(40.0f, 8.0f), held, 2);  // no world patch
    game.GetRegionIndex().CollectRegionsInSight(RV3Vector(10.8f, 0.5f), held, 2);  // between regions
    EXPECT_EQ(held.size(), 1u);
}

// The field's barriers lie at z = 6 and z = 11. From z = 9 the nearer one is 2 away, giving 4;
// from z = 7 it is 1 away, giving 2, which also stays below a width of 3. From z = 8.5 twice the
// distance would be 5, so the width of 2 caps it.
TEST_F(worldRegionQueryTest, ClearanceIsTwiceTheNearerSidesFreeDistanceCappedAtTheWidth) {
    const RV3Vector along(1.0f, 0.0f);  // probes run along z
    EXPECT_FLOAT_EQ(game.GetClearance(RV3Vector(5.0f, 8.5f), nullptr, along, 2.0f, 2), 2.0f);
    EXPECT_NEAR(game.GetClearance(RV3Vector(5.0f, 9.0f), nullptr, along, 10.0f, 2), 4.0f, 1e-4f);   // only z+ blocked
    EXPECT_NEAR(game.GetClearance(RV3Vector(5.0f, 7.0f), nullptr, along, 10.0f, 2), 2.0f, 1e-4f);   // z- nearer
    EXPECT_NEAR(game.GetClearance(RV3Vector(5.0f, 7.0f), nullptr, along, 3.0f, 2), 2.0f, 1e-4f);    // only z- blocked
    EXPECT_EQ(game.GetClearance(ChainPoint(4), nullptr, along, 10.0f, 2), 0.0f);                     // closed region
}

TEST_F(worldRegionQueryTest, ASegmentIsOutsideTheRegionsWhenItTouchesNoneOfItsEndPatches) {
    // Region 500 is listed by this second patch alone, so the segment ending at (12.5, 0.5) is
    // caught only if the patch of its end is searched as well as that of its start.
    KVWorldPatch& east = world.AddPatch(1, 0, false);
    world.AddRegion(500, 0x01, NavigationWorld::Square(12.0f, 0.0f, 13.0f, 1.0f), east);
    EXPECT_TRUE(game.GetRegionIndex().IsSegmentOutsideRegions(RV3Vector(10.8f, 0.5f), RV3Vector(10.8f, 5.5f)));
    EXPECT_FALSE(game.GetRegionIndex().IsSegmentOutsideRegions(RV3Vector(10.8f, 0.5f), RV3Vector(10.8f, 7.0f)));  // into the field
    EXPECT_FALSE(game.GetRegionIndex().IsSegmentOutsideRegions(RV3Vector(10.8f, 3.5f), RV3Vector(12.5f, 0.5f)));  // listed by the end's patch
    EXPECT_TRUE(game.GetRegionIndex().IsSegmentOutsideRegions(RV3Vector(10.8f, 0.5f), RV3Vector(10.9f, -5.0f)));  // end patch missing
}

TEST_F(worldRegionQueryTest, CollectRegionsNearFollowsEdgesWhoseLinePassesWithinTheRadius) {
    KVGame::PathRegionSet near;
    // The third argument is the radius squared. From x = 2.1 in strip[10] the nearest edges are
    // 0.1 away and the next ones 0.3 away, so a radius of 0.25 reaches one neighbour on each side
    // and 0.35 reaches two.
    game.GetRegionIndex().CollectRegionsNear(2.1f, 0.5f, 0.25f * 0.25f, near, world.strip[10]);
    EXPECT_EQ(RegionIds(near), (std::vector<int32_t>{109, 110, 111}));
    near.clear();
    game.GetRegionIndex().CollectRegionsNear(2.1f, 0.5f, 0.35f * 0.35f, near, world.strip[10]);
    EXPECT_EQ(RegionIds(near), (std::vector<int32_t>{108, 109, 110, 111, 112}));
    // Without a start region there are no edges to follow, so even a huge radius adds nothing and
    // the set keeps its five entries.
    game.GetRegionIndex().CollectRegionsNear(2.1f, 0.5f, 100.0f, near, nullptr);
    EXPECT_EQ(near.size(), 5u);
}

TEST_F(worldRegionQueryTest, GetPatchCellClampsCellsBelowZeroOnly) {
    uint32_t column = 9, row = 9;
    int32_t cell = -1;
    // The result is row * 8 + column within the patch: row 3 and column 0 give 24. The same number
    // is also written to cell, while column and row receive the patch's own position.
    EXPECT_EQ(game.GetPatchCell(-0.1f, 5.0f, column, row, cell, 8), 24);  // just left of the map: column 0
    EXPECT_EQ(cell, 24);
    EXPECT_EQ(column, 0u);
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(game.GetPatchCell(13.0f, 0.5f, column, row, cell, 16), 2);
    EXPECT_EQ(column, 1u);
}

TEST_F(worldRegionQueryTest, TerrainHeightsInterpolateTheSamplesAndAMissingPatchGivesZero) {
    const float vx = 2 * kvtest::kNavSpacing, vz = 4 * kvtest::kNavSpacing;  // vertex (2, 4): sample 26
    // On a vertex both modes must agree, as there is nothing to blend; the interpolating one gets
    // a small tolerance for rounding.
    EXPECT_FLOAT_EQ(game.GetRegionIndex().GetTerrainHeight(vx, vz, true), 13.0f);
    EXPECT_NEAR(game.GetRegionIndex().GetTerrainHeight(vx, vz, false), 13.0f, 1e-4f);
    EXPECT_NEAR(game.GetRegionIndex().GetTerrainHeight(vx + 0.18f, vz + 0.18f, false), 15.0f, 1e-4f);  // halfway in the cell
    EXPECT_EQ(game.GetRegionIndex().GetTerrainHeight(40.0f, 40.0f, true), 0.0f);
    EXPECT_EQ(game.GetRegionIndex().GetTerrainHeight(40.0f, 40.0f, false), 0.0f);
    world.AddPatch(1, 0, false);  // no height data: sample -1
    // A patch that exists without height data differs from a missing one: its sample of -1 is
    // scaled like any other and gives a negative height, not 0.
    EXPECT_FLOAT_EQ(game.GetRegionIndex().GetTerrainHeight(13.0f, 0.5f, true), -kvtest::kNavHeightScale);
}

TEST_F(worldRegionQueryTest, GetSampleHeightLooksAPatchUpOnlyWhenThePointLeavesTheCachedOne) {
    KVWorldPatch& bare = world.AddPatch(1, 0, false);
    const float vx = 2 * kvtest::kNavSpacing, vz = 4 * kvtest::kNavSpacing;
    // Patch (7, 7) with no type matches nothing, so the first call has to look the patch up and
    // fill in all three values.
    uint32_t column = 7, row = 7;
    RV3EntityTerrainPatchType* type = nullptr;
    EXPECT_FLOAT_EQ(game.GetRegionIndex().GetSampleHeight(vx, vz, column, row, type), 13.0f);
    EXPECT_EQ(column, 0u);
    EXPECT_EQ(type, game.GetRegionIndex().GetPatchType(0, 0));
    // The cache is believed: a type cached for (0, 0) answers for (0, 0).
    type = bare.GetPatchType();
    // The point is still in patch (0, 0), so the swapped type is used without a lookup and yields
    // the bare patch's height. Callers must therefore keep column, row and type together as one
    // set.
    EXPECT_FLOAT_EQ(game.GetRegionIndex().GetSampleHeight(vx, vz, column, row, type), -kvtest::kNavHeightScale);
    EXPECT_EQ(game.GetRegionIndex().GetSampleHeight(40.0f, 40.0f, column, row, type), 0.0f);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(column, 0u);
    EXPECT_EQ(row, 0u);
}

TEST_F(worldRegionQueryTest, GroundHeightCastsARayAgainstAPatchsExtraMeshOtherwiseTheTerrain) {
    const float vx = 2 * kvtest::kNavSpacing, vz = 4 * kvtest::kNavSpacing;
    // Has to run before the mesh is added to this same patch, while the height still comes from
    // the terrain.
    EXPECT_NEAR(game.GetRegionIndex().GetGroundHeight(vx, vz), 13.0f, 1e-4f);
    // One triangle at height 7 over ground points with z + x <= 4, stored z first.
    RV3EntityTerrainPatch& patch = *game.GetTerrain()->GetPatch(0, 0);
    auto positions = std::make_unique<RV3VertexMap>("position", RV3EntityTerrainPatch::kPositionMapId, 0, 3, 3);
    // Each corner is z, height, x, so the triangle spans (0, 0), (4, 0) and (0, 4) on the ground.
    // The point (1, 1.5) sums to 2.5 and is hit; (5, 5) sums to 10 and is missed.
    const float corners[] = {0, 7, 0, 4, 7, 0, 0, 7, 4};
    positions->SetValues(0, 0, corners, 9);
    patch.vertexMaps.push_back(std::move(positions));
    patch.indices = std::make_unique<uint16_t[]>(3);
    patch.indices[0] = 0;
    patch.indices[1] = 1;
    patch.indices[2] = 2;
    // The index array carries no length of its own, so this count must match the three entries
    // filled above.
    patch.indexCount = 3;
    EXPECT_NEAR(game.GetRegionIndex().GetGroundHeight(1.0f, 1.5f), 7.0f, 1e-4f);
    EXPECT_EQ(game.GetRegionIndex().GetGroundHeight(5.0f, 5.0f), 0.0f);  // the ray misses the mesh
}
