#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "TerrainTestSupport.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

Points EmittedVertices(const RV3EntityTerrainPatch& patch) {
    const int32_t* list = RV3EntityTerrainPatch::EmittedVertexList();
    Points points;
    for (uint32_t k = 0; k < patch.vertexCount; ++k) points.emplace_back(list[2 * k], list[2 * k + 1]);
    return points;
}

std::vector<uint16_t> EmittedIndices(const RV3EntityTerrainPatch& patch) {
    const uint16_t* list = RV3EntityTerrainPatch::EmittedIndexList();
    return std::vector<uint16_t>(list, list + patch.indexCount);
}

// One patch in its own grid, reset so that both roots form the diamond.
RV3EntityTerrainPatch& SinglePatch(TerrainGrid& grid, const TerrainGrid::SplatFn& splat = {}) {
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, true, {}, splat);
    patch.Reset(true);
    return patch;
}

void MarkEveryCentre(RV3EntityTerrainPatch& patch) {
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    const uint32_t cells = type.SamplesX() * type.SamplesY();
    type.variance = std::make_unique<uint8_t[]>(cells);
    std::memset(type.variance.get(), 255, cells);
}

}  // namespace

// Flat ground of one texture keeps the two roots; vertices are numbered as first met, root A first.
TEST(terrainTess_emit, FlatOneTexturePatchEmitsTheTwoRoots) {
    TerrainGrid grid(65);
    RV3EntityTerrainPatch& patch = SinglePatch(grid);
    ASSERT_TRUE(patch.Tessellate());
    patch.BuildLists();

    EXPECT_EQ(EmittedVertices(patch), (Points{{0, 64}, {0, 0}, {64, 0}, {64, 64}}));
    EXPECT_EQ(EmittedIndices(patch), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(patch.vertexCount, 4u);
    EXPECT_EQ(patch.indexCount, 6u);
}

// Texture changes split only where they sit on a hypotenuse (its centre or an end);
// a vertex that differs only as an apex keeps the roots whole.
TEST(terrainTess_emit, TextureChangeAtCentreSplitsBothRootsButAnApexAloneDoesNot) {
    {
        TerrainGrid grid(65);
        RV3EntityTerrainPatch& patch = SinglePatch(
            grid, [](uint32_t, uint32_t, uint32_t i, uint32_t j) -> uint8_t { return i == 32 && j == 32 ? 3 : 0; });
        patch.Tessellate();
        patch.BuildLists();
        EXPECT_EQ(EmittedVertices(patch), (Points{{0, 0}, {32, 32}, {0, 64}, {64, 0}, {64, 64}}));
        EXPECT_EQ(EmittedIndices(patch), (std::vector<uint16_t>{0, 1, 2, 3, 1, 0, 4, 1, 3, 2, 1, 4}));
    }
    {
        TerrainGrid grid(65);
        RV3EntityTerrainPatch& patch = SinglePatch(
            grid, [](uint32_t, uint32_t, uint32_t i, uint32_t j) -> uint8_t { return i == 0 && j == 0 ? 3 : 0; });
        patch.Tessellate();
        patch.BuildLists();
        EXPECT_EQ(patch.indexCount, 6u);
    }
}

// The historical scratch held 2,048 triangles; a fully refined default patch has 8,192.
// Every grid vertex must appear once, every index must be in range and every leaf must
// keep the roots' winding and cover the patch exactly.
TEST(terrainTess_emit, FullyRefinedPatchesEmitEveryCellWithConsistentWinding) {
    for (uint32_t w : {3u, 5u, 17u, 33u, 65u}) {
        SCOPED_TRACE(w);
        TerrainGrid grid(w);
        RV3EntityTerrainPatch& patch = SinglePatch(grid);
        MarkEveryCentre(patch);
        patch.Tessellate();
        patch.BuildLists();

        const uint32_t cells = (w - 1) * (w - 1);
        ASSERT_EQ(patch.indexCount, 3 * 2 * cells);
        ASSERT_EQ(patch.vertexCount, w * w);
        const Points vertices = EmittedVertices(patch);
        const std::set<std::pair<int32_t, int32_t>> distinct(vertices.begin(), vertices.end());
        EXPECT_EQ(distinct.size(), w * w);

        const std::vector<uint16_t> indices = EmittedIndices(patch);
        int64_t doubledArea = 0;
        uint32_t wrongWinding = 0;
        for (size_t k = 0; k < indices.size(); k += 3) {
            ASSERT_LT(indices[k], patch.vertexCount);
            ASSERT_LT(indices[k + 1], patch.vertexCount);
            ASSERT_LT(indices[k + 2], patch.vertexCount);
            const auto [li, lj] = vertices[indices[k]];
            const auto [ai, aj] = vertices[indices[k + 1]];
            const auto [ri, rj] = vertices[indices[k + 2]];
            const int64_t cross = int64_t(ai - li) * (rj - lj) - int64_t(aj - lj) * (ri - li);
            if (cross != 1) ++wrongWinding;
            doubledArea += cross;
        }
        EXPECT_EQ(wrongWinding, 0u);
        EXPECT_EQ(doubledArea, 2 * int64_t(cells));
    }
}

// The line list walks each leaf's edges L-A, A-R, R-L with the triangle list's numbering.
TEST(terrainTess_emit, LineListGivesSixIndicesALeaf) {
    TerrainGrid grid(65);
    RV3EntityTerrainPatch& patch = SinglePatch(grid);
    patch.Tessellate();
    patch.BuildLineLists();
    EXPECT_EQ(EmittedIndices(patch), (std::vector<uint16_t>{0, 1, 1, 2, 2, 0, 2, 3, 3, 0, 0, 2}));
    EXPECT_EQ(patch.vertexCount, 4u);
}

// Offsets address the sample bytes: j * (W * B/8) + i.
TEST(terrainTess_emit, RebuildListsWritesVertexOffsetsAndClearsDirty) {
    struct Case {
        uint32_t              bits;
        std::vector<uint16_t> offsets;
    };
    const Case cases[] = {{16, {8320, 0, 64, 8384}}, {8, {4160, 0, 64, 4224}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        TerrainGrid grid(65, c.bits);
        RV3EntityTerrainPatch& patch = SinglePatch(grid);
        patch.Tessellate();
        ASSERT_TRUE(patch.RebuildLists());
        EXPECT_EQ(patch.dirty, 0);
        ASSERT_EQ(patch.vertexCount, 4u);
        EXPECT_EQ(patch.vertexOffsetCapacity, 24u);
        EXPECT_EQ(std::vector<uint16_t>(patch.vertexOffsets.get(), patch.vertexOffsets.get() + 4), c.offsets);
    }
}

// The offset array grows to vertex count + 20 and is kept while it is large enough.
TEST(terrainTess_emit, VertexOffsetArrayGrowsOnlyWhenTooSmall) {
    TerrainGrid grid(65);
    RV3EntityTerrainPatch& patch = SinglePatch(grid);
    MarkEveryCentre(patch);
    patch.Tessellate();
    patch.BuildLists();
    patch.BuildVertexOffsets();
    EXPECT_EQ(patch.vertexOffsetCapacity, 65u * 65u + 20u);
    const uint16_t* before = patch.vertexOffsets.get();
    std::set<uint16_t> offsets(before, before + patch.vertexCount);
    EXPECT_EQ(offsets.size(), 65u * 65u);
    EXPECT_EQ(*offsets.rbegin(), 64 * 130 + 64);

    patch.Reset(true);
    patch.GetPatchType()->variance.reset();
    patch.Tessellate();
    patch.BuildLists();
    patch.BuildVertexOffsets();
    EXPECT_EQ(patch.vertexOffsets.get(), before);
    EXPECT_EQ(patch.vertexOffsetCapacity, 65u * 65u + 20u);
}

// Rebuild consumes the trees for drawing and clears the dirty flag.
TEST(terrainTess_emit, RebuildClearsDirtyAndSetsCounts) {
    TerrainGrid grid(33);
    RV3EntityTerrainPatch& patch = SinglePatch(grid);
    MarkEveryCentre(patch);
    patch.Tessellate();
    EXPECT_EQ(patch.dirty, 1);
    ASSERT_TRUE(patch.Rebuild());
    EXPECT_EQ(patch.dirty, 0);
    EXPECT_EQ(patch.indexCount, 3u * 2048u);
    EXPECT_EQ(patch.vertexCount, 33u * 33u);
}

// Indices are 16-bit: a tessellation of more than 65,536 vertices is refused as a whole
// (nothing emitted) rather than wrapped, while a coarse one of the same large grid emits.
TEST(terrainTess_emit, LeavesBeyondSixteenBitIndicesAreRefused) {
    TerrainGrid grid(257);
    RV3EntityTerrainPatch& patch = SinglePatch(grid);
    patch.Tessellate();
    patch.BuildLists();
    EXPECT_EQ(patch.vertexCount, 4u);

    patch.Reset(true);
    MarkEveryCentre(patch);
    patch.Tessellate();
    patch.BuildLists();
    EXPECT_EQ(patch.vertexCount, 0u);
    EXPECT_EQ(patch.indexCount, 0u);
}
