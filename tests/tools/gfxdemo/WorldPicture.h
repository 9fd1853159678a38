#pragma once
// What the pictures of gfxdemo --world share: running the tool with the fixture settings, the
// picture it wrote, where it says the camera ended, and coarse colour tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ToolRun.h"
#include "platform/gfx9/ImageFile.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemopictures {

namespace fs = std::filesystem;

inline const std::string kData = std::string(KESTRION_TEST_DATA_DIR) + "/gfxdemo/";

inline int Red(gfx9::D3DCOLOR colour) { return static_cast<int>((colour >> 16) & 0xFF); }
inline int Green(gfx9::D3DCOLOR colour) { return static_cast<int>((colour >> 8) & 0xFF); }
inline int Blue(gfx9::D3DCOLOR colour) { return static_cast<int>(colour & 0xFF); }

inline bool IsClear(gfx9::D3DCOLOR colour) { return (colour & 0xFFFFFF) == 0; }
// The lake's water against the grass of its shore.
inline bool IsWater(gfx9::D3DCOLOR colour) { return Blue(colour) > Green(colour) + 10 && Blue(colour) > Red(colour) + 30; }
// The strategy map's parchment: warm, red over green over blue.
inline bool IsParchment(gfx9::D3DCOLOR colour) {
    return Red(colour) >= Green(colour) && Green(colour) > Blue(colour) + 30 && Red(colour) > Blue(colour) + 60;
}
// The grid layer's lines.
inline bool IsLineRed(gfx9::D3DCOLOR colour) { return Red(colour) > Green(colour) + 60 && Red(colour) > Blue(colour) + 60; }

// The strategy map's painted fields (not the 3-D grass, darker and less red), the ridge's brown.
inline bool IsMapField(gfx9::D3DCOLOR c) { return Green(c) > Red(c) + 10 && Green(c) > Blue(c) + 50 && Red(c) > 80; }
inline bool IsMapRidge(gfx9::D3DCOLOR c) { return Red(c) > Green(c) + 15 && Green(c) > Blue(c) + 25; }

// What gfxdemo drew of the world and where it says the camera ended.
struct World {
    ToolRunResult                  run;
    std::optional<gfx9::ImageBgra> pixels;
    float u = 0.0f, v = 0.0f, zoom = 0.0f, normalizedZoom = -1.0f, heading = 0.0f;

    bool NoOpenGL() const { return run.out.find("no OpenGL") != std::string::npos; }
    double Share(bool (*kind)(gfx9::D3DCOLOR)) const {
        double count = 0.0;
        for (uint32_t y = 0; y < pixels->Height(); ++y)
            for (uint32_t x = 0; x < pixels->Width(); ++x) count += kind(pixels->At(x, y)) ? 1.0 : 0.0;
        return count / (static_cast<double>(pixels->Width()) * pixels->Height());
    }
    // The share in the rectangle given as fractions of the picture's width and height.
    double ShareIn(bool (*kind)(gfx9::D3DCOLOR), double left, double top, double right, double bottom) const {
        const auto x0 = static_cast<uint32_t>(left * pixels->Width()), x1 = static_cast<uint32_t>(right * pixels->Width());
        const auto y0 = static_cast<uint32_t>(top * pixels->Height()), y1 = static_cast<uint32_t>(bottom * pixels->Height());
        double count = 0.0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) count += kind(pixels->At(x, y)) ? 1.0 : 0.0;
        return count / (static_cast<double>(x1 - x0) * (y1 - y0));
    }
    gfx9::D3DCOLOR Centre() const { return pixels->At(pixels->Width() / 2, pixels->Height() / 2); }
};

// The demo world with the fixture settings (no shadows, water effects or border pan, unless
// another settings file of the fixtures is named) and the arguments. A picture the same arguments drew earlier in this test program is drawn once: the program is
// deterministic on the virtual clock, and each software-rendered run costs seconds. The file is
// still written under every name asked for. A run on a copied data folder is always drawn: its
// test may change the copy between runs.
inline World DrawWorld(const std::string& name, const std::string& arguments, const std::string& settings = "plain.xml") {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "gfxdemo-world";
    fs::create_directories(folder);
    const fs::path out = folder / (name + ".png");
    static std::map<std::string, std::pair<World, fs::path>> drawn;
    const std::string key = settings + '\n' + arguments;
    if (const auto it = drawn.find(key); it != drawn.end()) {
        if (it->second.second != out) fs::copy_file(it->second.second, out, fs::copy_options::overwrite_existing);
        return it->second.first;
    }
    World world{RunTool("gfxdemo", "--headless --world --settings '" + kData + settings + "' " + arguments + " --out '" +
                                       out.string() + "' 2>&1"),
                std::nullopt};
    if (world.run.exitCode != 0) return world;
    const std::size_t at = world.run.out.find("camera at ");
    if (at == std::string::npos ||
        std::sscanf(world.run.out.c_str() + at, "camera at %f %f, zoom %f (normalized %f), heading %f", &world.u,
                    &world.v, &world.zoom, &world.normalizedZoom, &world.heading) != 5)
        return world;
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> image;
    if (gfx9::ImageFile::Decode(png.data(), png.size(), &image) == gfx9::D3D_OK)
        world.pixels = image->DecodeLevel(0, 0, 1);
    if (world.pixels && arguments.find("--data") == std::string::npos) drawn.emplace(key, std::make_pair(world, out));
    return world;
}

#define SKIP_WITHOUT_OPENGL(world) \
    if ((world).NoOpenGL()) GTEST_SKIP() << (world).run.out

}  // namespace gfxdemopictures
