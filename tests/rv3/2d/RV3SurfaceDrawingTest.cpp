/*
 * Checks software drawing on locked surfaces by running each routine on a small image in memory
 * and comparing the bytes it leaves. Image owns the buffer and the surface description that points
 * into it; Picture and Digits turn the result into text, so an expected image can be read in the
 * source. The tests go from pixel packing over fills, lines, polygons and paths to blits, copies
 * and blending. Clipping is tested by drawing across the edges, with a spare byte after the last
 * row to reveal writes past the end. Return values are checked apart from the pixels, as several
 * routines answer true without drawing or false after copying.
 */
#include "rv3/2d/RV3SurfaceDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/xml/RV3Color.h"

using gfx9::D3DCOLOR;
using gfx9::D3DCOLOR_ARGB;

namespace {

// A8 has one byte per pixel, taken from the colour's alpha. It suits the shape tests, where only
// covered or not covered matters.
constexpr uint32_t kA8 = gfx9::D3DFMT_A8;
constexpr uint32_t kArgb = gfx9::D3DFMT_A8R8G8B8;
// The alpha must not be 0 here, or drawn pixels would look like untouched ones in Picture.
constexpr D3DCOLOR kInk = D3DCOLOR_ARGB(0xFF, 0, 0, 0);  // 0xFF in an A8 image

using geomtest::Line;
using Pixel = std::array<uint8_t, 4>;  // blue, green, red, alpha

// An image in memory with its locked-surface description; rows may carry padding.
struct Image {
    // The buffer holds pitch * height bytes plus one guard byte. A 2 x 2 image with 2-byte pixels
    // and 3 bytes of padding has a pitch of 7 and a buffer of 15 bytes.
    Image(uint32_t width, uint32_t height, uint32_t format, uint32_t padding = 0)
        : bytes((width * BytesPerPixel(format) + padding) * height + 1, 0) {
        surface.width = width;
        surface.height = height;
        surface.format = format;
        surface.pitch = static_cast<int32_t>(width * BytesPerPixel(format) + padding);
        // The surface only borrows the vector's memory. Whoever assigns to bytes must set bits
        // again, as the tests with hand-written bytes do, and a copied Image would still point
        // into the original.
        surface.bits = bytes.data();
    }

    // No range check: the caller keeps x and y inside the image. The row step is the pitch, not
    // the width, so padding is skipped.
    uint8_t* At(uint32_t x, uint32_t y) { return surface.bits + y * surface.pitch + x * BytesPerPixel(surface.format); }
    // Reads four bytes whatever the format is, so it fits 4-byte formats only. Set has the same
    // limit; on an A8 image it would overwrite the neighbouring pixels.
    Pixel Get(uint32_t x, uint32_t y) {
        const uint8_t* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void Set(uint32_t x, uint32_t y, Pixel value) { std::copy(value.begin(), value.end(), At(x, y)); }
    void SetAll(Pixel value) {
        // Goes pixel by pixel, which leaves the padding and the guard byte as they were.
        for (uint32_t y = 0; y < surface.height; ++y)
            for (uint32_t x = 0; x < surface.width; ++x) Set(x, y, value);
    }
    // One text row per image row: '#' for a pixel with any byte set, '.' otherwise.
    std::string Picture() {
        std::string text;
        const uint32_t bpp = BytesPerPixel(surface.format);
        for (uint32_t y = 0; y < surface.height; ++y) {
            for (uint32_t x = 0; x < surface.width; ++x) {
                bool set = false;
                // Any byte counts, so a pixel with nothing but alpha also shows as '#', and a
                // black opaque one is not mistaken for an empty one.
                for (uint32_t i = 0; i < bpp; ++i) set = set || At(x, y)[i] != 0;
                text += set ? '#' : '.';
            }
            text += '\n';
        }
        return text;
    }
    // The single bytes of a one-byte image as hexadecimal digits.
    std::string Digits() {
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (uint32_t y = 0; y < surface.height; ++y) {
            // Only the low four bits are shown. Test data has to stay below 16, since 0x10 would
            // read as 0.
            for (uint32_t x = 0; x < surface.width; ++x) text += kHex[*At(x, y) & 0xF];
            text += '\n';
        }
        return text;
    }
    // The byte after the last row, which no routine may touch.
    uint8_t Guard() const { return bytes.back(); }

    // Owns the memory that surface.bits points to.
    std::vector<uint8_t> bytes;
    RV3LockedSurface     surface;
};

TEST(softdrawPixels, ColourToPixelPacksEachFormat) {
    // In R5G6B5 the channels lose their low bits: 0x40 >> 3 = 8, 0x80 >> 2 = 32 and 0xFF >> 3 = 31
    // pack to 0x4000 + 0x400 + 0x1F = 0x441F. In A1R5G5B5 any alpha above 0 sets the top bit, even
    // 0x01. Formats that are not handled yield 0, even for opaque white.
    struct Case {
        uint32_t format;
        D3DCOLOR colour;
        uint32_t pixel;
    };
    const Case cases[] = {
        {gfx9::D3DFMT_R5G6B5, D3DCOLOR_ARGB(0x00, 0x40, 0x80, 0xFF), 0x441F},
        {gfx9::D3DFMT_R8G8B8, D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78), 0x345678},
        {gfx9::D3DFMT_X8R8G8B8, D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78), 0x345678},
        {gfx9::D3DFMT_A8R8G8B8, D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78), 0x12345678},
        {gfx9::D3DFMT_X1R5G5B5, D3DCOLOR_ARGB(0xFF, 0xFF, 0x80, 0x08), 0x7E01},
        {gfx9::D3DFMT_A1R5G5B5, D3DCOLOR_ARGB(0x01, 0xFF, 0x80, 0x08), 0xFE01},
        {gfx9::D3DFMT_A1R5G5B5, D3DCOLOR_ARGB(0x00, 0xFF, 0x80, 0x08), 0x7E01},
        {gfx9::D3DFMT_A8, D3DCOLOR_ARGB(0x9A, 0x34, 0x56, 0x78), 0x9A},
        {gfx9::D3DFMT_A4R4G4B4, D3DCOLOR_ARGB(0xFF, 0xFF, 0xFF, 0xFF), 0},
        {gfx9::D3DFMT_R3G3B2, D3DCOLOR_ARGB(0xFF, 0xFF, 0xFF, 0xFF), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourToPixel(c.format, c.colour), c.pixel) << "format " << c.format;

