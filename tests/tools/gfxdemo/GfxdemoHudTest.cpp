// gfxdemo --world --scene KVGameScene with the player's faction the run makes and scripted input:
// the top bars of the in-game interface (the resource bar, the select bar's group buttons, the
// alert lights), a group stored by its key, a blinking light with its page open under the pointer.
// The pictures are 640 x 480; the places are those the scene's layout gives the bars on a 4:3
// screen, checked by coarse colours against the same view without the input.

#include <gtest/gtest.h>

#include <string>

#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemohud {

using gfxdemopictures::Blue;
using gfxdemopictures::DrawWorld;
using gfxdemopictures::Green;
using gfxdemopictures::Red;
using gfxdemopictures::World;

// The hoplites of the demo campaign stand at (40, 60); the camera looks down at them.
const std::string kHoplites = "--scene KVGameScene --look 40 60 --zoom 8 --heading 0 --size 640x480";

// Rectangles as fractions of the picture. The resource bar's texts in the top right corner.
struct Rect {
    double left, top, right, bottom;
};
constexpr Rect kResourceText{0.86, 0.005, 0.97, 0.06};
// The middle of the first alert light (supplies), of the second (attacked) and the page below them.
constexpr Rect kSupplyLight{0.012, 0.073, 0.022, 0.081};
constexpr Rect kAttackLight{0.043, 0.073, 0.051, 0.081};
constexpr Rect kAlertPage{0.01, 0.09, 0.29, 0.2};

double ShareIn(const World& world, bool (*kind)(gfx9::D3DCOLOR), const Rect& r) {
    return world.ShareIn(kind, r.left, r.top, r.right, r.bottom);
}

bool IsWhite(gfx9::D3DCOLOR c) { return Red(c) > 170 && Green(c) > 170 && Blue(c) > 160; }
bool IsLightText(gfx9::D3DCOLOR c) { return Red(c) > 150 && Green(c) > 150 && Blue(c) > 150; }
// The idle light's grey (0.25 of white).
bool IsIdleGrey(gfx9::D3DCOLOR c) {
    return Red(c) > 50 && Red(c) < 80 && Red(c) == Green(c) && Green(c) == Blue(c);
}
// The supplies light lit: yellow, no blue.
bool IsBrightYellow(gfx9::D3DCOLOR c) { return Red(c) > 150 && Green(c) > 140 && Blue(c) < 40; }
bool IsNearBlack(gfx9::D3DCOLOR c) { return Red(c) + Green(c) + Blue(c) < 60; }
bool IsDark(gfx9::D3DCOLOR c) { return Red(c) + Green(c) + Blue(c) < 120; }
// The grass around the lights when no page covers it.
bool IsGrass(gfx9::D3DCOLOR c) { return Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 20; }

