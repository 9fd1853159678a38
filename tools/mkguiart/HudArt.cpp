#include "HudArt.h"

#include "ArtPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"

namespace mkguiart {
namespace {

const Rgba kPanel{28, 22, 16, 232};
const Rgba kWhite{255, 255, 255, 255};

void Set(gfx9::ImageBgra& image, uint32_t x, uint32_t y, Rgba c) { Put(image, x, y, c); }

gfx9::ImageBgra Filled(uint32_t width, uint32_t height, Rgba c) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) Set(image, x, y, c);
    return image;
}

// A rectangle with a rim of that width around the fill.
gfx9::ImageBgra Framed(uint32_t width, uint32_t height, uint32_t rim, Rgba rimColour, Rgba fill) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t edge = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
            Set(image, x, y, edge < rim ? (edge == 0 ? kBronzeDark : rimColour) : fill);
        }
    return image;
}

// Rows darker at the edges, so the strip reads as a raised moulding.
gfx9::ImageBgra Strip(uint32_t width, uint32_t height, bool vertical) {
    gfx9::ImageBgra image(width, height);
    const uint32_t across = vertical ? width : height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t at = vertical ? x : y;
            const uint32_t edge = std::min(at, across - 1 - at);
            Set(image, x, y, edge == 0 ? kBronzeDark : edge == 1 ? kBronze : kBronzeLight);
        }
    return image;
}

// The interface frame's border: the moulding in the top 8 of 138 rows, the
// share of the texture the game scene draws of it; the rest stays empty.
gfx9::ImageBgra FrameBorder() {
    gfx9::ImageBgra image(64, 138);
    for (uint32_t y = 0; y < 8; ++y) {
        const uint32_t edge = std::min(y, 7 - y);
        const Rgba     colour = edge == 0 ? kBronzeDark : edge == 1 ? kBronze : kBronzeLight;
        for (uint32_t x = 0; x < 64; ++x) Set(image, x, y, colour);
    }
    return image;
}

gfx9::ImageBgra Compass() {
    gfx9::ImageBgra image = Filled(256, 16, kPanel);
    for (uint32_t quarter = 0; quarter < 4; ++quarter) {
        const uint32_t centre = quarter * 64 + 32;
        const uint32_t half = quarter == 0 ? 4 : 2;  // north stands out
        for (uint32_t y = 2; y < 14; ++y)
            for (uint32_t x = centre - half; x < centre + half; ++x) Set(image, x, y, kBronzeLight);
    }
    return image;
}

gfx9::ImageBgra SeasonWheel() {
    const Rgba seasons[4] = {{96, 176, 72, 255}, {224, 200, 64, 255}, {192, 112, 48, 255}, {208, 224, 240, 255}};
    gfx9::ImageBgra image(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 32.0f;
            const float dy = static_cast<float>(y) + 0.5f - 32.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 31.0f) {
                Set(image, x, y, kClear);
                continue;
            }
            const float turn = std::atan2(dy, dx) / 6.2831853f + 0.5f;  // 0 to 1
            const uint32_t season = std::min(3u, static_cast<uint32_t>(turn * 4.0f));
            Set(image, x, y, r > 28.0f ? kBronzeDark : seasons[season]);
        }
    return image;
}

// An icon filling a 16-pixel cell less a one-pixel margin: a disc or a square.
void Icon(gfx9::ImageBgra& atlas, uint32_t column, uint32_t row, Rgba c, bool disc) {
    for (uint32_t y = 1; y < 15; ++y)
        for (uint32_t x = 1; x < 15; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 8.0f;
            const float dy = static_cast<float>(y) + 0.5f - 8.0f;
            const bool inside = disc ? dx * dx + dy * dy <= 42.0f : (x >= 3 && x <= 12 && y >= 3 && y <= 12);
            if (inside) Set(atlas, column * 16 + x, row * 16 + y, c);
        }
}

