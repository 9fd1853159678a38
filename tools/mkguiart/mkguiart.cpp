// mkguiart FOLDER [WORLDFOLDER [TERRAINFOLDER]]: draws the interface widgets'
// textures of the data set into FOLDER as PNG files, with WORLDFOLDER the
// world's textures (WorldArt.h) there as DDS files and the brigade portraits'
// atlas portraits.dds into FOLDER, and with TERRAINFOLDER the synthetic
// terrain's textures (terrainmap/TerrainArt.h) there:
//   frame.png   64 x 64  a bronze rim (16 pixels) around a dark, half-clear
//                        centre, cut by the frame types at 0.25 and 0.75;
//   trough.png  16 x 16  the scroll bars' track, dark with a thin rim;
//   thumb.png   16 x 16  the thumb, light bronze with a darker rim;
//   arrowup.png, arrowdown.png, arrowleft.png, arrowright.png
//               16 x 16  a light triangle on a bronze square, pointing that way;
//   starburst.png, lambda.png, owl.png
//              128 x 64  the title menu's three slides: golden rays, a lambda
//                        and an owl's two eyes on a night-blue ground;
//   title.png  256 x 64  the menu's title plate, bronze with a raised rim and
//                        the game's name cut into it;
//   blackout.png  4 x 4  opaque black, the cover the menu fades through.
// and the game scene's HUD textures (HudArt.h), its top bars' (BarArt.h), the asset list's (AssetListArt.h)
// the pictures of the player's inputs with their sprite types (BindingArt.h) and the buttons' faces and
// the boxes' panels (IconArt.h), and the trade routes' ribbon and strategy-map markers (RouteArt.h).
// and the loading screen's pictures:
//   loadsplash.png, loadsplash2.png
//               128 x 128  the two splash pictures: a warm sunrise over a dark
//                        sea, and a bronze disc on deep red;
//   loadbackground.png 64 x 64  the screen's dark blue ground, lighter at the top;
//   loadtitle.png      128 x 32  a bronze band with a dark rim;
//   loadshield.png, loadshield2.png, loadshield3.png
//               64 x 64  round shields in bronze, crimson and slate, clear outside;
//   loademblem.png     64 x 64  the turning emblem: a light eight-spoked wheel;
//   loadbar.png        16 x 16  the progress bar's bright bronze.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "ArtPixels.h"
#include "BarArt.h"
#include "ArtText.h"
#include "BindingArt.h"
#include "AssetListArt.h"
#include "DialogArt.h"
#include "HudArt.h"
#include "IconArt.h"
#include "MapArt.h"
#include "RouteArt.h"
#include "WorldArt.h"
#include "WheelArt.h"  // the context wheel's textures

namespace {

using Colour = mkguiart::Rgba;
using mkguiart::kBronze;
using mkguiart::kBronzeDark;
using mkguiart::kBronzeLight;
using mkguiart::Picture;
using mkguiart::Put;
const Colour kShadow{20, 16, 12, 176};
const Colour kTrack{36, 30, 24, 224};

// A square of side size: rim pixels of the rim colour, the inside filled.
gfx9::ImageBgra Panel(uint32_t size, uint32_t rim, Colour rimColour, Colour inner, Colour fill) {
    gfx9::ImageBgra image(size, size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            // The outermost and innermost rim rows are darker, so the rim reads as raised.
            Colour c = fill;
            if (edge < rim) c = edge == 0 || edge + 1 == rim ? inner : rimColour;
            Put(image, x, y, c);
        }
    }
    return image;
}

// direction: 0 up, 1 down, 2 left, 3 right.
gfx9::ImageBgra Arrow(int direction) {
    gfx9::ImageBgra image = Panel(16, 2, kBronze, kBronzeDark, kBronze);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            // Along: 0 at the base, 1 at the tip; across: distance from the centre line.
            float along = 0.0f;
            float across = 0.0f;
            const float fx = (static_cast<float>(x) + 0.5f) / 16.0f;
            const float fy = (static_cast<float>(y) + 0.5f) / 16.0f;
            switch (direction) {
            case 0: along = 1.0f - fy; across = std::fabs(fx - 0.5f); break;
            case 1: along = fy; across = std::fabs(fx - 0.5f); break;
            case 2: along = 1.0f - fx; across = std::fabs(fy - 0.5f); break;
            default: along = fx; across = std::fabs(fy - 0.5f); break;
            }
            // A triangle from 0.25 (base, half width 0.3) to 0.75 (tip).
            const float t = (along - 0.25f) / 0.5f;
            if (t >= 0.0f && t <= 1.0f && across <= 0.3f * (1.0f - t)) Put(image, x, y, kBronzeLight);
        }
    }
    return image;
}