// With the player's faction, the hoplites chosen: the resource bar shows its texts, the select
// bar its ten group buttons' digits, and the three lights their idle grey.
TEST(gfxdemoHud, TheTopBarsShowThePlayersValuesButtonsAndLights) {
    const World hud = DrawWorld("hudbars", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(hud);
    ASSERT_EQ(hud.run.exitCode, 0) << hud.run.out;
    ASSERT_TRUE(hud.pixels) << hud.run.out;
    EXPECT_GT(ShareIn(hud, IsLightText, kResourceText), 0.015) << "no resource texts";
    // The digits 1 to 0 of the group buttons, white over the grass.
    EXPECT_GT(hud.ShareIn(IsWhite, 0.06, 0.025, 0.42, 0.055), 0.005) << "no group digits";
    for (const Rect& light : {kSupplyLight, kAttackLight}) EXPECT_GT(ShareIn(hud, IsIdleGrey, light), 0.8);
    // No stored group yet: no frame on the third button.
    EXPECT_EQ(ShareIn(hud, IsWhite, Rect{0.115, 0.0, 0.155, 0.008}), 0.0);
}

// The chosen hoplites stored in the third group by its key: its button gets the white frame of
// a group that is all selected; the same run without the key has none. The group stays stored
// while the frames go on (the members are the player's).
TEST(gfxdemoHud, AStoredGroupShowsItsFrameOnItsButton) {
    const World stored = DrawWorld("hudgroup", kHoplites + " --select 65536 --press Select3@2 --frames 10");
    SKIP_WITHOUT_OPENGL(stored);
    const World later = DrawWorld("hudgrouplater", kHoplites + " --select 65536 --press Select3@2 --frames 60");
    const World plain = DrawWorld("hudnogroup", kHoplites + " --select 65536 --frames 10");
    ASSERT_TRUE(stored.pixels && later.pixels && plain.pixels) << stored.run.out << later.run.out << plain.run.out;
    // The frame's top edge.
    const Rect top{0.115, 0.0, 0.155, 0.008};
    EXPECT_GT(ShareIn(stored, IsWhite, top), 0.3);
    EXPECT_GT(ShareIn(later, IsWhite, top), 0.3);
    EXPECT_EQ(ShareIn(plain, IsWhite, top), 0.0);
    // The other groups' buttons stay without a frame.
    EXPECT_EQ(stored.ShareIn(IsWhite, 0.16, 0.0, 0.42, 0.008), 0.0);
}

// Abdera's farm on the ridge, its store empty as the campaign starts, raises the supplies light: unseen, it blinks on real time, so
// two pictures a half pulse (a quarter second, 15 frames) apart show it bright and dark, while
// the attacked light stays grey. With the pointer resting on it the light is seen (it stops
// blinking) and its page opens below it, over the grass.
TEST(gfxdemoHud, AnAlertBlinksItsLightAndShowsItsPageUnderThePointer) {
    const World bright = DrawWorld("hudblink15", kHoplites + " --alert building:3248@0 --frames 15");
    SKIP_WITHOUT_OPENGL(bright);
    const World dark = DrawWorld("hudblink30", kHoplites + " --alert building:3248@0 --frames 30");
    const World page = DrawWorld("hudpage", kHoplites + " --alert building:3248@0 --cursor 11 37 --frames 5");
    const World none = DrawWorld("hudnopage", kHoplites + " --cursor 300 37 --frames 5");
    ASSERT_TRUE(bright.pixels && dark.pixels && page.pixels && none.pixels)
        << bright.run.out << dark.run.out << page.run.out << none.run.out;
    EXPECT_GT(ShareIn(bright, IsBrightYellow, kSupplyLight), 0.8);
    EXPECT_GT(ShareIn(dark, IsNearBlack, kSupplyLight), 0.8);
    for (const World* picture : {&bright, &dark}) EXPECT_GT(ShareIn(*picture, IsIdleGrey, kAttackLight), 0.8);

    EXPECT_GT(ShareIn(page, IsDark, kAlertPage), 0.5) << "no page box";
    EXPECT_GT(ShareIn(page, IsLightText, kAlertPage), 0.01) << "no text on the page";
    EXPECT_GT(ShareIn(none, IsGrass, kAlertPage), 0.9) << "a page without the pointer on a light";
}

// The hoplites chosen and the pointer on the general beside them: the order key held opens the
// context wheel over the five orders there, its tan centre disc and the ring of frames and icons
// drawn around the pointer; without the key the ground shows there, around the general.
TEST(gfxdemoHud, TheHeldOrderKeyOpensTheContextWheel) {
    const std::string overGeneral =
        "--scene KVGameScene --look 50 68 --zoom 8 --heading 0 --size 640x480 --select 65536 --cursor 320 235";
    const World open = DrawWorld("hudwheel", overGeneral + " --press IssueOrder@2-100 --frames 12");
    SKIP_WITHOUT_OPENGL(open);
    const World closed = DrawWorld("hudnowheel", overGeneral + " --frames 12");
    ASSERT_TRUE(open.pixels && closed.pixels) << open.run.out << closed.run.out;
    const auto tan = [](gfx9::D3DCOLOR c) { return Red(c) > 190 && Green(c) > 150 && Blue(c) > 80 && Blue(c) < 150; };
    // The centre disc, and the ring of frames (dark, brown or tinted icons) around it.
    const Rect centre{0.48, 0.46, 0.52, 0.52};
    const Rect ring{0.42, 0.38, 0.58, 0.6};
    EXPECT_GT(ShareIn(open, +tan, centre), 0.8) << "no wheel centre";
    EXPECT_GT(ShareIn(open, +[](gfx9::D3DCOLOR c) { return !IsGrass(c); }, ring), 0.6) << "no ring of frames";
    EXPECT_EQ(ShareIn(closed, +tan, centre), 0.0);
    // The general stands in the ring's middle either way: the ground around him is what the wheel covers.
    const auto x0 = static_cast<uint32_t>(ring.left * 640), x1 = static_cast<uint32_t>(ring.right * 640);
    const auto y0 = static_cast<uint32_t>(ring.top * 480), y1 = static_cast<uint32_t>(ring.bottom * 480);
    uint32_t covered = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            covered += IsGrass(closed.pixels->At(x, y)) && !IsGrass(open.pixels->At(x, y));
    EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 2) << "the ground shows where the wheel is drawn";
}