// A selected trade route's status icons, in the sheet's last row (cells 240 to 245, which the
// route's presenter names): building, blockade, storm, water route, land route and the
// direction arrow, each a mark of its own on a dark disc so that every one is told apart.
void RouteStatusIcons(gfx9::ImageBgra& atlas) {
    const Rgba disc{24, 20, 16, 220};
    for (uint32_t cell = 0; cell < 6; ++cell) {
        const uint32_t left = cell * 16, top = 15 * 16;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                // Centred coordinates from -1 to 1.
                const float u = (static_cast<float>(x) + 0.5f) / 8.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 8.0f - 1.0f;
                if (cell != 5 && u * u + v * v > 0.95f) continue;
                Rgba c = cell == 5 ? kClear : disc;
                switch (cell) {
                    case 0:  // building: a yellow scaffold, two posts and a beam
                        if ((std::fabs(u + 0.4f) < 0.15f || std::fabs(u - 0.4f) < 0.15f || std::fabs(v + 0.3f) < 0.15f) &&
                            std::fabs(v) < 0.7f)
                            c = {255, 208, 64, 255};
                        break;
                    case 1:  // blockade: a red cross
                        if ((std::fabs(u - v) < 0.22f || std::fabs(u + v) < 0.22f) && std::fabs(u) < 0.65f)
                            c = {240, 48, 32, 255};
                        break;
                    case 2:  // storm: a grey cloud over a pale bolt
                        if ((u * u + (v + 0.25f) * (v + 0.25f)) < 0.2f) c = {170, 176, 190, 255};
                        else if (v > 0.1f && v < 0.75f && std::fabs(u + (v - 0.4f) * 0.8f) < 0.12f) c = {250, 240, 150, 255};
                        break;
                    case 3:  // water route: blue waves
                        if (std::fabs(v - 0.15f * std::sin(u * 6.0f) - 0.3f) < 0.12f ||
                            std::fabs(v - 0.15f * std::sin(u * 6.0f) + 0.2f) < 0.12f)
                            c = {64, 150, 240, 255};
                        break;
                    case 4:  // land route: a brown road between green fields
                        c = std::fabs(u + v * 0.3f) < 0.22f ? Rgba{150, 100, 50, 255} : Rgba{70, 130, 50, 255};
                        break;
                    default:  // the arrow, pointing right (mirrored to point back)
                        if ((u < 0.2f && std::fabs(v) < 0.18f && u > -0.8f) || (u >= 0.2f && std::fabs(v) < 0.8f - u))
                            c = kWhite;
                        break;
                }
                Set(atlas, left + x, top + y, c);
            }
    }
}

// The buff kinds' icons, in 32-pixel cells (an eighth of the sheet) of rows 10 to 13 of the
// 16-pixel grid, which hold nothing else (the details panel's cells in rows 4 to 7 are named by
// the objects themselves); effects.xnt's "texturerect"s name them in this order:
// routing, nosupply, camping, fire, traderoutebuilding, traderouteblocked, ruined, truce on the
// first row, truceviolator, rebellion, aicontrol on the second. Each is a mark of its own on a
// dark disc, so that the title line's and the portraits' icons are told apart.
constexpr uint32_t kBuffIconCount = 11;

