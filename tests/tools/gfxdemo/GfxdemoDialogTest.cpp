// gfxdemo --dialog: the game scene's dialog manager opens a dialog over the
// demo world before the frames. The picture is compared with the bare game
// scene's: what changed is the dialog, and a message window alone stands in
// the middle of the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "ToolRun.h"
#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemodialog {

using Picture = gfxdemopictures::World;

// The game scene over the demo world at 320 × 240, with the extra arguments.
Picture DrawGameScene(const std::string& name, const std::string& arguments) {
    return gfxdemopictures::DrawWorld("dialog-" + name, "--scene KVGameScene --size 320x240 " + arguments);
}

// The smallest rectangle holding every pixel that differs between the pictures.
struct Changed {
    int  left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

Changed Difference(const gfx9::ImageBgra& a, const gfx9::ImageBgra& b) {
    Changed box{static_cast<int>(a.Width()), static_cast<int>(a.Height()), -1, -1};
    for (uint32_t y = 0; y < a.Height(); ++y)
        for (uint32_t x = 0; x < a.Width(); ++x) {
            if ((a.At(x, y) & 0xFFFFFF) == (b.At(x, y) & 0xFFFFFF)) continue;
            box.left = std::min(box.left, static_cast<int>(x));
            box.top = std::min(box.top, static_cast<int>(y));
            box.right = std::max(box.right, static_cast<int>(x));
            box.bottom = std::max(box.bottom, static_cast<int>(y));
        }
    return box;
}

TEST(gfxdemoDialog, AMessageAloneStandsCentredOverTheGameScene) {
    const Picture bare = DrawGameScene("bare", "");
    if (bare.NoOpenGL()) GTEST_SKIP() << bare.run.out;
    ASSERT_EQ(bare.run.exitCode, 0) << bare.run.out;
    const Picture message = DrawGameScene("message", "--dialog message");
    ASSERT_EQ(message.run.exitCode, 0) << message.run.out;
    ASSERT_TRUE(bare.pixels && message.pixels);

    const Changed box = Difference(*bare.pixels, *message.pixels);
    ASSERT_FALSE(box.Empty()) << "the message window is drawn";
    // 0.6 of the screen height wide: 144 pixels, centred across (88 to 231) and down.
    EXPECT_NEAR(box.right - box.left + 1, 144, 2);
    EXPECT_NEAR(box.left, 320 - 1 - box.right, 2) << box.left << " to " << box.right;
    EXPECT_NEAR(box.top, 240 - 1 - box.bottom, 2) << box.top << " to " << box.bottom;
    EXPECT_LT(box.bottom - box.top + 1, 240 / 2) << "a short message: a short window";
}

TEST(gfxdemoDialog, TheDiplomacyWindowOpensHalfAScreenHeightWide) {
    const Picture bare = DrawGameScene("bare", "");
    if (bare.NoOpenGL()) GTEST_SKIP() << bare.run.out;
    ASSERT_EQ(bare.run.exitCode, 0) << bare.run.out;
    const Picture diplomacy = DrawGameScene("diplomacy", "--dialog diplomacy");
    ASSERT_EQ(diplomacy.run.exitCode, 0) << diplomacy.run.out;
    ASSERT_TRUE(bare.pixels && diplomacy.pixels);

    const Changed box = Difference(*bare.pixels, *diplomacy.pixels);
    ASSERT_FALSE(box.Empty()) << "the window is drawn";
    // The type's 0.5 of the screen height: 120 pixels, on the left half (the demo meets no faction, so it lists none).
    EXPECT_NEAR(box.right - box.left + 1, 120, 2);
    EXPECT_LT(box.right, 320 / 2);
}

// The asset list opens in its place in the row: at the row's left margin and top, 0.675 high and
// as wide as the screen is high (1.0). Until the data set gives the asset list its window the
// run stops with the entity manager's error and the case waits for it.
TEST(gfxdemoDialog, TheAssetListStandsInItsPlaceInTheRow) {
    const Picture bare = DrawGameScene("bare-row", "");
    if (bare.NoOpenGL()) GTEST_SKIP() << bare.run.out;
    ASSERT_EQ(bare.run.exitCode, 0) << bare.run.out;
    const Picture assets = DrawGameScene("assets", "--dialog assets");
    if (assets.run.exitCode == 1 && assets.run.out.find("not found: KVAssetList") != std::string::npos)
        GTEST_SKIP() << "the data set has no asset list window yet";
    ASSERT_EQ(assets.run.exitCode, 0) << assets.run.out;
    ASSERT_TRUE(bare.pixels && assets.pixels);
    const Changed box = Difference(*bare.pixels, *assets.pixels);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.left, 0.06 * 240, 3);
    EXPECT_NEAR(box.top, 0.11 * 240, 3);
    EXPECT_LE(box.right, (0.06 + 1.0) * 240 + 2);
    EXPECT_LE(box.bottom, (0.11 + 0.675) * 240 + 2);
    // Its rows run on past the dialog's right edge: the table's scroll bar lies along the bottom,
    // a row of the bar's light bronze thumb over at least a quarter of the width.
    const auto thumb = [](gfx9::D3DCOLOR c) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return r > 170 && g > 120 && r > b + 60 && g > b + 20;
    };
    int widest = 0;
    for (int y = box.top + (box.bottom - box.top) / 2; y <= box.bottom; ++y) {
        int run = 0;
        for (int x = box.left; x <= box.right; ++x) run += thumb(assets.pixels->At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
        widest = std::max(widest, run);
    }
    EXPECT_GT(widest, (box.right - box.left) / 4) << "no scroll bar under the table";
}

