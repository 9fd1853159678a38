#pragma once
// What mkguiart's pictures share: a colour of four bytes, the bronze of the
// interface, a pixel setter and the PNG writer that replaces a file whole.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"

namespace mkguiart {

struct Rgba {
    uint8_t r, g, b, a;
};

inline constexpr Rgba kBronze{176, 124, 58, 255};
inline constexpr Rgba kBronzeDark{96, 62, 24, 255};
inline constexpr Rgba kBronzeLight{224, 184, 112, 255};

// Sets one pixel; one outside the image is left alone.
inline void Put(gfx9::ImageBgra& image, uint32_t x, uint32_t y, Rgba c) {
    if (x >= image.Width() || y >= image.Height()) return;
    uint8_t* pixel = image.Data() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    pixel[0] = c.b;
    pixel[1] = c.g;
    pixel[2] = c.r;
    pixel[3] = c.a;
}

// Writes the image as folder/name in PNG, replacing the file whole; says on stderr when it cannot.
inline bool WriteArt(const std::string& folder, const char* name, const gfx9::ImageBgra& image) {
    const std::vector<uint8_t> png = gfx9::WritePng(image, true);
    const std::string path = folder + "/" + name;
    if (!png.empty() && plat::fs::WriteFileReplacing(plat::fs::Current(), path, std::string(png.begin(), png.end())))
        return true;
    std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
    return false;
}

}  // namespace mkguiart
