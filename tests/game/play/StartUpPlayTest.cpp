// The program's start as a player meets it: the loading scene, then the
// title menu over the world without a file named, or the game scene with
// the campaign named.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "PlayTest.h"
#include "SmallScreenSettings.h"
#include "game/app/KVApp.h"
#include "game/app/settings/KVSettings.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVOptionsScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

using playtest::Device;

struct Rgb {
    int r, g, b;
};

Rgb At(const gfx9::ImageBgra& image, uint32_t x, uint32_t y) {
    const gfx9::D3DCOLOR c = image.At(x, y);
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The links' colour: the markup's "#fa0".
bool IsLinkColour(const Rgb& c) { return c.r > 200 && c.g > 120 && c.g < 210 && c.b < 90; }
// The placeholders' white.
bool IsPlaceholderColour(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsGrass(const Rgb& c) { return c.g > c.r + 20 && c.g > c.b + 20; }

class StartUp : public playtest::PlayTest {
protected:
    // The pixels of the picture inside a rectangle of window pixels that pass the test.
    template <class Test>
    static int CountIn(const gfx9::ImageBgra& image, const RV3VRect& pixels, Test test) {
        int count = 0;
        for (uint32_t y = static_cast<uint32_t>(pixels.top); y < static_cast<uint32_t>(pixels.bottom); ++y)
            for (uint32_t x = static_cast<uint32_t>(pixels.left); x < static_cast<uint32_t>(pixels.right); ++x)
                count += test(At(image, x, y)) ? 1 : 0;
        return count;
    }
    // Where the menu shows the link, in window pixels.
    RV3VRect LinkPixels(const std::wstring& id) {
        RV3EntityGUIPageLayout& links = *TitleLinks();
        const RV3VRect rect = links.GetAnchorRect(id);
        const RV3Vector topLeft = PixelOf(links, RV3Vector(rect.left, rect.top));
        const RV3Vector bottomRight = PixelOf(links, RV3Vector(rect.right, rect.bottom));
        return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    // In the open campaign box the first campaign, Next, casual and Start: the game scene comes up
    // at casual, whatever the campaign's file says, and the computer and the player's cities read
    // casual's row of the globals.
    void ExpectTheCampaignStartsAtTheChosenDifficulty() {
        auto* box = Find<KVEntityCampaignBox>();
        ASSERT_TRUE(box);
        auto page = [box](const char* name) {
            return dynamic_cast<RV3EntityGUIPageLayout*>(box->FindChild(name, kRV3ClassGPLO, true));
        };
        RV3EntityGUIPageLayout* list = page("List");
        RV3EntityGUIPageLayout* buttons = page("Buttons");
        ASSERT_TRUE(list && buttons);
        ASSERT_TRUE(ClickLink(*list, L"0") && ClickLink(*buttons, L"next") && ClickLink(*list, L"casual") &&
                    ClickLink(*buttons, L"next"));
        ASSERT_TRUE(RunToGameScene(600));
        EXPECT_EQ(Game().GetDifficulty(), KVGame::Difficulty::Casual);
        const KVWorldRules& rules = Game();
        const KVWorldRules::AIDifficulty& casual = Game().GetGlobals().aiDifficulty[0];
        ASSERT_NE(casual.minDefensiveThreatRatio, Game().GetGlobals().aiDifficulty[1].minDefensiveThreatRatio);
        EXPECT_FLOAT_EQ(rules.GetAIDifficulty().minDefensiveThreatRatio, casual.minDefensiveThreatRatio);
        EXPECT_FLOAT_EQ(Game().GetPlayerRecruitingBias(), casual.playerRecruitingBias);
    }
};

// Loaded without a file named, the title menu opens over the world and the
// player sees it as soon as its fade from black is over: the menu on top of
// the game scene, its slide over the whole screen and not the world, the
// links in their colour and the placeholders in white.
TEST_F(StartUp, WithoutAFileTheTitleMenuIsSeenOnceTheLoadingSceneCloses) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Offscreen, {}, kvtest::kSmallScreenSettings}));
    if (IsSkipped()) return;
    EXPECT_TRUE(LoadingScene());
    ASSERT_TRUE(RunUntil([this] { return !LoadingScene(); }, 3000));
    const int loaded = FramesRun();
    ASSERT_TRUE(RunToTitleMenu());
    EXPECT_LE(FramesRun() - loaded, 90) << "the menu's fade from black lasts a second";

    KVTitleSceneWindow& menu = *TitleMenu();
    const auto& children = Root().GetChildren();
    int menuAt = -1, sceneAt = -1, at = 0;
    for (const auto& child : children) {
        if (child.get() == &menu) menuAt = at;
        if (child.get() == GameScene()) sceneAt = at;
        ++at;
    }
    EXPECT_GT(menuAt, sceneAt) << "the menu is drawn after the game scene";
    EXPECT_TRUE(IsShown(menu));
    EXPECT_EQ(ShownAlpha(*GameScene()), 0.0f);

    const std::optional<gfx9::ImageBgra> picture = Picture();
    ASSERT_TRUE(picture);
    SCOPED_TRACE(SavePicture("title"));
    const RV3VRect screen{0.0f, 0.0f, static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
    const int grass = CountIn(*picture, screen, IsGrass);
    EXPECT_LT(grass, static_cast<int>(picture->Width() * picture->Height() / 100)) << "the world shows through";

    RV3EntityGUIPageLayout* links = TitleLinks();
    ASSERT_TRUE(links);
    EXPECT_TRUE(IsShown(*links));
    // No game played and none saved: a new campaign, the options and quitting are offered, the
    // other three are shown as placeholders.
    for (const wchar_t* id : {L"new", L"options", L"quit"}) {
        SCOPED_TRACE(ToUTF8(id));
        const RV3VRect place = LinkPixels(id);
        ASSERT_GT(place.right - place.left, 10.0f);
        ASSERT_GT(place.bottom - place.top, 10.0f);
        EXPECT_GT(CountIn(*picture, place, IsLinkColour), 50);
        EXPECT_LT(CountIn(*picture, place, IsPlaceholderColour), 10);
    }
    const RV3Vector topLeft = PixelOf(*links, links->GetPos());
    const RV3Vector bottomRight =
        PixelOf(*links, RV3Vector(links->GetPos().x + links->GetWidth(), links->GetPos().y + links->GetHeight()));
    const RV3VRect page{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    EXPECT_GT(CountIn(*picture, page, IsPlaceholderColour), 3 * 50);
}

// A user's Settings.xml that turns a reflection on without a water effects map (a hand edit, or
// the lowest preset's size kept with another preset's switches) cannot stop the program: it starts
// with reflections and refractions off, and the file it writes keeps them off.
TEST_F(StartUp, ASettingsFileWithAReflectionButNoWaterMapStartsWithoutWaterPasses) {
    std::string settings = kvtest::kSmallScreenSettings;
    const std::string off = "<CityReflections>false</CityReflections>";
    ASSERT_NE(settings.find(off), std::string::npos);
    settings.replace(settings.find(off), off.size(), "<CityReflections>true</CityReflections>");
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {playtest::kDemoCampaign}, settings}));
    ASSERT_TRUE(RunToGameScene());
    const KVSettings& running = App().GetSettings();
    EXPECT_FALSE(running.CityReflections);
    EXPECT_EQ(running.WaterEffectsMapSize, 0u);
    std::ifstream file(UserDataFolder() + "/Settings.xml", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find(off), std::string::npos) << written;
}

