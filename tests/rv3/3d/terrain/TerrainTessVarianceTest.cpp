#include <gtest/gtest.h>

#include "TerrainTestSupport.h"

// A 5 x 5 patch, flat but for one sample at the centre: the centre's byte holds its own
// deviation, saturated at 255; (1, 1) holds half of it (the corners' mean is halved by an
// arithmetic shift, so -301 gives 151, not 150); (0, 2) is flat itself but covers (1, 1)
// below it; 8-bit samples are unsigned.
TEST(terrainTess_variance, CentreBytesHoldTheLargestDeviationOfTheirSubtree) {
    struct Case {
        uint32_t bits;
        int32_t  centre;
        uint8_t  atCentre, atQuarter, atEdge;
    };
    const Case cases[] = {
        {16, 40, 40, 20, 20},
        {16, 300, 255, 150, 150},
        {16, -301, 255, 151, 151},
        {8, 200, 200, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit, centre " << c.centre);
        TerrainGrid grid(5, c.bits);
        RV3EntityTerrainPatchType& type =
            grid.MakeType(0, 0, [&](uint32_t, uint32_t, uint32_t i, uint32_t j) { return i == 2 && j == 2 ? c.centre : 0; });
        ASSERT_TRUE(type.ComputeVariance());
        const uint8_t* bytes = type.variance.get();
        EXPECT_EQ(bytes[2 * 5 + 2], c.atCentre);
        EXPECT_EQ(bytes[1 * 5 + 1], c.atQuarter);
        EXPECT_EQ(bytes[3 * 5 + 3], c.atQuarter);
        EXPECT_EQ(bytes[2 * 5 + 0], c.atEdge);
        EXPECT_EQ(bytes[0], 0);
    }
}

// Without samples the old error bytes go and nothing replaces them.
TEST(terrainTess_variance, TypeWithoutSamplesHasNoErrorBytes) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0);
    ASSERT_TRUE(type.ComputeVariance());
    ASSERT_NE(type.variance, nullptr);
    type.samples.reset();
    EXPECT_FALSE(type.ComputeVariance());
    EXPECT_EQ(type.variance, nullptr);
}

// A root splits when its centre's byte reaches the patch's threshold (unsigned), so 255
// splits at any threshold up to 255; threshold 0 refines everything.
TEST(terrainTess_split, RootSplitsWhenItsErrorByteReachesTheThreshold) {
    struct Case {
        uint8_t  byte;
        uint32_t threshold;
        uint32_t triangles;
    };
    const Case cases[] = {{255, 255, 4}, {255, 256, 2}, {0, 1, 2}, {1, 1, 4}, {0, 0, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << int(c.byte) << ", threshold " << c.threshold);
        TerrainGrid grid(5);
        RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, true);
        RV3EntityTerrainPatchType& type = *patch.GetPatchType();
        type.variance = std::make_unique<uint8_t[]>(25);
        type.variance[2 * 5 + 2] = c.byte;
        patch.varianceThreshold = c.threshold;
        patch.Tessellate();
        patch.BuildLists();
        EXPECT_EQ(patch.indexCount, 3 * c.triangles);
    }
}

// Tessellate computes missing error bytes from the samples first.
TEST(terrainTess_split, TessellateComputesMissingErrorBytes) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch =
        grid.AddPatch(0, 0, true, [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return i == 1 && j == 1 ? 9 : 0; });
    ASSERT_EQ(patch.GetPatchType()->variance, nullptr);
    patch.Tessellate();
    ASSERT_NE(patch.GetPatchType()->variance, nullptr);
    patch.BuildLists();
    EXPECT_GT(patch.indexCount, 6u);
}
