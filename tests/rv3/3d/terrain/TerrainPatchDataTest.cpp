/*
 * Checks how a terrain patch type stores and derives its per-vertex data: heights, normals, splat
 * indices with their texture list, and clones. The tests use 5 x 5 grids, whose engine supplies
 * sample width, spacing and height scale, and touch the type's arrays directly beside its
 * accessors. Vertex (i, j) is element j * 5 + i of these arrays. The last test goes through a
 * patch, whose SetHeight must keep the copies of a border vertex equal across neighbours.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "TerrainTestSupport.h"

namespace {

using P = RV3EntityTerrainPatch;

void ExpectVector(const gfx9::D3DXVECTOR3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

}  // namespace

// Samples are little-endian; 16-bit ones signed, 8-bit ones unsigned; writes keep the low bits.
TEST(terrainPatch_data, HeightSamplesFollowTheSampleWidth) {
    // `stored` goes into SetHeightSample and `read` must come back. With 16 bits 0x12345 loses its
    // top digit and 0x8000 turns into -32768; with 8 bits 0x1FF keeps 0xFF and reads 255, not -1.
    struct Case {
        uint32_t bits;
        int32_t  stored;
        int32_t  read;
    };
    const Case cases[] = {
        {16, 0x1234, 0x1234}, {16, 0x7FFF, 32767}, {16, 0x8000, -32768}, {16, -5, -5},
        {16, 0x12345, 0x2345}, {8, 200, 200},      {8, 255, 255},        {8, 0x1FF, 255},
    };
    for (const Case& c : cases) {
        TerrainGrid grid(5, c.bits);
        RV3EntityTerrainPatchType& type = grid.MakeType(0, 0);
        type.SetHeightSample(3, 2, c.stored);
        EXPECT_EQ(type.GetHeightSample(3, 2), c.read) << c.bits << " bits, stored " << c.stored;
        EXPECT_EQ(type.GetHeightSample(2, 3), 0);
    }
    TerrainGrid grid(5, 16);
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0);
    type.SetHeightSample(1, 1, 0x0102);
    // Vertex (1, 1) is sample 6, hence bytes 12 and 13. GetScaledByte takes a byte offset, not a
    // sample number: byte 13 holds 1, and 1 * 2.5 gives 2.5.
    EXPECT_EQ(type.samples[2 * (5 + 1)], 0x02);
    EXPECT_EQ(type.samples[2 * (5 + 1) + 1], 0x01);
    grid.engine.heightScale = 2.5f;
    EXPECT_FLOAT_EQ(type.GetScaledByte(2 * (5 + 1) + 1), 2.5f);
}

// Kept as the terrain defines it: a stored 0xFFFF cannot be told apart from a type without samples.
TEST(terrainPatch_data, SampleOfAllOnesReadsLikeMissingSamples) {
    TerrainGrid grid(5, 16);
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0);
    type.SetHeightSample(0, 0, 0xFFFF);
    RV3EntityTerrainPatchType empty(nullptr, nullptr);
    empty.engine = &grid.engine;
    // As a signed 16-bit value 0xFFFF is -1, the number also returned when there is no sample
    // array.
    EXPECT_EQ(type.GetHeightSample(0, 0), -1);
    EXPECT_EQ(empty.GetHeightSample(0, 0), -1);
    empty.SetHeightSample(0, 0, 7);  // nothing to write into
    EXPECT_EQ(empty.GetHeightSample(0, 0), -1);
}

TEST(terrainPatch_data, PackedNormalsDecodeAndMissingOnesLeaveTheArgument) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0);
    // The 9s are a marker: GetNormal leaves its output alone when no normals are stored, so a
    // caller must set it first, while GetNormalOrUp falls back to (0, 1, 0).
    gfx9::D3DXVECTOR3 out(9, 9, 9);
    type.GetNormal(1, 1, out);
    ExpectVector(out, 9, 9, 9);
    ExpectVector(type.GetNormalOrUp(1, 1), 0, 1, 0);

    type.normals = std::make_unique<uint8_t[]>(5 * 5 * 3);
    // Bytes are in the order x, y, z. For x and z, 0 gives -1 and 254 gives 1; y has its own
    // range, where 0 gives 0.5 and 255 gives 1.
    const uint8_t packed[3] = {254, 255, 0};
    // Vertex (1, 2) is number 11 and starts at byte 33; the other bytes are zero from make_unique.
    std::memcpy(type.normals.get() + 3 * (2 * 5 + 1), packed, 3);
    type.GetNormal(1, 2, out);
    ExpectVector(out, 1.0f, 1.0f, -1.0f);
    ExpectVector(type.GetNormalOrUp(0, 0), -1.0f, 0.5f, -1.0f);
}

// Heights rise 10 per sample along i with spacing 10: each slope term is a
// 45-degree unit vector, each flat term (1, 0).
TEST(terrainPatch_data, ComputeNormalUsesNeighbourSamplesOnlyWhereTheyExist) {
    TerrainGrid grid(5);
    grid.engine.spacing = 10.0f;
    auto slope = [](uint32_t, uint32_t, uint32_t i, uint32_t) { return static_cast<int32_t>(10 * i); };
    RV3EntityTerrainPatch& patch = grid.AddPatch(1, 0, false, slope);
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();

    gfx9::D3DXVECTOR3 n;
    // The neighbour terms are summed, then normalised: (0, 3.4142, -1.4142) has length 3.6955,
    // which gives 0.92388 and -0.38268. The slope along i shows in z because map x runs along
    // world z.
    type.ComputeNormal(&patch, 2, 2, n);  // interior: (0, 2 + 2 * 0.7071, -2 * 0.7071)
    ExpectVector(n, 0.0f, 0.92388f, -0.38268f);

    // Corner (0, 0) alone: one slope term and one flat term.
    type.ComputeNormal(&patch, 0, 0, n);
    ExpectVector(n, 0.0f, 0.92388f, -0.38268f);
    type.ComputeNormal(nullptr, 0, 0, n);
    ExpectVector(n, 0.0f, 0.92388f, -0.38268f);

    // A flat previous-column neighbour adds a flat term toward i - 1: (0, 2.7071, -0.7071).
    grid.AddPatch(0, 0, false);
    ASSERT_EQ(patch.neighbours[P::kPrevColumn], grid.engine.GetPatch(0, 0));
    type.ComputeNormal(&patch, 0, 0, n);
    ExpectVector(n, 0.0f, 0.96755f, -0.25272f);
    // A neighbour without samples gives no term.
    grid.types[1]->samples.reset();
    type.ComputeNormal(&patch, 0, 0, n);
    ExpectVector(n, 0.0f, 0.92388f, -0.38268f);

    RV3EntityTerrainPatchType empty(nullptr, nullptr);
    gfx9::D3DXVECTOR3 kept(4, 5, 6);
    empty.ComputeNormal(&patch, 1, 1, kept);
    ExpectVector(kept, 4, 5, 6);
}

TEST(terrainPatch_data, TextureListIsTheAscendingSetOfSplatIndices) {
    TerrainGrid grid(5);
    // Vertices with i + j odd get 3, the others 7, and the corner (4, 4) alone gets 9, so a scan
    // that stops one vertex short would miss it.
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0, {}, [](uint32_t, uint32_t, uint32_t i, uint32_t j) {
        return static_cast<uint8_t>(i == 4 && j == 4 ? 9 : (i + j) % 2 ? 3 : 7);
    });
    type.textures = {7, 7, 12};
    type.usedTextures = {{12, 1}};
    type.splat[25] = 14;  // the byte past the grid is not a vertex
    type.RebuildTextureList();
    EXPECT_EQ(type.textures, (std::vector<uint8_t>{3, 7, 9}));
    EXPECT_EQ(type.usedTextures.size(), 3u);
    EXPECT_EQ(type.usedTextures.count(9), 1u);

    type.SetSplat(0, 0, 11);
    EXPECT_EQ(type.GetSplat(0, 0), 11);
    type.splat.reset();
    type.SetSplat(0, 0, 2);
    EXPECT_EQ(type.GetSplat(0, 0), 0);
    type.RebuildTextureList();
    EXPECT_TRUE(type.usedTextures.empty());
    EXPECT_EQ(type.textures, (std::vector<uint8_t>{3, 7, 9}));  // the vector stays
}

TEST(terrainPatch_data, CloneCopiesOnlyTheSamples) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatchType& type =
        grid.MakeType(0, 0, [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<int32_t>(i * 100 + j); });
    type.normals = std::make_unique<uint8_t[]>(75);
    type.textures = {1, 2};
    std::unique_ptr<RV3EntityTerrainPatchType> copy = type.Clone();
    ASSERT_TRUE(copy->samples);
    EXPECT_NE(copy->samples.get(), type.samples.get());
    // Grid size and sample width come from the engine, so a clone needs one assigned before its
    // accessors are used.
    EXPECT_EQ(copy->engine, nullptr);
    EXPECT_FALSE(copy->splat);
    EXPECT_FALSE(copy->normals);
    EXPECT_TRUE(copy->textures.empty());
    copy->engine = &grid.engine;
    EXPECT_EQ(copy->GetHeightSample(4, 3), 403);

    RV3EntityTerrainPatchType empty(nullptr, nullptr);
    EXPECT_FALSE(empty.Clone()->samples);
}

// A shared vertex changes in every patch that holds it; corners reach the
// diagonal patch either way round.
TEST(terrainPatch_data, SetHeightReachesEveryPatchSharingTheVertex) {
    struct Case {
        uint32_t i, j;
        std::vector<std::array<uint32_t, 4>> holders;  // column, row, i, j besides the centre
        bool withoutPrevColumn;
    };
    // For vertex (0, 0), the previous-column patch (0, 1) holds it at i = 4, the previous-row
    // patch (1, 0) at j = 4, and the diagonal patch (0, 0) at (4, 4).
    const std::vector<Case> cases = {
        {2, 2, {}, false},
        {0, 2, {{0, 1, 4, 2}}, false},
        {2, 4, {{1, 2, 2, 0}}, false},
        {0, 0, {{0, 1, 4, 0}, {1, 0, 0, 4}, {0, 0, 4, 4}}, false},
        {4, 0, {{2, 1, 0, 0}, {1, 0, 4, 4}, {2, 0, 0, 4}}, false},
        {0, 4, {{0, 1, 4, 4}, {1, 2, 0, 0}, {0, 2, 4, 0}}, false},
        {4, 4, {{2, 1, 0, 4}, {1, 2, 4, 0}, {2, 2, 0, 0}}, false},
        // Without the previous-column patch the diagonal is reached through the previous row.
        {0, 0, {{1, 0, 0, 4}, {0, 0, 4, 4}}, true},
    };
    for (const Case& c : cases) {
        TerrainGrid grid(5);
        // In a 3 x 3 block the centre has all eight neighbours. Leaving out (0, 1) cuts the way to
        // the diagonal (0, 0) through the previous column and forces the other one.
        for (uint32_t row = 0; row < 3; ++row)
            for (uint32_t column = 0; column < 3; ++column)
                if (!(c.withoutPrevColumn && column == 0 && row == 1)) grid.AddPatch(column, row, false);
        RV3EntityTerrainPatch* centre = grid.engine.GetPatch(1, 1);
        centre->SetHeight(c.i, c.j, 321);

        // The value 321 marks the written copies. The membership check catches a write to a wrong
        // vertex, the total catches a missing one, so both are needed.
        uint32_t changed = 0;
        for (const auto& entry : grid.engine.patches) {
            const RV3EntityTerrainPatch* patch = entry.second;
            for (uint32_t j = 0; j < 5; ++j)
                for (uint32_t i = 0; i < 5; ++i)
                    if (patch->GetPatchType()->GetHeightSample(i, j) == 321) {
                        ++changed;
                        bool expected = patch == centre && i == c.i && j == c.j;
                        for (const auto& h : c.holders)
                            expected |= patch->column == h[0] && patch->row == h[1] && i == h[2] && j == h[3];
                        EXPECT_TRUE(expected) << "vertex (" << c.i << ", " << c.j << ") also set patch ("
                                              << patch->column << ", " << patch->row << ") at " << i << ", " << j;
                    }
        }
        EXPECT_EQ(changed, c.holders.size() + 1) << "vertex (" << c.i << ", " << c.j << ")";
    }
}
