/*
 * Checks the builders that turn formations, groups and drop strips into triangle meshes, down to
 * positions, atlas coordinates, colours and index order. A test sets up a shape, usually with a
 * geometry that maps forward and lateral distances to the ground, takes a writer from a set of
 * buffers and hands them to a builder. What is written comes off the room counters of the buffers,
 * so a test lowers those before the call and reads them after it. A builder returns false when
 * something does not fit, and the tests pin how much it had written by then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "game/scenes/KVMarkerAtlas.h"

namespace {

using namespace kvmeshtest;
using namespace kvformationtest;

// Every index written names a vertex this build wrote.
void ExpectIndicesWithinBuild(const MeshBuffers& b, uint32_t first) {
    // Both bounds matter near the top of the 16-bit range, where a number that wrapped round would
    // come out small and fail the lower one. With nothing written the loop has no turns, so a
    // refused build passes.
    for (std::size_t i = 0; i < b.IndicesWritten(); ++i) {
        EXPECT_GE(b.indexData[i], first) << i;
        EXPECT_LT(b.indexData[i], first + b.VerticesWritten()) << i;
    }
}

// A row whose lateral axis turns by a quarter turn across its width: the
// side at lateral s points at angle (s + w/2) / w x 90 degrees.
struct BentGeometry : KVFormationGeometry {
    explicit BentGeometry(float width) : width(width) {}
    float Angle(float lateral) const { return (lateral + width / 2.0f) / width * std::numbers::pi_v<float> / 2.0f; }
    // Positions stay on a plain grid and only Side bends, so any column added to a row comes from
    // the change of direction alone.
    RV3Vector Position(float forward, float lateral) const override { return {forward, lateral}; }
    RV3Vector Facing(float, float) const override { return {1.0f, 0.0f}; }
    RV3Vector Side(float, float lateral) const override { return {std::cos(Angle(lateral)), std::sin(Angle(lateral))}; }
    float width;
};

// A row that turns back on itself at lateral 0: no halving makes the two sides agree.
struct FoldedGeometry : StraightGeometry {
    FoldedGeometry() : StraightGeometry({0.0f, 0.0f}, {1.0f, 0.0f}) {}
    // The two directions are opposite, with a dot product of -1. Lateral 0 itself belongs to the
    // right half, so a span ending there from the left still disagrees.
    RV3Vector Side(float, float lateral) const override { return {0.0f, lateral < 0.0f ? 1.0f : -1.0f}; }
};

// GoogleTest constructs the fixture anew for each test, so no state passes between them. The type
// lives in the fixture and therefore outlasts the local formations that are given its pointer.
class formation_meshes : public ::testing::Test {
protected:
    std::unique_ptr<KVEntityFormationType> type = MakeType<KVEntityFormationType>();
    // Facing along the first ground axis from (10, 20): forward moves z, lateral moves x.
    StraightGeometry straight{{10.0f, 20.0f}, {1.0f, 0.0f}};
};

TEST_F(formation_meshes, OutlineOfAStraightTwoByOneFormationIsFourRowsOfFourColumns) {
    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    // Numbering from 100 rather than 0 shows that the indices include the first vertex number and
    // not just the position within this build.
    MeshBuffers    b(64, 128, 100);
    KVMeshWriter   out = b.Writer();
    ASSERT_TRUE(WriteFormationOutline(out, straight, formation, false, 0));
    ASSERT_EQ(b.VerticesWritten(), 16u);
    // Four rows enclose three bands, each of three quads with six indices: 3 x 3 x 6 = 54, which
    // leaves 128 - 54 = 74 of the index room.
    ASSERT_EQ(b.IndicesWritten(), 54u);
    EXPECT_EQ(b.vertexRoom, 48u);
    EXPECT_EQ(b.indexRoom, 74u);

    // Rows at forward 0, -inset, inset - l, -l; the outer columns reach +-w/2.
    const float rowZ[4] = {10.0f, 9.9f, 9.1f, 9.0f};
    // The inner rows lie 0.046875 inside the picture's edges in v, and the inner columns 0.0234375
    // in u. The 0.1 border on the ground thus shows the border of the picture, and only the part
    // between is stretched to the size of the formation.
    const float rowV[4] = {0.75f, 0.796875f, 0.828125f, 0.875f};
    const float colX[4] = {19.0f, 19.1f, 20.9f, 21.0f};
    const float colU[4] = {0.0f, 0.0234375f, 0.0390625f, 0.0625f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
            ExpectVertex(b.V(static_cast<std::size_t>(4 * r + c)), colX[c], rowZ[r], colU[c], rowV[r]);
            EXPECT_EQ(b.V(static_cast<std::size_t>(4 * r + c)).colour, 0xC4FFFFFFu);
        }
    const std::vector<uint16_t> firstBand = {100, 101, 104, 101, 105, 104, 101, 102, 105,
                                             102, 106, 105, 102, 103, 106, 103, 107, 106};
    // A quad whose first corner is a becomes the triangles (a, a + 1, a + 4) and (a + 1, a + 5, a
    // + 4), 4 being the columns in a row. The last quad of the third band therefore starts at 100
    // + 2 x 4 + 2 = 110.
    EXPECT_EQ(std::vector<uint16_t>(b.indexData.begin(), b.indexData.begin() + 18), firstBand);
    EXPECT_EQ(std::vector<uint16_t>(b.indexData.begin() + 48, b.indexData.begin() + 54),
              (std::vector<uint16_t>{110, 111, 114, 111, 115, 114}));
}

TEST_F(formation_meshes, OutlineInsetIsAQuarterOfTheWidthUpToATenth) {
    struct Case {
        float width, inset;
    };
    // The inset is the smaller of width / 4 and 0.1. The two meet at a width of 0.4, while 0.3
    // gives 0.075. It is taken from the width but used along the depth too, as the second and
    // third rows show.
    for (const Case c : {Case{2.0f, 0.1f}, Case{0.4f, 0.1f}, Case{0.2f, 0.05f}, Case{0.3f, 0.075f}}) {
        SCOPED_TRACE(c.width);
        PlacedFormation formation(type.get(), c.width, 1.0f);
        MeshBuffers    b;
        KVMeshWriter   out = b.Writer();
        ASSERT_TRUE(WriteFormationOutline(out, straight, formation, false, 0));
        EXPECT_NEAR(b.V(0).x, 20.0f - c.width / 2.0f, 1e-5f);
        EXPECT_NEAR(b.V(1).x, 20.0f - c.width / 2.0f + c.inset, 1e-5f);
        EXPECT_NEAR(b.V(4).z, 10.0f - c.inset, 1e-5f);
        EXPECT_NEAR(b.V(8).z, 10.0f + c.inset - 1.0f, 1e-5f);
    }
}

// Each row asks for one vertex more than it writes; bands are checked one by one.
TEST_F(formation_meshes, OutlineStopsWhereTheRoomRunsOutKeepingWhatItWrote) {
    struct Case {
        uint32_t    vertexRoom, indexRoom;
        bool        fits;
        std::size_t vertices, indices;
    };
    // All rows are written before the first band, so running out of vertices leaves no indices:
    // with room for 16, three rows are kept and no triangle. A band costs 18 indices, so 53 holds
    // two of them, 36, and 17 holds none.
    const Case cases[] = {
        {4, 100, false, 0, 0},    // room for exactly one row is not enough
        {5, 100, false, 4, 0},    //
        {16, 100, false, 12, 0},  // the last row needs 5 with 4 left
        {17, 100, true, 16, 54},  //
        {17, 53, false, 16, 36},  // the third band does not fit
        {17, 17, false, 16, 0},   //
    };
    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertexRoom) + "/" + std::to_string(c.indexRoom));
        MeshBuffers b(64, 128);
        b.vertexRoom = c.vertexRoom;
        b.indexRoom = c.indexRoom;
        KVMeshWriter out = b.Writer();
        EXPECT_EQ(WriteFormationOutline(out, straight, formation, false, 1), c.fits);
        EXPECT_EQ(b.VerticesWritten(), c.vertices);
        EXPECT_EQ(b.IndicesWritten(), c.indices);
        EXPECT_EQ(b.vertexRoom, c.vertexRoom - c.vertices);
        EXPECT_EQ(b.indexRoom, c.indexRoom - c.indices);
    }
}

TEST_F(formation_meshes, OutlineMarksEveryPlaceWithASquareTurnedByItsFacing) {
    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    formation.AddPlace({0.0f, 0.0f}, {0.0f, 1.0f});
    formation.AddPlace({0.5f, -0.5f}, {1.0f, 0.0f});
    MeshBuffers  b(64, 128);
    b.vertexRoom = 24;  // 4N + 1 for the frame is met by the markers' own room
    KVMeshWriter out = b.Writer();
    ASSERT_TRUE(WriteFormationOutline(out, straight, formation, true, 2));
    ASSERT_EQ(b.VerticesWritten(), 24u);
    ASSERT_EQ(b.IndicesWritten(), 66u);
    // The first place faces ahead: a square of half side 0.1 round (10, 20).
    ExpectVertex(b.V(16), 19.9f, 10.1f, 0.0f, 0.875f);
    ExpectVertex(b.V(17), 20.1f, 10.1f, 0.0625f, 0.875f);
    ExpectVertex(b.V(18), 19.9f, 9.9f, 0.0f, 1.0f);
    ExpectVertex(b.V(19), 20.1f, 9.9f, 0.0625f, 1.0f);
    EXPECT_EQ(b.V(16).colour, 0xC4FFFFFFu);
    // The second place, a quarter turn, at (9.5, 20.5): its corners turn with it.
    ExpectVertex(b.V(20), 20.6f, 9.6f, 0.0f, 0.875f);
    // The fourth corner of an unturned square lies at (+0.1, -0.1) from its place; after the
    // quarter turn it lies at (-0.1, -0.1), here (20.4, 9.4).
    ExpectVertex(b.V(23), 20.4f, 9.4f, 0.0625f, 1.0f);
    EXPECT_EQ(std::vector<uint16_t>(b.indexData.begin() + 54, b.indexData.begin() + 60),
              (std::vector<uint16_t>{16, 17, 18, 17, 19, 18}));

    MeshBuffers  cutShort(64, 128);
    // The frame takes 16 vertices and the first square 4, which leaves 3, too few for the second
    // square. The first one stays with its six indices, hence 54 + 6 = 60.
    cutShort.vertexRoom = 23;
    KVMeshWriter cut = cutShort.Writer();
    EXPECT_FALSE(WriteFormationOutline(cut, straight, formation, true, 2));
    EXPECT_EQ(cutShort.VerticesWritten(), 20u);
    EXPECT_EQ(cutShort.IndicesWritten(), 60u);
}

TEST_F(formation_meshes, ABentRowIsSubdividedUntilNeighbouringDirectionsAgree) {
    const BentGeometry bent(2.0f);
    std::vector<float> columns;
    SubdivideOutlineRow(columns, -0.9f, bent.Side(0.0f, -0.9f), 0.9f, bent.Side(0.0f, 0.9f), bent);
    // 81 degrees between the inner columns take 16 pieces of about 5 degrees.
    ASSERT_EQ(columns.size(), 15u);
    // The subdivision appends only the columns strictly between the two ends, so the ends are put
    // back before neighbours are compared.
    columns.insert(columns.begin(), -0.9f);
    columns.push_back(0.9f);
    for (std::size_t i = 1; i < columns.size(); ++i) {
        EXPECT_GT(columns[i], columns[i - 1]);
        // Halving has to reach sixteen pieces to meet this: eight pieces of 10.1 degrees give a
        // dot product of 0.984, sixteen of 5.06 degrees give 0.996.
        EXPECT_GE(rv3geom::Dot(bent.Side(0.0f, columns[i - 1]), bent.Side(0.0f, columns[i])), 0.99f) << i;
    }

    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    MeshBuffers    b;
    KVMeshWriter   out = b.Writer();
    ASSERT_TRUE(WriteFormationOutline(out, bent, formation, false, 0));
    // The 15 added columns join the 4 fixed ones. The border strips turn by just 4.5 degrees and
    // need no split. Eighteen quads in each of three bands make 18 x 3 x 6 = 324 indices.
    EXPECT_EQ(b.VerticesWritten(), 4u * 19u);
    EXPECT_EQ(b.IndicesWritten(), 18u * 18u);
    ExpectIndicesWithinBuild(b, 0);

    // Directions that never agree still stop once neighbours lie 0.01 apart.
    std::vector<float> folded;
    const FoldedGeometry fold;
    SubdivideOutlineRow(folded, -0.9f, fold.Side(0.0f, -0.9f), 0.9f, fold.Side(0.0f, 0.9f), fold);
    EXPECT_FALSE(folded.empty());
    // Eight rounds of halving bring the span of 1.8 down to 1.8 / 256 = 0.007, below the 0.01
    // limit. Even if each piece were split every time, that would add 255 columns, so 400 is a
    // bound that only runaway halving could pass.
    EXPECT_LT(folded.size(), 400u);
}

// Cross-sections at depths 0, B, B + S ... while within length - B, length - B, length.
TEST_F(formation_meshes, RibbonTakesCrossSectionsAlongTheDepth) {
    struct Case {
        float              length, step;
        std::vector<float> depths;
        std::vector<float> v;
    };
    // With length 1 and step 0.3 the middle sections stand at 0.4 and 0.7; the next would be at
    // 1.0, beyond the far border at 0.9. The middle sections share v 0.8125, halfway between 0.75
    // and 0.875, so a longer ribbon repeats the middle of the picture and not its border.
    const Case cases[] = {
        {1.0f, 0.3f, {0.0f, 0.1f, 0.4f, 0.7f, 0.9f, 1.0f}, {0.75f, 0.796875f, 0.8125f, 0.8125f, 0.828125f, 0.875f}},
        // At most 2B long: no middle sections, and the far border lies before the near one.
        {0.2f, 0.3f, {0.0f, 0.1f, 0.1f, 0.2f}, {0.75f, 0.796875f, 0.828125f, 0.875f}},
        {0.15f, 0.3f, {0.0f, 0.1f, 0.05f, 0.15f}, {0.75f, 0.796875f, 0.828125f, 0.875f}},
        // A step of 0 would never reach the far border.
        {1.0f, 0.0f, {0.0f, 0.1f, 0.9f, 1.0f}, {0.75f, 0.796875f, 0.828125f, 0.875f}},
    };
    const StraightGeometry ground({0.0f, 0.0f}, {1.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " step " + std::to_string(c.step));
        PlacedFormation formation(type.get(), 2.0f, c.length, 0.5f);
        MeshBuffers    b;
        KVMeshWriter   out = b.Writer();
        ASSERT_TRUE(WriteFormationMarker(out, ground, formation, 0xFFFF0000u, 0, 0.25f, 0.0f, c.step, false));
        ASSERT_EQ(b.VerticesWritten(), 4 * c.depths.size());
        EXPECT_EQ(b.IndicesWritten(), 18 * (c.depths.size() - 1));
        for (std::size_t s = 0; s < c.depths.size(); ++s) {
            SCOPED_TRACE(s);
            // depth d = forward - front offset - x; the width spans t = -1, -0.9, 0.9, 1.
            const float z = 0.25f - 0.5f - c.depths[s];
            ExpectVertex(b.V(4 * s), -1.0f, z, 0.0f, c.v[s]);
            ExpectVertex(b.V(4 * s + 1), -0.9f, z, 0.0234375f, c.v[s]);
            ExpectVertex(b.V(4 * s + 2), 0.9f, z, 0.0390625f, c.v[s]);
            ExpectVertex(b.V(4 * s + 3), 1.0f, z, 0.0625f, c.v[s]);
            EXPECT_EQ(b.V(4 * s).colour, 0xFFFF0000u);
        }
        EXPECT_EQ(std::vector<uint16_t>(b.indexData.begin(), b.indexData.begin() + 6),
                  (std::vector<uint16_t>{0, 1, 4, 1, 5, 4}));
    }
}

TEST_F(formation_meshes, RibbonStopsWhereTheRoomRunsOut) {
    struct Case {
        uint32_t    vertexRoom, indexRoom;
        bool        fits;
        std::size_t vertices, indices;
    };
    // Unlike an outline row, a cross-section asks for no spare vertex, so room for 16 holds all
    // four. A length of 0.2 leaves no middle sections, whatever the step.
    const Case cases[] = {
        {7, 100, false, 4, 0},  // one cross-section, then too few vertices for the next
        {16, 54, true, 16, 54},
        {16, 53, false, 16, 36},
    };
    PlacedFormation formation(type.get(), 2.0f, 0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertexRoom) + "/" + std::to_string(c.indexRoom));
        MeshBuffers b(64, 128);
        b.vertexRoom = c.vertexRoom;
        b.indexRoom = c.indexRoom;
        KVMeshWriter out = b.Writer();
        EXPECT_EQ(WriteFormationMarker(out, straight, formation, 0xFFFFFFFFu, 3, 0.0f, 0.0f, 1.0f, false), c.fits);
        EXPECT_EQ(b.VerticesWritten(), c.vertices);
        EXPECT_EQ(b.IndicesWritten(), c.indices);
        EXPECT_EQ(b.vertexRoom, c.vertexRoom - c.vertices);
    }
}

TEST_F(formation_meshes, RibbonUnitMarkersFollowEachPlacesDirection) {
    PlacedFormation formation(type.get(), 2.0f, 0.2f);
    formation.AddPlace({0.5f, -0.25f}, {0.0f, 1.0f});
    formation.AddPlace({0.0f, 0.0f}, {1.0f, 0.0f});
    const StraightGeometry ground({0.0f, 0.0f}, {1.0f, 0.0f});
    MeshBuffers  b;
    KVMeshWriter out = b.Writer();
    ASSERT_TRUE(WriteFormationMarker(out, ground, formation, 0xC4FFFFFFu, 2, 0.0f, 0.0f, 1.0f, true));
    // The ribbon is 0.2 long and so has four cross-sections, which puts the first square at vertex
    // 16. A place gives its lateral offset before its forward one: (0.5, -0.25) lands at x 0.5, z
    // -0.25.
    ASSERT_EQ(b.VerticesWritten(), 16u + 8u);
    ASSERT_EQ(b.IndicesWritten(), 54u + 12u);
    // At (-0.25, 0.5), pointing along the facing: d = (0.1, 0), perp(d) = (0, 0.1).
    ExpectVertex(b.V(16), 0.4f, -0.15f, 0.0f, 0.875f);
    ExpectVertex(b.V(17), 0.6f, -0.15f, 0.0625f, 0.875f);
    ExpectVertex(b.V(18), 0.4f, -0.35f, 0.0f, 1.0f);
    ExpectVertex(b.V(19), 0.6f, -0.35f, 0.0625f, 1.0f);
    // Pointing sideways (dx = 1): d = 0.1 x perp(facing) = (0, 0.1).
    ExpectVertex(b.V(20), 0.1f, 0.1f, 0.0f, 0.875f);
    EXPECT_EQ(std::vector<uint16_t>(b.indexData.begin() + 54, b.indexData.begin() + 60),
              (std::vector<uint16_t>{16, 17, 18, 17, 19, 18}));
}

TEST_F(formation_meshes, GroupOutlineAddsARowEveryHalfUnitOfDepth) {
    struct Case {
        KVGroupExtent      extent;
        std::vector<float> rows;
        std::vector<float> v;
    };
    // The extent reads left, front, right, back, and the frame stands 0.2 outside it, so x runs
    // from 20 - 1 - 0.2 = 18.8 to 21.2. Extra rows come at multiples of 0.5 that fall short of the
    // back: none for a depth of 0.3, but -0.5 and -1.0 for a depth of 1.2.
    const Case cases[] = {
        {{-1.0f, 0.0f, 1.0f, -0.3f}, {0.2f, 0.0f, -0.3f, -0.5f}, {0.75f, 0.796875f, 0.828125f, 0.875f}},
        {{-1.0f, 0.0f, 1.0f, -1.2f},
         {0.2f, 0.0f, -0.5f, -1.0f, -1.2f, -1.4f},
         {0.75f, 0.796875f, 0.8125f, 0.8125f, 0.828125f, 0.875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        MeshBuffers  b;
        KVMeshWriter out = b.Writer();
        ASSERT_TRUE(WriteGroupOutline(out, straight, c.extent, 1));
        ASSERT_EQ(b.VerticesWritten(), 4 * c.rows.size());
        EXPECT_EQ(b.IndicesWritten(), 18 * (c.rows.size() - 1));
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            SCOPED_TRACE(r);
            const float z = 10.0f + c.rows[r];
            ExpectVertex(b.V(4 * r), 18.8f, z, 0.0f, c.v[r]);
            ExpectVertex(b.V(4 * r + 1), 19.0f, z, 0.0234375f, c.v[r]);
            ExpectVertex(b.V(4 * r + 2), 21.0f, z, 0.0390625f, c.v[r]);
            ExpectVertex(b.V(4 * r + 3), 21.2f, z, 0.0625f, c.v[r]);
            EXPECT_EQ(b.V(4 * r).colour, 0xFFFFFFFFu);
        }
    }
}

TEST_F(formation_meshes, HollowGroupOutlinesLeaveTheMiddleBandsOpen) {
    const KVGroupExtent deep{-1.0f, 0.0f, 1.0f, -1.2f};
    // The middle quad of band r joins columns 1 and 2: its first triangle is (a + 1, a + 2, a + 5).
    const auto hasMiddleQuad = [](const MeshBuffers& b, uint32_t band) {
        // This a already includes the step to the second column, so band 4 is looked up as (17,
        // 18, 21). Writing the bound as i + 2 keeps the unsigned comparison from wrapping when no
        // index was written.
        const uint32_t a = 4 * band + 1;
        for (std::size_t i = 0; i + 2 < b.IndicesWritten(); i += 3)
            if (b.indexData[i] == a && b.indexData[i + 1] == a + 1 && b.indexData[i + 2] == a + 4) return true;
        return false;
    };
    for (int32_t style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        MeshBuffers  b;
        KVMeshWriter out = b.Writer();
        ASSERT_TRUE(WriteGroupOutline(out, straight, deep, style));
        const bool hollow = style >= 2;
        // Six rows make five bands, 5 x 18 = 90 indices when filled. A hollow style drops the
        // middle quad of the three inner bands, 6 indices each, which leaves 72. The first and
        // last bands stay closed because they draw the front and back edges.
        EXPECT_EQ(b.IndicesWritten(), hollow ? 18u + 3u * 12u + 18u : 90u);
        EXPECT_TRUE(hasMiddleQuad(b, 0));
        EXPECT_TRUE(hasMiddleQuad(b, 4));
        for (uint32_t band = 1; band < 4; ++band) EXPECT_EQ(hasMiddleQuad(b, band), !hollow) << band;
        // The style number combines two choices. Odd styles are opaque and even ones have alpha
        // 196, while 2 and 3 switch to the group picture, whose first corner in the atlas is the
        // outline picture's last.
        EXPECT_EQ(b.V(0).colour >> 24, style % 2 ? 255u : 196u);
        EXPECT_FLOAT_EQ(b.V(0).u, hollow ? 0.0625f : 0.0f);
        EXPECT_FLOAT_EQ(b.V(0).v, hollow ? 0.875f : 0.75f);
    }
}

TEST_F(formation_meshes, DropStripHasTwoOrThreeColumnsOfFourRows) {
    KVDropStrip strip;
    strip.origin = {1.0f, 2.0f};
    strip.columnAxis = {0.0f, 1.0f};
    strip.rowAxis = {1.0f, 0.0f};
    // Columns run from the outside in. The third value is set for both passes, and with a column
    // count of 2 it must add neither vertices nor indices.
    strip.columns[0] = 1.25f;
    strip.columns[1] = 1.0f;
    strip.columns[2] = 0.75f;
    const float rows[4] = {0.0f, -0.125f, -1.875f, -2.0f};
    std::copy(std::begin(rows), std::end(rows), std::begin(strip.rows));
    for (uint32_t columns : {2u, 3u}) {
        SCOPED_TRACE(columns);
        strip.columnCount = columns;
        MeshBuffers  b;
        KVMeshWriter out = b.Writer();
        ASSERT_TRUE(WriteDropStrip(out, strip));
        ASSERT_EQ(b.VerticesWritten(), 4u * columns);
        EXPECT_EQ(b.IndicesWritten(), columns == 2 ? 18u : 36u);
        // Row by row, outer column first, opaque yellow.
        ExpectVertex(b.V(0), 3.25f, 1.0f, 0.125f, 0.875f);
        ExpectVertex(b.V(1), 3.0f, 1.0f, 0.1875f, 0.875f);
        ExpectVertex(b.V(columns), 3.25f, 0.875f, 0.125f, 0.9340938f);
        // A vertex is the origin plus its column along one axis and its row along the other, so
        // the last one has z = 1 - 2 = -1 and x = 2 + 1 or 2 + 0.75. The third column takes u back
        // to 0.125, which mirrors the picture about the middle column.
        ExpectVertex(b.V(4 * columns - 1), columns == 2 ? 3.0f : 2.75f, -1.0f, columns == 2 ? 0.1875f : 0.125f, 1.0f);
        EXPECT_EQ(b.V(0).colour, 0xFFFFFF00u);
        ExpectIndicesWithinBuild(b, 0);
    }

    strip.columnCount = 3;
    MeshBuffers b(64, 128);
    // With three columns a band is two quads, 12 indices, so 23 holds one band and not the second.
    // All 12 vertices are in place by then and stay.
    b.indexRoom = 23;
    KVMeshWriter out = b.Writer();
    EXPECT_FALSE(WriteDropStrip(out, strip));
    EXPECT_EQ(b.VerticesWritten(), 12u);
    EXPECT_EQ(b.IndicesWritten(), 12u);

    MeshBuffers none(64, 128);
    // A strip's vertices go in as one block: with room for 11 of the 12 none is written, where a
    // frame would have kept the rows that fit.
    none.vertexRoom = 11;
    KVMeshWriter nothing = none.Writer();
    EXPECT_FALSE(WriteDropStrip(nothing, strip));
    EXPECT_EQ(none.VerticesWritten(), 0u);
}

// 16-bit indices from a first vertex near the top of the range: a block that
// would number a vertex past 65,535 does not fit, as if the buffer were full.
TEST_F(formation_meshes, VertexNumbersPastSixteenBitsCountAsNoRoom) {
    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    KVDropStrip    strip;
    struct Case {
        const char*                          builder;
        uint32_t                             first;
        bool                                 fits;
        std::size_t                          vertices;
        std::function<bool(KVMeshWriter&)>   build;
    };
    const auto outline = [&](KVMeshWriter& out) { return WriteFormationOutline(out, straight, formation, false, 0); };
    const auto ribbon = [&](KVMeshWriter& out) {
        return WriteFormationMarker(out, straight, formation, 0xFFFFFFFFu, 0, 0.0f, 0.0f, 0.0f, false);
    };
    const auto group = [&](KVMeshWriter& out) { return WriteGroupOutline(out, straight, {-1, 0, 1, -0.3f}, 0); };
    const auto drop = [&](KVMeshWriter& out) { return WriteDropStrip(out, strip); };
    // A block fits when first + count - 1 is at most 65,535. The strip's 8 vertices end exactly
    // there from 65,528 but would reach 65,537 from 65,530. The spare vertex that an outline row
    // asks for counts against the room and not against the numbering, or the build from 65,520
    // would fail at its last row.
    const Case cases[] = {
        {"outline", 65530, false, 4, outline},  // the second row would reach 65,537
        {"outline", 65520, true, 16, outline},  // the last vertex is 65,535
        {"ribbon", 65534, false, 0, ribbon},
        {"group", 65532, false, 4, group},
        {"drop", 65530, false, 0, drop},
        {"drop", 65528, true, 8, drop},
        {"outline", 70000, false, 0, outline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builder) + " from " + std::to_string(c.first));
        MeshBuffers  b(64, 128, c.first);
        KVMeshWriter out = b.Writer();
        EXPECT_EQ(c.build(out), c.fits);
        EXPECT_EQ(b.VerticesWritten(), c.vertices);
        if (!c.fits) {
            // Each refusal in this table falls while vertices are still being placed, before any
            // band is complete, so no triangle may be left behind.
            EXPECT_EQ(b.IndicesWritten(), 0u);
        }
        ExpectIndicesWithinBuild(b, c.first);
    }
}

// The outline shader samples the marker atlas at the coordinates the builders write: a frame of
// style 0 or 1 spans the atlas's outline cell edge to edge with its inner lines at the cell's
// border, styles 2 and 3 the group cell, the unit places the place square and the drop strip its
// own cell. A coordinate outside them reads another picture (or nothing) and the outline vanishes.
TEST_F(formation_meshes, EveryMeshSpansTheMarkerAtlasCellOfItsPicture) {
    using namespace KVMarkerAtlas;
    PlacedFormation formation(type.get(), 2.0f, 1.0f);
    // The frame cases pass false for the unit markers and so ignore this place. Its square, if
    // drawn, would carry v up to 1.0 and hide the range of an outline frame, which ends at 0.875.
    formation.AddPlace({0.0f, -0.5f}, {0.0f, 1.0f});
    const KVGroupExtent row{-1.0f, 0.0f, 1.0f, -1.2f};
    KVDropStrip strip;
    strip.rowAxis = {1.0f, 0.0f};
    strip.columnAxis = {0.0f, 1.0f};
    strip.columns[0] = 1.25f, strip.columns[1] = 1.0f, strip.columns[2] = 0.75f;
    strip.columnCount = 3;
    const float rows[4] = {0.0f, -0.125f, -1.875f, -2.0f};
    std::copy(std::begin(rows), std::end(rows), std::begin(strip.rows));

    struct Case {
        std::string                        name;
        std::function<bool(KVMeshWriter&)> write;
        KVMarkerAtlasRect                  cell;
        bool                               framed;  // columns and rows at the frame's border
    };
    const auto frameCell = [](int32_t style) { return style >= 2 ? kGroupFrame : kOutlineFrame; };
    std::vector<Case> cases;
    for (int32_t style = 0; style < 4; ++style) {
        // The style is captured by value because the lambdas run after the loop that numbers them
        // has ended. The formation, the extent and the strip outlive the list of cases, so
        // references to them remain valid.
        cases.push_back({"formation frame, style " + std::to_string(style), [&, style](KVMeshWriter& out) {
                             return WriteFormationOutline(out, straight, formation, false, style);
                         }, frameCell(style), true});
        cases.push_back({"group frame, style " + std::to_string(style), [&, style](KVMeshWriter& out) {
                             return WriteGroupOutline(out, straight, row, style);
                         }, frameCell(style), true});
        cases.push_back({"ribbon, style " + std::to_string(style), [&, style](KVMeshWriter& out) {
                             return WriteFormationMarker(out, straight, formation, 0xFFFFFFFFu, style, 0.0f, 0.0f, 0.25f,
                                                         false);
                         }, frameCell(style), true});
    }
    cases.push_back({"drop strip", [&](KVMeshWriter& out) { return WriteDropStrip(out, strip); }, kDropStrip, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuffers  b;
        KVMeshWriter out = b.Writer();
        ASSERT_TRUE(c.write(out));
        std::vector<float> us, vs;
        for (std::size_t i = 0; i < b.VerticesWritten(); ++i) {
            us.push_back(b.V(i).u);
            vs.push_back(b.V(i).v);
        }
        // The extremes over the whole mesh have to sit on the edges of the cell: a smaller range
        // would cut the picture off, a larger one would sample what lies beside it.
        EXPECT_FLOAT_EQ(*std::min_element(us.begin(), us.end()), c.cell.U0());
        EXPECT_FLOAT_EQ(*std::max_element(us.begin(), us.end()), c.cell.U1());
        EXPECT_FLOAT_EQ(*std::min_element(vs.begin(), vs.end()), c.cell.V0());
        EXPECT_FLOAT_EQ(*std::max_element(vs.begin(), vs.end()), c.cell.V1());
        // Reaching the edges does not prove that a frame's inner lines are placed well, so frames
        // must also have a column and a row exactly one border width inside each edge. The drop
        // strip has no such border and ends here.
        if (!c.framed) continue;
        const auto has = [](const std::vector<float>& values, float wanted) {
            return std::any_of(values.begin(), values.end(), [&](float x) { return std::fabs(x - wanted) < 1e-6f; });
        };
        for (float u : {c.cell.U0() + kFrameBorderU, c.cell.U1() - kFrameBorderU}) EXPECT_TRUE(has(us, u)) << u;
        for (float v : {c.cell.V0() + kFrameBorderV, c.cell.V1() - kFrameBorderV}) EXPECT_TRUE(has(vs, v)) << v;
    }

    // The unit places show the place square whole.
    MeshBuffers  b;
    KVMeshWriter out = b.Writer();
    ASSERT_TRUE(WriteFormationOutline(out, straight, formation, true, 1));
    ASSERT_EQ(b.VerticesWritten(), 20u);
    for (std::size_t i = 16; i < 20; ++i) {
        // The comparison is exact, so a corner must carry the cell's own edge value and not one
        // rounded on the way. Vertices 16 to 19 are the single square written after the frame's
        // four rows of four.
        EXPECT_TRUE(b.V(i).u == kPlaceMarker.U0() || b.V(i).u == kPlaceMarker.U1()) << i;
        EXPECT_TRUE(b.V(i).v == kPlaceMarker.V0() || b.V(i).v == kPlaceMarker.V1()) << i;
    }
}

}  // namespace