// With the pointer over the hoplites (the screen's middle, where the run leaves it) the rollover
// window beside them shows their faction's portrait: the round shield of its cell of the
// portraits' atlas, a blue field in a bronze rim, never the dark square of a portrait drawn
// without its cell or dimmed as a disabled button. With the pointer away it is hidden.
TEST(gfxdemoHud, TheRolloverShowsTheHoveredBrigadesFactionShield) {
    const World hovered = DrawWorld("hudrollover", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(hovered);
    const World away = DrawWorld("hudnorollover", kHoplites + " --select 65536 --cursor 600 150 --frames 10");
    ASSERT_TRUE(hovered.pixels && away.pixels) << hovered.run.out << away.run.out;
    // The portrait's square, 0.05625 of the height, beside the brigade's front.
    const Rect portrait{0.4, 0.56, 0.445, 0.615};
    const auto field = [](gfx9::D3DCOLOR c) { return Blue(c) > Red(c) + 60 && Blue(c) > Green(c) + 30; };
    const auto rim = [](gfx9::D3DCOLOR c) { return Red(c) > 150 && Green(c) > 100 && Blue(c) < 110; };
    EXPECT_GT(ShareIn(hovered, +field, portrait), 0.25) << "no shield's field";
    EXPECT_GT(ShareIn(hovered, +rim, portrait), 0.05) << "no shield's rim";
    EXPECT_LT(ShareIn(hovered, IsNearBlack, portrait), 0.01) << "a dark portrait";
    // Clear around the shield: the grass shows in the square's corners.
    EXPECT_GT(ShareIn(hovered, IsGrass, portrait), 0.1);
    // Away, the front row's legs reach into the square: no shield, rim or dark box shows with them.
    EXPECT_EQ(ShareIn(away, +field, portrait), 0.0);
    EXPECT_EQ(ShareIn(away, +rim, portrait), 0.0);
    EXPECT_LT(ShareIn(away, IsNearBlack, portrait), 0.01);
    EXPECT_GT(ShareIn(away, IsGrass, portrait), 0.6);
}

// The hoplites chosen: the details panel's large portrait shows their type's face, its cell of the
// portraits' atlas (a skin-toned face in a brown frame), never the black box of a portrait drawn
// without its cell or dimmed as the disabled button it is (it takes no clicks).
TEST(gfxdemoHud, TheDetailsPanelPortraitShowsTheSelectedBrigadesFace) {
    const World chosen = DrawWorld("hudlargeportrait", kHoplites + " --select 65536 --frames 10");
    SKIP_WITHOUT_OPENGL(chosen);
    ASSERT_EQ(chosen.run.exitCode, 0) << chosen.run.out;
    ASSERT_TRUE(chosen.pixels) << chosen.run.out;
    // The portrait's box at the panel's left, the panel laid out 4:3 over the picture's width.
    const Rect portrait{0.175, 0.825, 0.25, 0.975};
    const auto skin = [](gfx9::D3DCOLOR c) {
        return Red(c) > 120 && Green(c) * 100 > Red(c) * 60 && Green(c) * 100 < Red(c) * 88 &&
               Blue(c) * 100 > Red(c) * 45 && Blue(c) * 100 < Red(c) * 72;
    };
    const auto frame = [](gfx9::D3DCOLOR c) {
        return Red(c) > 90 && Red(c) < 140 && Green(c) > 65 && Green(c) < 105 && Blue(c) > 20 && Blue(c) < 60;
    };
    EXPECT_GT(ShareIn(chosen, +skin, portrait), 0.1) << "no face";
    EXPECT_GT(ShareIn(chosen, +frame, Rect{0.17, 0.815, 0.255, 0.985}), 0.03) << "no frame";
    // The eyes and a dark hair are near black too, the box a whole one.
    EXPECT_LT(ShareIn(chosen, IsNearBlack, portrait), 0.25) << "a dark portrait";
}

// The scripted input is the game scene's and its values must read whole.
TEST(gfxdemoHud, RefusesScriptedInputItCannotRun) {
    for (const char* arguments :
         {"--headless --world --press Select3@2", "--headless --world --scene KVGameScene --press Select3",
          "--headless --world --scene KVGameScene --press Select3@x", "--headless --world --scene KVGameScene --press @2",
          "--headless --world --scene KVGameScene --press Select3@5-5",
          "--headless --world --scene KVGameScene --press Select3@2147483647",
          "--headless --world --scene KVGameScene --alert smoke:65536@0",
          "--headless --world --scene KVGameScene --alert building:65536",
          "--headless --world --scene KVGameScene --alert building:x@0",
          "--headless --world --scene KVWorldScene --alert building:65536@0"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunTool("gfxdemo", std::string(arguments) + " 2>&1").exitCode, 2);
    }
}

// A binding the controls do not have, or an object the world does not have, stops the run.
TEST(gfxdemoHud, StopsOnABindingOrObjectTheGameDoesNotHave) {
    for (const char* script : {" --press NoSuchBinding@0", " --alert building:12345@0"}) {
        SCOPED_TRACE(script);
        const World run = DrawWorld("hudbad", kHoplites + script + " --frames 2");
        SKIP_WITHOUT_OPENGL(run);
        EXPECT_EQ(run.run.exitCode, 1) << run.run.out;
    }
}

}  // namespace gfxdemohud
