// gfxdemo --world --scene KVGameScene: the game scene's interface over the demo world, a brigade
// chosen with --select, and the title menu with --title. The pictures are checked by coarse
// colour tests in the places the scene's layout gives (the band of the bottom fifth, the
// mini-map's rectangle in its left corner, the middle where the camera looks at the brigade).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemogame {

using gfxdemopictures::Blue;
using gfxdemopictures::DrawWorld;
using gfxdemopictures::Green;
using gfxdemopictures::IsClear;
using gfxdemopictures::IsLineRed;
using gfxdemopictures::IsMapField;
using gfxdemopictures::IsMapRidge;
using gfxdemopictures::IsParchment;
using gfxdemopictures::IsWater;
using gfxdemopictures::kData;
using gfxdemopictures::Red;
using gfxdemopictures::World;

// The hoplites of the demo campaign stand at (40, 60); the camera looks down at them.
const std::string kHoplites = "--scene KVGameScene --look 40 60 --zoom 8 --heading 0 --size 640x480";

// The mini-map's rectangle on a 4:3 screen, as fractions of the picture: left 0.0078125,
// top 0.8125, 0.20625 by 0.175 scene units of a scene 4/3 wide and 1 high (a little inside).
constexpr double kMiniLeft = 0.0078125 * 3 / 4 + 0.01, kMiniRight = (0.0078125 + 0.20625) * 3 / 4 - 0.01;
constexpr double kMiniTop = 0.8125 + 0.01, kMiniBottom = 0.9875 - 0.01;

bool IsBronze(gfx9::D3DCOLOR c) { return Red(c) > Green(c) + 20 && Green(c) > Blue(c) + 20 && Red(c) > 120; }
// The footprints' "clrselectfriendly" (0.25, 0.85, 0.3) through the marker atlas over the grass: a
// purer green than the lit grass has anywhere in the view.
bool IsFootprint(gfx9::D3DCOLOR c) { return Green(c) > 100 && Green(c) > 2 * Red(c) && 2 * Green(c) > 5 * Blue(c); }
bool IsMenuLink(gfx9::D3DCOLOR c) { return Red(c) > 200 && Green(c) > 120 && Blue(c) < 80; }
bool IsWhiteText(gfx9::D3DCOLOR c) { return Red(c) > 180 && Green(c) > 180 && Blue(c) > 180; }
bool IsDark(gfx9::D3DCOLOR c) { return Red(c) + Green(c) + Blue(c) < 120; }

