#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "TerrainTestSupport.h"

namespace {

std::array<uint8_t, 3> Slots(const RV3TerrainBatch& batch) {
    return {batch.textures[0], batch.textures[1], batch.textures[2]};
}

uint32_t Mask(std::initializer_list<uint8_t> textures) {
    uint32_t mask = 1;
    for (uint8_t t : textures) mask |= 2u << t;
    return mask;
}

}  // namespace

// With T = 3 slots: one batch up to three textures, then the 3-subsets of the
// textures, and nothing at all from nine on.
TEST(terrainPatch_batches, BatchCountFollowsTheNumberOfTextures) {
    const uint32_t expected[] = {1, 1, 1, 1, 4, 10, 20, 35, 56, 0, 0};
    for (uint32_t n = 0; n < std::size(expected); ++n) {
        TerrainGrid grid(5);
        RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
        patch.GetPatchType()->textures = Range(1, n);
        patch.BuildBatchSets();
        EXPECT_EQ(patch.batches.size(), expected[n]) << n << " textures";
    }
}

TEST(terrainPatch_batches, BatchesTakeTheTextureSubsetsInOrder) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();

    type.textures = {2, 5, 9, 12};
    patch.BuildBatchSets();
    ASSERT_EQ(patch.batches.size(), 4u);
    const std::array<uint8_t, 3> four[] = {{2, 5, 9}, {2, 5, 12}, {2, 9, 12}, {5, 9, 12}};
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(Slots(patch.batches[b]), four[b]) << "batch " << b;
        EXPECT_EQ(patch.batches[b].mask, Mask({four[b][0], four[b][1], four[b][2]})) << "batch " << b;
    }
    // Existing batches are kept.
    type.textures = {1};
    patch.BuildBatchSets();
    EXPECT_EQ(patch.batches.size(), 4u);

    // Eight textures: subsets ordered by largest element, then smallest, then middle.
    patch.FreeBatches();
    EXPECT_TRUE(patch.batches.empty());
    type.textures = Range(10, 8);
    patch.BuildBatchSets();
    ASSERT_EQ(patch.batches.size(), 56u);
    EXPECT_EQ(Slots(patch.batches[4]), (std::array<uint8_t, 3>{10, 11, 14}));
    EXPECT_EQ(Slots(patch.batches[9]), (std::array<uint8_t, 3>{12, 13, 14}));
    EXPECT_EQ(Slots(patch.batches[10]), (std::array<uint8_t, 3>{10, 11, 15}));
    EXPECT_EQ(Slots(patch.batches[20]), (std::array<uint8_t, 3>{10, 11, 16}));
    EXPECT_EQ(Slots(patch.batches[35]), (std::array<uint8_t, 3>{10, 11, 17}));
    EXPECT_EQ(Slots(patch.batches[55]), (std::array<uint8_t, 3>{15, 16, 17}));

    // Fewer textures than slots: empty slots hold 0 and add no mask bit;
    // an index no 32-bit mask can hold adds none either.
    patch.FreeBatches();
    type.textures = {200, 3};
    patch.BuildBatchSets();
    ASSERT_EQ(patch.batches.size(), 1u);
    EXPECT_EQ(Slots(patch.batches[0]), (std::array<uint8_t, 3>{200, 3, 0}));
    EXPECT_EQ(patch.batches[0].mask, Mask({3}));
}

TEST(terrainPatch_batches, ExtraSlotsHoldTheFirstTexturesInEveryBatch) {
    TerrainGrid grid(5);
    grid.engine.textureSlots = 4;
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
    patch.GetPatchType()->textures = {7, 1, 2, 3, 4};
    patch.BuildBatchSets();
    ASSERT_EQ(patch.batches.size(), 4u);
    const RV3TerrainBatch& last = patch.batches[3];
    EXPECT_EQ(last.textures[0], 7);
    EXPECT_EQ(Slots(last), (std::array<uint8_t, 3>{7, 2, 3}));
    EXPECT_EQ(last.textures[3], 4);
    EXPECT_EQ(last.mask, Mask({7, 2, 3, 4}));
}

namespace {

// Vertex k of the list lies at (k, 0) of a 5 x 5 patch whose splat is texture[i] along the row.
struct Fill {
    explicit Fill(std::vector<uint8_t> rowTextures, uint32_t samples = 5) : grid(samples) {
        patch = &grid.AddPatch(0, 0, false, {}, [rowTextures](uint32_t, uint32_t, uint32_t i, uint32_t j) {
            return j == 0 && i < rowTextures.size() ? rowTextures[i] : static_cast<uint8_t>(0);
        });
        for (uint32_t k = 0; k < rowTextures.size(); ++k) {
            vertices.push_back(static_cast<int32_t>(k));
            vertices.push_back(0);
        }
    }
    std::vector<uint16_t> Written() const {
        return std::vector<uint16_t>(patch->indices.get(), patch->indices.get() + patch->indexCount);
    }

    TerrainGrid            grid;
    RV3EntityTerrainPatch* patch = nullptr;
    std::vector<int32_t>   vertices;
};

}  // namespace

