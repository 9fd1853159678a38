/*
 * Checks the height image's integer operations on tiny grids written out as literals. Make turns
 * rows into an image, an operation changes it in place, and RowsOf turns it back so that one
 * comparison covers size and samples. Several tests chain operations on the same image, so later
 * expectations depend on the earlier results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rv3/3d/terrain/RV3HeightImage.h"

namespace {

using Rows = std::vector<std::vector<int32_t>>;

// Rows are indexed [y][x] and must be at least as long as the first, which sets the width.
RV3HeightImage Make(int32_t bits, const Rows& rows) {
    RV3HeightImage image;
    image.Allocate(bits, rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) image.Set(x, y, rows[y][x]);
    return image;
}

Rows RowsOf(const RV3HeightImage& image) {
    Rows rows(image.height, std::vector<int32_t>(image.width));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) rows[y][x] = image.Get(x, y);
    return rows;
}

}  // namespace

TEST(terrainEdit_heightImage, ExtremesSkipNoDataOnlyForTheMinimum) {
    // Both -32768 and -32640 are passed over for the minimum, leaving -7.
    const RV3HeightImage image = Make(16, {{5, -32768, -32640, -7, 300}});
    EXPECT_EQ(image.Maximum(), 300);
    EXPECT_EQ(image.Minimum(), -7);
    const RV3HeightImage gaps = Make(16, {{-32768, -32640}});
    EXPECT_EQ(gaps.Maximum(), -32640);
    // With no valid sample the minimum keeps its starting value, as it does for an empty image.
    EXPECT_EQ(gaps.Minimum(), INT_MAX);
    const RV3HeightImage empty;
    EXPECT_EQ(empty.Maximum(), INT_MIN);
    EXPECT_EQ(empty.Minimum(), INT_MAX);
    EXPECT_EQ(Make(8, {{255, 3}}).Maximum(), 255) << "8-bit samples are unsigned";
}

// s' = c + (s - a) |d - c| / |b - a| in integers: the absolute values never turn a range round.
TEST(terrainEdit_heightImage, PointOperationsRemapScaleAndClamp) {
    RV3HeightImage image = Make(16, {{50, -7, 33, 100}});
    image.RemapRange(0, 100, 1000, 2000);
    EXPECT_EQ(RowsOf(image), (Rows{{1500, 930, 1330, 2000}}));

    image = Make(16, {{5, 0, 10}});
    // The target range is reversed, yet 5 gives 100 + 5 * 100 / 10 = 150, not 50.
    image.RemapRange(0, 10, 100, 0);
    EXPECT_EQ(RowsOf(image), (Rows{{150, 100, 200}}));
    image.RemapRange(4, 4, 9, 20);
    EXPECT_EQ(RowsOf(image), (Rows{{9, 9, 9}})) << "an empty source range has no scale";

    image = Make(16, {{5, -7, 1000}});
    image.Scale(1.5f);
    // Fractions drop toward zero: 7.5 becomes 7 and -10.5 becomes -10.
    EXPECT_EQ(RowsOf(image), (Rows{{7, -10, 1500}}));
    image.Clamp(0, 1000);
    EXPECT_EQ(RowsOf(image), (Rows{{7, 0, 1000}}));
}

TEST(terrainEdit_heightImage, CropKeepsTheRectangleInsideTheImage) {
    RV3HeightImage image = Make(16, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    image.Crop(1, 1, 5, 5);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(RowsOf(image), (Rows{{6, 7, 8}, {10, 11, 12}}));
    // The image is now 3 wide, so a start at column 7 leaves no columns.
    image.Crop(7, 0, 2, 2);
    EXPECT_EQ(image.width, 0);
}

// Shrinking 5 -> 3 takes columns 0, 2, 4; growing 3 -> 5 steps by 0.5: 0, 0, 1, 1 and the last.
// A single output row is the last row and takes the last source row.
TEST(terrainEdit_heightImage, ResampleTakesTheNearestLowerSampleAndKeepsTheLastEdge) {
    RV3HeightImage image = Make(8, {{0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}, {20, 21, 22, 23, 24}});
    image.Resample(3, 2);
    EXPECT_EQ(RowsOf(image), (Rows{{0, 2, 4}, {20, 22, 24}}));
    // Works on the 3 x 2 result above, not the original.
    image.Resample(5, 1);
    EXPECT_EQ(RowsOf(image), (Rows{{20, 20, 22, 22, 24}}));
}

// Only -32768 is a gap; -32640 is passed over when looking right for a value.
TEST(terrainEdit_heightImage, FillGapsTakesTheNextValidSampleToTheRight) {
    RV3HeightImage image = Make(16, {{-32768, 5, -32768, -32640, -32768}, {-32768, -32768, 8, 1, 2}});
    image.FillGaps();
    // Gaps with no valid sample to their right become 0, while -32640 itself stays.
    EXPECT_EQ(RowsOf(image), (Rows{{5, 5, 0, -32640, 0}, {8, 8, 8, 1, 2}}));
}
