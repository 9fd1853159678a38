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

// What gfxdemo drew with the arguments (the entity folder tests/data/gui as
// ENTITIES, the picture written under the test home): its output, and the
// 640 x 480 picture when it drew one.
struct Drawn {
    ToolRunResult                  run;
    std::optional<gfx9::ImageBgra> pixels;
    bool NoOpenGL() const { return run.out.find("no OpenGL") != std::string::npos; }
};

Drawn DrawWithGfxdemo(const std::string& name, const std::string& arguments) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / ("gfxdemo-" + name);
    fs::create_directories(folder);
    const fs::path out = folder / (name + ".png");
    std::string line = arguments;
    const std::string entities = std::string(KESTRION_TEST_DATA_DIR) + "/gui";
    for (std::size_t at; (at = line.find("ENTITIES")) != std::string::npos;) line.replace(at, 8, entities);
    Drawn drawn{RunTool("gfxdemo", "--headless " + line + " --out '" + out.string() + "' 2>&1"), std::nullopt};
    if (drawn.run.exitCode != 0) return drawn;
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<gfx9::ImageFile> image;
    if (gfx9::ImageFile::Decode(png.data(), png.size(), &image) == gfx9::D3D_OK) drawn.pixels = image->DecodeLevel(0, 0, 1);
    return drawn;
}

// tests/data/gui/guidemo.xnt at 640 x 480 with the pointer in the middle: an
// amber picture at the top left, the grey button under the pointer lit
// (brightness 1.3), the other grey button at its normal brightness.
TEST(gfxdemo_gui, DrawsASceneWithTheButtonUnderThePointerLit) {
    const Drawn drawn = DrawWithGfxdemo("gui", "--entities 'ENTITIES' --scene guidemo --cursor 320 240");
    if (drawn.NoOpenGL()) GTEST_SKIP() << drawn.run.out;
    ASSERT_EQ(drawn.run.exitCode, 0) << drawn.run.out;
    EXPECT_NE(drawn.run.out.find("scene guidemo with 5 elements"), std::string::npos) << drawn.run.out;
    ASSERT_TRUE(drawn.pixels && drawn.pixels->Width() == 640u && drawn.pixels->Height() == 480u);
    const gfx9::ImageBgra& pixels = *drawn.pixels;

    const gfx9::D3DCOLOR picture = pixels.At(120, 96);
    EXPECT_GT(Red(picture), Blue(picture) + 80) << std::hex << picture;
    const gfx9::D3DCOLOR lit = pixels.At(336, 240);
    const gfx9::D3DCOLOR normal = pixels.At(528, 384);
    EXPECT_NEAR(Green(normal), 128, 3) << std::hex << normal;
    EXPECT_NEAR(Green(lit), 166, 4) << std::hex << lit;
    EXPECT_EQ(Red(lit), Blue(lit));
}

// The first row below 150 where the box's slate panel ends, down its right side (x 505); 0 when it never does.
unsigned FindBoxBottom(const gfx9::ImageBgra& pixels) {
    for (unsigned y = 150; y < pixels.Height(); ++y) {
        const gfx9::D3DCOLOR colour = pixels.At(505, y);
        if (!(Blue(colour) > Red(colour) + 25)) return y;
    }
    return 0;
}

// How many pixels of the rectangle (left, top, right, bottom; right and bottom
// excluded) have red at or above the floor: the white lines and the amber links
// on the dark panels, whose red stays below 60.
int BrightPixels(const gfx9::ImageBgra& pixels, unsigned left, unsigned top, unsigned right, unsigned bottom,
                 int floor) {
    int count = 0;
    for (unsigned y = top; y < bottom; ++y)
        for (unsigned x = left; x < right; ++x) {
            const gfx9::D3DCOLOR colour = pixels.At(x, y);
            if (Red(colour) >= floor) ++count;
        }
    return count;
}

// The console demo: tests/data/gui/console_demo.gsc over guidemo. The console
// (data/resources/data/guiboxes.xnt) covers the top 0.4 of the screen, pixels
// 0-192 down; the message box is 0.8 wide, centred (pixels 128-512 across),
// from 0.3 down (144) with its links in the bottom 0.08 of its height; the
// scene's framed page keeps its corner at (24, 264).
TEST(gfxdemo_gui, ConsoleDemoShowsThePageTheConsoleLinesAndTheQuestionOverThem) {
    const Drawn drawn = DrawWithGfxdemo(
        "console", "--entities 'ENTITIES' --scene guidemo --script 'ENTITIES/console_demo.gsc' --frames 30");
    if (drawn.NoOpenGL()) GTEST_SKIP() << drawn.run.out;
    ASSERT_EQ(drawn.run.exitCode, 0) << drawn.run.out;
    ASSERT_TRUE(drawn.pixels && drawn.pixels->Width() == 640u && drawn.pixels->Height() == 480u);
    const gfx9::ImageBgra& pixels = *drawn.pixels;

    // The frame's corner patch: the grey of its texture.
    const gfx9::D3DCOLOR corner = pixels.At(27, 267);
    EXPECT_NEAR(Green(corner), 128, 4) << std::hex << corner;
    EXPECT_EQ(Red(corner), Blue(corner)) << std::hex << corner;

    // The console's panel (dark green-grey) with its light lines of text.
    const gfx9::D3DCOLOR consolePanel = pixels.At(630, 170);
    EXPECT_LT(Red(consolePanel), 40) << std::hex << consolePanel;
    EXPECT_GT(Green(consolePanel), Red(consolePanel)) << std::hex << consolePanel;
    // Right of the amber picture, which shows through the panel.
    EXPECT_GT(BrightPixels(pixels, 240, 0, 640, 120, 160), 50) << "the console's lines";

    // The box's panel (slate blue) over the console and the button, its link row holding text.
    const gfx9::D3DCOLOR boxPanel = pixels.At(500, 150);
    EXPECT_GT(Blue(boxPanel), Red(boxPanel) + 25) << std::hex << boxPanel;
    const unsigned boxBottom = FindBoxBottom(pixels);
    ASSERT_GT(boxBottom, 180u) << "the box's lower edge";
    EXPECT_GT(BrightPixels(pixels, 136, boxBottom - 36, 504, boxBottom, 160), 20) << "the Yes and No links";
}

}  // namespace
