/*
 * Generates small pictures with predictable pixels: coloured quadrants, 4 x 4 blocks, a grey ramp
 * and solid fills. Each function creates an image and sets every pixel through Put, which fixes
 * the byte order. The face colours double as the palette of the block pattern.
 */
#include "FixturePictures.h"

namespace mkfixtures {

const gfx9::D3DCOLOR kFaceColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
const gfx9::D3DCOLOR kSliceColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

namespace {

// Stores 0xAARRGGBB as blue, green, red, alpha. Coordinates are not checked and must lie inside
// the image.
void Put(gfx9::ImageBgra& image, uint32_t x, uint32_t y, uint32_t z, gfx9::D3DCOLOR colour) {
    uint8_t* px = image.Slice(z) + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    px[0] = static_cast<uint8_t>(colour);
    px[1] = static_cast<uint8_t>(colour >> 8);
    px[2] = static_cast<uint8_t>(colour >> 16);
    px[3] = static_cast<uint8_t>(colour >> 24);
}

}  // namespace

gfx9::ImageBgra Quadrants(uint32_t width, uint32_t height) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            // The bottom right quadrant is the only one with partial alpha (0x80).
            gfx9::D3DCOLOR colour = !bottom ? (right ? 0xFF00FF00 : 0xFFFF0000) : (right ? 0x80FFFFFF : 0xFF0000FF);
            // A black mark in the top left quadrant only; at 16 x 16 it covers columns and rows 2
            // and 3.
            if (x >= width / 8 && x < width / 4 && y >= height / 8 && y < height / 4) colour = 0xFF000000;
            Put(image, x, y, 0, colour);
        }
    return image;
}

gfx9::ImageBgra BlockColours(uint32_t width, uint32_t height) {
    gfx9::ImageBgra image(width, height);
    // Rounded up so that a partial block at the right edge counts. At width 10 there are 3 across,
    // and pixel (9, 5) takes colour 1 * 3 + 2 = 5, cyan.
    const uint32_t across = (width + 3) / 4;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) Put(image, x, y, 0, kFaceColours[((y / 4) * across + x / 4) % 6]);
    return image;
}

gfx9::ImageBgra GreyRamp(uint32_t width, uint32_t height) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rises by 16 a column and wraps: column 15 is 240, column 16 is 0 again.
            const uint32_t v = (x * 16) & 0xFF;
            Put(image, x, y, 0, gfx9::D3DCOLOR_ARGB(255, v, v, v));
        }
    return image;
}

gfx9::ImageBgra Solid(uint32_t width, uint32_t height, uint32_t depth, gfx9::D3DCOLOR colour) {
    gfx9::ImageBgra image(width, height, depth);
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) Put(image, x, y, z, colour);
    return image;
}

}  // namespace mkfixtures
