// mkguiart FOLDER [WORLDFOLDER]: draws the interface widgets' textures of the
// data set into FOLDER as PNG files, and with WORLDFOLDER the world's
// textures (WorldArt.h) there as DDS files:
//   frame.png   64 x 64  a bronze rim (16 pixels) around a dark, half-clear
//                        centre, cut by the frame types at 0.25 and 0.75;
//   trough.png  16 x 16  the scroll bars' track, dark with a thin rim;
//   thumb.png   16 x 16  the thumb, light bronze with a darker rim;
//   arrowup.png, arrowdown.png, arrowleft.png, arrowright.png
//               16 x 16  a light triangle on a bronze square, pointing that way;
// and the game scene's HUD textures (HudArt.h).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "HudArt.h"
#include "WorldArt.h"

namespace {

struct Colour {
    uint8_t r, g, b, a;
};

const Colour kBronze{176, 124, 58, 255};
const Colour kBronzeDark{96, 62, 24, 255};
const Colour kBronzeLight{224, 184, 112, 255};
const Colour kShadow{20, 16, 12, 176};
const Colour kTrack{36, 30, 24, 224};

void Put(gfx9::ImageBgra& image, uint32_t x, uint32_t y, Colour c) {
    uint8_t* pixel = image.Data() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    pixel[0] = c.b;
    pixel[1] = c.g;
    pixel[2] = c.r;
    pixel[3] = c.a;
}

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

bool Write(const std::string& folder, const char* name, const gfx9::ImageBgra& image) {
    const std::vector<uint8_t> png = gfx9::WritePng(image, true);
    const std::string path = folder + "/" + name;
    if (!png.empty() && plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(png.begin(), png.end())))
        return true;
    std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkguiart FOLDER [WORLDFOLDER]\n");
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
    if (argc == 3) ok = mkguiart::WriteWorldArt(argv[2]) && ok;
    return ok ? 0 : 1;
}