const Colour kNight{18, 24, 48, 255};
const Colour kGold{232, 196, 96, 255};

// A slide of the title menu: the ground, with the pixels the shape picks in gold.
template <class Shape>
gfx9::ImageBgra Slide(Shape inside) {
    gfx9::ImageBgra image(128, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            // Centred coordinates, one unit the slide's half height.
            const float u = (static_cast<float>(x) + 0.5f - 64.0f) / 32.0f;
            const float v = (static_cast<float>(y) + 0.5f - 32.0f) / 32.0f;
            Put(image, x, y, inside(u, v) ? kGold : kNight);
        }
    return image;
}

bool Starburst(float u, float v) {
    const float angle = std::atan2(v, u);
    return std::fabs(std::sin(angle * 6.0f)) > 0.8f && u * u + v * v < 0.9f;
}

bool Lambda(float u, float v) {
    // Two strokes from the apex (0, -0.8) down to (+-0.5, 0.8).
    if (v < -0.8f || v > 0.8f) return false;
    const float half = 0.5f * (v + 0.8f) / 1.6f;
    return std::fabs(std::fabs(u) - half) < 0.08f;
}

bool Owl(float u, float v) {
    const float left = (u + 0.45f) * (u + 0.45f) + v * v;
    const float right = (u - 0.45f) * (u - 0.45f) + v * v;
    const auto ring = [](float d) { return d < 0.16f && d > 0.05f; };
    return ring(left) || ring(right);
}

gfx9::ImageBgra Solid(uint32_t width, uint32_t height, Colour c) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) Put(image, x, y, c);
    return image;
}

// The plate with the game's name cut into it: dark letters over a light edge below them.
gfx9::ImageBgra TitlePlate() {
    gfx9::ImageBgra image(256, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t edge = std::min(std::min(x, y), std::min(255 - x, 63 - y));
            Put(image, x, y, edge < 2 ? kBronzeDark : edge < 6 ? kBronzeLight : kBronze);
        }
    const mkguiart::ArtFont letters(34);
    letters.DrawCentred(image, 0, 256, 33, U"KESTRION", kBronzeLight);
    letters.DrawCentred(image, 0, 256, 31, U"KESTRION", Colour{54, 34, 12, 255});
    return image;
}


uint8_t Mix(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0f, 1.0f)));
}
Colour Mix(Colour a, Colour b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)}; }

// A round shield: a rim and a boss on the face colour, clear outside.
gfx9::ImageBgra Shield(Colour face) {
    return Picture(64, 64, [face](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        if (r > 1.0f) return Colour{0, 0, 0, 0};
        if (r > 0.86f) return kBronzeDark;
        if (r < 0.2f) return Mix(kBronzeLight, kBronze, r / 0.2f);
        return Mix(face, Colour{static_cast<uint8_t>(face.r / 2), static_cast<uint8_t>(face.g / 2),
                                static_cast<uint8_t>(face.b / 2), 255},
                   r);
    });
}

bool Write(const std::string& folder, const char* name, const gfx9::ImageBgra& image);

