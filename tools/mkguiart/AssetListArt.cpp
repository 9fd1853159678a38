/*
 * Draws the asset list's icon atlas and its menu bar texture and writes them to a folder. A table
 * gives a shape, a colour and a lit flag for each icon, and an icon's place in the table alone
 * decides its cell in the atlas. Each shape is a formula tested at the pixel centres of a 16 x 16
 * cell, so edges are hard and pixels are either coloured or clear. The menu bar is computed row by
 * row, and only its alpha varies within the band.
 */
#include "AssetListArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ArtPixels.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

// Each value needs a case in Covers; without one its cells come out clear.
enum class Shape { Box, Disc, Up, Down, Check, Cross, Right, Ring };

// One icon. It carries no position: inserting or moving an entry in the table shifts the icons
// after it, and they no longer match the sprite types.
struct Cell {
    Shape shape;
    Rgba  colour;
    bool  lit;
};

// Plain colours stay well below 255 where a lit twin exists, so that Brighter still shows a
// difference: this green becomes 144, 224, 120.
constexpr Rgba kGreen{96, 176, 72, 255};
constexpr Rgba kRed{192, 64, 48, 255};
constexpr Rgba kBlue{72, 120, 200, 255};
constexpr Rgba kGrey{120, 120, 120, 255};
constexpr Rgba kWhite{232, 232, 232, 255};
constexpr Rgba kAmber{224, 160, 48, 255};

// The cells in the order of the sprite types of assetlist.xnt.
constexpr Cell kCells[] = {
    {Shape::Disc, kBronze, false},      // portraitgroup
    {Shape::Box, kBronze, false},       // portraitcity
    {Shape::Right, kGreen, false},      // traderouteactive
    {Shape::Box, kGreen, false},        // portraitfarm
    {Shape::Box, kGrey, false},         // portraitfort
    {Shape::Box, kAmber, false},        // portraitmine
    {Shape::Box, kWhite, false},        // portraitshrine
    {Shape::Up, kGrey, false},          // portraitwatchtower
    {Shape::Disc, kRed, false},         // portraithoplite
    {Shape::Disc, kGrey, false},        // portraitslave
    {Shape::Disc, kAmber, false},       // portraitgeneral
    {Shape::Disc, kBlue, false},        // portraittrireme
    {Shape::Right, kBronze, false},     // portraitoxcart
    {Shape::Right, kBlue, false},       // portraitmerchantship
    {Shape::Check, kBronze, false},     // checked
    {Shape::Check, kBronze, true},      // checkedlit
    {Shape::Ring, kBronze, false},      // unchecked
    {Shape::Ring, kBronze, true},       // uncheckedlit
    {Shape::Ring, kGreen, false},       // refresharrow
    {Shape::Ring, kGreen, true},        // refresharrowlit
    {Shape::Up, kBronze, false},        // sortarrowup
    {Shape::Up, kBronze, true},         // sortarrowuplit
    {Shape::Down, kBronze, false},      // sortarrowdown
    {Shape::Down, kBronze, true},       // sortarrowdownlit
    {Shape::Up, kGrey, false},          // sortarrowupdisabled
    {Shape::Down, kGrey, false},        // sortarrowdowndisabled
    {Shape::Right, kBronzeLight, false},  // pedia_GotoArrow.png
    {Shape::Cross, kGreen, false},      // pedia_BuffHealing
    {Shape::Cross, kRed, false},        // pedia_BuffRecruitsBlocked
    {Shape::Cross, kAmber, false},      // pedia_BuffRecruitsPending
    {Shape::Down, kBronzeLight, false},  // assetexpandbtn
    {Shape::Down, kBronzeLight, true},   // assetexpandbtnlit
    {Shape::Box, kBronzeDark, false},   // pedia_GarrisonIcon
    {Shape::Up, kGreen, false},         // upgradeskill
    {Shape::Up, kGreen, true},          // upgradeskilllit
    {Shape::Right, kBlue, false},       // traderoutesea
    {Shape::Right, kBronze, false},     // traderouteland
    {Shape::Right, kAmber, false},      // traderoutebuilding
    {Shape::Right, kRed, false},        // traderouteblocked
    {Shape::Right, kWhite, false},      // traderoutewinter
};

