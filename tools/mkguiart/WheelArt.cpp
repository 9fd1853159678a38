#include "WheelArt.h"

#include "ArtPixels.h"

#include <cmath>
#include <cstdint>

#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

const Rgba kRed{208, 48, 32, 255};
const Rgba kGold{255, 216, 96, 255};
const Rgba kSlate{120, 132, 148, 255};
constexpr float kPi = 3.14159265f;

// Cell n of the icon atlas: a white disc whose inside shows n's six bits as
// notches (two rows of three), so every command has a mark of its own.
void CommandIcon(gfx9::ImageBgra& atlas, uint32_t n) {
    const uint32_t left = (n % 8) * 32, top = (n / 8) * 32;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f;
            const float dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float r2 = dx * dx + dy * dy;
            if (r2 > 14.0f * 14.0f) continue;
            bool notch = false;
            if (x >= 7 && x < 25 && y >= 9 && y < 23) {
                const uint32_t column = (x - 7) / 6, row = (y - 9) / 7;
                notch = ((n >> (row * 3 + column)) & 1u) != 0 && (x - 7) % 6 >= 1 && (y - 9) % 7 >= 1 &&
                        (x - 7) % 6 <= 4 && (y - 9) % 7 <= 5;
            }
            Put(atlas, left + x, top + y, notch ? kClear : (r2 > 12.0f * 12.0f ? Rgba{200, 200, 200, 255} : Rgba{255, 255, 255, 255}));
        }
}

gfx9::ImageBgra CommandIcons() {
    gfx9::ImageBgra atlas(256, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) Put(atlas, x, y, kClear);
    for (uint32_t n = 0; n < 64; ++n) CommandIcon(atlas, n);
    return atlas;
}

// A direction frame in the 64-pixel cell at (left, top): the ring between
// half and all of the cell's height about its bottom middle, 22.5 degrees
// either side of up, rimmed in dark bronze.
void Frame(gfx9::ImageBgra& image, uint32_t left, uint32_t top, Rgba fill) {
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32.0f;
            const float dy = 64.0f - (static_cast<float>(y) + 0.5f);
            const float r = std::sqrt(dx * dx + dy * dy);
            const float off = std::fabs(std::atan2(dx, dy));
            if (r < 32.0f || r > 63.0f || off > kPi / 8.0f) continue;
            const bool rim = r < 34.0f || r > 61.0f || off > kPi / 8.0f - 0.04f;
            Put(image, left + x, top + y, rim ? kBronzeDark : fill);
        }
}

// A disc over the 64-pixel cell at (left, top) from the radius in to the rim.
void Disc(gfx9::ImageBgra& image, uint32_t left, uint32_t top, float inner, Rgba fill) {
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32.0f;
            const float dy = static_cast<float>(y) + 0.5f - 32.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 31.0f || r < inner) continue;
            Put(image, left + x, top + y, r > 29.0f || r < inner + 2.0f ? kBronzeDark : fill);
        }
}

// The pointer's arrow, pointing up, in the 16-pixel square at (left, top).
void Arrow(gfx9::ImageBgra& image, uint32_t left, uint32_t top) {
    for (uint32_t y = 2; y < 14; ++y) {
        const uint32_t half = (y - 2) / 2;
        for (uint32_t x = 8 - half - 1; x <= 8 + half; ++x) Put(image, left + x, top + y, kGold);
    }
}

gfx9::ImageBgra WheelFrames() {
    gfx9::ImageBgra image(256, 128);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 256; ++x) Put(image, x, y, kClear);
    Frame(image, 0, 0, kBronze);         // plain
    Frame(image, 64, 0, kRed);           // with an error
    Frame(image, 128, 0, kBronzeLight);  // chosen
    Frame(image, 0, 64, Rgba{240, 96, 64, 255});  // chosen with an error
    Frame(image, 64, 64, kSlate);        // the cancel slot
    Disc(image, 192, 0, 0.0f, kBronzeLight);  // inner centre and the dead zone's pointer
    Disc(image, 192, 64, 15.0f, Rgba{28, 22, 16, 200});  // outer centre, open in the middle
    Arrow(image, 144, 64);
    return image;
}

}  // namespace

bool WriteWheelArt(const std::string& folder) {
    bool ok = WriteArt(folder, "contextwheelicons.png", CommandIcons());
    ok = WriteArt(folder, "contextwheelframes.png", WheelFrames()) && ok;
    return ok;
}

}  // namespace mkguiart