Rgba BuffIconTexel(uint32_t icon, float u, float v) {
    const Rgba disc{24, 20, 16, 220};
    const Rgba red{232, 48, 32, 255}, white{240, 236, 224, 255}, yellow{255, 208, 64, 255};
    const auto near = [](float a, float b, float width) { return std::fabs(a - b) < width; };
    switch (icon) {
        case 0: {  // routing: a white arrow fleeing down and to the left
            const float along = (v - u) * 0.7071f, across = (u + v) * 0.7071f;
            if ((std::fabs(across) < 0.11f && along > -0.65f && along < 0.3f) ||
                (along >= 0.2f && along < 0.75f && std::fabs(across) < (0.75f - along) * 0.9f))
                return white;
            break;
        }
        case 1:  // no supply: a grain sack struck through in red
            if (near(u, v, 0.14f) && std::fabs(u) < 0.7f) return red;
            if ((u * u) / 0.2f + ((v - 0.15f) * (v - 0.15f)) / 0.3f < 1.0f || (std::fabs(u) < 0.15f && v > -0.6f && v < -0.3f))
                return Rgba{200, 160, 96, 255};
            break;
        case 2:  // camping: a tent with its door
            if (v > -0.6f && v < 0.55f && std::fabs(u) < (v + 0.6f) * 0.65f)
                return std::fabs(u) < (v + 0.6f) * 0.2f && v > 0.05f ? Rgba{60, 44, 30, 255} : Rgba{214, 190, 140, 255};
            break;
        case 3:  // fire: a flame, yellow inside orange
            if (u * u + (v - 0.2f) * (v - 0.2f) < 0.25f || (v < 0.2f && std::fabs(u) < (v + 0.7f) * 0.55f && v > -0.7f))
                return u * u + (v - 0.25f) * (v - 0.25f) < 0.08f ? yellow : Rgba{240, 112, 32, 255};
            break;
        case 4:  // trade route building: a yellow scaffold, two posts and a beam
            if ((near(u, -0.4f, 0.15f) || near(u, 0.4f, 0.15f) || near(v, -0.3f, 0.15f)) && std::fabs(v) < 0.7f) return yellow;
            break;
        case 5:  // trade route blocked: a red cross over the road
            if ((near(u, v, 0.2f) || near(u, -v, 0.2f)) && std::fabs(u) < 0.65f) return red;
            if (near(v, 0.0f, 0.12f) && std::fabs(u) < 0.75f) return Rgba{150, 100, 50, 255};
            break;
        case 6:  // ruined: a broken grey column on its fallen drum
            if ((std::fabs(u + 0.2f) < 0.2f && v > -0.55f + 0.3f * (u + 0.4f) && v < 0.45f) ||
                (v > 0.45f && v < 0.7f && std::fabs(u) < 0.65f))
                return Rgba{168, 168, 160, 255};
            if (u > 0.15f && u < 0.6f && v > 0.15f && v < 0.42f) return Rgba{132, 132, 126, 255};
            break;
        case 7:  // truce: a white flag on its staff
            if (near(u, -0.45f, 0.08f) && std::fabs(v) < 0.75f) return Rgba{150, 110, 70, 255};
            if (u > -0.4f && u < 0.55f && v > -0.65f && v < 0.05f) return white;
            break;
        case 8:  // truce violator: the white flag torn and struck red
            if (near(u, v, 0.13f) && std::fabs(u) < 0.7f) return red;
            if (near(u, -0.45f, 0.08f) && std::fabs(v) < 0.75f) return Rgba{150, 110, 70, 255};
            if (u > -0.4f && u < 0.55f && v > -0.65f && v < 0.05f && !(u > 0.1f && v > -0.3f)) return white;
            break;
        case 9:  // rebellion: two red spears crossed
            if ((near(u, v, 0.1f) || near(u, -v, 0.1f)) && std::fabs(u) < 0.7f) return Rgba{200, 40, 30, 255};
            if ((std::fabs(u + 0.55f) < 0.14f || std::fabs(u - 0.55f) < 0.14f) && v < -0.45f && v > -0.75f) return white;
            break;
        default: {  // computer control: a blue-grey cog
            const float r = std::sqrt(u * u + v * v);
            const float teeth = std::cos(8.0f * std::atan2(v, u)) > 0.0f ? 0.72f : 0.55f;
            if (r < teeth && r > 0.22f) return Rgba{140, 170, 200, 255};
            break;
        }
    }
    return disc;
}

void BuffIcons(gfx9::ImageBgra& atlas) {
    for (uint32_t icon = 0; icon < kBuffIconCount; ++icon) {
        const uint32_t left = (icon % 8) * 32, top = 160 + (icon / 8) * 32;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                // Centred coordinates from -1 to 1; the disc leaves a two-pixel rim clear, so that filtering
                // takes in nothing of a neighbour.
                const float u = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
                if (u * u + v * v > 0.8f) continue;
                Set(atlas, left + x, top + y, BuffIconTexel(icon, u, v));
            }
    }
}

// The details panel's row icons and gauges, in the 16-pixel cells the objects name for each row
// (the four skills, men, morale, supplies, the sprint, trade, natives, unrest, walls, garrison,
// level, cargo, siege): a disc in the row's colour with a light mark of its own, and the gauges'
// cells filled whole, since a gauge stretches its cell along the bar. The cells the buff icons
// cover stay theirs.
struct StatIcon {
    uint32_t cell;
    Rgba     colour;
    int      mark;  // 0 dot, 1 bar, 2 cross, 3 ring, 4 wedge, 5 square
};
constexpr StatIcon kStatIcons[] = {
    {0, {200, 150, 40, 255}, 4},  {1, {180, 60, 50, 255}, 2},   {2, {70, 140, 70, 255}, 1},
    {3, {110, 110, 150, 255}, 5}, {4, {150, 110, 80, 255}, 0},  {5, {70, 110, 190, 255}, 3},
    {6, {160, 130, 60, 255}, 5},  {19, {190, 170, 60, 255}, 4}, {26, {210, 180, 50, 255}, 3},
    {27, {120, 120, 120, 255}, 1}, {29, {120, 150, 90, 255}, 0}, {43, {200, 70, 40, 255}, 4},
    {48, {140, 140, 150, 255}, 5}, {49, {90, 110, 160, 255}, 2}, {62, {220, 190, 80, 255}, 4},
    {63, {150, 100, 50, 255}, 5}, {71, {130, 100, 60, 255}, 1},  {77, {100, 130, 120, 255}, 3},
    {115, {90, 80, 70, 255}, 1},  {146, {170, 70, 60, 255}, 1}};
