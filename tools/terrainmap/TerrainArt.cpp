#include "TerrainArt.h"

#include <cmath>
#include <cstdint>

namespace terrainmap {
namespace {

using namespace gfx9;

// Small integer hash noise in 0..1, so the textures need no library and come out the same everywhere.
float Grain(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 374761393u + y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

D3DCOLOR Colour(float r, float g, float b) {
    const auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

void SetPixel(MemImage& image, uint32_t x, uint32_t y, D3DCOLOR colour) {
    uint8_t* at = image.Data(0, 0) + image.Offset(0, x, y, 0);
    at[0] = static_cast<uint8_t>(colour);
    at[1] = static_cast<uint8_t>(colour >> 8);
    at[2] = static_cast<uint8_t>(colour >> 16);
    at[3] = static_cast<uint8_t>(colour >> 24);
}

}  // namespace

// The 4 x 2 atlas of 64-pixel tiles: grass, sand, rock, then plain tiles.
MemImage MakeTerrainAtlas() {
    MemImage atlas(D3DFMT_A8R8G8B8, 256, 128, 1, 1, 1);
    const float base[8][3] = {{0.30f, 0.55f, 0.20f}, {0.80f, 0.72f, 0.50f}, {0.50f, 0.48f, 0.46f},
                              {0.35f, 0.30f, 0.20f}, {0.60f, 0.60f, 0.55f}, {0.25f, 0.40f, 0.25f},
                              {0.70f, 0.65f, 0.40f}, {0.45f, 0.35f, 0.30f}};
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t tile = (x / 64) + 4 * (y / 64);
            const float grain = 0.75f + 0.5f * (0.6f * Grain(x, y, tile) + 0.4f * Grain(x / 4, y / 4, tile + 9));
            SetPixel(atlas, x, y, Colour(base[tile][0] * grain, base[tile][1] * grain, base[tile][2] * grain));
        }
    return atlas;
}

// A gentle large-scale tint over the whole map.
MemImage MakeTerrainColour() {
    MemImage image(D3DFMT_A8R8G8B8, 64, 64, 1, 1, 1);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float v = 0.85f + 0.15f * Grain(x / 8, y / 8, 3);
            SetPixel(image, x, y, Colour(v, v, 0.95f * v));
        }
    return image;
}

}  // namespace terrainmap
