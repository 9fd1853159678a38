#include "platform/gfx9/BcDecoder.h"

#include <array>

namespace gfx9 {

namespace {

struct Rgb {
    uint32_t r, g, b;
};

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

uint64_t Read64(const uint8_t* p) { return static_cast<uint64_t>(Read32(p)) | (static_cast<uint64_t>(Read32(p + 4)) << 32); }

Rgb Expand565(uint32_t c) {
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// (wa * a + wb * b) / (wa + wb), rounded to nearest.
uint32_t Mix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    const uint32_t total = wa + wb;
    return (a * wa + b * wb + total / 2) / total;
}

Rgb MixRgb(const Rgb& a, uint32_t wa, const Rgb& b, uint32_t wb) {
    return Rgb{Mix(a.r, wa, b.r, wb), Mix(a.g, wa, b.g, wb), Mix(a.b, wa, b.b, wb)};
}

// Writes the colours of a colour block; alpha is 255, or 0 for the
// transparent entry of three-colour mode.
void DecodeColourBlock(const uint8_t* block, bool allowThreeColour, uint8_t* bgra) {
    const uint32_t raw0 = Read16(block), raw1 = Read16(block + 2);
    const Rgb c0 = Expand565(raw0), c1 = Expand565(raw1);
    std::array<Rgb, 4> palette{c0, c1, Rgb{}, Rgb{}};
    std::array<uint8_t, 4> alpha{255, 255, 255, 255};
    if (raw0 > raw1 || !allowThreeColour) {
        palette[2] = MixRgb(c0, 2, c1, 1);
        palette[3] = MixRgb(c0, 1, c1, 2);
    } else {
        palette[2] = MixRgb(c0, 1, c1, 1);
        alpha[3] = 0;
    }
    const uint32_t indices = Read32(block + 4);
    for (uint32_t n = 0; n < kBcBlockPixels; ++n) {
        const uint32_t i = (indices >> (2 * n)) & 3;
        uint8_t* px = bgra + 4 * n;
        px[0] = static_cast<uint8_t>(palette[i].b);
        px[1] = static_cast<uint8_t>(palette[i].g);
        px[2] = static_cast<uint8_t>(palette[i].r);
        px[3] = alpha[i];
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t* bgra) {
    const uint64_t bits = Read64(block);
    for (uint32_t n = 0; n < kBcBlockPixels; ++n) bgra[4 * n + 3] = static_cast<uint8_t>(((bits >> (4 * n)) & 0xF) * 17);
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t* bgra) {
    const uint32_t a0 = block[0], a1 = block[1];
    std::array<uint32_t, 8> palette{a0, a1, 0, 0, 0, 0, 0, 255};
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i) palette[i + 1] = Mix(a0, 7 - i, a1, i);
    } else {
        for (uint32_t i = 1; i <= 4; ++i) palette[i + 1] = Mix(a0, 5 - i, a1, i);
        palette[6] = 0;
    }
    const uint64_t bits = Read64(block) >> 16;
    for (uint32_t n = 0; n < kBcBlockPixels; ++n) bgra[4 * n + 3] = static_cast<uint8_t>(palette[(bits >> (3 * n)) & 7]);
}

}  // namespace

bool IsBcFormat(D3DFORMAT format) { return BcBlockBytes(format) != 0; }

uint32_t BcBlockBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

void DecodeBcBlock(D3DFORMAT format, const uint8_t* block, uint8_t* bgra) {
    switch (format) {
    case D3DFMT_DXT1:
        DecodeColourBlock(block, true, bgra);
        break;
    case D3DFMT_DXT3:
        DecodeColourBlock(block + 8, false, bgra);
        DecodeExplicitAlpha(block, bgra);
        break;
    case D3DFMT_DXT5:
        DecodeColourBlock(block + 8, false, bgra);
        DecodeInterpolatedAlpha(block, bgra);
        break;
    default:
        break;
    }
}

}  // namespace gfx9