constexpr std::pair<uint32_t, Rgba> kGaugeCells[] = {
    {10, {96, 196, 72, 255}}, {11, {72, 132, 220, 255}}, {12, {236, 196, 64, 255}}, {13, {200, 140, 70, 255}}};

bool StatMark(int mark, float u, float v) {
    switch (mark) {
        case 0: return u * u + v * v < 0.09f;
        case 1: return std::fabs(v) < 0.14f && std::fabs(u) < 0.5f;
        case 2: return (std::fabs(u) < 0.12f || std::fabs(v) < 0.12f) && std::fabs(u) < 0.5f && std::fabs(v) < 0.5f;
        case 3: return std::fabs(std::sqrt(u * u + v * v) - 0.35f) < 0.1f;
        case 4: return v > -0.45f && v < 0.35f && std::fabs(u) < (v + 0.45f) * 0.6f;
        default: return std::fabs(u) < 0.3f && std::fabs(v) < 0.3f;
    }
}

void StatIcons(gfx9::ImageBgra& atlas) {
    const Rgba light{245, 240, 225, 255};
    for (const StatIcon& icon : kStatIcons) {
        const uint32_t left = (icon.cell % 16) * 16, top = (icon.cell / 16) * 16;
        for (uint32_t y = 1; y < 15; ++y)
            for (uint32_t x = 1; x < 15; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / 8.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 8.0f - 1.0f;
                const float r2 = u * u + v * v;
                if (r2 > 0.8f) continue;
                Set(atlas, left + x, top + y, r2 > 0.62f ? kBronzeDark : StatMark(icon.mark, u, v) ? light : icon.colour);
            }
    }
    for (const auto& [cell, colour] : kGaugeCells)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) Set(atlas, (cell % 16) * 16 + x, (cell / 16) * 16 + y, colour);
    // The skill rows' pips, a general's, the brigade's own and an empty one (cells 72 to 74), drawn
    // small side by side.
    const Rgba pips[3] = {{236, 196, 64, 255}, {240, 236, 224, 255}, {70, 62, 52, 255}};
    for (uint32_t pip = 0; pip < 3; ++pip)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / 8.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 8.0f - 1.0f;
                if (u * u + v * v <= 0.55f) Set(atlas, (8 + pip) * 16 + x, 64 + y, pips[pip]);
            }
    // The white frame drawn round a selected portrait (x 208 to 224, y 80 to 88, stretched to the
    // frame's square) and the dark strip under a portrait's bars (x 152 to 160, y 88 to 92).
    for (uint32_t y = 80; y < 88; ++y)
        for (uint32_t x = 208; x < 224; ++x)
            if (x == 208 || x == 223 || y == 80 || y == 87) Set(atlas, x, y, kWhite);
    for (uint32_t y = 88; y < 92; ++y)
        for (uint32_t x = 152; x < 160; ++x) Set(atlas, x, y, Rgba{20, 16, 12, 230});
}

gfx9::ImageBgra MiniMapIcons() {
    gfx9::ImageBgra atlas = Filled(256, 256, kClear);
    // Unit visible, building, unit attacked; three variants each.
    const Rgba visible[3] = {{64, 160, 255, 255}, {96, 192, 255, 255}, {32, 128, 224, 255}};
    const Rgba building[3] = {{255, 208, 64, 255}, {240, 176, 32, 255}, {255, 232, 128, 255}};
    const Rgba attacked[3] = {{240, 48, 32, 255}, {255, 96, 64, 255}, {208, 32, 16, 255}};
    for (uint32_t v = 0; v < 3; ++v) {
        Icon(atlas, 10 + v, 3, visible[v], true);
        Icon(atlas, 7 + v, 3, building[v], false);
    }
    Icon(atlas, 8, 1, attacked[0], true);
    Icon(atlas, 8, 2, attacked[1], true);
    Icon(atlas, 9, 2, attacked[2], true);
    // The view marker: a white frame over two by two cells, which the group tints green.
    for (uint32_t y = 17; y < 47; ++y)
        for (uint32_t x = 97; x < 127; ++x) {
            const uint32_t edge = std::min(std::min(x - 97, y - 17), std::min(126 - x, 46 - y));
            if (edge < 2) Set(atlas, x, y, kWhite);
        }
    RouteStatusIcons(atlas);
    BuffIcons(atlas);
    StatIcons(atlas);
    return atlas;
}

