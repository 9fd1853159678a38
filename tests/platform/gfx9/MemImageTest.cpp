#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx9/MemResource.h"

using namespace gfx9;

TEST(gfx9_mem_image, LevelsHaveTightPitchesDownToOnePixel) {
    struct Case {
        D3DFORMAT format;
        uint32_t width, height, depth;
        uint32_t levels;         // 0 = full chain
        uint32_t wantLevels;
        uint32_t level;
        uint32_t wantRowPitch;   // bytes of a row of pixels or of 4x4 blocks
        std::size_t wantBytes;   // one level of one face
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 300, 200, 1, 0, 9, 0, 1200, 1200u * 200},
        {D3DFMT_A8R8G8B8, 300, 200, 1, 0, 9, 8, 4, 4},  // 300 >> 8 = 1, 200 >> 8 = 0 -> 1
        {D3DFMT_R5G6B5, 7, 3, 1, 1, 1, 0, 14, 42},
        {D3DFMT_R8G8B8, 5, 1, 1, 0, 3, 1, 6, 6},
        {D3DFMT_L8, 64, 64, 1, 3, 3, 2, 16, 256},
        {D3DFMT_DXT1, 64, 64, 1, 0, 7, 0, 128, 128u * 16},
        {D3DFMT_DXT1, 64, 64, 1, 0, 7, 5, 8, 8},  // 2x2 still takes one block
        {D3DFMT_DXT5, 10, 6, 1, 1, 1, 0, 48, 96},  // 3 x 2 blocks of 16 bytes
        {D3DFMT_A8R8G8B8, 8, 4, 16, 0, 5, 1, 16, 16u * 2 * 8},
        {D3DFMT_A8, 16, 16, 1, 99, 5, 4, 1, 1},  // more levels than the chain: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height << " level "
                                        << c.level);
        MemImage image(c.format, c.width, c.height, c.depth, c.levels, 1);
        EXPECT_EQ(image.Levels(), c.wantLevels);
        EXPECT_EQ(image.RowPitch(c.level), c.wantRowPitch);
        EXPECT_EQ(image.LevelBytes(c.level), c.wantBytes);
    }
}

TEST(gfx9_mem_image, DirtyRegionsStartWholeGrowByUnionAndClear) {
    MemImage image(D3DFMT_A8R8G8B8, 64, 32, 1, 0, 6);
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_TRUE(image.IsDirty(face));
        EXPECT_EQ(image.Dirty(face).right, 64u);
        EXPECT_EQ(image.Dirty(face).bottom, 32u);
    }
    image.ClearDirty();
    EXPECT_FALSE(image.IsDirty(0));

    image.AddDirty(2, Box{4, 4, 0, 8, 8, 1});
    image.AddDirty(2, Box{20, 1, 0, 30, 5, 1});
    EXPECT_FALSE(image.IsDirty(0));
    const Box& dirty = image.Dirty(2);
    EXPECT_EQ(dirty.left, 4u);
    EXPECT_EQ(dirty.top, 1u);
    EXPECT_EQ(dirty.right, 30u);
    EXPECT_EQ(dirty.bottom, 8u);

    // A box on level 2 covers four times the pixels of level 0.
    const Box level0 = image.ToLevel0(2, Box{1, 1, 0, 3, 2, 1});
    EXPECT_EQ(level0.left, 4u);
    EXPECT_EQ(level0.right, 12u);
    EXPECT_EQ(level0.bottom, 8u);
}

TEST(gfx9_mem_image, CopyRegionCopiesOnlyTheBoxOnEveryLevel) {
    MemImage source(D3DFMT_L8, 8, 8, 1, 0, 1);
    MemImage dest(D3DFMT_L8, 8, 8, 1, 0, 1);
    for (uint32_t level = 0; level < source.Levels(); ++level)
        std::memset(source.Data(0, level), 0x11 * (level + 1), source.LevelBytes(level));

    dest.CopyRegionFrom(source, 0, Box{0, 0, 0, 4, 2, 1});

    const uint8_t* top = dest.Data(0, 0);
    EXPECT_EQ(top[0], 0x11);
    EXPECT_EQ(top[3], 0x11);
    EXPECT_EQ(top[4], 0x00);       // right of the box
    EXPECT_EQ(top[2 * 8], 0x00);   // below the box
    EXPECT_EQ(dest.Data(0, 1)[0], 0x22);   // 2x1 of the 4x4 level
    EXPECT_EQ(dest.Data(0, 1)[2], 0x00);
    EXPECT_EQ(dest.Data(0, 3)[0], 0x44);   // the 1x1 level always overlaps
}

TEST(gfx9_mem_image, CopyRegionOfABlockFormatCopiesWholeBlocks) {
    MemImage source(D3DFMT_DXT1, 16, 16, 1, 1, 1);
    MemImage dest(D3DFMT_DXT1, 16, 16, 1, 1, 1);
    std::memset(source.Data(0, 0), 0xAB, source.LevelBytes(0));

    dest.CopyRegionFrom(source, 0, Box{5, 5, 0, 6, 6, 1});  // inside block (1, 1)

    const uint8_t* blocks = dest.Data(0, 0);
    const uint32_t pitch = dest.RowPitch(0);
    EXPECT_EQ(blocks[pitch + 8], 0xAB);
    EXPECT_EQ(blocks[pitch + 15], 0xAB);
    EXPECT_EQ(blocks[pitch + 7], 0x00);
    EXPECT_EQ(blocks[pitch + 16], 0x00);
    EXPECT_EQ(blocks[8], 0x00);
}

