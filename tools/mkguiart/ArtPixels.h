#pragma once
// What mkguiart's pictures share: a colour of four bytes, the bronze of the
// interface, a pixel setter and the PNG and TGA writers that replace a file whole.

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
inline constexpr Rgba kClear{0, 0, 0, 0};

// Sets one pixel; one outside the image is left alone.
inline void Put(gfx9::ImageBgra& image, uint32_t x, uint32_t y, Rgba c) {
    if (x >= image.Width() || y >= image.Height()) return;
    uint8_t* pixel = image.Data() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    pixel[0] = c.b;
    pixel[1] = c.g;
    pixel[2] = c.r;
    pixel[3] = c.a;
}

// Every pixel from f(u, v), u and v the pixel centre over the image in [0, 1].
template <class F>
gfx9::ImageBgra Picture(uint32_t width, uint32_t height, F f) {
    gfx9::ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            Put(image, x, y, f((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                               (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
    return image;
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

// Writes the image as folder/name in uncompressed 32-bit TGA (rows from the
// top), for the textures the data names by a ".tga" file; replaces the file
// whole and says on stderr when it cannot.
inline bool WriteTgaArt(const std::string& folder, const char* name, const gfx9::ImageBgra& image) {
    std::string bytes(18, '\0');
    bytes[2] = 2;  // true colour, uncompressed
    bytes[12] = static_cast<char>(image.Width() & 0xFF);
    bytes[13] = static_cast<char>(image.Width() >> 8);
    bytes[14] = static_cast<char>(image.Height() & 0xFF);
    bytes[15] = static_cast<char>(image.Height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // eight bits of alpha, the first row at the top
    bytes.append(reinterpret_cast<const char*>(image.Data()), static_cast<std::size_t>(image.Width()) * image.Height() * 4);
    const std::string path = folder + "/" + name;
    if (plat::fs::WriteFileReplacing(plat::fs::Current(), path, bytes)) return true;
    std::fprintf(stderr, "mkguiart: could not write %s\n", path.c_str());
    return false;
}

}  // namespace mkguiart
