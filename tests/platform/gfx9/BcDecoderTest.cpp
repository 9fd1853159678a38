/*
 * Checks the decoding of single 4x4 blocks in DXT1, DXT3 and DXT5. The first tests build blocks by
 * hand with ColourBlock, from chosen end points and indices, and compare against worked-out
 * palettes. The last two send pixels through EncodeBcBlock and back, so they lean on the decoder
 * the earlier tests pin down. A colour block is a whole DXT1 block, but only the second half of
 * the other two formats, after eight bytes of alpha.
 */
#include "platform/gfx9/BcDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/gfx9/BcEncoder.h"

namespace gfx9 {
namespace {

using Pixels = std::array<uint8_t, 4 * kBcBlockPixels>;

// Pixels are stored as blue, green, red, alpha, while the macro takes alpha first, so the offsets
// run backwards.
D3DCOLOR PixelAt(const Pixels& p, uint32_t n) {
    return D3DCOLOR_ARGB(p[4 * n + 3], p[4 * n + 2], p[4 * n + 1], p[4 * n]);
}

// A colour block: two R5G6B5 end points, then 2-bit indices for pixels 0..15.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, const std::array<uint8_t, 16>& indices) {
    // Pixel 0 sits in the lowest two bits and all values go out low byte first; indices 0, 1, 2, 3
    // make the first byte 0xE4. An index above 3 would spill into the next pixel's bits.
    uint32_t bits = 0;
    for (uint32_t n = 0; n < 16; ++n) bits |= static_cast<uint32_t>(indices[n]) << (2 * n);
    return {static_cast<uint8_t>(c0),   static_cast<uint8_t>(c0 >> 8),  static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(bits),   static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// As plain numbers red is greater than blue. The order in which a test passes them therefore
// selects the DXT1 mode.
constexpr uint16_t kRed565 = 0xF800, kBlue565 = 0x001F;
// Pixel n takes palette entry n for n < 4; pixel 9 (x 1, y 2) takes entry 3
// so that a mix-up of rows and columns shows.
constexpr std::array<uint8_t, 16> kEntries{0, 1, 2, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};

TEST(gfx9_bc, Dxt1WithColour0AboveColour1InterpolatesFourColours) {
    Pixels out{};
    DecodeBcBlock(D3DFMT_DXT1, ColourBlock(kRed565, kBlue565, kEntries).data(), out.data());
    EXPECT_EQ(PixelAt(out, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(out, 1), 0xFF0000FFu);
    // Two thirds of 255 is 170 (0xAA), one third 85 (0x55).
    EXPECT_EQ(PixelAt(out, 2), 0xFFAA0055u);  // 2/3 red + 1/3 blue
    EXPECT_EQ(PixelAt(out, 3), 0xFF5500AAu);
    EXPECT_EQ(PixelAt(out, 9), 0xFF5500AAu);
    EXPECT_EQ(PixelAt(out, 8), 0xFFFF0000u);
}

TEST(gfx9_bc, Dxt1WithColour0NotAboveColour1HasAMidpointAndTransparentBlack) {
    Pixels out{};
    DecodeBcBlock(D3DFMT_DXT1, ColourBlock(kBlue565, kRed565, kEntries).data(), out.data());
    EXPECT_EQ(PixelAt(out, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(out, 1), 0xFFFF0000u);
    // The midpoint of 0 and 255 is 127.5, expected rounded up to 0x80.
    EXPECT_EQ(PixelAt(out, 2), 0xFF800080u);
    EXPECT_EQ(PixelAt(out, 3), 0x00000000u);
    EXPECT_EQ(PixelAt(out, 9), 0x00000000u);
}

TEST(gfx9_bc, Dxt3AlwaysUsesFourColoursAndReadsFourBitAlphaPerPixel) {
    // Alpha nibbles: pixel 0 -> 0, 1 -> 15, 2 -> 8, the rest 15.
    std::vector<uint8_t> block = {0xF0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Blue first would give DXT1 its transparent entry; here the order must make no difference.
    const std::vector<uint8_t> colour = ColourBlock(kBlue565, kRed565, kEntries);
    block.insert(block.end(), colour.begin(), colour.end());
    Pixels out{};
    DecodeBcBlock(D3DFMT_DXT3, block.data(), out.data());
    EXPECT_EQ(PixelAt(out, 0), 0x000000FFu);
    EXPECT_EQ(PixelAt(out, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(out, 2), 0x885500AAu);  // 2/3 blue + 1/3 red, alpha 8 * 17
    EXPECT_EQ(PixelAt(out, 3), 0xFFAA0055u);  // not transparent, unlike DXT1
}

TEST(gfx9_bc, Dxt5AlphaPaletteHasSixStepsOrFourStepsWithZeroAnd255) {
    struct Case {
        uint8_t a0, a1;
        std::array<uint8_t, 8> palette;
    };
    // With a0 above a1 six values lie between them in sevenths: 6/7 of 255 is 219 rounded.
    // Otherwise four lie between in fifths, 255 / 5 = 51, followed by fixed 0 and 255. Equal end
    // points belong to the second kind, hence the 0 and 255 after the row of 100s.
    const Case cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    for (const Case& c : cases) {
        // Pixel n takes alpha index n % 8.
        uint64_t bits = 0;
        // Sixteen 3-bit indices need 48 bits, the six bytes pushed below, so a 32-bit value would
        // not do.
        for (uint32_t n = 0; n < 16; ++n) bits |= static_cast<uint64_t>(n % 8) << (3 * n);
        std::vector<uint8_t> block = {c.a0, c.a1};
        for (int i = 0; i < 6; ++i) block.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        const std::vector<uint8_t> colour = ColourBlock(kRed565, kRed565, {});
        block.insert(block.end(), colour.begin(), colour.end());
        Pixels out{};
        DecodeBcBlock(D3DFMT_DXT5, block.data(), out.data());
        for (uint32_t n = 0; n < 16; ++n)
            EXPECT_EQ(out[4 * n + 3], c.palette[n % 8]) << "a0 " << int(c.a0) << " a1 " << int(c.a1) << " pixel " << n;
    }
}

TEST(gfx9_bc, EncodedBlocksDecodeBackToTheirPixels) {
    // Two exact 565 colours per block encode without loss; alpha 136 is a
    // DXT3 step, 128 a DXT5 end point.
    Pixels in{};
    for (uint32_t n = 0; n < 16; ++n) {
        const D3DCOLOR c = (n % 3 == 0) ? 0x88FF0000 : 0x8000FF00;
        for (uint32_t i = 0; i < 4; ++i) in[4 * n + i] = static_cast<uint8_t>(c >> (8 * i));
    }
    struct Case {
        D3DFORMAT format;
        uint8_t alphaFirst, alphaOther;
    };
    // DXT3 has 16 alpha steps of 17, so 128 moves to the nearest, 8 * 17 = 136. DXT5 can hold 136
    // and 128 as its two end points and returns both exactly.
    for (const Case& c : {Case{D3DFMT_DXT3, 136, 136}, Case{D3DFMT_DXT5, 136, 128}}) {
        std::array<uint8_t, 16> block{};
        Pixels out{};
        EncodeBcBlock(c.format, in.data(), block.data());
        DecodeBcBlock(c.format, block.data(), out.data());
        for (uint32_t n = 0; n < 16; ++n) {
            const D3DCOLOR rgb = n % 3 == 0 ? 0xFF0000 : 0x00FF00;
            EXPECT_EQ(PixelAt(out, n) & 0xFFFFFF, rgb) << n;
            EXPECT_EQ(out[4 * n + 3], n % 3 == 0 ? c.alphaFirst : c.alphaOther) << n;
        }
    }
}

TEST(gfx9_bc, Dxt1EncodingKeepsPunchThroughTransparency) {
    Pixels in{};
    for (uint32_t n = 0; n < 16; ++n) {
        // The transparent pixels carry a colour that must not influence the end points: blue and
        // white have to come back exactly, and the hidden colour as zero.
        const D3DCOLOR c = n < 8 ? 0x00123456 : (n % 2 ? 0xFF0000FF : 0xFFFFFFFF);
        for (uint32_t i = 0; i < 4; ++i) in[4 * n + i] = static_cast<uint8_t>(c >> (8 * i));
    }
    std::array<uint8_t, 8> block{};
    Pixels out{};
    EncodeBcBlock(D3DFMT_DXT1, in.data(), block.data());
    DecodeBcBlock(D3DFMT_DXT1, block.data(), out.data());
    for (uint32_t n = 0; n < 16; ++n) {
        const D3DCOLOR expected = n < 8 ? 0x00000000 : (n % 2 ? 0xFF0000FF : 0xFFFFFFFF);
        EXPECT_TRUE(imagetest::ColourNear(PixelAt(out, n), expected, 0)) << n;
    }

    // A block with nothing opaque is all transparent.
    Pixels clear{};
    EncodeBcBlock(D3DFMT_DXT1, clear.data(), block.data());
    // out still holds the opaque pixels of the round before, so the zeros checked next must really
    // be written.
    DecodeBcBlock(D3DFMT_DXT1, block.data(), out.data());
    for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(PixelAt(out, n), 0u) << n;
}

}  // namespace
}  // namespace gfx9