TEST(gfx9_mem_image, DiscardGivesFreshMemoryFilledWithTheMarker) {
    MemImage image(D3DFMT_A8R8G8B8, 4, 4, 1, 1, 1);
    MemBuffer buffer(16);
    image.Data(0, 0)[0] = 7;
    buffer.Data()[0] = 7;
    image.Discard(0, 0);
    buffer.Discard();
    for (std::size_t i = 0; i < image.LevelBytes(0); ++i) ASSERT_EQ(image.Data(0, 0)[i], 0xCD);
    for (uint32_t i = 0; i < buffer.Size(); ++i) ASSERT_EQ(buffer.Data()[i], 0xCD);
}

// A fill of the whole level waits until the bytes are asked for, and every way of asking sees the
// same bytes an immediate fill would have written: in order with partial fills, replaced by a
// later whole fill or a discard, through the const accessor and as a copy's source.
TEST(gfx9_mem_image, AWholeLevelFillIsWrittenWhenTheBytesAreNextAskedFor) {
    const uint8_t red[4] = {0, 0, 0xFF, 0xFF}, blue[4] = {0xFF, 0, 0, 0xFF}, green[4] = {0, 0xFF, 0, 0xFF};
    auto pixelAt = [](const MemImage& image, uint32_t x, uint32_t y, uint32_t level = 1) {
        uint32_t word = 0;
        std::memcpy(&word, image.Data(0, level) + image.Offset(level, x, y, 0), 4);
        return word;
    };
    MemImage image(D3DFMT_A8R8G8B8, 16, 8, 1, 2, 1);
    image.Data(0, 1)[0] = 7;
    // Level 1 is 8 x 4; a rectangle beyond it is clipped to the whole level.
    image.FillRect(0, 1, RECT{-2, -2, 40, 40}, red);
    EXPECT_TRUE(image.HasPendingFill(0, 1));
    EXPECT_FALSE(image.HasPendingFill(0, 0)) << "only the filled level waits";
    image.FillRect(0, 1, RECT{0, 0, 8, 4}, blue);  // the later fill wins
    image.FillRect(0, 1, RECT{2, 1, 4, 3}, green);  // a partial fill writes what waited first
    EXPECT_FALSE(image.HasPendingFill(0, 1));
    EXPECT_EQ(pixelAt(image, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(image, 7, 3), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(image, 3, 2), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(image, 0, 0, 0), 0u) << "level 0 untouched";

    // The const accessor writes the waiting fill too, and a copy's source is read through it.
    image.FillRect(0, 1, RECT{0, 0, 8, 4}, red);
    const MemImage& seen = image;
    EXPECT_EQ(pixelAt(seen, 3, 2), 0xFFFF0000u);
    image.FillRect(0, 1, RECT{0, 0, 8, 4}, green);
    MemImage copy(D3DFMT_A8R8G8B8, 16, 8, 1, 2, 1);
    copy.CopyRegionFrom(image, 0, Box{0, 0, 0, 16, 8, 1});
    EXPECT_EQ(pixelAt(copy, 5, 1), 0xFF00FF00u);

    // A discard drops a waiting fill: the marker shows, not the fill.
    image.FillRect(0, 1, RECT{0, 0, 8, 4}, blue);
    image.Discard(0, 1);
    EXPECT_EQ(pixelAt(image, 1, 1), 0xCDCDCDCDu);
}

TEST(gfx9_mem_image, ColoursEncodeInEachFormatsMemoryLayout) {
    struct Case {
        D3DFORMAT format;
        D3DCOLOR color;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF4020, {0x20, 0x40, 0xFF, 0x80}},  // B, G, R, A
        {D3DFMT_R8G8B8, 0x00FF4020, {0x20, 0x40, 0xFF}},
        {D3DFMT_R5G6B5, 0xFFFF0000, {0x00, 0xF8}},
        {D3DFMT_R5G6B5, 0xFF00FF00, {0xE0, 0x07}},
        {D3DFMT_A1R5G5B5, 0x800000FF, {0x1F, 0x80}},
        {D3DFMT_A4R4G4B4, 0xF0F0F0F0, {0xFF, 0xFF}},
        {D3DFMT_A8, 0x7F000000, {0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        uint8_t pixel[4] = {};
        ASSERT_TRUE(EncodeColor(c.format, c.color, pixel));
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + c.bytes.size()), c.bytes);
    }
    uint8_t pixel[16] = {};
    EXPECT_FALSE(EncodeColor(D3DFMT_DXT1, 0, pixel));
    EXPECT_FALSE(EncodeColor(D3DFMT_D24S8, 0, pixel));
}
