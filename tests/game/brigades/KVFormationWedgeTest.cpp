/*
 * Compares wedge formations with rows, places and sizes worked out by hand. A table drives the
 * first test: each entry makes a type from XML keys, creates a wedge and arranges it again if a
 * target width is given. The second test checks that a new width can change the spacing alone.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;

struct WedgeCase {
    const char*                          keys;
    uint32_t                             units;
    float                                targetWidth;  // 0: the fresh layout of the type
    std::vector<uint32_t>                rows;
    std::vector<std::pair<float, float>> places;
    uint32_t                             maxCols;
    float                                width;
    float                                length;
};

TEST(formation_wedge, ClosedOpenStaggeredAndNarrowWedgesMatchTheirLayouts) {
    // Columns are 0.4 apart and rows 0.48, so row n lies at y -0.24 - n x 0.48. Rows fill from the
    // outside in, right before left, the centre last. In the first case the tenth unit takes the
    // right end of a seven-wide row, x 3 x 0.4 = 1.2, and the width 7 x 0.4 = 2.8 counts that row
    // as full.
    const WedgeCase cases[] = {
        {"", 10, 0, {1, 3, 5, 1},
         {{0, -0.24f}, {0.4f, -0.72f}, {-0.4f, -0.72f}, {0, -0.72f}, {0.8f, -1.2f}, {-0.8f, -1.2f}, {0.4f, -1.2f},
          {-0.4f, -1.2f}, {0, -1.2f}, {1.2f, -1.68f}},
         7, 2.8f, 1.92f},
        {"<open>true</open>", 10, 0, {1, 3, 4, 2},
         {{0, -0.24f}, {0.4f, -0.72f}, {-0.4f, -0.72f}, {0, -0.72f}, {0.8f, -1.2f}, {-0.8f, -1.2f}, {0.4f, -1.2f},
          {-0.4f, -1.2f}, {1.2f, -1.68f}, {-1.2f, -1.68f}},
         7, 2.8f, 1.92f},
        {"<staggered>true</staggered><startwidth>2</startwidth>", 6, 0, {2, 3, 1},
         {{0.2f, -0.24f}, {-0.2f, -0.24f}, {0.4f, -0.72f}, {-0.4f, -0.72f}, {0, -0.72f}, {0.6f, -1.2f}},
         4, 1.6f, 1.44f},
        {"", 10, 1.0f, {1, 2, 2, 2, 2, 1},
         {{0, -0.24f}, {0.2f, -0.72f}, {-0.2f, -0.72f}, {0.2f, -1.2f}, {-0.2f, -1.2f}, {0.2f, -1.68f}, {-0.2f, -1.68f},
          {0.2f, -2.16f}, {-0.2f, -2.16f}, {0.2f, -2.64f}},
         2, 0.8f, 2.88f},
        {"", 1, 0, {1}, {{0, -0.24f}}, 1, 0.4f, 0.48f},
    };
    for (const WedgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " x" + std::to_string(c.units));
        auto type = MakeType<KVEntityFormationWedgeType>(c.keys);
        auto wedge = Make<KVEntityFormationWedge>(*type, c.units);
        // A width of 1.0 has room for two columns of 0.4, so rows stop growing at 2.
        if (c.targetWidth > 0) wedge->Arrange(c.targetWidth, 0);
        EXPECT_EQ(wedge->GetRowUnits(), c.rows);
        ExpectOffsets(*wedge, c.places);
        EXPECT_EQ(wedge->GetMaxCols(), c.maxCols);
        EXPECT_NEAR(wedge->GetWidth(), c.width, 1e-4f);
        EXPECT_NEAR(wedge->GetLength(), c.length, 1e-4f);
        EXPECT_FLOAT_EQ(wedge->GetTargetWidth(), c.targetWidth > 0 ? c.targetWidth : 0.0f);
        EXPECT_FLOAT_EQ(wedge->GetFrontOffset(), 0.0f);
    }
}

TEST(formation_wedge, RespacingKeepsTheRowsOfTheFreshLayout) {
    auto type = MakeType<KVEntityFormationWedgeType>("<mincolspacing>0.2</mincolspacing>");
    auto wedge = Make<KVEntityFormationWedge>(*type, 10);
    wedge->Arrange(2.1f, 1);
    EXPECT_EQ(wedge->GetRowUnits(), (std::vector<uint32_t>{1, 3, 5, 1}));
    // Seven columns in 2.1 give 0.3, and rows follow at 0.3 x 1.2 = 0.36.
    EXPECT_NEAR(wedge->GetColSpace(), 0.3f, 1e-6f);
    EXPECT_NEAR(wedge->GetPosition(9).offset.x, 0.9f, 1e-5f);
    EXPECT_NEAR(wedge->GetPosition(9).offset.y, -0.18f - 3 * 0.36f, 1e-5f);
    EXPECT_NEAR(wedge->GetWidth(), 2.1f, 1e-5f);
    // Seven columns at the smallest spacing, 7 x 0.2; the half width below goes with this figure,
    // not with 2.1.
    EXPECT_NEAR(wedge->GetMinWidth(), 1.4f, 1e-5f);
    EXPECT_NEAR(wedge->GetHalfWidth(), 0.7f, 1e-5f);
}

}  // namespace
