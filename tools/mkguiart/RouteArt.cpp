#include "RouteArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ArtPixels.h"
#include "DdsFileWriter.h"
#include "platform/gfx9/MemResource.h"

namespace mkguiart {

namespace {

constexpr float kColumns = 7.0f;
// The land kinds, paved to rough, and the sea's foam.
constexpr Rgba kKindColours[5] = {
    {214, 196, 150, 255}, {178, 136, 82, 255}, {150, 106, 60, 255}, {122, 82, 44, 255}, {255, 255, 255, 255},
};
// Four stretches down one repeat of the column: a dash fills its stretch
// all but a gap, a dot a short piece of it (the strategy map's patterns).
constexpr bool kDashes[5][4] = {
    {true, true, true, true},
    {true, false, true, false},
    {true, false, false, true},
    {true, false, false, false},
    {true, true, true, true},
};

// Alpha across the band: solid in the middle, soft at the rim, clear near the column's edges.
float Across(float s, float half) {
    const float off = std::fabs(s - 0.5f);
    return std::clamp((half - off) / 0.06f, 0.0f, 1.0f);
}

Rgba WithAlpha(Rgba c, float alpha, float shade) {
    const auto scale = [shade](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * shade, 0.0f, 255.0f)); };
    return Rgba{scale(c.r), scale(c.g), scale(c.b), static_cast<uint8_t>(std::lround(255.0f * alpha))};
}

Rgba Ribbon(int kind, float s, float v) {
    const float slot = v * 4.0f;
    const int index = std::min(3, static_cast<int>(slot));
    const float t = slot - static_cast<float>(index);
    // A dash from 0.05 to 0.85 of its stretch; a dot a round spot in its middle.
    float along = 0.0f;
    if (kDashes[kind][index])
        along = std::clamp(std::min(t - 0.05f, 0.85f - t) / 0.04f, 0.0f, 1.0f);
    else
        along = std::clamp((0.24f - std::hypot((t - 0.45f) * 2.0f, (s - 0.5f) * 1.4f)) / 0.04f, 0.0f, 1.0f);
    // The sea lane's foam is seen through the water: wider and opaque.
    const bool sea = kind == 4;
    const float alpha = kDashes[kind][index] ? std::min(along, Across(s, sea ? 0.46f : 0.36f)) : along;
    // The band's rim a shade darker, so that it reads on light ground too.
    const float shade = !sea && std::fabs(s - 0.5f) > 0.26f ? 0.7f : 1.0f;
    return WithAlpha(kKindColours[kind], sea ? alpha : alpha * 0.92f, shade);
}

// A cap: s across its cell, t from its inner edge (the ribbon's end, 0) out
// to the path's end (1): the band runs on and closes in a half disc.
Rgba Cap(int kind, float s, float t) {
    const float x = (s - 0.5f) * 0.5f;  // units across (the ribbon is half a unit wide)
    const float y = t;                  // units along
    const float radius = 0.18f;
    const float centre = 0.55f;
    const float inside = y <= centre ? std::fabs(x) : std::hypot(x, y - centre);
    const float alpha = std::clamp((radius - inside) / 0.03f, 0.0f, 1.0f);
    const float shade = inside > radius * 0.72f ? 0.7f : 1.0f;
    return WithAlpha(kKindColours[kind], alpha * 0.92f, shade);
}

}  // namespace