Rgba Brighter(Rgba c) {
    // The sum is an int, so it is capped before it is narrowed: 232 + 48 = 280 gives 255 and does
    // not wrap to 24. Alpha is kept.
    auto up = [](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + 48)); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}

// Whether the shape covers the point (u, v), both -1 to 1 over the cell.
bool Covers(Shape shape, float u, float v) {
    switch (shape) {
    // With pixel centres an eighth apart, the limit 0.7 takes in columns 2 to 13, a box 12 pixels
    // wide.
    case Shape::Box: return std::fabs(u) < 0.7f && std::fabs(v) < 0.7f;
    case Shape::Disc: return u * u + v * v < 0.55f;
    case Shape::Ring: {
        // This is the squared radius, so the limits 0.25 and 0.6 mean a ring from 0.5 to about
        // 0.77.
        const float r = u * u + v * v;
        return r < 0.6f && r > 0.25f;
    }
    // v grows downwards, so the triangle has its tip at -0.6 and widens to a half width of 0.8 at
    // 0.6; halfway, at v = 0, the half width is 0.4. Down mirrors it in v, and Right swaps the
    // axes with its tip at u = 0.6.
    case Shape::Up: return v > -0.6f && v < 0.6f && std::fabs(u) < 0.8f * (v + 0.6f) / 1.2f;
    case Shape::Down: return v > -0.6f && v < 0.6f && std::fabs(u) < 0.8f * (0.6f - v) / 1.2f;
    case Shape::Right: return u > -0.6f && u < 0.6f && std::fabs(v) < 0.8f * (0.6f - u) / 1.2f;
    case Shape::Cross: return (std::fabs(u) < 0.2f && std::fabs(v) < 0.7f) || (std::fabs(v) < 0.2f && std::fabs(u) < 0.7f);
    case Shape::Check: return std::fabs(v - (u < -0.1f ? -(u + 0.1f) * 0.8f : (u + 0.1f) * 1.2f) + 0.2f) < 0.18f &&
                              u > -0.7f && u < 0.7f;
    }
    return false;
}

gfx9::ImageBgra Icons() {
    // Room for 16 by 4 cells. An entry past the 64th would fall below the picture, where Put drops
    // it without a message.
    gfx9::ImageBgra atlas(256, 64);
    std::size_t index = 0;
    for (const Cell& cell : kCells) {
        // Cells fill row by row: entry 17 lands at left 16, top 16.
        const uint32_t left = static_cast<uint32_t>(index % 16) * 16, top = static_cast<uint32_t>(index / 16) * 16;
        const Rgba colour = cell.lit ? Brighter(cell.colour) : cell.colour;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                // Maps the pixel centres to -0.9375 up to 0.9375, evenly about 0, so the shapes
                // come out symmetrical.
                const float u = (static_cast<float>(x) + 0.5f) / 8.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 8.0f - 1.0f;
                Put(atlas, left + x, top + y, Covers(cell.shape, u, v) ? colour : Rgba{0, 0, 0, 0});
            }
        ++index;
    }
    return atlas;
}

// Rows 204 to 227 of 256: a light bronze band, fading towards its edges; clear elsewhere.
gfx9::ImageBgra MenuBar() {
    gfx9::ImageBgra image(256, 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            Rgba c{0, 0, 0, 0};
            if (y >= 204 && y <= 227) {
                // Distance to the nearer edge of the band in twelfths: 0 in rows 204 and 227,
                // 11/12 in the two middle rows, 215 and 216.
                const float edge = std::min(static_cast<float>(y - 204), static_cast<float>(227 - y)) / 12.0f;
                c = kBronzeLight;
                // Alpha therefore runs from 96 at the edges to 184 in the middle; the band's edges
                // are faint but not clear.
                c.a = static_cast<uint8_t>(96 + 96 * std::clamp(edge, 0.0f, 1.0f));
            }
            Put(image, x, y, c);
        }
    return image;
}

}  // namespace

bool WriteAssetListArt(const std::string& folder) {
    bool ok = WriteArt(folder, "assetlisticons.png", Icons());
    // The call stands before "&& ok" so that the bar is written even when the icons failed; the
    // other way round it would be skipped.
    ok = WriteTgaArt(folder, "Menubar.tga", MenuBar()) && ok;
    return ok;
}

}  // namespace mkguiart
