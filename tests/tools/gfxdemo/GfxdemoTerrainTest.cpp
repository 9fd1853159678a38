#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "platform/gfx9/ImageFile.h"

namespace {

namespace fs = std::filesystem;

// What a pixel of the terrain picture shows, told apart by colour alone.
enum Kind { kSky, kGrass, kSand, kRock, kOther, kKinds };

Kind Classify(gfx9::D3DCOLOR colour) {
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    if (std::abs(r - 0x8F) <= 2 && std::abs(g - 0xB4) <= 2 && std::abs(b - 0xD8) <= 2) return kSky;
    if (g > r + 20 && g > b + 30) return kGrass;
    if (r > b + 40 && g > b + 25 && r >= g) return kSand;
    if (std::abs(r - g) <= 25 && std::abs(g - b) <= 30) return kRock;
    return kOther;
}

// Pixels of land on the picture's four edges: none when the camera holds the
// whole map in view.
uint32_t LandOnTheEdges(const gfx9::ImageBgra& pixels) {
    uint32_t land = 0;
    const uint32_t w = pixels.Width(), h = pixels.Height();
    for (uint32_t x = 0; x < w; ++x) land += (Classify(pixels.At(x, 0)) != kSky) + (Classify(pixels.At(x, h - 1)) != kSky);
    for (uint32_t y = 1; y + 1 < h; ++y) land += (Classify(pixels.At(0, y)) != kSky) + (Classify(pixels.At(w - 1, y)) != kSky);
    return land;
}

// The mkmap terrain seen by the demo's camera: mostly lit grass with sand in
// the hollows, rock on the tops, the whole map framed in sky. The shares are
// coarse on purpose: they catch a missing draw, wrong matrices, unbound
// textures or lost splat, not rasteriser differences.
TEST(gfxdemoTerrain, DrawsTheMapsTerrainOffScreen) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "gfxdemo-terrain";
    fs::create_directories(folder);
    const fs::path map = folder / "map3x3.map", out = folder / "terrain.png";
    const ToolRunResult made = RunTool("mkmap", "--out '" + map.string() + "' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const ToolRunResult drawn =
        RunTool("gfxdemo", "--headless --map '" + map.string() + "' --out '" + out.string() + "' 2>&1");
    if (drawn.out.find("no OpenGL") != std::string::npos) GTEST_SKIP() << drawn.out;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    EXPECT_NE(drawn.out.find("9 of 9 patches drawn, 640x480"), std::string::npos) << drawn.out;

    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> image;
    ASSERT_EQ(gfx9::ImageFile::Decode(png.data(), png.size(), &image), gfx9::D3D_OK);
    const gfx9::ImageBgra pixels = image->DecodeLevel(0, 0, 1);
    ASSERT_EQ(pixels.Width(), 640u);
    ASSERT_EQ(pixels.Height(), 480u);

    double share[kKinds] = {};
    for (uint32_t y = 0; y < pixels.Height(); ++y)
        for (uint32_t x = 0; x < pixels.Width(); ++x) share[Classify(pixels.At(x, y))] += 1.0;
    for (double& s : share) s /= static_cast<double>(pixels.Width() * pixels.Height());
    const std::string shares = "sky " + std::to_string(share[kSky]) + ", grass " + std::to_string(share[kGrass]) +
                               ", sand " + std::to_string(share[kSand]) + ", rock " + std::to_string(share[kRock]) +
                               ", other " + std::to_string(share[kOther]);
    SCOPED_TRACE(shares);
    EXPECT_NEAR(share[kSky], 0.54, 0.08);
    EXPECT_NEAR(share[kGrass], 0.34, 0.10);
    EXPECT_NEAR(share[kSand], 0.05, 0.04);
    EXPECT_NEAR(share[kRock], 0.05, 0.04);
    EXPECT_LT(share[kOther], 0.10);
    EXPECT_EQ(LandOnTheEdges(pixels), 0u) << "the whole map lies inside the picture";
}

// A described map's patches lie in the middle of its grid (columns 14-17,
// rows 7-10): the camera frames them, not the grid's first corner, and the
// picture goes to "terrain.png" in the working folder when no --out is given.
TEST(gfxdemoTerrain, FramesADescribedMapsPatchesWhereverTheyLie) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "gfxdemo-small";
    fs::create_directories(folder);
    const fs::path map = folder / "small.map";
    const ToolRunResult made =
        RunTool("mkmap", "--from '" KESTRION_TEST_DATA_DIR "/maps/small.xml' --out '" + map.string() + "' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const ToolRunResult drawn = RunTool("gfxdemo", "--headless --map small.map 2>&1");
    fs::current_path(previous);
    if (drawn.out.find("no OpenGL") != std::string::npos) GTEST_SKIP() << drawn.out;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    EXPECT_NE(drawn.out.find("16 of 16 patches drawn"), std::string::npos) << drawn.out;

    std::ifstream in(folder / "terrain.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> image;
    ASSERT_EQ(gfx9::ImageFile::Decode(png.data(), png.size(), &image), gfx9::D3D_OK);
    const gfx9::ImageBgra pixels = image->DecodeLevel(0, 0, 1);
    uint32_t sky = 0;
    for (uint32_t y = 0; y < pixels.Height(); ++y)
        for (uint32_t x = 0; x < pixels.Width(); ++x) sky += Classify(pixels.At(x, y)) == kSky;
    EXPECT_LT(sky, pixels.Width() * pixels.Height() * 3 / 4) << "the land fills the picture's middle";
    EXPECT_EQ(LandOnTheEdges(pixels), 0u) << "the whole map lies inside the picture";
    EXPECT_NE(Classify(pixels.At(pixels.Width() / 2, pixels.Height() / 2)), kSky) << "land in the middle";
}

}  // namespace