bool WriteRouteArt(const std::string& worldFolder) {
    constexpr uint32_t kSide = 256;
    // The whole chain of levels, each the average of the one above: seen from
    // the height of the ground overlays a ribbon reads the small levels.
    gfx9::MemImage image(gfx9::D3DFMT_A8R8G8B8, kSide, kSide, 1, 0, 1);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSide, v = (static_cast<float>(y) + 0.5f) / kSide;
            const int column = std::min(6, static_cast<int>(u * kColumns));
            const float s = u * kColumns - static_cast<float>(column);
            Rgba c = kClear;
            if (column < 5) {
                c = Ribbon(column, s, v);
            } else {
                // The cap cells: two sevenths tall, kinds 0 and 1, 2 and 3, then 4 alone.
                const float rows = v * kColumns / 2.0f;
                const int row = static_cast<int>(rows);
                const int kind = 2 * row + (column - 5);
                if (row <= 2 && kind <= 4) c = Cap(kind, s, rows - static_cast<float>(row));
            }
            uint8_t* at = image.Data(0, 0) + image.Offset(0, x, y, 0);
            at[0] = c.b;
            at[1] = c.g;
            at[2] = c.r;
            at[3] = c.a;
        }
    for (uint32_t level = 1, side = kSide / 2; level < image.Levels() && side > 0; ++level, side /= 2)
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                for (uint32_t channel = 0; channel < 4; ++channel) {
                    uint32_t sum = 0;
                    for (uint32_t k = 0; k < 4; ++k)
                        sum += image.Data(0, level - 1)[image.Offset(level - 1, 2 * x + k % 2, 2 * y + k / 2, 0) + channel];
                    image.Data(0, level)[image.Offset(level, x, y, 0) + channel] = static_cast<uint8_t>((sum + 2) / 4);
                }
    const std::vector<uint8_t> bytes = mkfixtures::EncodeDds(image, mkfixtures::DdsKind::Texture);
    const std::string path = worldFolder + "/traderoutes.dds";
    if (!bytes.empty() &&
        plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(bytes.begin(), bytes.end())))
        return true;
    std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
    return false;
}

bool WriteRouteMarkerArt(const std::string& guiFolder) {
    const gfx9::ImageBgra image = Picture(256, 256, [](float u, float v) {
        const auto white = [](float alpha) {
            return Rgba{255, 255, 255, static_cast<uint8_t>(std::lround(255.0f * std::clamp(alpha, 0.0f, 1.0f)))};
        };
        // The city layer's icons, shapes only (the layer gives their colour): a walled town (a
        // ring round a keep), a larger one with a thicker wall, and a flagged one (a disc).
        const struct {
            float u0, v0, u1, v1;
            float wall;  // the ring's width, 0 for a plain disc
        } kCities[] = {{0.563f, 0.313f, 0.625f, 0.375f, 0.1f}, {0.5f, 0.313f, 0.563f, 0.375f, 0.16f},
                       {0.376f, 0.345f, 0.436f, 0.405f, 0.0f}};
        for (const auto& city : kCities)
            if (u >= city.u0 && u <= city.u1 && v >= city.v0 && v <= city.v1) {
                const float s = (u - city.u0) / (city.u1 - city.u0) - 0.5f, t = (v - city.v0) / (city.v1 - city.v0) - 0.5f;
                const float r = std::hypot(s, t);
                const bool keep = r < 0.16f, wall = city.wall == 0.0f ? r < 0.42f : std::fabs(r - 0.34f) < city.wall / 2;
                return keep || wall ? white(1.0f) : kClear;
            }
        const float v0 = 0.255f, v1 = 0.308f;
        if (v < v0 || v > v1) return kClear;
        const float t = (v - v0) / (v1 - v0) - 0.5f;
        if (u >= 0.817f && u <= 0.871f) {
            // A dash: twice as long as it is wide, along u; rounded ends.
            const float s = (u - 0.817f) / (0.871f - 0.817f) - 0.5f;
            const float inside = std::max(std::fabs(s) - 0.3f, 0.0f);
            return white((0.2f - std::hypot(inside, t * 0.5f)) / 0.05f);
        }
        if (u >= 0.755f && u <= 0.808f) {
            const float s = (u - 0.755f) / (0.808f - 0.755f) - 0.5f;
            return white((0.36f - std::hypot(s, t)) / 0.08f);
        }
        return kClear;
    });
    return WriteArt(guiFolder, "strategyroutes.png", image);
}

}  // namespace mkguiart