TEST(terrainPatch_batches, SingleBatchKeepsTheEmittedOrder) {
    Fill fill({3, 3, 3, 3});
    fill.patch->GetPatchType()->textures = {3};
    fill.patch->BuildBatchSets();
    const std::vector<uint16_t> list = {3, 1, 0, 2, 3, 0};
    fill.patch->FillBatches(list.data(), 6, fill.vertices.data(), 4);
    EXPECT_EQ(fill.Written(), list);
    EXPECT_EQ(fill.patch->batches[0].firstIndex, 0u);
    EXPECT_EQ(fill.patch->batches[0].triangleCount, 2u);
    EXPECT_GE(fill.patch->indexCapacity, 306u);
}

// Each triangle goes to the first batch holding all its textures; one that
// fits none is neither drawn nor kept.
TEST(terrainPatch_batches, TrianglesGoToTheFirstBatchHoldingTheirTextures) {
    // Vertices 0..4 carry textures 1, 2, 3, 4, 9.
    Fill fill({1, 2, 3, 4, 9});
    fill.patch->GetPatchType()->textures = {1, 2, 3, 4};
    fill.patch->BuildBatchSets();  // {1,2,3} {1,2,4} {1,3,4} {2,3,4}
    const std::vector<uint16_t> list = {
        1, 2, 3,  // textures 2, 3, 4 -> batch 3
        0, 0, 0,  // 1 -> batch 0
        0, 3, 3,  // 1, 4 -> batch 1
        4, 0, 1,  // 9 is in no batch
        2, 3, 0,  // 3, 4, 1 -> batch 2
        1, 0, 2,  // 2, 1, 3 -> batch 0
    };
    fill.patch->FillBatches(list.data(), static_cast<uint32_t>(list.size()), fill.vertices.data(), 5);
    EXPECT_EQ(fill.Written(), (std::vector<uint16_t>{0, 0, 0, 1, 0, 2, 0, 3, 3, 2, 3, 0, 1, 2, 3}));
    const uint32_t first[] = {0, 6, 9, 12}, count[] = {2, 1, 1, 1};
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(fill.patch->batches[b].firstIndex, first[b]) << "batch " << b;
        EXPECT_EQ(fill.patch->batches[b].triangleCount, count[b]) << "batch " << b;
    }

}

// The default grid refined past 2,048 triangles: one batch's list and the
// index array grow with it, however small the engine's maximum.
TEST(terrainPatch_batches, LongTriangleListsFitOnTheDefaultGrid) {
    Fill fill({1, 2, 3, 4}, 65);
    fill.grid.engine.maxIndexCount = 100;
    fill.patch->GetPatchType()->textures = {1, 2, 3, 4};
    fill.patch->BuildBatchSets();
    std::vector<uint16_t> list;
    for (uint32_t t = 0; t < 8192; ++t) {
        const uint16_t pick = t % 2 ? 3 : 0;  // alternately batch 1 (texture 4) and batch 0 (texture 1)
        list.insert(list.end(), {pick, pick, pick});
    }
    fill.patch->FillBatches(list.data(), static_cast<uint32_t>(list.size()), fill.vertices.data(), 4);
    EXPECT_EQ(fill.patch->batches[0].triangleCount, 4096u);
    EXPECT_EQ(fill.patch->batches[1].firstIndex, 3u * 4096);
    EXPECT_EQ(fill.patch->batches[1].triangleCount, 4096u);
    EXPECT_EQ(fill.patch->indexCount, 3u * 8192);
    EXPECT_GE(fill.patch->indexCapacity, 3u * 8192);
    EXPECT_EQ(fill.patch->indices[3 * 8192 - 1], 3);
}

TEST(terrainPatch_batches, NoBatchesDrawNothing) {
    Fill fill({1, 2});
    fill.patch->GetPatchType()->textures = Range(1, 9);
    fill.patch->BuildBatchSets();
    const std::vector<uint16_t> list = {0, 1, 0};
    fill.patch->FillBatches(list.data(), 3, fill.vertices.data(), 2);
    EXPECT_EQ(fill.patch->indexCount, 0u);
}

// Through a whole rebuild the batches see the textures of the vertices the emission produced.
TEST(terrainPatch_batches, RebuildSplitsTheEmittedTrianglesByVertexTexture) {
    TerrainGrid grid(9);
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false, {}, [](uint32_t, uint32_t, uint32_t i, uint32_t) {
        return static_cast<uint8_t>(i < 4 ? 1 : 4);
    });
    patch.GetPatchType()->textures = {1, 2, 3, 4};
    patch.Tessellate();
    ASSERT_TRUE(patch.Rebuild());
    ASSERT_EQ(patch.batches.size(), 4u);
    const uint32_t inFirst = patch.batches[0].triangleCount, inSecond = patch.batches[1].triangleCount;
    EXPECT_GT(inFirst, 0u);
    EXPECT_GT(inSecond, 0u);
    EXPECT_EQ(patch.batches[2].triangleCount + patch.batches[3].triangleCount, 0u);
    EXPECT_EQ(3 * (inFirst + inSecond), patch.indexCount);
    // Every triangle of the first batch lies where texture 4 is absent.
    const RV3VertexMap& splat = *patch.vertexMaps[2];
    const float* texture = reinterpret_cast<const float*>(splat.data.get());
    for (uint32_t n = 0; n < 3 * inFirst; ++n) EXPECT_EQ(texture[patch.indices[n]], 1.0f) << n;
}
