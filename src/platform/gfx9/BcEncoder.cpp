#include "platform/gfx9/BcEncoder.h"

#include <stb_dxt.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gfx9/BcDecoder.h"

namespace gfx9 {

namespace {

using Block = std::array<uint8_t, 4 * kBcBlockPixels>;

// stb reads R, G, B, A.
Block ToRgba(const uint8_t* bgra) {
    Block rgba{};
    for (uint32_t n = 0; n < kBcBlockPixels; ++n) {
        rgba[4 * n + 0] = bgra[4 * n + 2];
        rgba[4 * n + 1] = bgra[4 * n + 1];
        rgba[4 * n + 2] = bgra[4 * n + 0];
        rgba[4 * n + 3] = bgra[4 * n + 3];
    }
    return rgba;
}

bool Transparent(const uint8_t* bgra, uint32_t n) { return bgra[4 * n + 3] < 128; }

void Write16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A DXT1 block whose transparent pixels take the fourth palette entry. The
// end points come from stb's fit of the opaque pixels alone; the order
// colour 0 <= colour 1 selects three-colour mode.
void EncodeThreeColour(const uint8_t* bgra, uint8_t* block) {
    uint32_t firstOpaque = kBcBlockPixels;
    for (uint32_t n = 0; n < kBcBlockPixels && firstOpaque == kBcBlockPixels; ++n)
        if (!Transparent(bgra, n)) firstOpaque = n;
    if (firstOpaque == kBcBlockPixels) {
        std::memset(block, 0, 4);
        std::memset(block + 4, 0xFF, 4);
        return;
    }
    Block opaque{};
    for (uint32_t n = 0; n < kBcBlockPixels; ++n)
        std::memcpy(&opaque[4 * n], bgra + 4 * (Transparent(bgra, n) ? firstOpaque : n), 4);
    Block rgba = ToRgba(opaque.data());
    uint8_t fitted[8];
    stb_compress_dxt_block(fitted, rgba.data(), 0, STB_DXT_NORMAL);
    const uint32_t e0 = fitted[0] | (fitted[1] << 8), e1 = fitted[2] | (fitted[3] << 8);
    Write16(block, std::min(e0, e1));
    Write16(block + 2, std::max(e0, e1));
    std::memset(block + 4, 0, 4);

    // Palette of the block just made, read back through the decoder so
    // the choice below sees exactly what will be shown.
    uint8_t palette[4 * kBcBlockPixels];
    uint8_t probe[8];
    std::memcpy(probe, block, 4);
    const uint32_t spread = 0b11100100;  // pixels 0-3 take entries 0-3
    probe[4] = static_cast<uint8_t>(spread);
    probe[5] = probe[6] = probe[7] = 0;
    DecodeBcBlock(D3DFMT_DXT1, probe, palette);

    uint32_t indices = 0;
    for (uint32_t n = 0; n < kBcBlockPixels; ++n) {
        uint32_t best = 3;
        if (!Transparent(bgra, n)) {
            uint32_t bestDistance = UINT32_MAX;
            for (uint32_t i = 0; i < 3; ++i) {
                uint32_t distance = 0;
                for (uint32_t c = 0; c < 3; ++c) {
                    const int32_t d = static_cast<int32_t>(bgra[4 * n + c]) - palette[4 * i + c];
                    distance += static_cast<uint32_t>(d * d);
                }
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
        }
        indices |= best << (2 * n);
    }
    Write16(block + 4, indices & 0xFFFF);
    Write16(block + 6, indices >> 16);
}

void EncodeExplicitAlpha(const uint8_t* bgra, uint8_t* block) {
    uint64_t bits = 0;
    for (uint32_t n = 0; n < kBcBlockPixels; ++n)
        bits |= static_cast<uint64_t>((bgra[4 * n + 3] * 15u + 127u) / 255u) << (4 * n);
    for (uint32_t i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

void EncodeBcBlock(D3DFORMAT format, const uint8_t* bgra, uint8_t* block) {
    Block rgba = ToRgba(bgra);
    switch (format) {
    case D3DFMT_DXT1: {
        bool anyTransparent = false;
        for (uint32_t n = 0; n < kBcBlockPixels; ++n) anyTransparent = anyTransparent || Transparent(bgra, n);
        if (anyTransparent)
            EncodeThreeColour(bgra, block);
        else
            stb_compress_dxt_block(block, rgba.data(), 0, STB_DXT_NORMAL);
        break;
    }
    case D3DFMT_DXT3:
        EncodeExplicitAlpha(bgra, block);
        stb_compress_dxt_block(block + 8, rgba.data(), 0, STB_DXT_NORMAL);
        break;
    case D3DFMT_DXT5:
        stb_compress_dxt_block(block, rgba.data(), 1, STB_DXT_NORMAL);
        break;
    default:
        break;
    }
}

}  // namespace gfx9