    const RV3Color orange(1.0f, 0.5f, 0.0f, 1.0f);
    // The float 0.5 becomes 127 (0x7F), as 127.5 is cut off and not rounded up.
    EXPECT_EQ(ColourToPixel(kArgb, orange), 0xFFFF7F00u);
    // Green has six bits here: 0x7F >> 2 = 31, shifted by 5 gives 0x3E0, added to full red 0xF800.
    EXPECT_EQ(ColourToPixel(gfx9::D3DFMT_R5G6B5, orange), 0xFBE0u);
    EXPECT_EQ(ColourToPixel(gfx9::D3DFMT_A8, orange), 0u) << "float colours give nothing in A8";
}

TEST(softdrawPixels, BytesPerPixelFollowsTheFormat) {
    // Pixel addresses are multiples of this size, so a wrong entry would displace every pixel
    // after the first in a row.
    const std::pair<uint32_t, uint32_t> cases[] = {{20, 3}, {21, 4}, {22, 4}, {23, 2}, {24, 2},
                                                   {25, 2}, {26, 2}, {27, 1}, {28, 1}, {50, 1}};
    for (const auto& [format, bytes] : cases) EXPECT_EQ(BytesPerPixel(format), bytes) << "format " << format;
}

TEST(softdrawPixels, PutPixelWritesLittleEndianBytesInsideOnly) {
    Image image(2, 2, gfx9::D3DFMT_R8G8B8);
    // Only the low three bytes may be written. This is the last pixel of the image, so a fourth
    // byte, 0xAA, would land on the guard.
    PutPixel(image.surface, 1, 1, 0xAA112233, 3);
    // Each point lies one step outside. Unclipped, (2, 0) would hit the first pixel of row 1 and
    // (0, 2) the guard byte, which the checks below would show.
    for (const auto& [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) PutPixel(image.surface, x, y, 0xFFFFFF, 3);
    EXPECT_EQ(image.At(1, 1)[0], 0x33);
    EXPECT_EQ(image.At(1, 1)[1], 0x22);
    EXPECT_EQ(image.At(1, 1)[2], 0x11);
    EXPECT_EQ(image.Picture(), "..\n.#\n");
    EXPECT_EQ(image.Guard(), 0);
}

TEST(softdrawFill, FillSurfaceStepsByPitchAndLeavesPadding) {
    Image image(2, 2, gfx9::D3DFMT_R5G6B5, 3);
    // The pixel value is 0x441F, stored low byte first as 1F 44.
    EXPECT_TRUE(FillSurface(image.surface, D3DCOLOR_ARGB(0, 0x40, 0x80, 0xFF)));
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 2; ++x) {
            EXPECT_EQ(image.At(x, y)[0], 0x1F);
            EXPECT_EQ(image.At(x, y)[1], 0x44);
        }
        // A row takes 7 bytes: 4 for its two pixels, then padding at 4 to 6, which has to stay 0.
        for (uint32_t pad = 4; pad < 7; ++pad) EXPECT_EQ(image.bytes[y * 7 + pad], 0) << "row " << y;
    }
}

TEST(softdrawFill, ClearSurfaceZeroesEveryPixelAndNothingAfter) {
    Image image(3, 2, gfx9::D3DFMT_R8G8B8);
    // The guard is filled too, so zeroing one byte too many becomes visible; a guard of 0 would
    // hide it.
    std::fill(image.bytes.begin(), image.bytes.end(), 0x5A);
    EXPECT_TRUE(ClearSurface(image.surface));
    EXPECT_EQ(image.Picture(), "...\n...\n");
    EXPECT_EQ(image.Guard(), 0x5A);
}

