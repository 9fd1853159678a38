#include "MapArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "ArtPixels.h"
#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

// The demo world covers map points 0 to 128, and the strategy map stretches its background over
// exactly that square (its border is drawn beyond it from the table's texture), so the painting
// holds the world alone: painted with a border, every feature would sit off its true place.
constexpr float kWorld = 128.0f;
// The mini-map's fixed transform of map points into its image.
constexpr float kImageOriginU = 242.145f, kImageOriginV = 226.238f, kImageSide = 1296.7429f;

constexpr Rgba kParchment{214, 190, 140, 255};
constexpr Rgba kParchmentDark{184, 156, 104, 255};
constexpr Rgba kInk{74, 54, 34, 255};
constexpr Rgba kField{112, 150, 66, 255};
constexpr Rgba kFieldPale{150, 172, 84, 255};
constexpr Rgba kRidge{156, 124, 76, 255};
constexpr Rgba kRidgeLine{124, 94, 56, 255};
constexpr Rgba kLake{64, 104, 168, 255};
constexpr Rgba kShore{44, 72, 124, 255};
constexpr Rgba kCity{168, 52, 40, 255};

// A small repeatable grain, -1 to 1, from the texel's position.
float Grain(int32_t x, int32_t y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 32767.5f - 1.0f;
}

Rgba Shade(Rgba c, float by) {
    const auto one = [by](uint8_t v) { return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * (1.0f + by), 0.0f, 255.0f)); };
    return {one(c.r), one(c.g), one(c.b), c.a};
}

// The painted demo world at map point (u, v).
Rgba PaintedWorld(float u, float v) {
    if (u < 0.0f || v < 0.0f || u > kWorld || v > kWorld) {
        const float out = std::max({-u, -v, u - kWorld, v - kWorld});
        return out < 1.2f ? kInk : kParchment;
    }
    const float lake = std::hypot((u - 96.0f) / 30.0f, (v - 108.0f) / 17.0f);
    if (lake < 1.0f) return lake > 0.92f ? kShore : kLake;
    if (std::fabs(u - 96.0f) < 4.0f && std::fabs(v - 40.0f) < 4.0f) return kCity;
    if (u >= 64.0f && v < 88.0f) {
        // Hatching down the ridge's banks, as old maps draw hills.
        const bool hatch = std::fmod(u + v, 6.0f) < 1.0f && (u < 72.0f || v > 78.0f || u > 120.0f || v < 8.0f);
        return hatch ? kRidgeLine : kRidge;
    }
    // Fields of 16 by 16, alternating, with a thin hedge between.
    if (std::fmod(u, 16.0f) < 0.6f || std::fmod(v, 16.0f) < 0.6f) return kInk;
    const int fx = static_cast<int>(u / 16.0f), fy = static_cast<int>(v / 16.0f);
    return (fx + fy) % 2 ? kField : kFieldPale;
}

gfx9::ImageBgra Painted(uint32_t side, const std::function<Rgba(float, float)>& at) {
    gfx9::ImageBgra image(side, side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(side);
            const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(side);
            Put(image, x, y, Shade(at(s, t), 0.04f * Grain(static_cast<int32_t>(x), static_cast<int32_t>(y))));
        }
    return image;
}

}  // namespace

bool WriteMapArt(const std::string& folder) {
    bool ok = WriteArt(folder, "strategymap.png",
                       Painted(512, [](float s, float t) { return PaintedWorld(s * kWorld, t * kWorld); }));
    ok = WriteArt(folder, "strategytable.png", Painted(128, [](float s, float t) {
             // Soft blotches that meet themselves at the edges, so the tiles do not show.
             const float blot = std::sin(s * 6.2831853f * 2.0f) * std::sin(t * 6.2831853f * 3.0f);
             return blot > 0.6f ? kParchmentDark : kParchment;
         })) && ok;
    ok = WriteArt(folder, "strategydetail.png", Painted(64, [](float, float) { return Rgba{128, 128, 128, 255}; })) && ok;
    ok = WriteArt(folder, "minimap.png", Painted(1024, [](float s, float t) {
             // The image wraps: the demo world lies where the transform's negative coordinates fall.
             const auto mapPoint = [](float a, float origin) {
                 const float u = origin + a * kImageSide;
                 return u > kImageOriginU + kImageSide / 2.0f ? u - kImageSide : u;
             };
             return PaintedWorld(mapPoint(s, kImageOriginU), mapPoint(t, kImageOriginV));
         })) && ok;
    return ok;
}

}  // namespace mkguiart