// Each link the menu offers at the start opens what it names where the
// player clicks it; the campaign box goes on to start a campaign.
TEST_F(StartUp, TheTitleMenusLinksOpenTheirWindows) {
    const struct {
        const wchar_t* id;
        bool (*opened)(playtest::PlayTest&);
    } kLinks[] = {
        {L"new", [](playtest::PlayTest& play) {
             auto* box = play.Find<KVEntityCampaignBox>();
             return box && playtest::PlayTest::IsShown(*box);
         }},
        {L"options", [](playtest::PlayTest& play) {
             auto* page = play.Find<KVOptionsScene>();
             return page && playtest::PlayTest::IsShown(*page);
         }},
        {L"quit", [](playtest::PlayTest& play) { return play.App().GetQuit(); }},
    };
    for (const auto& link : kLinks) {
        SCOPED_TRACE(ToUTF8(link.id));
        ASSERT_NO_FATAL_FAILURE(StartGame());
        ASSERT_TRUE(RunToTitleMenu());
        EXPECT_FALSE(link.opened(*this));
        EXPECT_TRUE(ClickLink(*TitleLinks(), link.id));
        EXPECT_TRUE(RunUntil([&] { return link.opened(*this); }, 120));
        if (std::wstring(link.id) == L"new") ExpectTheCampaignStartsAtTheChosenDifficulty();
        EndGame();
    }
}

}  // namespace
