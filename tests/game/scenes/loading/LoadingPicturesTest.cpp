// The running game's first pictures: the program off screen
// (KESTRION_BACKEND=offscreen) writes the last frame it presented
// (KESTRION_CAPTURE): the splash fades in over the first two seconds, then
// the progress bar widens over it as the load steps run; with a campaign
// named, the game scene follows with the world under its interface.
// Skipped where OpenGL through EGL is not available.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SmallScreenSettings.h"
#include "ToolRun.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/gl/GlBackend.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

Rgb At(const gfx9::ImageBgra& image, float u, float v) {
    const gfx9::D3DCOLOR c = image.At(static_cast<uint32_t>(u * static_cast<float>(image.Width() - 1)),
                                      static_cast<uint32_t>(v * static_cast<float>(image.Height() - 1)));
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

class LoadingPictures : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gfx9::Direct3D* d3d = gfx9::gl::CreateDirect3D(&why);
        if (!d3d) GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
        d3d->Release();
        root = fs::path(KESTRION_TEST_HOME) / "loadingpictures";
        const fs::path settings = root / "user" / "Kestrion" / "Kestrion" / "Settings.xml";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << kvtest::kSmallScreenSettings;
    }

    // The picture of the program's last frame after that many frames, the
    // program given the argument when there is one.
    std::optional<gfx9::ImageBgra> Run(int frames, const std::string& argument = std::string()) {
        const fs::path picture = root / ("frame" + std::to_string(frames) + (argument.empty() ? "" : "-game") + ".png");
        fs::remove(picture);
        const std::string command = "cd " + fs::path(KESTRION_PROGRAM).parent_path().string() +
                                    " && LIBGL_ALWAYS_SOFTWARE=1 KESTRION_BACKEND=offscreen KESTRION_FRAMES=" +
                                    std::to_string(frames) + " KESTRION_CAPTURE=" + picture.string() +
                                    " KESTRION_USER_DIR=" + (root / "user").string() +
                                    " KESTRION_COMMON_DIR=" + (root / "common").string() + " ./kestrion" +
                                    (argument.empty() ? "" : " '" + argument + "'") + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return std::nullopt;
        char chunk[512];
        output.clear();
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
        const int status = pclose(pipe);
        EXPECT_EQ(0, WEXITSTATUS(status)) << command;
        std::ifstream in(picture, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<gfx9::ImageFile> image;
        if (png.empty() || gfx9::ImageFile::Decode(png.data(), png.size(), &image) != gfx9::D3D_OK) return std::nullopt;
        return image->DecodeLevel(0, 0, 1);
    }

    fs::path root;
    std::string output;  // the last run's standard output and error
};

// Pixels of the progress bar's bright bronze along its row.
int BarWidth(const gfx9::ImageBgra& image) {
    int width = 0;
    const uint32_t y = static_cast<uint32_t>(0.9325f * static_cast<float>(image.Height()));
    for (uint32_t x = 0; x < image.Width(); ++x) {
        const gfx9::D3DCOLOR c = image.At(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        width += r > 170 && g > 130 && b > 60 && r > b + 50;
    }
    return width;
}

TEST_F(LoadingPictures, TheFirstSplashFadesInAndTheBarGrowsWhileTheStepsRun) {
    const std::optional<gfx9::ImageBgra> early = Run(20);
    const std::optional<gfx9::ImageBgra> late = Run(130);
    const std::optional<gfx9::ImageBgra> later = Run(145);
    ASSERT_TRUE(early && late && later);
    // The sunrise splash: a pale sun low in the middle, orange sky above, dark sea below.
    const Rgb sun = At(*late, 0.5f, 0.55f), sky = At(*late, 0.1f, 0.1f), sea = At(*late, 0.5f, 0.95f);
    SCOPED_TRACE("sun " + std::to_string(sun.r) + "," + std::to_string(sun.g) + "," + std::to_string(sun.b));
    EXPECT_GT(sun.r, 180);
    EXPECT_GT(sun.g, 150);
    EXPECT_GT(sky.r, sky.g);
    EXPECT_GT(sky.g, sky.b);
    EXPECT_GT(sky.r, 150);
    EXPECT_LT(sea.r + sea.g + sea.b, 150);
    // A sixth of the way in, the same sun is much fainter.
    const Rgb faint = At(*early, 0.5f, 0.55f);
    EXPECT_LT(faint.r * 3, sun.r) << faint.r;
    // The steps run one a frame under the splash: the bar, drawn over it, widens.
    EXPECT_EQ(0, BarWidth(*early));
    EXPECT_EQ(late->Width(), 800u) << "the settings' resolution";
    EXPECT_GT(BarWidth(*later), BarWidth(*late) + 8) << BarWidth(*late) << " then " << BarWidth(*later);
}

// With the demo campaign named there is no title menu: once the steps are
// done the game scene opens at the campaign's view, and the world fills the
// screen above the interface's bottom band.
TEST_F(LoadingPictures, TheNamedCampaignOpensOnTheWorldUnderTheInterface) {
    const std::optional<gfx9::ImageBgra> game = Run(400, "resources\\entities\\campaigns\\corvane.xml");
    ASSERT_TRUE(game);
    int clear = 0, grass = 0, total = 0;
    // Above the band, away from the corner panels and the HUD buttons along the top.
    for (uint32_t y = game->Height() / 10; y < game->Height() * 7 / 10; y += 4)
        for (uint32_t x = game->Width() / 5; x < game->Width() * 4 / 5; x += 4) {
            const gfx9::D3DCOLOR c = game->At(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            clear += (c & 0xFFFFFF) == 0;
            grass += g > r + 20 && g > b + 20;
            ++total;
        }
    EXPECT_EQ(0, clear);
    EXPECT_GT(grass * 2, total) << "the west fields fill the view: " << grass << " of " << total;
}

// A start to the title menu says nothing of the engine's own workings on the
// player's terminal: no developer's note of a page type, no type that two
// files define (or one file read twice), no driver note of how a buffer is
// updated; the notes the game prints are whole lines.
TEST_F(LoadingPictures, AStartToTheMenuLeavesNoEngineNotesOnTheTerminal) {
    ASSERT_TRUE(Run(400));
    for (const char* noise : {"TODO: Deprecate page layouts", "Entity type defined twice", "glBufferSubData",
                              "Stopping Inertia rotate", "Done\nEntity", "...Entity type"})
        EXPECT_EQ(output.find(noise), std::string::npos) << noise << "\n" << output;
    EXPECT_NE(output.find("kestrion: running headless"), std::string::npos) << output;
}

}  // namespace