TEST(softdrawFill, FillRectClipsToSurface) {
    // Width and height count from the unclipped corner. A rectangle at x = -2 with width 4 keeps
    // columns 0 and 1, and one at y = -1 with height 2 keeps row 0 only. Rectangles that end up
    // empty, by position or by negative width, still answer true.
    struct Case {
        int32_t     x, y, w, h;
        const char* picture;
    };
    const Case cases[] = {
        {1, 1, 2, 1, "....\n.##.\n....\n....\n"},
        {-2, 2, 4, 5, "....\n....\n##..\n##..\n"},
        {3, -1, 9, 2, "...#\n....\n....\n....\n"},
        {4, 0, 2, 2, "....\n....\n....\n....\n"},
        {0, 0, -3, 2, "....\n....\n....\n....\n"},
    };
    for (const Case& c : cases) {
        Image image(4, 4, kA8);
        EXPECT_TRUE(FillRect(image.surface, c.x, c.y, c.w, c.h, kInk));
        EXPECT_EQ(image.Picture(), c.picture) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(image.Guard(), 0);
    }
}

TEST(softdrawLines, DrawsClippedLinesAndOutlines) {
    // Horizontal and vertical lines take the fixed coordinate first, then the two ends, in either
    // order and both included; they answer false when nothing is left after clipping. DrawLine
    // leaves out its end point, so chained lines do not paint a joint twice, and answers true even
    // when it draws nothing.
    struct Case {
        const char*                                   name;
        // Each entry wraps its own call, since the routines take different arguments; the lambda
        // receives the surface created for its case.
        std::function<bool(const RV3LockedSurface&)> draw;
        bool                                          result;
        const char*                                   picture;
    };
    const Case cases[] = {
        {"hline reversed, clipped", [](auto& s) { return DrawHLine(s, 5, 8, -3, kInk); }, true,
         "......\n......\n......\n......\n......\n######\n"},
        {"hline above", [](auto& s) { return DrawHLine(s, -1, 0, 3, kInk); }, false,
         "......\n......\n......\n......\n......\n......\n"},
        {"hline right of surface", [](auto& s) { return DrawHLine(s, 2, 9, 6, kInk); }, false,
         "......\n......\n......\n......\n......\n......\n"},
        {"vline reversed, clipped", [](auto& s) { return DrawVLine(s, 1, 4, -2, kInk); }, true,
         ".#....\n.#....\n.#....\n.#....\n.#....\n......\n"},
        {"vline left of surface", [](auto& s) { return DrawVLine(s, -1, 0, 3, kInk); }, false,
         "......\n......\n......\n......\n......\n......\n"},
        {"line leaves out its end", [](auto& s) { return DrawLine(s, 0, 0, 3, 0, kInk); }, true,
         "###...\n......\n......\n......\n......\n......\n"},
        {"line of no length", [](auto& s) { return DrawLine(s, 2, 2, 2, 2, kInk); }, true,
         "......\n......\n......\n......\n......\n......\n"},
        {"line in fixed point", [](auto& s) { return DrawLine(s, 3, 0, 0, 2, kInk); }, true,
         "..##..\n.#....\n......\n......\n......\n......\n"},
        {"line across the edge", [](auto& s) { return DrawLine(s, -2, 7, 8, -3, kInk); }, true,
         ".....#\n....#.\n...#..\n..#...\n.#....\n#.....\n"},
        {"rect of two rows", [](auto& s) { return DrawRect(s, 1, 1, 3, 2, kInk); }, true,
         "......\n.###..\n.###..\n......\n......\n......\n"},
        {"rect hollow", [](auto& s) { return DrawRect(s, 0, 0, 4, 4, kInk); }, true,
         "####..\n#..#..\n#..#..\n####..\n......\n......\n"},
        {"rect past the corner", [](auto& s) { return DrawRect(s, 4, 4, 4, 4, kInk); }, true,
         "......\n......\n......\n......\n....##\n....#.\n"},
        {"circle", [](auto& s) { return DrawCircle(s, 2, 2, 2, kInk); }, true,
         ".###..\n#...#.\n#...#.\n#...#.\n.###..\n......\n"},
        {"circle clipped", [](auto& s) { return DrawCircle(s, 0, 5, 3, kInk); }, true,
         "......\n......\n##....\n..#...\n...#..\n...#..\n"},
        {"circle of radius 0", [](auto& s) { return DrawCircle(s, 3, 3, 0, kInk); }, true,
         "......\n......\n......\n...#..\n......\n......\n"},
    };
    // The line from (3, 0) to (0, 2) shows how fractions are cut: y runs 0, 0.67, 1.33 and lands
    // in rows 0, 0, 1. A rectangle at (4, 4) of size 4 shows only its top and left sides, as the
    // other two lie outside and are not moved to the border.
    for (const Case& c : cases) {
        Image image(6, 6, kA8);
        EXPECT_EQ(c.draw(image.surface), c.result) << c.name;
        EXPECT_EQ(image.Picture(), c.picture) << c.name;
        EXPECT_EQ(image.Guard(), 0) << c.name;
    }
}