// The band below the world (from 0.8 of the height down): the bronze frame along its top edge and
// dark panels inside, not the grass the world shows above it.
TEST(gfxdemoGame, TheGameSceneDrawsItsBottomBandOverTheWorld) {
    const World game = DrawWorld("band", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(game);
    ASSERT_EQ(game.run.exitCode, 0) << game.run.out;
    ASSERT_TRUE(game.pixels) << game.run.out;
    EXPECT_GT(game.ShareIn(IsBronze, 0.0, 0.801, 1.0, 0.811), 0.5) << "no frame along the band's top";
    EXPECT_GT(game.ShareIn(IsDark, 0.35, 0.85, 0.75, 0.97), 0.5) << "no dark panel in the middle of the band";
    // The details panel's title line names the selected hoplites in light letters on that panel
    // (left 0.41 and top 0.814 scene units of a scene 4/3 wide): the line takes no clicks, and
    // disabled, it must not be drawn black.
    const auto letters = [](gfx9::D3DCOLOR c) { return IsWhiteText(c) || IsMenuLink(c); };
    EXPECT_GT(game.ShareIn(+letters, 0.41 * 3 / 4, 0.814, 0.61 * 3 / 4, 0.845), 0.01) << "no title over the details";
    // Its rows show their icons and gauges, placed in the scene's own units: the men's gauge is
    // the green bar under their count.
    const auto gauge = [](gfx9::D3DCOLOR c) { return Green(c) > 150 && Red(c) < 130 && Blue(c) < 110; };
    EXPECT_GT(game.ShareIn(+gauge, 0.3, 0.84, 0.9, 0.9), 0.002) << "the details rows show no gauge";
    // The grass left of the hoplites, whose bronze-brown skins start at 0.28 of the width.
    EXPECT_EQ(game.ShareIn(IsBronze, 0.05, 0.1, 0.25, 0.5), 0.0) << "the world shows the frame's colour";
    EXPECT_EQ(game.ShareIn(IsDark, 0.05, 0.1, 0.25, 0.5), 0.0) << "the world shows the panels' colour";
}

// The mini-map shows the strategy map's painting of the demo world: its fields, the ridge and
// the lake, in the rectangle that the scene's own frame leaves for it.
TEST(gfxdemoGame, TheMiniMapShowsTheStrategyMapsColours) {
    for (const char* select : {"", " --select 65536"}) {
        SCOPED_TRACE(select);
        const World game = DrawWorld("minimap", kHoplites + select + " --frames 3");
        SKIP_WITHOUT_OPENGL(game);
        ASSERT_TRUE(game.pixels) << game.run.out;
        EXPECT_GT(game.ShareIn(IsMapField, kMiniLeft, kMiniTop, kMiniRight, kMiniBottom), 0.15);
        EXPECT_GT(game.ShareIn(IsMapRidge, kMiniLeft, kMiniTop, kMiniRight, kMiniBottom), 0.05);
        EXPECT_GT(game.ShareIn(IsWater, kMiniLeft, kMiniTop, kMiniRight, kMiniBottom), 0.03);
    }
}

// The selected hoplites stand on footprints in "clrselectfriendly" around the middle of the
// view (the men hide most of them: what shows are the row ends and the ground in front of the
// near row, below the middle); the same view without a selection has none. Two minutes of frames (past the point where
// the program's own loading scene would load the world a second time) change nothing.
TEST(gfxdemoGame, SelectedBrigadesStandOnFootprints) {
    const World selected = DrawWorld("footprints", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(selected);
    const World plain = DrawWorld("nofootprints", kHoplites + " --frames 10");
    const World later = DrawWorld("footprintslater", kHoplites + " --select 65536 --frames 130");
    ASSERT_TRUE(selected.pixels && plain.pixels) << selected.run.out << plain.run.out;
    ASSERT_EQ(later.run.exitCode, 0) << later.run.out;
    ASSERT_TRUE(later.pixels) << later.run.out;
    EXPECT_GT(selected.ShareIn(IsFootprint, 0.25, 0.45, 0.75, 0.65), 0.02);
    EXPECT_EQ(selected.ShareIn(IsFootprint, 0.0, 0.0, 1.0, 0.3), 0.0) << "footprints away from the brigade";
    EXPECT_EQ(plain.Share(IsFootprint), 0.0);
    EXPECT_GT(later.ShareIn(IsFootprint, 0.25, 0.45, 0.75, 0.65), 0.02);
}

// The selected hoplites' formation is framed on the ground: the outline shader reads the frame out
// of the marker atlas in its white vertex colour, a near-white line over the grass around the
// soldiers' two rows. The brigade faces away from the camera and its men stand taller than the
// formation is deep, so the frame's front edge and the dots at their places are behind them; its
// left and right ends and its back edge, in front of the near row, show. Without a selection no
// frame is drawn and nothing near-white shows there.
bool IsOutline(gfx9::D3DCOLOR c) { return Red(c) > 170 && Green(c) > 170 && Blue(c) > 150; }
TEST(gfxdemoGame, TheSelectedBrigadesFormationIsOutlinedOnTheGround) {
    // Without the selection the pointer rests away from the brigade: over it, the rollover's faction
    // shield would show beside the soldiers in the outline's colours.
    const World selected = DrawWorld("outline", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(selected);
    const World plain = DrawWorld("nooutline", kHoplites + " --cursor 600 150 --frames 10");
    ASSERT_TRUE(selected.pixels && plain.pixels) << selected.run.out << plain.run.out;
    struct Edge {
        const char* name;
        double      left, top, right, bottom;
    };
    for (const Edge& e : {Edge{"left", 0.29, 0.54, 0.33, 0.58}, Edge{"right", 0.67, 0.54, 0.71, 0.58},
                          Edge{"back", 0.38, 0.575, 0.62, 0.6}}) {
        SCOPED_TRACE(e.name);
        EXPECT_GT(selected.ShareIn(IsOutline, e.left, e.top, e.right, e.bottom), 0.02);
        EXPECT_EQ(plain.ShareIn(IsOutline, e.left, e.top, e.right, e.bottom), 0.0);
    }
    EXPECT_EQ(plain.ShareIn(IsOutline, 0.25, 0.4, 0.75, 0.65), 0.0);
    EXPECT_EQ(selected.ShareIn(IsOutline, 0.1, 0.1, 0.65, 0.38), 0.0) << "outline away from the brigade";
}

// The README's picture of the selected hoplites, as the first frame shows them from afar: the
// soldiers stand in their formation's frame in their own colours (brown skin, a faction-coloured
// tunic; darker than the bronze rim of the general's round marker below the brigade), none beside
// it. The frame is found from its near-white line; the men rise above it (they are taller than
// the frame is deep) and hide its far part, so a man's skin counts as his frame's when it lies
// above the frame's near edge, between its ends (the shields of the men at the row's ends reach
// out over them by less than half a man's place).
bool IsSkin(gfx9::D3DCOLOR c) { return Red(c) > Green(c) + 20 && Green(c) > Blue(c) + 10 && Red(c) > 60 && Red(c) < 140; }
TEST(gfxdemoGame, TheHoplitesStandInTheirFrameFromTheFirstFrame) {
    const World far = DrawWorld("soldiers", "--scene KVGameScene --select 65536 --look 40 60 --zoom 20");
    SKIP_WITHOUT_OPENGL(far);
    ASSERT_EQ(far.run.exitCode, 0) << far.run.out;
    ASSERT_TRUE(far.pixels) << far.run.out;
    const gfx9::ImageBgra& image = *far.pixels;
    uint32_t left = image.Width(), top = image.Height(), right = 0, bottom = 0;
    for (uint32_t y = image.Height() * 2 / 5; y < image.Height() * 11 / 20; ++y)
        for (uint32_t x = image.Width() * 3 / 10; x < image.Width() * 7 / 10; ++x)
            if (IsOutline(image.At(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right) << "no frame";
    // Wider than deep: two rows of six.
    EXPECT_GT(right - left, 2 * (bottom - top)) << left << "-" << right << " by " << top << "-" << bottom;
    const uint32_t halfPlace = (right - left) / 12;
    uint32_t inside = 0, outside = 0;
    for (uint32_t y = image.Height() / 3; y < image.Height() * 11 / 20; ++y)
        for (uint32_t x = image.Width() / 5; x < image.Width() * 4 / 5; ++x) {
            if (!IsSkin(image.At(x, y))) continue;
            (x + halfPlace > left && x < right + halfPlace && y < bottom ? inside : outside) += 1;
        }
    // A pixel or more of most of the twelve: how many face the camera in the first frame turns
    // on the draws the map's other objects made before them.
    EXPECT_GE(inside, 10u);
    EXPECT_EQ(outside, 0u);
}

// The same pose with shadow maps on (the fixture settings with ShadowMap and a 2,048 map) and off:
// the hoplites cast their shadows on the ground around them, so many pixels of the band they stand
// in are darker with shadow maps than without, while the open ground above them, where nothing
// stands between it and the sun, is not. (The map's props cast no shadow-map shadow: only units and
// ground cover draw into the light's depth map, props and buildings shadow through volumes.)
TEST(gfxdemoGame, ShadowMapsDarkenTheGroundBesideTheHoplites) {
    const std::string pose = "--scene KVGameScene --look 40 60 --zoom 4 --heading 0 --select 65536 --size 640x480 --frames 10";
    const World off = DrawWorld("shadowsoff", pose);
    SKIP_WITHOUT_OPENGL(off);
    const World on = DrawWorld("shadowson", pose, "shadows.xml");
    ASSERT_EQ(on.run.exitCode, 0) << on.run.out;
    ASSERT_TRUE(off.pixels && on.pixels) << off.run.out << on.run.out;
    // The share of the rectangle's pixels at least 30 levels (of the three channels' sum) darker with shadows.
    const auto darkened = [&](double left, double top, double right, double bottom) {
        const auto x0 = static_cast<uint32_t>(left * 640), x1 = static_cast<uint32_t>(right * 640);
        const auto y0 = static_cast<uint32_t>(top * 480), y1 = static_cast<uint32_t>(bottom * 480);
        const auto sum = [](gfx9::D3DCOLOR c) { return Red(c) + Green(c) + Blue(c); };
        double count = 0.0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) count += sum(on.pixels->At(x, y)) + 30 < sum(off.pixels->At(x, y));
        return count / (static_cast<double>(x1 - x0) * (y1 - y0));
    };
    const double beside = darkened(0.05, 0.4, 0.95, 0.66), open = darkened(0.05, 0.05, 0.95, 0.3);
    // About 0.24 % of the band (the soldiers' shadows are small) and nothing above them.
    EXPECT_GT(beside, 0.001) << "no shadow beside the hoplites";
    EXPECT_LT(open, 0.0002) << "the open ground is darker too";
    // The near soldiers (the front row) are lit by the sun either way: without shadow maps no mask
    // is bound, and a shader that still read one drew them black. The band ends left of the
    // hovered brigade's tooltip, whose dark box (one line per line of its text) starts at about
    // 0.69 of the width and reaches up into the front row.
    // The soldiers cover about 2.4 % of the band; lit, their darkest parts (hair, the shields'
    // rims) are about 0.3 % of it, and a frame of their walk or a pixel more moves that a little.
    const auto black = [](gfx9::D3DCOLOR c) { return Red(c) + Green(c) + Blue(c) < 60; };
    EXPECT_LT(off.ShareIn(+black, 0.05, 0.5, 0.66, 0.65), 0.006) << "black soldiers without shadow maps";
}

// With the pointer over the selected hoplites their tooltip shows in its dark box above the
// commands panel: the box is as large a second later as once the brigade's soldiers have faded
// in (a sixth of a second; the run's frames are a sixtieth of a second each), and the text shows
// in it.
TEST(gfxdemoGame, TheHoveredBrigadesTooltipKeepsItsBoxAndShowsItsText) {
    const World early = DrawWorld("tooltip10", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(early);
    const World later = DrawWorld("tooltip70", kHoplites + " --select 65536 --frames 70");
    ASSERT_TRUE(early.pixels && later.pixels) << early.run.out << later.run.out;
    const auto light = [](gfx9::D3DCOLOR c) { return Red(c) > 150 && Green(c) > 150 && Blue(c) > 150; };
    const double box = early.ShareIn(IsDark, 0.6, 0.55, 1.0, 0.79);
    EXPECT_GT(box, 0.1) << "no tooltip box";
    EXPECT_NEAR(later.ShareIn(IsDark, 0.6, 0.55, 1.0, 0.79), box, 0.01);
    EXPECT_GT(later.ShareIn(+light, 0.6, 0.55, 1.0, 0.79), 0.004) << "no text in the box";
}

// Started as the program starts without a game, the title menu has faded in after two seconds:
// the picture is not black, the offered links show in their colour on the left and the version
// line in white at the bottom right.
TEST(gfxdemoGame, TheTitleMenuShowsItsLinksAndVersionAfterItsFade) {
    const World title = DrawWorld("title", "--scene KVGameScene --title --frames 120 --size 640x480");
    SKIP_WITHOUT_OPENGL(title);
    ASSERT_EQ(title.run.exitCode, 0) << title.run.out;
    ASSERT_TRUE(title.pixels) << title.run.out;
    EXPECT_LT(title.Share(IsClear), 0.05);
    EXPECT_GT(title.ShareIn(IsMenuLink, 0.05, 0.35, 0.4, 0.65), 0.01) << "no link text";
    EXPECT_GT(title.ShareIn(IsWhiteText, 0.6, 0.93, 0.8, 0.98), 0.003) << "no version text";
    EXPECT_EQ(title.ShareIn(IsWhiteText, 0.6, 0.75, 0.8, 0.85), 0.0) << "text where the menu has none";
}

// The options page opens beside the menu's links, which stay shown while it is open: the links'
// column holds as much text as it does without the page.
TEST(gfxdemoGame, TheOptionsPageLeavesTheMenuLinksClear) {
    const World menu = DrawWorld("menu", "--scene KVGameScene --title --frames 120 --size 640x480");
    SKIP_WITHOUT_OPENGL(menu);
    const World options = DrawWorld("options", "--scene KVGameScene --title --page options --frames 120 --size 640x480");
    ASSERT_TRUE(menu.pixels && options.pixels) << menu.run.out << options.run.out;
    // White or orange text, not the slideshow's bronze behind it.
    const auto text = [](gfx9::D3DCOLOR c) { return IsWhiteText(c) || IsMenuLink(c); };
    const double links = menu.ShareIn(+text, 0.05, 0.36, 0.33, 0.64);
    EXPECT_GT(links, 0.05);
    EXPECT_NEAR(options.ShareIn(+text, 0.05, 0.36, 0.33, 0.64), links, 0.01);
    // On its dark panel the letters' soft edges count less than they did over the slides' figure.
    EXPECT_GT(options.ShareIn(+text, 0.38, 0.36, 0.8, 0.64), 0.01) << "the options page shows nothing";
}

// The load page, opened with a saved game of the demo world made by the run and selected, shows
// that game's thumbnail: the picture of the world when it was saved, its grass where the page
// puts the screenshot, below the ridge's rock bank across its top.
TEST(gfxdemoGame, TheLoadPageShowsTheSelectedSavedGamesThumbnail) {
    const World load = DrawWorld("loadpage", "--scene KVGameScene --title --page load --frames 60 --size 640x480");
    SKIP_WITHOUT_OPENGL(load);
    ASSERT_EQ(load.run.exitCode, 0) << load.run.out;
    ASSERT_TRUE(load.pixels) << load.run.out;
    const auto grass = [](gfx9::D3DCOLOR c) { return Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 20; };
    EXPECT_GT(load.ShareIn(+grass, 0.62, 0.39, 0.8, 0.58), 0.8) << "the screenshot does not show the saved world";
    EXPECT_EQ(load.ShareIn(+grass, 0.05, 0.32, 0.3, 0.58), 0.0);
    // The details below it wrap inside the screen: text in their band, none at the right edge.
    EXPECT_GT(load.ShareIn(IsWhiteText, 0.6, 0.62, 0.97, 0.74), 0.01) << "no details";
    EXPECT_EQ(load.ShareIn(IsWhiteText, 0.97, 0.62, 1.0, 0.82), 0.0) << "the details run off the screen";
}

// The game scene's options are refused without the game scene, a page without the title menu.
TEST(gfxdemoGame, RefusesGameSceneOptionsOutOfPlace) {
    for (const char* arguments : {"--headless --world --select 65536", "--headless --world --title",
                                  "--headless --world --scene KVGameScene --page options",
                                  "--headless --world --scene KVWorldScene --select 65536"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunTool("gfxdemo", std::string(arguments) + " 2>&1").exitCode, 2);
    }
}

}  // namespace gfxdemogame
