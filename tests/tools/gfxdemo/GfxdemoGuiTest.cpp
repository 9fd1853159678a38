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

int Red(gfx9::D3DCOLOR colour) { return static_cast<int>((colour >> 16) & 0xFF); }
int Green(gfx9::D3DCOLOR colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int Blue(gfx9::D3DCOLOR colour) { return static_cast<int>(colour & 0xFF); }

// tests/data/gui/guidemo.xnt at 640 x 480 with the pointer in the middle: an
// amber picture at the top left, the grey button under the pointer lit
// (brightness 1.3), the other grey button at its normal brightness.
TEST(gfxdemo_gui, DrawsASceneWithTheButtonUnderThePointerLit) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "gfxdemo-gui";
    fs::create_directories(folder);
    const fs::path out = folder / "gui.png";
    const std::string entities = std::string(KESTRION_TEST_DATA_DIR) + "/gui";
    const ToolRunResult drawn = RunTool("gfxdemo", "--headless --entities '" + entities +
                                                       "' --scene guidemo --cursor 320 240 --out '" + out.string() +
                                                       "' 2>&1");
    if (drawn.out.find("no OpenGL") != std::string::npos) GTEST_SKIP() << drawn.out;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    EXPECT_NE(drawn.out.find("scene guidemo with 3 elements"), std::string::npos) << drawn.out;

    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> image;
    ASSERT_EQ(gfx9::ImageFile::Decode(png.data(), png.size(), &image), gfx9::D3D_OK);
    const gfx9::ImageBgra pixels = image->DecodeLevel(0, 0, 1);
    ASSERT_EQ(pixels.Width(), 640u);
    ASSERT_EQ(pixels.Height(), 480u);

    const gfx9::D3DCOLOR picture = pixels.At(120, 96);
    EXPECT_GT(Red(picture), Blue(picture) + 80) << std::hex << picture;
    const gfx9::D3DCOLOR lit = pixels.At(336, 240);
    const gfx9::D3DCOLOR normal = pixels.At(528, 384);
    EXPECT_NEAR(Green(normal), 128, 3) << std::hex << normal;
    EXPECT_NEAR(Green(lit), 166, 4) << std::hex << lit;
    EXPECT_EQ(Red(lit), Blue(lit));
}

}  // namespace