TEST(softdrawPolygons, FillsAndOutlinesPolygons) {
    using Points = std::vector<RV3Vector>;
    // A filled shape leaves out its bottom row but includes the column of its right side: the
    // rectangle from (-1, -3) to (3, 2) covers columns 0 to 3 and rows 0 and 1. An outline
    // includes both. A fill needs three points to answer true, whereas a shape wholly outside or
    // an empty outline still does.
    struct Case {
        const char* name;
        Points      points;
        bool        fill;
        bool        result;
        const char* picture;
    };
    const Case cases[] = {
        {"triangle ends at its bottom row", Points{{0, 0}, {4, 0}, {0, 4}}, true, true,
         "####..\n###...\n##....\n#.....\n......\n......\n"},
        {"rectangle reaching above and left", Points{{-1, -3}, {3, -3}, {3, 2}, {-1, 2}}, true, true,
         "####..\n####..\n......\n......\n......\n......\n"},
        {"below the surface", Points{{0, 10}, {4, 10}, {0, 14}}, true, true,
         "......\n......\n......\n......\n......\n......\n"},
        {"two points", Points{{0, 0}, {4, 4}}, true, false, "......\n......\n......\n......\n......\n......\n"},
        {"outline", Points{{1, 1}, {4, 1}, {4, 4}, {1, 4}}, false, true,
         "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n"},
        {"empty outline", Points{}, false, true, "......\n......\n......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        Image image(6, 6, kA8);
        const bool result = c.fill ? FillPolygon(image.surface, c.points, kInk)
                                   : DrawPolygon(image.surface, c.points, kInk);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(image.Picture(), c.picture) << c.name;
    }
}

TEST(softdrawPolygons, ConcaveRowsDrawTwoSpans) {
    // The crossings at x 0, 1, 4 and 5 pair into the spans 0 ... 1 and 4 ... 5.
    Image image(6, 4, kA8);
    // A U shape turned upside down. Row 0 meets only the outer sides and is drawn in one span;
    // rows 1 and 2 also cross the inner sides. Filling from the smallest to the largest crossing
    // would close the gap. Row 3 is the bottom row and stays empty.
    const std::vector<RV3Vector> shape{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_TRUE(FillPolygon(image.surface, shape, kInk));
    EXPECT_EQ(image.Picture(), "######\n##..##\n##..##\n......\n");
}

TEST(softdrawPolygons, TexturedFillRepeatsTheTextureInBothDirections) {
    // One row of two different pixels: horizontal repetition shows as alternating colours, and any
    // vertical step has to wrap back to the single row.
    Image texture(2, 1, kArgb);
    texture.Set(0, 0, {0, 0, 255, 255});  // red
    texture.Set(1, 0, {255, 0, 0, 255});  // blue
    // Opaque texels come out one level lower, at 254, the value of 255 * 255 >> 8. The alpha byte
    // loses the same level.
    const Pixel red{0, 0, 254, 254};
    const Pixel blue{254, 0, 0, 254};
    const std::vector<RV3Vector> square{{0, 0}, {4, 0}, {4, 2}, {0, 2}};

    // The offset moves the sampling position. At x = -1 the texture index has to wrap to 1, blue;
    // the C++ remainder of -1 by 2 is -1, so a plain % would read in front of the row.
    struct Case {
        RV3Vector          offset;
        std::vector<Pixel> row;
    };
    const Case cases[] = {
        {{0, 0}, {red, blue, red, blue}},
        {{-1, -3}, {blue, red, blue, red}},  // left of and above the texture's origin
    };
    for (const Case& c : cases) {
        Image image(4, 3, kArgb);
        EXPECT_TRUE(FillPolygonTextured(image.surface, square, texture.surface, c.offset, RV3Vector(1, 1)));
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(image.Get(x, y), c.row[x]) << x << "," << y;
        // A text row is 4 characters and a line break, so position 10 is the start of row 2.
        EXPECT_EQ(image.Picture().substr(10), "....\n") << "row 2 lies outside the square";
    }

    Image wrongFormat(4, 3, kA8);
    EXPECT_FALSE(FillPolygonTextured(wrongFormat.surface, square, texture.surface, {}, RV3Vector(1, 1)));
    Image image(4, 3, kArgb);
    // The surfaces would do here; the refusal comes from having two points only.
    EXPECT_FALSE(FillPolygonTextured(image.surface, {{0, 0}, {4, 4}}, texture.surface, {}, RV3Vector(1, 1)));
}

TEST(softdrawPaths, DrawPathDotsTheChainFromTheStartDistance) {
    const RV3Color white(1, 1, 1, 1);
    auto           chain = Line(0, 1, 4, 1);
    // The chain is 4 long and gets one dot per pixel at x = 0 to 3; its end at x = 4 stays free. A
    // start distance of 2 skips the first two dots.
    struct Case {
        float       start;
        const char* picture;
    };
    for (const Case& c : {Case{0.0f, "......\n####..\n......\n"}, Case{2.0f, "......\n..##..\n......\n"}}) {
        Image image(6, 3, kArgb);
        EXPECT_TRUE(DrawPath(image.surface, chain.get(), white, c.start, {}, RV3Vector(1, 1)));
        EXPECT_EQ(image.Picture(), c.picture) << "start " << c.start;
    }
    Image mapped(6, 3, kArgb);
    // The offset is added before scaling. Scaling first would put y at 1 * 2 - 1 = 1 and not in
    // row 0.
    EXPECT_TRUE(DrawPath(mapped.surface, chain.get(), white, 0.0f, RV3Vector(1, -1), RV3Vector(1, 2)));
    EXPECT_EQ(mapped.Picture(), ".####.\n......\n......\n") << "x shifts by 1, y maps to (1 - 1) * 2";

    Image image(6, 3, kArgb);
    // A missing chain is refused rather than treated as an empty path.
    EXPECT_FALSE(DrawPath(image.surface, nullptr, white, 0.0f, {}, RV3Vector(1, 1)));
}

TEST(softdrawPaths, DrawPathEndsWhenTheStepIsLostInRounding) {
    // At a distance of 10^12 a step below one pixel no longer changes a float.
    auto chain = Line(0, 1, 4, 1);
    // Neighbouring floats near 10^12 are 65536 apart, so adding a one-pixel step returns the same
    // number. A loop waiting for the distance to reach the end would stay in place, so the walk
    // has to notice this and stop after its single dot.
    chain->ShiftStartDistances(1.0e12f);
    Image image(6, 3, kArgb);
    EXPECT_TRUE(DrawPath(image.surface, chain.get(), RV3Color(1, 1, 1, 1), 2.0e12f, {}, RV3Vector(1, 1)));
    EXPECT_EQ(image.Picture(), "......\n#.....\n......\n");
}

TEST(softdrawPaths, StampPathTintsTheStampAlongTheChain) {
    Image stamp(2, 2, kArgb);
    // The stamp's blue byte, first in memory, holds the coverage; its alpha of 0 does not make it
    // invisible.
    stamp.SetAll({255, 0, 0, 0});  // full coverage
    auto           chain = Line(1, 1, 7, 1);
    const RV3Color red(1, 0, 0, 1);

    Image image(8, 4, kArgb);
    // Stamps are centred on the chain. With size 2 and spacing 3 the centres x = 1 and 4 give left
    // edges 0 and 3. The next centre would be the chain's end at x = 7, which gets no stamp.
    EXPECT_TRUE(StampPath(image.surface, chain.get(), &stamp.surface, 2.0f, 3.0f, red, 0.0f, {}, RV3Vector(1, 1)));
    EXPECT_EQ(image.Picture(), "##.##...\n##.##...\n........\n........\n");
    EXPECT_EQ(image.Get(0, 0), (Pixel{0, 0, 254, 255}));

    Image scaled(8, 4, kArgb);
    // A size of 4 stretches the 2 x 2 stamp. The centres 1 and 6 give left edges -1 and 4, so the
    // first stamp loses a column and both lose their top row.
    EXPECT_TRUE(StampPath(scaled.surface, chain.get(), &stamp.surface, 4.0f, 5.0f, red, 0.0f, {}, RV3Vector(1, 1)));
    EXPECT_EQ(scaled.Picture(), "###.####\n###.####\n###.####\n........\n") << "4 x 4 stamps at (-1, -1), (4, -1)";

    EXPECT_FALSE(StampPath(image.surface, chain.get(), nullptr, 2.0f, 3.0f, red, 0.0f, {}, RV3Vector(1, 1)));
    EXPECT_FALSE(StampPath(image.surface, nullptr, &stamp.surface, 2.0f, 3.0f, red, 0.0f, {}, RV3Vector(1, 1)));
    // A spacing of 0 would never move along the chain, so it is refused like a missing stamp or
    // chain.
    EXPECT_FALSE(StampPath(image.surface, chain.get(), &stamp.surface, 2.0f, 0.0f, red, 0.0f, {}, RV3Vector(1, 1)));
}

TEST(softdrawBlits, BlitClipsAtEveryEdge) {
    Image source(3, 3, kA8);
    // Numbered 1 to 9, so a digit in the result names the source pixel it came from. Direct
    // indexing works because this image has no padding.
    for (uint32_t i = 0; i < 9; ++i) source.bytes[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        int32_t     x, y;
        const char* digits;
    };
    // Clipping on the left or top must also skip source pixels: at (-1, -1) the result begins with
    // 5, the middle of the source, not with 1. A position fully outside is no error and answers
    // true.
    const Case cases[] = {
        {1, 0, "0123\n0456\n0789\n0000\n"},
        {-1, -1, "5600\n8900\n0000\n0000\n"},
        {2, 3, "0000\n0000\n0000\n0012\n"},
        {4, 0, "0000\n0000\n0000\n0000\n"},
        {-3, 0, "0000\n0000\n0000\n0000\n"},
    };
    for (const Case& c : cases) {
        Image image(4, 4, kA8);
        EXPECT_TRUE(Blit(image.surface, source.surface, c.x, c.y));
        EXPECT_EQ(image.Digits(), c.digits) << c.x << "," << c.y;
        EXPECT_EQ(image.Guard(), 0);
    }
    Image other(4, 4, kArgb);
    // Blit does not convert, so differing formats are refused.
    EXPECT_FALSE(Blit(other.surface, source.surface, 0, 0));
}

TEST(softdrawBlits, BlitFindsRowsByThePitchOfEachImage) {
    Image source(2, 2, kA8, 1), image(3, 3, kA8, 2);
    // The rows are 1 2 and 3 4, each followed by a padding byte of 9, with the guard at the end. A
    // 9 in the result, or a shifted second row, would mean that the width had been used as the row
    // step.
    source.bytes = {1, 2, 9, 3, 4, 9, 0};
    // The assignment above may have moved the vector's memory, so the surface is pointed at it
    // again.
    source.surface.bits = source.bytes.data();
    EXPECT_TRUE(Blit(image.surface, source.surface, 1, 1));
    EXPECT_EQ(image.Digits(), "000\n012\n034\n");
    for (uint32_t y = 0; y < 3; ++y) EXPECT_EQ(image.bytes[y * 5 + 3], 0) << "padding of row " << y;
}

TEST(softdrawBlits, AlphaBlitBlendsBySourceAlphaAndMakesOpaque) {
    struct Case {
        Pixel source, destination, result;
    };
    // Each colour is (s * a >> 8) + (d * (255 - a) >> 8). For alpha 128 that is 100 * 128 >> 8 =
    // 50 plus 200 * 127 >> 8 = 99, together 149. The shift divides by 256, so even a fully
    // transparent source lowers 200 to 199. The destination's own alpha is replaced by 255.
    const Case cases[] = {
        {{10, 20, 30, 0}, {200, 100, 50, 10}, {199, 99, 49, 255}},
        {{10, 20, 30, 255}, {200, 100, 50, 10}, {9, 19, 29, 255}},
        {{100, 100, 100, 128}, {200, 200, 200, 0}, {149, 149, 149, 255}},
    };
    for (const Case& c : cases) {
        Image source(1, 1, kArgb), image(2, 1, kArgb);
        source.Set(0, 0, c.source);
        image.SetAll(c.destination);
        EXPECT_TRUE(AlphaBlit(image.surface, source.surface, 1, 0));
        EXPECT_EQ(image.Get(1, 0), c.result);
        // The source is one pixel wide and drawn at x = 1, so pixel 0 must keep its value, alpha
        // included.
        EXPECT_EQ(image.Get(0, 0), c.destination);
    }
    Image source(1, 1, kA8), image(1, 1, kArgb);
    EXPECT_FALSE(AlphaBlit(image.surface, source.surface, 0, 0));
}

TEST(softdrawBlits, ScaledBlitsSampleNearestFromTheClippedStart) {
    const Pixel a{0, 0, 255, 255}, b{0, 255, 0, 255}, none{0, 0, 0, 0};
    const Pixel blendedA{0, 0, 254, 254}, blendedB{0, 254, 0, 254};
    Image       source(2, 1, kArgb);
    source.Set(0, 0, a);
    source.Set(1, 0, b);
    struct Case {
        int32_t            x, w;
        std::vector<Pixel> row;
    };
    // Four columns from two source pixels sample a, a, b, b. Placed at -1, the first column is cut
    // and the rest is a, b, b; starting again at the source's first pixel would give a, a, b. A
    // width of 0 draws nothing and still answers true.
    const Case cases[] = {
        {0, 4, {blendedA, blendedA, blendedB, blendedB}},
        {-1, 4, {blendedA, blendedB, blendedB, none}},
        {2, 4, {none, none, blendedA, blendedA}},
        {0, 0, {none, none, none, none}},
    };
    for (const Case& c : cases) {
        Image image(4, 1, kArgb);
        EXPECT_TRUE(AlphaBlitScaled(image.surface, source.surface, c.x, 0, c.w, 1));
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(image.Get(x, 0), c.row[x]) << "at " << c.x << ", pixel " << x;
    }
}

TEST(softdrawBlits, MaskedBlitsOnlyDrawWhereTheLevelReaches) {
    // Scaling to the source's own size of 2 x 1 must match the plain version, so both share the
    // expectations.
    for (const bool scaled : {false, true}) {
        Image source(2, 1, kArgb), image(2, 1, kArgb);
        source.SetAll({0, 0, 200, 100});
        image.Set(0, 0, {0, 0, 0, 50});
        image.Set(1, 0, {0, 0, 0, 200});
        // Rebuilt in each pass, because the call writes to it: a drawn pixel raises its mask entry
        // to the given level, here from 1 to 3, while the 5 stays.
        uint8_t    mask[2] = {5, 1};
        const bool result = scaled ? AlphaBlitScaledMasked(image.surface, source.surface, 0, 0, 2, 1, mask, 3)
                                   : AlphaBlitMasked(image.surface, source.surface, 0, 0, mask, 3);
        EXPECT_TRUE(result);
        EXPECT_EQ(image.Get(0, 0), (Pixel{0, 0, 0, 50})) << "claimed by a higher level";
        // Red is 200 * 100 >> 8 = 78 over black. Unlike AlphaBlit, the alpha is not forced to 255
        // but becomes the larger of 100 and 200.
        EXPECT_EQ(image.Get(1, 0), (Pixel{0, 0, 78, 200})) << "alpha keeps the larger";
        EXPECT_EQ(mask[0], 5);
        EXPECT_EQ(mask[1], 3);
        EXPECT_FALSE(AlphaBlitMasked(image.surface, source.surface, 0, 0, nullptr, 3));
    }
}

TEST(softdrawBlits, TintBlitPaintsTheColourByCoverage) {
    for (const bool scaled : {false, true}) {
        Image coverage(2, 1, kArgb), image(2, 1, kArgb);
        // Coverage 128 gives red 255 * 128 >> 8 = 127 and makes the pixel opaque.
        coverage.Set(0, 0, {128, 0, 0, 0});
        coverage.Set(1, 0, {0, 9, 9, 9});  // only the blue byte counts
        image.SetAll({0, 0, 0, 200});
        const RV3Color red(1, 0, 0, 1);
        const bool     result = scaled ? TintBlitScaled(image.surface, coverage.surface, 0, 0, 2, 1, red)
                                       : TintBlit(image.surface, coverage.surface, 0, 0, red);
        EXPECT_TRUE(result);
        EXPECT_EQ(image.Get(0, 0), (Pixel{0, 0, 127, 255}));
        // With coverage 0 the pixel is left alone altogether; its alpha stays 200 and does not
        // become 255.
        EXPECT_EQ(image.Get(1, 0), (Pixel{0, 0, 0, 200}));
    }
}

TEST(softdrawCopies, StretchAndCopyAnswerFalseButCopy) {
    Image source(2, 2, kA8);
    source.bytes = {1, 2, 3, 4, 0};
    source.surface.bits = source.bytes.data();

    Image stretched(4, 4, kA8);
    // The answer is false although the pixels are written, so it does not tell a caller whether
    // the copy took place; only the image does.
    EXPECT_FALSE(StretchCopy(stretched.surface, source.surface));
    EXPECT_EQ(stretched.Digits(), "1122\n1122\n3344\n3344\n");

    Image copied(2, 2, kA8);
    EXPECT_FALSE(CopySurface(copied.surface, source.surface));
    EXPECT_EQ(copied.Digits(), "12\n34\n");

    Image viaStretch(4, 4, kA8);
    // Differing sizes turn the copy into a stretch, so the result has to equal that of
    // StretchCopy.
    EXPECT_FALSE(CopySurface(viaStretch.surface, source.surface));
    EXPECT_EQ(viaStretch.Digits(), stretched.Digits());

    Image otherFormat(2, 2, gfx9::D3DFMT_R3G3B2);
    // Both formats use one byte per pixel, yet nothing is copied: the format itself must match,
    // not just its size.
    EXPECT_FALSE(CopySurface(otherFormat.surface, source.surface));
    EXPECT_EQ(otherFormat.Digits(), "00\n00\n");
}

TEST(softdrawCopies, CrossFadeMixesOrCopiesBySourceWeight) {
    struct Case {
        float t;
        bool  result;
        Pixel pixel;
    };
    // t is the weight of the first source. At 1 and 0 one source is copied unchanged, without the
    // loss of the shift, and the answer is false as with CopySurface. At 0.5 the weights are 127
    // and 128, so the first byte is (200 * 127 >> 8) + (100 * 128 >> 8) = 99 + 50 = 149.
    const Case cases[] = {
        {1.0f, false, {200, 10, 0, 255}},
        {0.0f, false, {100, 30, 255, 0}},
        {0.5f, true, {149, 19, 127, 126}},  // (a * 127 >> 8) + (b * 128 >> 8)
    };
    for (const Case& c : cases) {
        Image a(2, 2, kArgb), b(2, 2, kArgb), image(2, 2, kArgb);
        a.SetAll({200, 10, 0, 255});
        b.SetAll({100, 30, 255, 0});
        EXPECT_EQ(CrossFade(image.surface, a.surface, b.surface, c.t), c.result) << "t " << c.t;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(image.Get(x, y), c.pixel) << "t " << c.t;
    }

    Image a(2, 2, gfx9::D3DFMT_R5G6B5), b(2, 2, gfx9::D3DFMT_R5G6B5), image(2, 2, gfx9::D3DFMT_R5G6B5);
    // Other formats cannot be mixed, even when all three surfaces agree.
    EXPECT_FALSE(CrossFade(image.surface, a.surface, b.surface, 0.5f)) << "only A8R8G8B8 blends";
    Image mixed(2, 2, kArgb);
    EXPECT_FALSE(CrossFade(mixed.surface, a.surface, b.surface, 1.0f)) << "formats differ";
}

TEST(softdrawCopies, CrossFadeOfOtherSizesSamplesWithinEachSource) {
    // b is smaller than a and rows of a and b are shorter than the destination's
    // height: every sample must stay inside its own source.
    Image a(4, 1, kArgb), b(1, 1, kArgb), image(2, 3, kArgb);
    a.SetAll({200, 200, 200, 200});
    b.SetAll({100, 100, 100, 100});
    EXPECT_TRUE(CrossFade(image.surface, a.surface, b.surface, 0.5f));
    // The last pixel is checked, because row 2 of the destination has no counterpart in the
    // one-row sources.
    EXPECT_EQ(image.Get(1, 2), (Pixel{149, 149, 149, 149}));

    Image tall(2, 2, kArgb), shortA(2, 1, kArgb), shortB(2, 1, kArgb);
    shortA.SetAll({200, 200, 200, 200});
    // With full weight on one source this is a copy, which must also respect the differing
    // heights: both destination rows come from the source's single row.
    EXPECT_FALSE(CrossFade(tall.surface, shortA.surface, shortB.surface, 1.0f));
    EXPECT_EQ(tall.Get(1, 1), (Pixel{200, 200, 200, 200})) << "stretched, not read past the source";
}

}  // namespace

namespace {

// The launcher's blend over premultiplied sources: every channel, alpha too,
// is s + d * (255 - a) / 255 rounded to nearest, clipped to the target.
TEST(softdrawPremultiplied, BlendsEachChannelRoundedAndClips) {
    // Unlike AlphaBlit, this blend adds the source colour without multiplying it by alpha again
    // and divides by 255, so an alpha of 0 or 255 loses no level. The last case sits on both sides
    // of a half: 128 / 255 rounds up to 1, 127 / 255 down to 0.
    struct Case {
        Pixel source, destination, expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {10, 200, 255, 255}, {10, 200, 255, 255}},         // transparent keeps the target
        {{30, 60, 90, 255}, {10, 200, 255, 255}, {30, 60, 90, 255}},       // opaque replaces it
        {{64, 0, 128, 128}, {255, 255, 255, 255}, {191, 127, 255, 255}},   // 255 * 127 / 255 = 127
        {{1, 1, 1, 1}, {100, 101, 2, 0}, {101, 102, 3, 1}},                // 100 * 254 / 255 = 99.6 -> 100
        {{0, 0, 0, 254}, {128, 127, 255, 255}, {1, 0, 1, 255}},            // 128 / 255 = 0.502 -> 1, 127 / 255 -> 0
    };
    for (const Case& c : cases) {
        Image target(1, 1, kArgb), source(1, 1, kArgb);
        target.Set(0, 0, c.destination);
        source.Set(0, 0, c.source);
        ASSERT_TRUE(AlphaBlendPremultiplied(target.surface, source.surface, 0, 0));
        EXPECT_EQ(target.Get(0, 0), c.expected);
    }
    Image target(3, 3, kArgb), source(2, 2, kArgb);
    source.SetAll({9, 9, 9, 255});
    // At (2, -1) only the source's lower left pixel falls inside, on (2, 0). The pixels below and
    // to the left of it are checked to be untouched.
    ASSERT_TRUE(AlphaBlendPremultiplied(target.surface, source.surface, 2, -1));
    EXPECT_EQ(target.Get(2, 0), (Pixel{9, 9, 9, 255}));
    EXPECT_EQ(target.Get(2, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(target.Get(1, 0), (Pixel{0, 0, 0, 0}));
}

// A view of part of a picture, copied opaque and stretched, as the dialog's
// background is handed to its controls.
TEST(softdrawPremultiplied, SubSurfacesCopyAndStretchPartOfAPicture) {
    Image picture(4, 4, kArgb);
    // The blue byte is 10 * x + y, so a value such as 23 reads as column 2, row 3 of the picture.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) picture.Set(x, y, {static_cast<uint8_t>(10 * x + y), 0, 0, 255});
    // The view starts at column 1, row 2. The requested height of 5 is cut to the 2 rows left in
    // the picture.
    const RV3LockedSurface part = SubSurface(picture.surface, 1, 2, 2, 5);
    ASSERT_EQ(part.width, 2u);
    ASSERT_EQ(part.height, 2u);
    // Column 4 lies just past the right edge, so nothing remains and the view has no pixels to
    // point to.
    EXPECT_EQ(SubSurface(picture.surface, 4, 0, 2, 2).bits, nullptr);
    Image copy(2, 2, kArgb);
    ASSERT_TRUE(Blit(copy.surface, part, 0, 0));
    EXPECT_EQ(copy.Get(0, 0)[0], 12);
    // Getting 23 here needs the picture's row step: the view is 8 bytes wide, but its rows are 16
    // bytes apart.
    EXPECT_EQ(copy.Get(1, 1)[0], 23);
    Image stretched(4, 2, kArgb);
    ASSERT_TRUE(BlitScaled(stretched.surface, part, 0, 0, 4, 2));
    // Two columns spread over four: destination columns 0 and 1 show picture column 1, and 2 and 3
    // show column 2. The height is unchanged, so row 1 still reads picture row 3.
    EXPECT_EQ(stretched.Get(1, 0)[0], 12);
    EXPECT_EQ(stretched.Get(2, 0)[0], 22);
    EXPECT_EQ(stretched.Get(3, 1)[0], 23);
}

}  // namespace
