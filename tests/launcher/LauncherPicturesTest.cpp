/*
 * Checks the pixels that the launcher presents. One test walks through the pages, saves each as a
 * PNG and looks for expected colours in chosen areas, mostly by counting pixels within a range so
 * that smoothed edges do no harm. The other passes the null window's picture to an SDL window and
 * compares what it reads back. Pixels are 32-bit words with alpha in the top byte, then red, green
 * and blue, and the mask 0xFFFFFF leaves the alpha out.
 */
#include "LauncherFixture.h"

#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "XDisplay.h"
#ifdef KESTRION_HAVE_SDL
#include "platform/sdl/SdlWindow.h"
#endif

namespace launchertest {
namespace {

class LauncherPictures : public LauncherTest {
protected:
    // The face the null window was given last, written where the tests'
    // pictures are kept after the run (build/test-pictures/launcher).
    ui::Canvas Shown(const std::string& name) {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        // An ASSERT cannot be used here, because it returns without a value and this function has
        // to return a canvas.
        EXPECT_TRUE(Window().ReadPresentedPixels(pixels, width, height));
        ui::Canvas canvas(width, height);
        canvas.Pixels() = pixels;
        gfx9::ImageBgra image(width, height);
        // Four bytes per pixel. On a little-endian machine a word with alpha on top lies in memory
        // as blue, green, red, alpha, so the picture is copied whole without reordering.
        std::memcpy(image.Data(), pixels.data(), pixels.size() * 4);
        const std::vector<uint8_t> png = gfx9::WritePng(image, false);
        const std::filesystem::path folder = KESTRION_TEST_PICTURES_DIR;
        std::filesystem::create_directories(folder);
        WriteWhole(folder / (name + ".png"), std::string(png.begin(), png.end()));
        return canvas;
    }
    static uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
    static uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
    static uint32_t Blue(uint32_t p) { return p & 0xFF; }
};

TEST_F(LauncherPictures, TheFourPagesAsTheNullWindowShowsThem) {
    KVLDialogue& dialogue = Start();
    const ui::Canvas main = Shown("main");
    // The background where no control is, the picture's own pixel.
    EXPECT_EQ(main.Pixel(600, 300) & 0xFFFFFF, dialogue.Background().Pixels().Pixel(600, 300) & 0xFFFFFF);
    // The Play button: bronze at its centre's ring, its text in cream.
    const ui::Rect play = dialogue.ControlById(KVLDialogue::IDC_PLAY)->GetWindowRect();
    const uint32_t ring = main.Pixel(play.left + 8, (play.top + play.bottom) / 2);
    // The 40 is added to blue, not compared with red minus blue: the values are unsigned, and a
    // bluer pixel would wrap round to a huge difference and pass.
    EXPECT_GT(Red(ring), Blue(ring) + 40) << std::hex << ring;
    int cream = 0;
    // The margins of 20 and 10 keep the button's ring out of the count.
    for (int32_t y = play.top + 10; y < play.bottom - 10; ++y)
        for (int32_t x = play.left + 20; x < play.right - 20; ++x) {
            const uint32_t p = main.Pixel(x, y);
            // The upper limit on blue tells cream from white: 0xFFFFFF has blue 255 and is not
            // counted.
            if (Red(p) > 230 && Green(p) > 200 && Blue(p) > 110 && Blue(p) < 190) ++cream;
        }
    EXPECT_GT(cream, 20);
    // The title's bronze plate stands beside the button, not under it: the picture behind the
    // button is the sky.
    int plate = 0;
    // Reads the background picture itself, since in the presented one the button covers this area.
    for (int32_t y = play.top; y < play.bottom; ++y)
        for (int32_t x = play.left; x < play.right; ++x) {
            const uint32_t p = dialogue.Background().Pixels().Pixel(x, y);
            if (Red(p) > 120 && Red(p) > Blue(p) + 40) ++plate;
        }
    EXPECT_EQ(plate, 0) << "the title plate runs under the Play button";

    Command(KVLDialogue::IDC_OPTIONS);
    // The box is checked when Windowed is false. The setting is written directly, so the controls
    // have to be refreshed and the loop pumped before the picture shows it.
    dialogue.Settings().Windowed = false;
    dialogue.RefreshSettingsControls();
    Pump();
    const ui::Canvas graphics = Shown("graphics");
    const ui::Rect box = dialogue.ControlById(KVLDialogue::IDC_FULLSCREEN)->GetWindowRect();
    int green = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            const uint32_t p = graphics.Pixel(x, y);
            if (Green(p) > 150 && Red(p) < 120 && Blue(p) < 120) ++green;
        }
    EXPECT_GT(green, 5) << "the tick of the checked box";
    EXPECT_NE(graphics.Pixel(600, 60), main.Pixel(600, 60)) << "the settings pages have the sea";

    Command(KVLDialogue::IDC_ADVANCED);
    Shown("advanced");

    Command(KVLDialogue::IDC_SOUND_TAB);
    KVLDropDown& soundDetail = Get<KVLDropDown>(KVLDialogue::IDC_SOUND_DETAIL);
    // The open list is drawn into the dialog's picture, so it takes a Pump before Shown can catch
    // it.
    soundDetail.SendMessage(ui::CB_SHOWDROPDOWN, 1);
    Pump();
    const ui::Canvas sound = Shown("sound");
    ui::Rect list;
    ASSERT_TRUE(soundDetail.OverlayRect(list));
    // A list reaching below the dialog's height would be cut off, as it has no window of its own
    // to extend into.
    EXPECT_LE(list.bottom, static_cast<int32_t>(KVLDialogue::kHeight));
    // The list's rows are black or, for the hot one, white.
    const uint32_t row = sound.Pixel(list.left + 5, list.top + 4) & 0xFFFFFF;
    EXPECT_TRUE(row == 0 || row == 0xFFFFFF) << std::hex << row;
}

TEST_F(LauncherPictures, TheRealWindowShowsWhatTheNullCanvasHolds) {
#ifndef KESTRION_HAVE_SDL
    GTEST_SKIP() << "built without SDL";
#else
    REQUIRE_X_DISPLAY();
    Start();
    std::vector<uint32_t> canvas;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(Window().ReadPresentedPixels(canvas, width, height));
    plat::WindowDesc desc;
    desc.title = L"launcher test";
    // The window takes the null canvas's size, so that the same index means the same point in both
    // pictures.
    desc.width = width;
    desc.height = height;
    desc.openGL = false;
    desc.borderless = true;
    std::string why;
    std::unique_ptr<plat::SdlWindow> window = plat::SdlWindow::Create(desc, why);
    // A window that cannot be created skips the test with the reason given instead of failing it.
    if (!window) GTEST_SKIP() << why;
    window->PresentPixels(canvas.data(), width, height);
    std::vector<uint32_t> shown;
    uint32_t shownWidth = 0, shownHeight = 0;
    ASSERT_TRUE(window->ReadPresentedPixels(shown, shownWidth, shownHeight));
    // The sizes must match before the loop, which runs over shown and uses the same index in
    // canvas; a larger shown would read past canvas's end.
    ASSERT_EQ(shownWidth, width);
    ASSERT_EQ(shownHeight, height);
    int different = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] & 0xFFFFFF) != (canvas[i] & 0xFFFFFF)) ++different;
    EXPECT_EQ(different, 0);
#endif
}

}  // namespace
}  // namespace launchertest
