#include "rv3/xml/RV3Color.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "rv3/core/RV3StringUtils.h"

namespace {

struct ParseCase {
    const char* text;
    float red, green, blue, alpha;
};

constexpr float k128 = static_cast<float>(128 / 255.0);

// The length of the text, prefix included, picks the form.
const ParseCase kParseCases[] = {
    {"#f00", 1, 0, 0, 1},
    {"#F00", 1, 0, 0, 1},
    {"#00ff0080", 0, 1, 0, k128},
    {"x0000ff", 0, 0, 1, 1},
    {"#ff00", 1, 1, 0, 0},       // four one-digit components: rgba
    {"#ff000", 0, 0, 0, 1},      // no form has length 6
    {"ff0000", 0, 0, 0, 1},      // no prefix
    {"X0000ff", 0, 0, 0, 1},     // the prefix is a lower-case x only
    {"", 0, 0, 0, 1},
    {"#", 0, 0, 0, 1},
    {"#ff0000ff00", 0, 0, 0, 1},  // too long
    {"#8aB", 0x88 / 255.0f, 0xAA / 255.0f, 0xBB / 255.0f, 1},
    {"#zz00ff", 0, 0, 1, 1},     // a component without a leading digit is 0
    {"#1z00ff", 1 / 255.0f, 0, 1, 1},  // reading stops at the first non-digit
    {"# 1 2 3", 0, 0, 0, 1},     // blanks are not digits
};

TEST(ColourToARGBTest, PacksTruncatedChannelsAlphaHighest) {
    EXPECT_EQ(ColourToARGB(1.0f, 0.0f, 0.0f, 1.0f), 0xFFFF0000u);
    EXPECT_EQ(ColourToARGB(0.0f, 1.0f, 1.0f, 0.5f), 0x7F00FFFFu);
    EXPECT_EQ(ColourToARGB(0.999f, 0.0f, 0.0f, 0.0f), 0x00FE0000u);
}

}  // namespace

TEST(RV3Color, ParsesNarrowAndWideTextAlike) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        RV3Color narrow(0.5f, 0.5f, 0.5f, 0.5f);
        narrow.Parse(c.text);
        EXPECT_FLOAT_EQ(c.red, narrow.red);
        EXPECT_FLOAT_EQ(c.green, narrow.green);
        EXPECT_FLOAT_EQ(c.blue, narrow.blue);
        EXPECT_FLOAT_EQ(c.alpha, narrow.alpha);

        RV3Color wide(0.5f, 0.5f, 0.5f, 0.5f);
        wide.ParseWide(ToWide(c.text));
        EXPECT_EQ(narrow.red, wide.red);
        EXPECT_EQ(narrow.green, wide.green);
        EXPECT_EQ(narrow.blue, wide.blue);
        EXPECT_EQ(narrow.alpha, wide.alpha);
    }
}

TEST(RV3Color, PacksChannelsIntoSurfaceFormats) {
    struct Case {
        RV3Color color;
        uint32_t format;
        uint32_t expected;
    };
    const RV3Color orange(1.0f, 0.5f, 0.0f, 1.0f);
    const Case cases[] = {
        {orange, 21, 0xFFFF7F00},  // A8R8G8B8: 0.5 x 255 truncates to 127
        {orange, 20, 0x00FF7F00},  // R8G8B8
        {orange, 22, 0x00FF7F00},  // X8R8G8B8
        {orange, 23, 0xFBE0},      // R5G6B5
        {orange, 24, 0x7DE0},      // X1R5G5B5
        {orange, 25, 0xFDE0},      // A1R5G5B5 with alpha
        {RV3Color(1.0f, 1.0f, 1.0f, 0.0f), 25, 0x7FFF},  // alpha 0 leaves bit 15 clear
        {RV3Color(0.0f, 0.0f, 0.0f, 0.002f), 25, 0x0000},  // alpha truncating to 0 too
        {orange, 28, 0},           // formats outside the table
        {orange, 0, 0},
        {RV3Color(0.0f, 2.0f, 0.0f, 0.0f), 21, 510u << 8},  // channels above 1.0 spill over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " expected " << std::hex << c.expected);
        EXPECT_EQ(c.expected, c.color.ToPixelValue(c.format));
    }
}

TEST(RV3Color, SaturatesChannelsNoIntegerCanHold) {
    // Infinite and huge channels saturate, NaN counts as 0.
    const RV3Color wild(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1e30f, 1e30f);
    EXPECT_EQ(0xFC00u, wild.ToPixelValue(25));
    EXPECT_EQ(0xFFFF0000u, wild.ToPixelValue(21));
}

TEST(RV3Color, BuildsFromAVectorAndAlpha) {
    const RV3Color color(RV3Vector3D(0.25f, 0.5f, 0.75f), 0.125f);
    EXPECT_EQ(0.25f, color.red);
    EXPECT_EQ(0.5f, color.green);
    EXPECT_EQ(0.75f, color.blue);
    EXPECT_EQ(0.125f, color.alpha);
}

TEST(RV3Color, SetsItsChannelsFromBytes) {
    RV3Color color;
    color.SetBytes(255, 0, 128, 255);
    EXPECT_EQ(1.0f, color.red);
    EXPECT_EQ(0.0f, color.green);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, color.blue);
    EXPECT_EQ(1.0f, color.alpha);
}