// An alert lamp: a white disc in a dark rim, which the light's colour tints.
gfx9::ImageBgra AlertLamp() {
    gfx9::ImageBgra image(32, 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f;
            const float dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            Set(image, x, y, r > 15.0f ? kClear : r > 13.0f ? kBronzeDark : kWhite);
        }
    return image;
}

// The go-to arrow of the alert page's links: a white triangle pointing right.
gfx9::ImageBgra GotoArrow() {
    gfx9::ImageBgra image = Filled(16, 16, kClear);
    for (uint32_t y = 2; y < 14; ++y) {
        const uint32_t reach = 4 + (y <= 7 ? y - 2 : 13 - y) * 2;
        for (uint32_t x = 3; x < std::min(reach, 15u); ++x) Set(image, x, y, kWhite);
    }
    return image;
}

// The commands' icon atlas: 8 x 8 cells of 64 pixels, each a bronze button
// face with a mark of its own, so that every command's cell is told apart: the
// column picks the shape, the row its colour.
gfx9::ImageBgra CommandIcons() {
    constexpr uint32_t kCell = 64;
    const Rgba marks[8] = {{32, 24, 16, 255},  {150, 30, 24, 255},  {30, 70, 150, 255},  {30, 110, 40, 255},
                           {110, 40, 130, 255}, {20, 110, 120, 255}, {150, 90, 20, 255},  {240, 236, 220, 255}};
    gfx9::ImageBgra atlas(8 * kCell, 8 * kCell);
    for (uint32_t cell = 0; cell < 64; ++cell) {
        const uint32_t left = (cell % 8) * kCell, top = (cell / 8) * kCell;
        const Rgba mark = marks[cell / 8];
        for (uint32_t y = 0; y < kCell; ++y)
            for (uint32_t x = 0; x < kCell; ++x) {
                const uint32_t edge = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
                // Centred coordinates from -1 to 1.
                const float u = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
                const float v = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
                const float r = std::sqrt(u * u + v * v);
                bool inside = false;
                switch (cell % 8) {
                    case 0: inside = u > -0.5f && u + std::fabs(v) < 0.5f; break;  // arrow
                    case 1: inside = std::fabs(u - v) < 0.18f || std::fabs(u + v) < 0.18f; inside = inside && r < 0.6f; break;  // cross
                    case 2: inside = r < 0.5f; break;                                                             // disc
                    case 3: inside = std::fabs(u) < 0.42f && std::fabs(v) < 0.42f; break;                         // square
                    case 4: inside = std::fabs(u) + std::fabs(v) < 0.55f; break;                                  // diamond
                    case 5: inside = std::fabs(v) < 0.5f && std::fmod(u + 1.0f, 0.4f) < 0.2f && std::fabs(u) < 0.5f; break;  // bars
                    case 6: inside = v < 0.4f && v > -0.5f && std::fabs(u) < (v + 0.5f) * 0.6f; break;            // triangle
                    default: inside = r > 0.3f && r < 0.55f; break;                                               // ring
                }
                const Rgba face = edge < 2 ? kBronzeDark : edge < 5 ? kBronze : kBronzeLight;
                Set(atlas, left + x, top + y, edge >= 5 && inside ? mark : face);
            }
    }
    return atlas;
}

bool Write(const std::string& folder, const char* name, const gfx9::ImageBgra& image) {
    return WriteArt(folder, name, image);
}

}  // namespace

bool WriteHudArt(const std::string& folder) {
    bool ok = Write(folder, "hudframe.png", FrameBorder());
    ok = Write(folder, "hudpanel.png", Filled(16, 16, kPanel)) && ok;
    ok = Write(folder, "hudpillar.png", Strip(16, 64, true)) && ok;
    ok = Write(folder, "hudbutton.png", Framed(32, 32, 3, kBronze, kBronzeLight)) && ok;
    ok = Write(folder, "hudportrait.png", Framed(32, 32, 2, kBronze, kPanel)) && ok;
    ok = Write(folder, "hudshade.png", Filled(4, 4, kWhite)) && ok;
    ok = Write(folder, "hudcompass.png", Compass()) && ok;
    ok = Write(folder, "hudseason.png", SeasonWheel()) && ok;
    ok = Write(folder, "minimapicons.png", MiniMapIcons()) && ok;
    ok = Write(folder, "alertlamp.png", AlertLamp()) && ok;
    ok = Write(folder, "gotoarrow.png", GotoArrow()) && ok;
    ok = WriteTgaArt(folder, "buttons01.tga", CommandIcons()) && ok;
    return ok;
}

}  // namespace mkguiart
