#include "BarArt.h"

#include "ArtPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kGold{236, 196, 64, 255};
const Rgba kGoldDark{150, 104, 24, 255};

gfx9::ImageBgra Cleared(uint32_t width, uint32_t height) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) Put(image, x, y, kClear);
    return image;
}

// The resource icons: a gold coin with a darker rim and a struck square in cell 27.
gfx9::ImageBgra ResourceIcons() {
    gfx9::ImageBgra atlas = Cleared(256, 256);
    const uint32_t left = (27 % 16) * 16, top = (27 / 16) * 16;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 8.0f, dy = static_cast<float>(y) + 0.5f - 8.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 7.0f) continue;
            const bool struck = std::fabs(dx) < 2.0f && std::fabs(dy) < 2.0f;
            Put(atlas, left + x, top + y, r > 5.5f || struck ? kGoldDark : kGold);
        }
    return atlas;
}

// Five rows of three pixels each for the digits 0 to 9.
constexpr const char* kDigitRows[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

// A digit in its 8-pixel cell, each dot two pixels wide, in white with a dark outline so it reads on any portrait.
void Digit(gfx9::ImageBgra& atlas, uint32_t column, uint32_t row, int digit) {
    const auto each = [&](auto&& put) {
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                if (kDigitRows[digit][y][x / 2] == '#') put(column * 8 + 1 + x, row * 8 + 1 + y);
    };
    each([&](uint32_t px, uint32_t py) {
        for (uint32_t oy = 0; oy < 3; ++oy)
            for (uint32_t ox = 0; ox < 3; ++ox) Put(atlas, px + ox - 1, py + oy - 1, Rgba{0, 0, 0, 255});
    });
    each([&](uint32_t px, uint32_t py) { Put(atlas, px, py, kWhite); });
}

gfx9::ImageBgra SelectBarAtlas() {
    gfx9::ImageBgra atlas = Cleared(256, 512);
    // The frame: a white rim two pixels wide, which the bar tints grey when the group is part of the selection.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            if (std::min(std::min(x, y), std::min(15 - x, 15 - y)) < 2) Put(atlas, 208 + x, 160 + y, kWhite);
    // Group n's number is the digit n % 10, from column 13 of row 20 on, four columns a row from 12.
    for (int group = 0; group < 10; ++group) {
        const int cell = group + 1;  // (12, 20) is cell 0
        Digit(atlas, 12 + static_cast<uint32_t>(cell % 4), 20 + static_cast<uint32_t>(cell / 4), (group + 1) % 10);
    }
    return atlas;
}

gfx9::ImageBgra SelectPortraits() {
    gfx9::ImageBgra atlas = Cleared(256, 512);
    for (uint32_t cell = 1; cell < 128; ++cell) {
        const uint32_t left = (cell % 8) * 32, top = (cell / 8) * 32;
        const float tone = 0.55f + 0.35f * static_cast<float>(cell % 5) / 4.0f;
        const Rgba ground{static_cast<uint8_t>(40 + 10 * (cell % 4)), 50, 70, 255};
        const Rgba skin{static_cast<uint8_t>(255 * tone), static_cast<uint8_t>(190 * tone),
                        static_cast<uint8_t>(150 * tone), 255};
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                const uint32_t edge = std::min(std::min(x, y), std::min(31 - x, 31 - y));
                Rgba c = edge < 2 ? kBronze : ground;
                const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 17.0f;
                if (cell == 1) {
                    // The mixed group: two crossed spears.
                    if (edge >= 2 && (std::fabs(dx - dy) < 1.5f || std::fabs(dx + dy) < 1.5f)) c = kBronzeLight;
                } else if (edge >= 2 && dx * dx + dy * dy < 81.0f) {
                    c = dy < -4.0f ? Rgba{90, 60, 30, 255} : skin;
                }
                Put(atlas, left + x, top + y, c);
            }
    }
    return atlas;
}

}  // namespace

bool WriteBarArt(const std::string& folder) {
    bool ok = WriteTgaArt(folder, "guiicons1.tga", ResourceIcons());
    ok = WriteArt(folder, "selectbar.png", SelectBarAtlas()) && ok;
    ok = WriteArt(folder, "selportraits.png", SelectPortraits()) && ok;
    return ok;
}

}  // namespace mkguiart
