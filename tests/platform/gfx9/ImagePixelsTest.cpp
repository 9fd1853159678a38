/*
 * Checks the packing of 32-bit colours into Direct3D formats and the way back. Colours go in and
 * come out as four bytes per pixel, while the packed side has a row pitch chosen by the caller.
 * One test fixes the exact bytes, one compares colours after a round trip, and the last does the
 * same for compressed blocks. Marker bytes of 0xEE behind the buffers reveal a write that goes too
 * far.
 */
#include "platform/gfx9/ImagePixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"

namespace gfx9 {
namespace {

std::vector<uint8_t> Bgra(std::initializer_list<D3DCOLOR> colours) {
    std::vector<uint8_t> out;
    // The low byte goes out first, so 0x44332211 becomes 11 22 33 44: blue, green, red, alpha.
    for (D3DCOLOR c : colours)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(c >> (8 * i)));
    return out;
}

TEST(gfx9_image_pixels, EncodesColoursIntoEachFormatsBytes) {
    struct Case {
        D3DFORMAT format;
        D3DCOLOR colour;
        std::vector<uint8_t> bytes;
    };
    // Packed values are stored low byte first: 0x88FF0000 in A4R4G4B4 is 0x8F00, so the bytes are
    // 00 8F. Luminance is rounded, not cut off: red gives 0.299 * 255 = 76.2 and so 76, green
    // 0.587 * 255 = 149.7 and so 150.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x44332211, {0x11, 0x22, 0x33, 0x44}},
        {D3DFMT_X8R8G8B8, 0x44332211, {0x11, 0x22, 0x33, 0xFF}},
        {D3DFMT_R8G8B8, 0x44332211, {0x11, 0x22, 0x33}},
        {D3DFMT_R5G6B5, 0xFF00FF00, {0xE0, 0x07}},
        {D3DFMT_A1R5G5B5, 0x7FFF0000, {0x00, 0x7C}},  // alpha below half drops to 0
        {D3DFMT_X1R5G5B5, 0x00FF0000, {0x00, 0xFC}},  // the unused bit is set
        {D3DFMT_A4R4G4B4, 0x88FF0000, {0x00, 0x8F}},
        {D3DFMT_R3G3B2, 0xFF00FF00, {0x1C}},
        {D3DFMT_A8, 0x80123456, {0x80}},
        {D3DFMT_L8, 0xFFFF0000, {76}},  // Rec. 601 weights
        {D3DFMT_A8L8, 0x8000FF00, {150, 0x80}},
    };
    for (const Case& c : cases) {
        // The one spare byte catches a store that is too wide, such as 4 bytes written for a
        // 3-byte R8G8B8 pixel.
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        const std::vector<uint8_t> in = Bgra({c.colour});
        EncodePixels(c.format, in.data(), 1, 1, out.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes) << "format " << c.format;
        EXPECT_EQ(out.back(), 0xEE) << "wrote past the pixel, format " << c.format;
    }
}

TEST(gfx9_image_pixels, EveryFormatKeepsWhatItCanHoldOfAColour) {
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
                                 D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A8L8};
    const D3DCOLOR colours[] = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0xC000FF00, 0x400000FF, 0xFF6699CC};
    for (D3DFORMAT format : formats)
        for (D3DCOLOR colour : colours) {
            std::vector<uint8_t> packed(4), back(4);
            const std::vector<uint8_t> in = Bgra({colour});
            EncodePixels(format, in.data(), 1, 1, packed.data(), 4);
            DecodePixels(format, packed.data(), 4, 1, 1, back.data());
            const D3DCOLOR got = D3DCOLOR_ARGB(back[3], back[2], back[1], back[0]);
            // Three-bit and two-bit channels step by 36 and 85.
            const int tolerance = format == D3DFMT_R3G3B2 ? 42 : 8;
            EXPECT_TRUE(imagetest::ColourNear(got, imagetest::AsFormatKeepsIt(colour, format), tolerance))
                << "format " << format << " colour " << std::hex << colour;
        }
}

// One colour per 4x4 block, so that block compression keeps it exactly.
D3DCOLOR BlockColour(uint32_t x, uint32_t y) {
    // Only the lower right block has less than full alpha, so it alone tests the alpha part of
    // DXT3 and DXT5.
    return x < 4 ? (y < 4 ? 0xFFFF0000 : 0xFF0000FF) : (y < 4 ? 0xFF00FF00 : 0x80FFFFFF);
}

TEST(gfx9_image_pixels, BlockRegionsWithPartBlocksStayInsideTheirRows) {
    // A 6x5 region is 2x2 blocks; the bytes after them must stay untouched.
    constexpr uint32_t kWidth = 6, kHeight = 5;
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const std::vector<uint8_t> px = Bgra({BlockColour(x, y)});
            pixels.insert(pixels.end(), px.begin(), px.end());
        }
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        // A DXT1 block takes 8 bytes and the others 16, so two blocks across make a pitch of 16 or
        // 32.
        const uint32_t pitch = 2 * (format == D3DFMT_DXT1 ? 8 : 16);
        std::vector<uint8_t> blocks(2 * pitch + 8, 0xEE);
        EncodePixels(format, pixels.data(), kWidth, kHeight, blocks.data(), pitch);
        for (std::size_t i = 2 * pitch; i < blocks.size(); ++i) EXPECT_EQ(blocks[i], 0xEE) << "format " << format;

        // Whole blocks would cover 8x8 texels, but only 6x5 may be written; the spare pixel shows
        // a decoder that does not clip.
        std::vector<uint8_t> back(pixels.size() + 4, 0xEE);
        DecodePixels(format, blocks.data(), pitch, kWidth, kHeight, back.data());
        EXPECT_EQ(back[pixels.size()], 0xEE) << "decoded past the region, format " << format;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint8_t* px = &back[(y * kWidth + x) * 4];
                // DXT1 is expected to come back opaque, so its colours are compared as X8R8G8B8.
                // In DXT3 the alpha 0x80 becomes 8 * 17 = 0x88, just within the tolerance of 8.
                const D3DCOLOR expected =
                    imagetest::AsFormatKeepsIt(BlockColour(x, y), format == D3DFMT_DXT1 ? D3DFMT_X8R8G8B8 : format);
                EXPECT_TRUE(imagetest::ColourNear(D3DCOLOR_ARGB(px[3], px[2], px[1], px[0]), expected, 8))
                    << "format " << format << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace gfx9
