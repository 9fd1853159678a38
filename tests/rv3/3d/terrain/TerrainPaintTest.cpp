/*
 * Runs the texture, image and normal operations of terrain patch types on grids small enough to
 * work out by hand, and compares the results with computed vertices, pixels or bytes. A test fills
 * samples and splat through callbacks of (i, j), calls an operation on the type, then reads back
 * the splat, the image or the normals. PaintGrid supplies the grid, Painted turns a splat into a
 * vertex list, and Image is a pixel buffer in which untouched pixels stay recognisable. Operations
 * that depend on position or on neighbouring vertices are handed the patch along with its type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TerrainTestSupport.h"
#include "rv3/3d/terrain/RV3TerrainPaintRule.h"
#include "rv3/resources/RV3LockedSurface.h"

namespace {

// A 5 x 5 grid with spacing 10: vertex (i, j) of the patch at column 1, row 0
// lies at map (10 (i + 4), 10 j).
struct PaintGrid {
    // With the default 16 bits a sample takes two bytes, so the 25 samples of a type fill 50
    // bytes.
    explicit PaintGrid(uint32_t bits = 16) : grid(5, bits) { grid.engine.spacing = 10.0f; }
    TerrainGrid grid;
};

// Gives each vertex of a 5 x 5 patch its own height, with the column in the hundreds and the row
// in the units. A height range can therefore cut out whole columns or a single vertex: 303 is (3,
// 3) and nothing else.
int32_t Ramp(uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<int32_t>(100 * i + j); }

std::vector<uint8_t> SplatOf(const RV3EntityTerrainPatchType& type, uint32_t count) {
    return std::vector<uint8_t>(type.splat.get(), type.splat.get() + count);
}

// Vertices as (i, j) that carry texture t.
std::vector<std::pair<uint32_t, uint32_t>> Painted(const RV3EntityTerrainPatchType& type, uint8_t t) {
    // Walks row by row, the order in which the splat is stored. Expected lists must be written in
    // the same order, since the vectors are compared element by element.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t j = 0; j < 5; ++j)
        for (uint32_t i = 0; i < 5; ++i)
            if (type.splat[j * 5 + i] == t) out.emplace_back(i, j);
    return out;
}

using Vertices = std::vector<std::pair<uint32_t, uint32_t>>;

// Uses the same loop order as Painted, so the two results can be compared directly.
Vertices AllVertices() {
    Vertices all;
    for (uint32_t j = 0; j < 5; ++j)
        for (uint32_t i = 0; i < 5; ++i) all.emplace_back(i, j);
    return all;
}

}  // namespace

// Band 10..30 keeps rows 1-3, heights 200..302 keep columns 2 and 3 but not (3, 3) = 303,
// the circle of radius 12 around map (60, 20) drops (3, 1) at distance 14.1; the noise at
// whole-number points is 0, so v = 0.5 passes a threshold of 0.5. Only the low byte of the
// value is written.
TEST(terrainPaint_rule, EachSwitchedOnTestRejectsTheHandComputedVertices) {
    struct Case {
        const char* name;
        void (*setup)(RV3TerrainPaintRule&);
        Vertices painted;
    };
    const Case cases[] = {
        {"every test off paints the whole patch", [](RV3TerrainPaintRule&) {}, AllVertices()},
        {"band, height and circle",
         [](RV3TerrainPaintRule& r) {
             r.bandTest = true, r.bandMin = 10, r.bandMax = 30;
             r.heightTest = true, r.minHeight = 200, r.maxHeight = 302;
             r.circleTest = true, r.circleX = 60, r.circleY = 20, r.circleRadius = 12;
         },
         {{2, 1}, {2, 2}, {3, 2}, {2, 3}}},
        {"band only", [](RV3TerrainPaintRule& r) { r.bandTest = true, r.bandMin = 20, r.bandMax = 20; },
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"noise at lattice points is 0.5 and passes 0.5",
         [](RV3TerrainPaintRule& r) {
             // Heights from 400 up leave only column 4, so the noise test decides over five known
             // vertices.
             r.heightTest = true, r.minHeight = 400, r.maxHeight = 1000;
             r.noiseTest = true, r.noiseScale = 1.0f, r.noiseThreshold = 0.5f, r.noiseParameter = 3;
         },
         {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {"noise below the threshold rejects",
         [](RV3TerrainPaintRule& r) {
             // The value 0.5 at each vertex falls just short of 0.51, so nothing is painted
             // although no other test is on.
             r.noiseTest = true, r.noiseScale = 1.0f, r.noiseThreshold = 0.51f, r.noiseParameter = 3;
         },
         {}},
        {"inverted noise is 1 - 0.5",
         [](RV3TerrainPaintRule& r) {
             // Heights 0..4 are exactly column 0, which keeps this case apart from the column 4 of
             // the plain noise case.
             r.heightTest = true, r.minHeight = 0, r.maxHeight = 4;
             r.noiseTest = true, r.invertNoise = true, r.noiseScale = 1.0f, r.noiseThreshold = 0.5f,
             r.noiseParameter = 2;
         },
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintGrid paint;
        // The splat starts at 9, a value the rule does not write, so a 3 found afterwards can only
        // come from the rule.
        RV3EntityTerrainPatch& patch = paint.grid.AddPatch(1, 0, false, Ramp, [](auto...) { return uint8_t{9}; });
        RV3EntityTerrainPatchType& type = *patch.GetPatchType();
        RV3TerrainPaintRule rule;
        // The low byte of 0x103 is 3, the texture that Painted looks for below.
        rule.value = 0x103;
        rule.noiseSeed = 7;
        c.setup(rule);
        type.ApplyPaintRule(&patch, rule);
        EXPECT_EQ(Painted(type, 3), c.painted);
        // The splat holds one byte more than the 25 vertices. The callback's 9 does not reach it,
        // and neither may the rule.
        EXPECT_EQ(type.splat[25], 0) << "the byte past the vertices is not a vertex";
    }
}

TEST(terrainPaint_rule, HeightTestWithoutSamplesComparesMinusOneAsSigned) {
    PaintGrid paint;
    RV3EntityTerrainPatch& patch = paint.grid.AddPatch(0, 0, false);
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    // Without samples each vertex counts as height -1, which lies below the minimum of 0 and is
    // rejected.
    type.samples.reset();
    RV3TerrainPaintRule rule;
    rule.value = 4;
    rule.heightTest = true;
    rule.minHeight = 0;
    rule.maxHeight = 100;
    type.ApplyPaintRule(&patch, rule);
    EXPECT_TRUE(Painted(type, 4).empty());

    // This half tells signed from unsigned comparison: as signed values -1 lies within -1..100,
    // while as an unsigned value 0xFFFFFFFF would exceed the maximum of 100 and nothing would be
    // painted.
    rule.minHeight = 0xFFFFFFFFu;  // -1 as a signed value
    type.ApplyPaintRule(&patch, rule);
    EXPECT_EQ(Painted(type, 4), AllVertices());
}

// A flat normal is (0, 1, 0): 90 - asin(1) * 180 / 3.14159 is a hair below 0 degrees.
TEST(terrainPaint_rule, FlatGroundSlopesJustBelowZeroDegrees) {
    // The computed slope is about -0.00008 degrees. A minimum of 0 therefore rejects all 25
    // vertices of level ground, and -0.001 is already low enough to accept them.
    for (const float minSlope : {0.0f, -0.001f}) {
        PaintGrid paint;
        RV3EntityTerrainPatch& patch = paint.grid.AddPatch(0, 0, false, [](auto...) { return 50; });
        RV3TerrainPaintRule rule;
        rule.value = 6;
        rule.slopeTest = true;
        rule.minSlope = minSlope;
        rule.maxSlope = 90.0f;
        patch.GetPatchType()->ApplyPaintRule(&patch, rule);
        EXPECT_EQ(Painted(*patch.GetPatchType(), 6).size(), minSlope < 0.0f ? 25u : 0u) << minSlope;
    }
}

// On h = 10 i with spacing 10 an inner vertex has n = (0, 2 + 2 / sqrt 2, -2 / sqrt 2) before
// normalising: n.y = 0.924, a slope of 22.5 degrees.
TEST(terrainPaint_rule, SlopeTestUsesTheNormalFromHeights) {
    // The three ranges lie around, above and below 22.5 degrees, so both the lower and the upper
    // limit get to reject the vertex once.
    const struct {
        float minSlope, maxSlope;
        bool  painted;
    } cases[] = {{22.0f, 23.0f, true}, {23.0f, 90.0f, false}, {0.0f, 22.0f, false}};
    for (const auto& c : cases) {
        PaintGrid paint;
        RV3EntityTerrainPatch& patch = paint.grid.AddPatch(
            0, 0, false, [](uint32_t, uint32_t, uint32_t i, uint32_t) { return static_cast<int32_t>(10 * i); });
        RV3EntityTerrainPatchType& type = *patch.GetPatchType();
        RV3TerrainPaintRule rule;
        rule.value = 5;
        rule.slopeTest = true;
        rule.minSlope = c.minSlope;
        rule.maxSlope = c.maxSlope;
        type.ApplyPaintRule(&patch, rule);
        // Looks at the centre vertex (2, 2) alone, because it has neighbours within the patch on
        // all sides; the worked slope holds for such inner vertices.
        EXPECT_EQ(type.splat[2 * 5 + 2] == 5, c.painted) << c.minSlope << ".." << c.maxSlope;
    }
}

TEST(terrainPaint_splat, AssignByHeightUsesTheThreeBands) {
    PaintGrid paint;
    // The values sit on both sides of the two limits: 3 is still in the low band and 4 in the
    // middle one, 1000 is still in the middle and 1001 in the high one. The -5 has to come back
    // from its 16-bit sample with its sign, since 65531 would land in the high band.
    const int32_t heights[] = {-5, 3, 4, 1000, 1001};
    RV3EntityTerrainPatchType& type =
        paint.grid.MakeType(0, 0, [&](uint32_t, uint32_t, uint32_t i, uint32_t) { return heights[i]; });
    type.AssignSplatByHeight();
    // Reading the first row is enough, as the heights depend on the column only.
    EXPECT_EQ(SplatOf(type, 5), (std::vector<uint8_t>{1, 1, 0, 0, 2}));
}

namespace {

// A pixel buffer with a surface description pointing into it. Optional padding makes the rows in
// memory longer than the image is wide, and the fill value 0xDEADBEEF shows which pixels an
// operation left alone. The surface does not own its bits: they are valid only while the vector
// keeps its storage, and a copied Image would still point at the pixels of its source.
struct Image {
    Image(uint32_t w, uint32_t h, uint32_t padPixels = 0) : stride(w + padPixels), pixels(stride * h, 0xDEADBEEF) {
        surface.width = w;
        surface.height = h;
        // The stride counts pixels and the pitch counts bytes, four to a pixel: width 4 with 2
        // pixels of padding gives stride 6 and pitch 24.
        surface.pitch = static_cast<int32_t>(stride * 4);
        surface.format = 21;
        surface.bits = reinterpret_cast<uint8_t*>(pixels.data());
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * stride + x]; }
    // Has to stay declared before pixels. Members are initialised in declaration order, and the
    // size of the vector is computed from the stride.
    uint32_t              stride;
    std::vector<uint32_t> pixels;
    RV3LockedSurface      surface;
};

}  // namespace

// Image pixels sample vertex columns 0, 1, 2, 4 (the middle column 3 is skipped), rows alike.
// Width 3 weighs offset (dx, dy) by K[1 + dx] + K[1 + dy] with K = 1 2 1.
TEST(terrainPaint_blend, BlendImageWeighsTheKernelAndSkipsTheMiddleVertex) {
    PaintGrid paint;
    // Only vertex (1, 1) carries texture 1, so the alpha of a pixel is the weight of that one
    // vertex times 255, divided by the total weight and cut to a whole number.
    RV3EntityTerrainPatch& patch = paint.grid.AddPatch(0, 0, false, {}, [](uint32_t, uint32_t, uint32_t i, uint32_t j) {
        return uint8_t(i == 1 && j == 1 ? 1 : 0);
    });
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    Image image(4, 4, 2);
    ASSERT_TRUE(type.BuildBlendMap(image.surface, 1, 3, &patch));
    // (0, 0): offsets 0..1 only, total 4 + 3 + 3 + 2 = 12, vertex (1, 1) weighs 2: 510 / 12.
    EXPECT_EQ(image.At(0, 0), 42u << 24);
    // (1, 1): all nine offsets, total 24, the centre weighs 4: 1020 / 24.
    EXPECT_EQ(image.At(1, 1), 42u << 24);
    // (2, 2) samples vertex (2, 2): (1, 1) is a corner of weight 2: 510 / 24.
    EXPECT_EQ(image.At(2, 2), 21u << 24);
    // (3, 3) samples vertex (4, 4), out of reach.
    EXPECT_EQ(image.At(3, 3), 0u);
    // Index 4 is the first padding pixel of row 0. A writer that ignored the pitch would put the
    // start of row 1 there.
    EXPECT_EQ(image.pixels[4], 0xDEADBEEFu) << "the row pitch is honoured";
}

TEST(terrainPaint_blend, BlendImageReachesIntoTheNeighbourPatchThroughTheGrid) {
    PaintGrid paint;
    // The home patch carries no texture 1 itself, so any alpha in its image has to come from the
    // patch in the next column.
    RV3EntityTerrainPatch& home = paint.grid.AddPatch(0, 0, false, [](auto...) { return 1; });
    paint.grid.AddPatch(1, 0, false, [](auto...) { return 1; }, [](auto...) { return uint8_t{1}; });
    RV3EntityTerrainPatchType& type = *home.GetPatchType();

    // Pixel (3, 1) samples vertex (4, 1); offset dx = +1 is vertex (1, r) of the next patch,
    // weighing 1 + (1, 2, 1) = 7 of 24. Every sample is 1, so the grey is 255 * 128 / 255.
    Image withPatch(4, 4);
    ASSERT_TRUE(type.BuildBlendMap(withPatch.surface, 1, 3, &home));
    EXPECT_EQ(withPatch.At(3, 1), (74u << 24) | 0x808080u);
    // Vertex (0, 1) lies at the far edge, where the kernel does not reach the next patch, so its
    // alpha stays 0 and just the grey remains.
    EXPECT_EQ(withPatch.At(0, 1), 0x808080u);

    Image alone(4, 4);
    ASSERT_TRUE(type.BuildBlendMap(alone.surface, 1, 3, nullptr));
    EXPECT_EQ(alone.At(3, 1), 0x808080u) << "without a patch the next patch's vertices count for nothing";
}

TEST(terrainPaint_blend, BlendImageRefusesOtherFormatsAndSkipsOtherSizes) {
    PaintGrid paint;
    RV3EntityTerrainPatchType& type = paint.grid.MakeType(0, 0);
    Image wrongFormat(4, 4);
    // A different format is an error and returns false, whereas a size other than 4 x 4 returns
    // true and leaves the pixels as they were. A caller cannot tell from true alone that the image
    // was written.
    wrongFormat.surface.format = 22;
    EXPECT_FALSE(type.BuildBlendMap(wrongFormat.surface, 0, 1, nullptr));
    Image wrongSize(3, 4);
    EXPECT_TRUE(type.BuildBlendMap(wrongSize.surface, 0, 1, nullptr));
    EXPECT_EQ(wrongSize.At(0, 0), 0xDEADBEEFu);
    // Format and size are right this time, so the missing splat is what causes the refusal.
    type.splat.reset();
    Image right(4, 4);
    EXPECT_FALSE(type.BuildBlendMap(right.surface, 0, 1, nullptr));
}

// The default 65 x 65 patch makes the one 64 x 64 image the table keeps.
TEST(terrainPaint_blend, BlendMapsKeepAnImageForTextureOneOnly) {
    TerrainGrid grid(65);
    RV3EntityTerrainPatchType& type = grid.MakeType(0, 0, {}, [](auto...) { return uint8_t{1}; });
    type.usedTextures = {{1, 1}};
    EXPECT_TRUE(type.BuildBlendMaps());
    ASSERT_EQ(type.blendMaps.size(), 1u);
    const uint32_t* image = type.blendMaps.at(1).get();
    // Each vertex carries texture 1, so the weights add up to full alpha; the colour bits stay 0.
    for (uint32_t k = 0; k < 64 * 64; ++k) ASSERT_EQ(image[k], 0xFF000000u) << k;

    // Neither 0 nor 2 gets an image, and the one left from the previous call must disappear too: a
    // build replaces the table instead of adding to it.
    type.usedTextures = {{0, 1}, {2, 1}};
    EXPECT_TRUE(type.BuildBlendMaps());
    EXPECT_TRUE(type.blendMaps.empty());
    type.usedTextures = {{1, 1}};
    // Fills the table again so that clearing has an image to remove.
    type.BuildBlendMaps();
    EXPECT_TRUE(type.ClearBlendMaps());
    EXPECT_TRUE(type.blendMaps.empty());
}

TEST(terrainPaint_images, HeightAlphaAndMaskWritePixelsBackToBack) {
    PaintGrid paint;
    // The alpha runs from 0 at height 100 to 255 at height 1500, and 99 shows that lower heights
    // are held at 0. The 1501 in column 4 is not sampled, since an image row takes four samples.
    const int32_t heights[] = {99, 100, 800, 1000, 1501};
    RV3EntityTerrainPatchType& type = paint.grid.MakeType(
        0, 0, [&](uint32_t, uint32_t, uint32_t i, uint32_t j) { return j == 0 ? heights[i] : 1500; });
    Image alpha(4, 4, 4);
    ASSERT_TRUE(type.WriteHeightAlpha(alpha.surface));
    // The first row takes samples 0-3 of grid row 0; (800 - 100) * 255 / 1400 = 127.
    EXPECT_EQ(alpha.pixels[0], 0u);
    EXPECT_EQ(alpha.pixels[1], 0u);
    EXPECT_EQ(alpha.pixels[2], 127u << 24);
    // (1000 - 100) * 255 / 1400 is 163.9, cut to 163.
    EXPECT_EQ(alpha.pixels[3], 163u << 24);
    EXPECT_EQ(alpha.pixels[4], 255u << 24) << "the second row follows at once, not at the pitch";
    // Sixteen pixels are written without gaps, so index 16 is the first one left untouched.
    EXPECT_EQ(alpha.pixels[16], 0xDEADBEEFu);

    Image mask(4, 4);
    // Both limits belong to the range: 100 and 800 are marked, 99 and 1000 are not. The fifth
    // pixel already belongs to the second row, whose height of 1500 is outside.
    ASSERT_TRUE(type.WriteHeightMask(mask.surface, 100, 800));
    EXPECT_EQ(std::vector<uint32_t>(mask.pixels.begin(), mask.pixels.begin() + 5),
              (std::vector<uint32_t>{0, 0xFF000000u, 0xFF000000u, 0, 0}));

    Image wrongSize(5, 5);
    EXPECT_TRUE(type.WriteHeightAlpha(wrongSize.surface));
    EXPECT_EQ(wrongSize.pixels[0], 0xDEADBEEFu);
    type.samples.reset();
    EXPECT_FALSE(type.WriteHeightMask(mask.surface, 0, 1));
}

TEST(terrainPaint_normals, ComputedNormalsArePackedAsTheReaderDecodesThem) {
    PaintGrid paint;
    RV3EntityTerrainPatch& flat = paint.grid.AddPatch(0, 0, false);
    flat.GetPatchType()->ComputeNormals(&flat);
    ASSERT_TRUE(flat.GetPatchType()->normals);
    for (uint32_t k = 0; k < 25; ++k) {
        // The components use different scales: x and z pack as (v + 1) * 127 and y as (v - 0.5) *
        // 510. The flat normal (0, 1, 0) thus becomes 127, 255, 127.
        const uint8_t* n = flat.GetPatchType()->normals.get() + k * 3;
        ASSERT_EQ(std::vector<uint8_t>(n, n + 3), (std::vector<uint8_t>{127, 255, 127})) << k;
    }
    // h = 10 i: n = (0, 0.924, -0.383) packs as (127, trunc(0.424 * 510), trunc(0.617 * 127)).
    RV3EntityTerrainPatch& ramp = paint.grid.AddPatch(
        2, 0, false, [](uint32_t, uint32_t, uint32_t i, uint32_t) { return static_cast<int32_t>(10 * i); });
    // This patch sits in column 2, with column 1 left empty, so it has no link to the flat patch
    // that could affect its normals.
    ramp.GetPatchType()->ComputeNormals(&ramp);
    const uint8_t* n = ramp.GetPatchType()->normals.get() + (2 * 5 + 2) * 3;
    EXPECT_EQ(std::vector<uint8_t>(n, n + 3), (std::vector<uint8_t>{127, 216, 78}));
}

TEST(terrainPaint_samples, CopySamplesTakesTheOtherTypesHeights) {
    PaintGrid paint;
    RV3EntityTerrainPatchType& from = paint.grid.MakeType(0, 0, Ramp);
    RV3EntityTerrainPatchType& to = paint.grid.MakeType(1, 0);
    to.CopySamples(from);
    EXPECT_EQ(std::memcmp(to.samples.get(), from.samples.get(), 50), 0);
    RV3EntityTerrainPatchType& empty = paint.grid.MakeType(2, 0);
    // A source without samples must leave the target's heights as they are, so the comparison
    // after the second copy still matches the first source.
    empty.samples.reset();
    to.CopySamples(empty);
    EXPECT_EQ(std::memcmp(to.samples.get(), from.samples.get(), 50), 0);
}