// The encyclopedia (its home article), the quest log and the level-up window of the demo general,
// each alone: drawn at the row's left margin, below the select bar.
TEST(gfxdemoDialog, TheEncyclopediaTheQuestLogAndTheGeneralsSkillsOpenInTheRow) {
    const Picture bare = DrawGameScene("bare-windows", "");
    if (bare.NoOpenGL()) GTEST_SKIP() << bare.run.out;
    ASSERT_EQ(bare.run.exitCode, 0) << bare.run.out;
    // The general is chosen with the camera where it was, so the world behind the window is the bare one's.
    const Picture general = DrawGameScene("general", "--select 65540");
    ASSERT_EQ(general.run.exitCode, 0) << general.run.out;
    for (const auto& [dialog, extra, plain] : {std::tuple{"pedia", "", &bare}, std::tuple{"questlog", "", &bare},
                                               std::tuple{"skills", " --select 65540", &general}}) {
        SCOPED_TRACE(dialog);
        const Picture opened = DrawGameScene(dialog, std::string("--dialog ") + dialog + extra);
        ASSERT_EQ(opened.run.exitCode, 0) << opened.run.out;
        ASSERT_TRUE(plain->pixels && opened.pixels);
        const Changed box = Difference(*plain->pixels, *opened.pixels);
        ASSERT_FALSE(box.Empty()) << "the window is drawn";
        // The quest log has no background: its first pixels are its title's, a little inside.
        EXPECT_GE(box.left, 0.06 * 240 - 2) << box.left;
        EXPECT_LE(box.left, 0.06 * 240 + 10) << box.left;
        EXPECT_GE(box.top, 0.06 * 240 - 2) << box.top;
        EXPECT_LE(box.bottom, (0.11 + 0.675) * 240 + 2) << box.bottom;
    }
}

// "New campaign" of the title menu opens the campaign chooser over it: its bronze frame stands
// across the middle of the screen, where the menu alone shows the slideshow.
TEST(gfxdemoDialog, TheTitleMenusNewCampaignOpensTheChooser) {
    const Picture chooser = DrawGameScene("chooser", "--title --page new --frames 10");
    if (chooser.NoOpenGL()) GTEST_SKIP() << chooser.run.out;
    ASSERT_EQ(chooser.run.exitCode, 0) << chooser.run.out;
    ASSERT_TRUE(chooser.pixels);
    const auto bronze = [](gfx9::D3DCOLOR c) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return r > 90 && r > g && g > b + 20;
    };
    // A column of the frame: bronze over most of the screen's height.
    const int height = static_cast<int>(chooser.pixels->Height());
    int best = 0;
    int frameLeft = -1;
    for (uint32_t x = 0; x < chooser.pixels->Width() / 2; ++x) {
        int run = 0;
        for (uint32_t y = 0; y < chooser.pixels->Height(); ++y) run += bronze(chooser.pixels->At(x, y));
        best = std::max(best, run);
        if (frameLeft < 0 && run > height * 3 / 4) frameLeft = static_cast<int>(x);
    }
    EXPECT_GT(best, height * 3 / 4) << best;
    // The menu's links stay shown beside it, ending 0.45 screen heights from the left: on this 4:3
    // screen a centred chooser would stand over them.
    EXPECT_GE(frameLeft, height * 45 / 100 - 1) << "the chooser's frame starts at x " << frameLeft;
}

TEST(gfxdemoDialog, RefusesAnUnknownDialogAndADialogWithoutTheGameScene) {
    for (const char* arguments : {"--headless --world --scene KVGameScene --dialog nosuch",
                                  "--headless --world --dialog message", "--headless --dialog message"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunTool("gfxdemo", std::string(arguments) + " 2>&1").exitCode, 2);
    }
}

}  // namespace gfxdemodialog