bool WriteLoadingArt(const std::string& folder) {
    const Colour sky{250, 170, 70, 255}, dawn{255, 226, 150, 255}, sea{30, 40, 70, 255};
    bool ok = Write(folder, "loadsplash.png", Picture(128, 128, [&](float u, float v) {
                        if (v > 0.62f) return Mix(sea, Colour{10, 14, 30, 255}, (v - 0.62f) / 0.38f);
                        const float sun = std::hypot(u - 0.5f, (v - 0.62f) * 1.2f);
                        return sun < 0.18f ? dawn : Mix(dawn, sky, sun * 1.6f);
                    }));
    ok = Write(folder, "loadsplash2.png", Picture(128, 128, [](float u, float v) {
             const float r = std::hypot(u - 0.5f, v - 0.5f);
             return r < 0.3f ? Mix(kBronzeLight, kBronze, r / 0.3f) : Mix(Colour{150, 24, 20, 255}, Colour{60, 8, 8, 255}, r);
         })) && ok;
    ok = Write(folder, "loadbackground.png", Picture(64, 64, [](float, float v) {
             return Mix(Colour{40, 56, 96, 255}, Colour{8, 12, 28, 255}, v);
         })) && ok;
    ok = Write(folder, "loadtitle.png", Picture(128, 32, [](float u, float v) {
             const float edge = std::min(std::min(u * 4.0f, (1.0f - u) * 4.0f), std::min(v, 1.0f - v));
             return edge < 0.12f ? kBronzeDark : Mix(kBronzeLight, kBronze, std::fabs(v - 0.5f) * 2.0f);
         })) && ok;
    ok = Write(folder, "loadshield.png", Shield(kBronze)) && ok;
    ok = Write(folder, "loadshield2.png", Shield(Colour{170, 30, 26, 255})) && ok;
    ok = Write(folder, "loadshield3.png", Shield(Colour{90, 104, 120, 255})) && ok;
    ok = Write(folder, "loademblem.png", Picture(64, 64, [](float u, float v) {
             const float dx = u - 0.5f, dy = v - 0.5f;
             const float r = std::hypot(dx, dy) * 2.0f;
             const float angle = std::atan2(dy, dx) * 8.0f / 6.2831853f;
             const bool spoke = std::fabs(angle - std::round(angle)) < 0.08f && r < 0.9f;
             if (r > 1.0f || (!spoke && r > 0.25f && r < 0.78f)) return Colour{0, 0, 0, 0};
             return kBronzeLight;
         })) && ok;
    ok = Write(folder, "loadbar.png", Panel(16, 1, kBronzeLight, kBronze, kBronzeLight)) && ok;
    return ok;
}

bool Write(const std::string& folder, const char* name, const gfx9::ImageBgra& image) {
    return mkguiart::WriteArt(folder, name, image);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: mkguiart FOLDER [WORLDFOLDER [TERRAINFOLDER]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!plat::fs::Current().MakeFolder(folder)) {
        std::fprintf(stderr, "mkguiart: cannot create the folder %s\n", folder.c_str());
        return 1;
    }
    bool ok = Write(folder, "frame.png", Panel(64, 16, kBronze, kBronzeDark, kShadow));
    ok = Write(folder, "trough.png", Panel(16, 1, kBronzeDark, kBronzeDark, kTrack)) && ok;
    ok = Write(folder, "thumb.png", Panel(16, 3, kBronze, kBronzeDark, kBronzeLight)) && ok;
    const char* const arrows[] = {"arrowup.png", "arrowdown.png", "arrowleft.png", "arrowright.png"};
    for (int i = 0; i < 4; ++i) ok = Write(folder, arrows[i], Arrow(i)) && ok;
    ok = mkguiart::WriteHudArt(folder) && ok;
    ok = mkguiart::WriteBarArt(folder) && ok;
    ok = mkguiart::WriteAssetListArt(folder) && ok;
    ok = mkguiart::WriteMapArt(folder) && ok;
    ok = mkguiart::WriteRouteMarkerArt(folder) && ok;
    ok = Write(folder, "starburst.png", Slide(Starburst)) && ok;
    ok = Write(folder, "lambda.png", Slide(Lambda)) && ok;
    ok = Write(folder, "owl.png", Slide(Owl)) && ok;
    ok = Write(folder, "title.png", TitlePlate()) && ok;
    ok = Write(folder, "blackout.png", Solid(4, 4, Colour{0, 0, 0, 255})) && ok;
    ok = WriteLoadingArt(folder) && ok;
    ok = mkguiart::WriteWheelArt(folder) && ok;
    ok = mkguiart::WriteDialogArt(folder) && ok;
    ok = mkguiart::WriteBindingArt(folder) && ok;
    ok = mkguiart::WriteIconArt(folder) && ok;
    if (argc >= 3)
        ok = mkguiart::WriteWorldArt(argv[2]) && mkguiart::WriteRouteArt(argv[2]) && mkguiart::WritePortraitArt(folder) && ok;
    if (argc == 4) ok = mkguiart::WriteTerrainArt(argv[3]) && ok;
    return ok ? 0 : 1;
}
