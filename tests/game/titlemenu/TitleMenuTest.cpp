// The title menu: which links it offers, its fades, loading behind black,
// the credits and the slideshow, the pages it opens and quitting.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "FailingFileSystem.h"
#include "TitleMenuTestSupport.h"
#include "game/session/KVFrameStep.h"
#include "platform/fs/FileSystem.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using titlemenutest::TitleMenuTest;
using Menu = KVTitleSceneWindow;

// Runs the title menu frame by frame and checks what each click, fade and load leaves behind. A
// click on a link either opens a page or box, or begins a fade, and the work follows from the
// fades: the links become active once the opening fade has ended, a game is loaded while the
// screen is black, and the window goes when its last fade is over. Two fade values run separately,
// one for the menu and one for the black over the screen, where 1 is a clear screen and 0 is
// black. The menu also holds a lock on the game's pause, which must be gone once it closes.
class titleMenu : public TitleMenuTest {};

TEST_F(titleMenu, OffersTheLinksItsSituationAllows) {
    // A link that is not offered stays in its place under another element name, so the six
    // positions never shift.
    const std::wstring a = L"a", p = L"placeholder-a";
    // Read by columns: continue needs a saved game at start-up but not during play, load needs a
    // saved game in both, and save is offered only during play.
    const struct {
        bool                      startUp;
        bool                      saved;
        std::vector<std::wstring> names;  // continue, new, load, save, options, quit
    } cases[] = {
        {true, false, {p, a, p, p, a, a}},
        {true, true, {a, a, a, p, a, a}},
        {false, false, {a, a, p, a, a, a}},
        {false, true, {a, a, a, a, a, a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startUp ? "start-up" : "play") + (c.saved ? ", saved game" : ""));
        // Emptied for each row, since a game saved by an earlier row would offer links this row
        // expects to be missing.
        std::filesystem::remove_all(app.SavesFolder());
        std::filesystem::create_directories(app.SavesFolder());
        if (c.saved) SaveAt("old", 1'600'000'000);
        Menu& menu = OpenMenu(c.startUp);
        // Even the links that will be offered are placeholders until the fade has finished.
        EXPECT_EQ(LinkNames(menu), std::vector<std::wstring>(6, p)) << "no link while the opening fade runs";
        FinishFade(menu);
        EXPECT_EQ(LinkNames(menu), c.names);
        app.Root().RemoveChild(&menu);
    }
}

TEST_F(titleMenu, ContinueDuringPlayFadesTheMenuOutInASecondAndReleasesThePause) {
    Menu& menu = OpenMenu(false);
    // The lock is taken when the menu opens, not when its fade ends, so the world stands still
    // from the first frame.
    EXPECT_TRUE(app.game->GetGameTime().IsPauseLocked());
    FinishFade(menu);
    EXPECT_FLOAT_EQ(menu.GetMenuFade(), 1.0f);
    Click(Page(menu, "Buttons"), L"continue");
    EXPECT_EQ(menu.GetFadeState(), Menu::MenuOut);
    int frames = 0;
    // The limit turns a menu that never closes into a failure instead of a hang. At 16 ms a frame,
    // a fade of one second needs 63 frames, since 1000 / 16 is 62.5.
    while (MenuOpen() && frames < 200) {
        Frame(16.0f);
        ++frames;
    }
    EXPECT_FALSE(MenuOpen());
    // One frame that skips, 1000 / 16 to fade, one that ends it, one that removes the window.
    EXPECT_NEAR(frames, 66, 2);
    EXPECT_FALSE(app.game->GetGameTime().IsPauseLocked());
}

TEST_F(titleMenu, TheFirstFrameOfAFadeStandsStillAndNoLinkReactsWhileItRuns) {
    Menu& menu = OpenMenu(false);
    // Compared as a difference from here, so the test does not depend on where the opening fade
    // begins.
    const float before = menu.GetMenuFade();
    Frame(100.0f);
    EXPECT_FLOAT_EQ(menu.GetMenuFade(), before) << "the frame after the fade started";
    Frame(100.0f);
    // 100 ms move the fade by 0.1, that is, one second from end to end. The frame before it was
    // skipped, so one long frame just after the start cannot swallow part of the fade.
    EXPECT_NEAR(menu.GetMenuFade(), before + 0.1f, 1e-5f);

    // A click while the fade runs: the link is a placeholder and nothing opens.
    RV3EntityGUIPageLayout& buttons = Page(menu, "Buttons");
    Click(buttons, L"options");
    Click(buttons, L"continue");
    EXPECT_EQ(menu.GetFadeState(), Menu::MenuIn);
    EXPECT_EQ(menu.FindChild("KVOptionsScene", kRV3ClassUNKN, true), nullptr);
    EXPECT_EQ(app.sound.played, std::vector<int32_t>({0, 0})) << "every click still sounds";
}

TEST_F(titleMenu, AtStartUpTheCampaignAlreadyReadOnlyFadesTheMenuAwayWithTheChosenDifficulty) {
    // Written with backslashes here and with slashes in the request below; the menu has to see
    // that both mean the same file.
    app.game->SetScenarioFile(L"resources\\campaigns\\demo\\demo.xml");
    app.game->SetDifficulty(KVGame::Difficulty::Normal);
    Menu& menu = OpenMenu(true);
    FinishFade(menu);
    // Separators count alike: no second load of the file (which does not exist).
    menu.BeginLoad({L"resources/campaigns/demo/demo.xml", true, 2});
    // The menu goes straight to its own fade. A load would have passed through black first.
    EXPECT_EQ(menu.GetFadeState(), Menu::MenuOut);
    EXPECT_FLOAT_EQ(menu.GetScreenFade(), 1.0f) << "the screen never goes black";
    // The request carries difficulty 2, which is Expert, and it has to reach the game although
    // nothing is loaded.
    EXPECT_EQ(app.game->GetDifficulty(), KVGame::Difficulty::Expert);
    Frames(80);
    EXPECT_FALSE(MenuOpen());
}

// The campaign read behind the menu at the start waits until the player picks it: its scripts do
// not run and its clock stands, so a campaign picked in its place never meets what it would have
// said or done. Picked itself, it starts as the menu fades away. A menu opened during play holds
// nothing but the clock.
TEST_F(titleMenu, AtStartUpTheCampaignBehindTheMenuWaitsUntilThePlayerPicksIt) {
    // Moves the world's clock and scripts as well as the windows, because the test is about
    // whether the menu holds the world back.
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            app.game->StepWorld({.realMs = 16.0f, .phases = KVFrameStep::kClock | KVFrameStep::kScripts});
            app.Root().Think(16.0f);
        }
    };
    // A script that has run to its end leaves the manager, so a script still listed has not run.
    const auto opening = [&] { return !app.GetScriptManager().GetScripts().Empty(); };
    for (const bool startUp : {true, false}) {
        SCOPED_TRACE(startUp ? "start-up" : "play");
        app.game->SetScenarioFile(L"resources\\campaigns\\demo\\demo.xml");
        app.GetScriptManager().CreateScript(L"echo opening\n", L"opening");
        ASSERT_TRUE(opening());
        const float day = app.game->GetGameDay();
        Menu& menu = OpenMenu(startUp);
        // 120 frames of 16 ms are 1.9 seconds, well past the opening fade, so a script that was
        // merely late would have run by now.
        step(120);
        // At start-up the script must still be waiting; during play it must be gone.
        EXPECT_EQ(opening(), startUp) << "the script behind the menu ran";
        // During play the menu's pause holds the clock.
        EXPECT_EQ(app.game->GetGameDay(), day);
        // A menu opened during play has no campaign waiting to be picked, so this pass ends here.
        if (!startUp) {
            app.Root().RemoveChild(&menu);
            continue;
        }
        menu.BeginLoad({L"resources/campaigns/demo/demo.xml", true, Menu::kKeepDifficulty});
        // 80 frames outlast the fade of about 66, which leaves some frames for the script and the
        // clock to move after the menu has gone.
        step(80);
        EXPECT_FALSE(MenuOpen());
        EXPECT_FALSE(opening()) << "the campaign picked does not start";
        EXPECT_GT(app.game->GetGameDay(), day);
    }
}

TEST_F(titleMenu, AnyOtherFileGoesToBlackLoadsFadesInAndClosesTheMenu) {
    app.game->SetDifficulty(KVGame::Difficulty::Casual);
    SaveAt("campaign", 1'600'000'000);
    // Changed after saving, so the Casual found after the load can only have come from the saved
    // game.
    app.game->SetDifficulty(KVGame::Difficulty::Normal);
    app.game->SetScenarioFile(L"resources\\campaigns\\demo\\demo.xml");
    Menu& menu = OpenMenu(true);
    FinishFade(menu);
    menu.BeginLoad({L"campaign", false, Menu::kKeepDifficulty});
    EXPECT_EQ(menu.GetFadeState(), Menu::ToBlack);
    float darkest = 1.0f;
    bool sawLoad = false;
    for (int i = 0; i < 200 && MenuOpen(); ++i) {
        Frame(16.0f);
        // The frame may have removed the menu, and the reference must not be touched after that.
        if (!MenuOpen()) break;
        darkest = std::min(darkest, menu.GetScreenFade());
        // Only the first frame after the load is checked: the black has not begun to lift then, so
        // the values must be exactly 0.
        if (menu.GetFadeState() == Menu::FromBlack && !sawLoad) {
            sawLoad = true;
            EXPECT_FLOAT_EQ(menu.GetScreenFade(), 0.0f) << "the game loaded behind black";
            EXPECT_FLOAT_EQ(menu.GetMenuFade(), 0.0f) << "the menu is gone before the black lifts";
            EXPECT_EQ(app.game->GetDifficulty(), KVGame::Difficulty::Casual) << "the saved game's own difficulty";
        }
    }
    // Without this the checks inside the loop could be passed over if the load never came.
    EXPECT_TRUE(sawLoad);
    EXPECT_FLOAT_EQ(darkest, 0.0f);
    EXPECT_FALSE(MenuOpen());
    EXPECT_FALSE(app.game->GetGameTime().IsPauseLocked());
}

TEST_F(titleMenu, CreditsAlternatePagesAndEndFiveSecondsAfterTheyBegin) {
    // One map for each of the two credits pages, keyed by the time in milliseconds at which an
    // entry ends; the map keeps the entries in order of time.
    std::map<float, RV3XMLTree> pages[2];
    // An entry lasts 5000 ms and begins where the one before it ended, unless "start" names
    // another time. With "cross" it begins 1000 ms earlier: "two" ends at 10000, so "three" runs
    // from 9000 to 14000 and fades in on one page while "two" fades out on the other.
    Menu::ReadCredits(L"<p>one</p> between <p>two</p><p transition=\"cross\">three</p>"
                      L"<p start=\"20000\">four</p><p start=\"14000\">five</p>",
                      pages);
    auto keys = [](const std::map<float, RV3XMLTree>& page) {
        std::vector<float> out;
        for (const auto& [key, entry] : page) out.push_back(key);
        return out;
    };
    // one 5000 (page 1), two 10000 (2), three crosses: 14000 (1), four from 20000: 25000 (2),
    // five from 14000 ends at 19000 (1); text between the entries is no entry.
    EXPECT_EQ(keys(pages[0]), std::vector<float>({5000.0f, 14000.0f, 19000.0f}));
    EXPECT_EQ(keys(pages[1]), std::vector<float>({10000.0f, 25000.0f}));

    std::map<float, RV3XMLTree> same[2];
    // "a" and "c" both fall on the first page and both run from 0 to 5000, so they share one key;
    // "b" takes the second page.
    Menu::ReadCredits(L"<p>a</p><p>b</p><p start=\"0\">c</p>", same);
    ASSERT_EQ(same[0].size(), 1u) << "an equal end time on the same page replaces the entry";
    EXPECT_EQ(TextOf(same[0].begin()->second), L"c");

    const struct {
        float clock;
        float opacity;
    } fades[] = {{0.0f, 0.0f}, {500.0f, 0.5f}, {1000.0f, 1.0f}, {3999.0f, 1.0f}, {4500.0f, 0.5f}, {5000.0f, 0.0f}};
    // An entry rises for its first second and falls for its last. For one ending at 5000, the
    // clock at 4500 leaves 500 ms, which gives 0.5.
    for (const auto& f : fades) EXPECT_NEAR(Menu::CreditsOpacity(5000.0f, f.clock), f.opacity, 1e-4f) << f.clock;
}

TEST_F(titleMenu, CreditsStartAgainAfterTheLastAndGoOnWhereTheyWereAtTheNextOpening) {
    Menu& menu = OpenMenu(false);
    float last = 0.0f;
    for (int page = 0; page < 2; ++page)
        if (!menu.GetCreditsEntries(page).empty()) last = std::max(last, menu.GetCreditsEntries(page).rbegin()->first);
    ASSERT_GT(last, 0.0f) << "the data set's credits";
    RV3EntityGUIPageLayout& first = Page(menu, "Credits1");
    // Half a second in, the first entry is partly risen, so the page has both some opacity and its
    // markup.
    Frame(500.0f);
    EXPECT_GT(first.GetAlpha(), 0.0f);
    EXPECT_FALSE(first.GetXML().GetChildren().empty()) << "the entry's markup is shown";
    while (menu.GetCreditsClock() < last - 100.0f) Frame(100.0f);
    // The clock stands at most 100 ms before the end, so 200 ms are sure to pass it.
    Frame(200.0f);
    // The clock counts milliseconds: a value below 1 means it went back to zero and did not carry
    // over the rest of the frame.
    EXPECT_LT(menu.GetCreditsClock(), 1.0f) << "after the last entry the credits start again";

    // Moves the clock away from zero, so that going on can be told from starting again.
    Frame(700.0f);
    const float clock = menu.GetCreditsClock();
    Click(Page(menu, "Buttons"), L"continue");
    while (MenuOpen()) Frame(16.0f);
    // The credits run on while the menu fades out, so the clock kept by the game is later than the
    // one read before the click.
    EXPECT_GT(app.game->GetTitleCreditsClock(), clock);
    Menu& again = OpenMenu(false);
    EXPECT_FLOAT_EQ(again.GetCreditsClock(), app.game->GetTitleCreditsClock());
}

// A credits page is filled when a new entry comes to it, not every frame: a node of the test's
// own in the page's markup stays while the entry lasts and goes with the next one.
TEST_F(titleMenu, ACreditsPageIsFilledOncePerEntry) {
    Menu& menu = OpenMenu(false);
    const std::map<float, RV3XMLTree>& entries = menu.GetCreditsEntries(0);
    ASSERT_GE(entries.size(), 2u) << "the data set's credits";
    RV3EntityGUIPageLayout& first = Page(menu, "Credits1");
    Frame(500.0f);
    // A changed copy is set back on the page, since the entries the menu holds must stay as they
    // are; a page filled again from them would lose the marker.
    RV3XMLTree marked = first.GetXML();
    marked.AddChild(new RV3XMLCData(L"marker"));
    first.SetXML(marked, false);
    const auto hasMarker = [&first] {
        for (RV3XMLElement* child : first.GetXML().GetChildren())
            if (auto* text = dynamic_cast<const RV3XMLCData*>(child); text && text->GetString().Get() == L"marker")
                return true;
        return false;
    };
    // At about 600 ms the first entry, which lasts five seconds, is still the current one.
    Frame(100.0f);
    EXPECT_TRUE(hasMarker()) << "the same entry: the page is left as it is";
    while (menu.GetCreditsClock() <= entries.begin()->first) Frame(100.0f);
    Frame(100.0f);
    EXPECT_FALSE(hasMarker()) << "the next entry replaced the page's markup";
    EXPECT_FALSE(first.GetXML().GetChildren().empty());
}

TEST_F(titleMenu, SlidesRiseHoldAndFallAroundTheirTurn) {
    Menu& menu = OpenMenu(false);
    RV3EntityGUIWindow& items = *menu.FindChild("Items", kRV3ClassUNKN, false);
    // The position counts turns: Starburst has its turn at 0, Lambda at 1, Owl at 2, and 3 is
    // Starburst again. A slide rises from a quarter before its turn to a quarter after it, twice
    // as fast as the position moves. At 2.9 Starburst is 0.1 before its turn: 0.5 - 2 * 0.1 = 0.3,
    // and Owl has the other 0.7. In each row the three add up to 1.
    const struct {
        float position;
        float starburst, lambda, owl;
    } cases[] = {
        {0.0f, 0.5f, 0.0f, 0.5f},   // Starburst half risen, Owl half fallen
        {0.25f, 1.0f, 0.0f, 0.0f},  // Starburst full a quarter into its turn
        {0.5f, 1.0f, 0.0f, 0.0f},
        {0.875f, 0.75f, 0.25f, 0.0f},
        {2.9f, 0.3f, 0.0f, 0.7f},   // Owl falls, Starburst rises past the wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The position is set by hand and the slides are updated without a frame, so no passing
        // time shifts the values.
        menu.SetSlideshowPosition(c.position);
        menu.UpdateSlideshow();
        EXPECT_NEAR(items.FindChild("Starburst", kRV3ClassUNKN, false)->GetAlpha(), c.starburst, 1e-5f);
        EXPECT_NEAR(items.FindChild("Lambda", kRV3ClassUNKN, false)->GetAlpha(), c.lambda, 1e-5f);
        EXPECT_NEAR(items.FindChild("Owl", kRV3ClassUNKN, false)->GetAlpha(), c.owl, 1e-5f);
    }
}

// Nothing behind the menu shows while its black cover is fully faded in, or while the menu is
// fully in over its opaque backdrop; any fade, a see-through or a smaller backdrop lets it show.
TEST_F(titleMenu, CoversTheScreenOnlyWhileItsCoverOrItsBackdropIsWholeAndOpaque) {
    Menu& menu = OpenMenu(false);
    RV3EntityGUIWindow& backdrop = *menu.FindChild("Items", kRV3ClassUNKN, false)->FindChild("Backdrop", kRV3ClassUNKN, false);
    // Kept from before the loop, because one row halves the width and the next must start from the
    // full size.
    const RV3Vector fullSize = backdrop.GetSize();
    // Each row spoils one condition of the two that cover the screen. Nearly whole is not enough:
    // a menu fade of 0.99 or a screen fade of 0.01 must already count as not covering, or the
    // world would be missing behind a see-through layer.
    const struct {
        const char* what;
        float       screenFade, menuFade, backdropAlpha, backdropWidth;
        bool        visible;
        bool        covers;
    } cases[] = {
        {"the menu in over its backdrop", 1.0f, 1.0f, 1.0f, 1.0f, true, true},
        {"the menu fading", 1.0f, 0.99f, 1.0f, 1.0f, true, false},
        {"black, the menu out", 0.0f, 0.0f, 1.0f, 1.0f, true, true},
        {"the black fading, the menu out", 0.01f, 0.0f, 1.0f, 1.0f, true, false},
        {"a see-through backdrop", 1.0f, 1.0f, 0.5f, 1.0f, true, false},
        {"a backdrop over half the width", 1.0f, 1.0f, 1.0f, 0.5f, true, false},
        {"a hidden backdrop", 1.0f, 1.0f, 1.0f, 1.0f, false, false},
    };
    // A row sets each of the five values, so nothing is left over from the row before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu.SetScreenFade(c.screenFade);
        menu.SetMenuFade(c.menuFade);
        backdrop.SetAlpha(c.backdropAlpha);
        backdrop.SetSize(fullSize.x * c.backdropWidth, fullSize.y);
        backdrop.SetVisible(c.visible);
        EXPECT_EQ(menu.CoversScreen(), c.covers);
    }
}

TEST_F(titleMenu, TheVersionLineNamesTheProgramsVersion) {
    Menu& menu = OpenMenu(false);
    const std::wstring shown = TextOf(Page(menu, "Version").GetXML());
    EXPECT_NE(shown.find(RV3App::GetFileVersion()), std::wstring::npos) << ToUTF8(shown);
    // The page must show the filled-in text; the mark itself must not be left in it.
    EXPECT_EQ(shown.find(L"%VERSION%"), std::wstring::npos);
    const std::wstring version = RV3App::GetFileVersion();
    // Each mark in the text is replaced, not just the first, and a text without one comes back
    // unchanged.
    EXPECT_EQ(Menu::VersionLine(L"v%VERSION% (%VERSION%)"), L"v" + version + L" (" + version + L")");
    EXPECT_EQ(Menu::VersionLine(L"Kestrion, no version here"), L"Kestrion, no version here");
}

TEST_F(titleMenu, LoadTwiceOpensOnePageAndClosingItBringsTheLinksBack) {
    // With no saved game the load link would be a placeholder and neither click would open a page.
    SaveAt("old", 1'600'000'000);
    Menu& menu = OpenMenu(false);
    FinishFade(menu);
    RV3EntityGUIPageLayout& buttons = Page(menu, "Buttons");
    Click(buttons, L"load");
    // The first click has turned the link into the chosen one, so this one must find no link to
    // follow.
    Click(buttons, L"load");
    RV3EntityGUIWindow& items = *menu.FindChild("Items", kRV3ClassUNKN, false);
    int pages = 0;
    for (const auto& child : items.GetChildren()) pages += dynamic_cast<KVLoadGameScene*>(child.get()) ? 1 : 0;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(LinkNames(menu)[2], L"colour") << "the open page's link shows as chosen";

    auto* page = dynamic_cast<KVLoadGameScene*>(items.FindChild("KVLoadGameScene", kRV3ClassUNKN, false));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetOwnerTitle(), &menu);
    // Deleted behind the page's back: if the menu kept what it knew before, the load link would be
    // offered with nothing left to load.
    std::filesystem::remove(SavePath("old"));
    Click(Page(*page, "Back"), L"back");
    // Checked before any frame has run, so the links are settled by the click itself and not by
    // the end of the page's fade.
    EXPECT_EQ(LinkNames(menu)[2], L"placeholder-a") << "the menu looked for its newest saved game again";
    Frames(80);
    EXPECT_EQ(items.FindChild("KVLoadGameScene", kRV3ClassUNKN, false), nullptr) << "faded out and closed";
}

// The crash dialog is for crashes: a saved game the game refuses brings the
// menu back from black with the refusal over it, the page that asked for
// the load closed and the links offered again, at the start and during play.
TEST_F(titleMenu, ARefusedLoadComesBackFromBlackWithTheRefusalOverTheMenu) {
    for (const bool startUp : {true, false}) {
        SCOPED_TRACE(startUp ? "at the start" : "during play");
        {
            // A file with a proper header, so that the list shows it and it can be selected, but
            // whose contents ask for version 99, which the game refuses only when it loads them.
            RV3SavedGame header;
            header.saveName = L"newer";
            std::ofstream out(SavePath("newer"), std::ios::binary);
            header.WriteHeader(out);
            out << "<scenario><vermajor>99</vermajor></scenario>";
        }
        Menu& menu = OpenMenu(startUp);
        FinishFade(menu);
        Click(Page(menu, "Buttons"), L"load");
        auto* page = dynamic_cast<KVLoadGameScene*>(menu.FindChildByClass(typeid(KVLoadGameScene), true));
        ASSERT_TRUE(page);
        // Lets the page finish its opening fade before its links are clicked.
        Frames(80);
        Click(Page(*page, "Files"), L"newer", L"filename");
        Click(Page(*page, "Activate"), L"activate");
        Frame();
        EXPECT_EQ(menu.GetFadeState(), Menu::ToBlack);
        // Waits for both: no fade running and the screen clear. The way back leads through black,
        // so one of the two alone could be met too early.
        for (int i = 0; i < 200 && (menu.GetFadeState() != Menu::Idle || menu.GetScreenFade() != 1.0f); ++i) Frame();
        ASSERT_TRUE(MenuOpen());
        EXPECT_EQ(menu.GetFadeState(), Menu::Idle);
        EXPECT_FLOAT_EQ(menu.GetScreenFade(), 1.0f);
        EXPECT_FLOAT_EQ(menu.GetMenuFade(), 1.0f);
        EXPECT_EQ(menu.FindChildByClass(typeid(KVLoadGameScene), true), nullptr) << "the page is closed";
        EXPECT_EQ(LinkNames(menu)[2], L"a") << "the links are offered again";
        const std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(menu);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0]->GetMessage().find(L"could not be read"), std::wstring::npos)
            << ToUTF8(boxes[0]->GetMessage());
        // The file names only the major version; the missing minor one is shown as 0, which gives
        // 99.0.
        EXPECT_NE(boxes[0]->GetMessage().find(L"requires Kestrion ver. 99.0"), std::wstring::npos)
            << ToUTF8(boxes[0]->GetMessage());
        // The box and the menu both go, so the second pass counts only its own boxes.
        app.Root().RemoveAllChildren();
    }
}

TEST_F(titleMenu, NewOpensTheCampaignChooser) {
    Menu& menu = OpenMenu(true);
    FinishFade(menu);
    Click(Page(menu, "Buttons"), L"new");
    EXPECT_NE(menu.FindChildByClass(typeid(titlemenutest::CampaignBox), false), nullptr);
}

TEST_F(titleMenu, QuitAtStartUpEndsTheProgram) {
    Menu& menu = OpenMenu(true);
    FinishFade(menu);
    Click(Page(menu, "Buttons"), L"quit");
    EXPECT_TRUE(app.GetQuit());
    // At start-up there is no game in progress to save, so the program ends without a question.
    EXPECT_TRUE(Boxes(menu).empty());
}

TEST_F(titleMenu, QuitDuringPlayAsksAndYesSavesToTheNextQuickSaveSlot) {
    // Yes and no both quit and differ in the save; cancel does neither.
    const struct {
        const wchar_t* answer;
        bool           quits;
        bool           saves;
    } cases[] = {{L"yes", true, true}, {L"no", true, false}, {L"cancel", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.answer));
        std::filesystem::remove_all(app.SavesFolder());
        std::filesystem::create_directories(app.SavesFolder());
        // The application lives through the loop, so the quit set by the row before has to be
        // taken back.
        app.SetQuit(false);
        Menu& menu = OpenMenu(false);
        FinishFade(menu);
        // The next name is asked of a copy, so that asking cannot move the running settings on to
        // another slot before the menu picks its own.
        KVSettings slots = app.settings;
        const std::wstring quickSave = slots.NextQuickSaveName(app);
        Click(Page(menu, "Buttons"), L"quit");
        // The click only asks; nothing may happen before the answer.
        EXPECT_FALSE(app.GetQuit());
        std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(menu);
        ASSERT_EQ(boxes.size(), 1u);
        Answer(*boxes[0], c.answer);
        Frame();
        EXPECT_EQ(app.GetQuit(), c.quits);
        EXPECT_EQ(std::filesystem::exists(SavePath(ToUTF8(quickSave))), c.saves);
        EXPECT_TRUE(Boxes(menu).empty()) << "the box closes itself after any answer";
        app.Root().RemoveChild(&menu);
    }
}

TEST_F(titleMenu, AQuitWhoseSaveFailsKeepsTheGameAndSaysWhy) {
    Menu& menu = OpenMenu(false);
    FinishFade(menu);
    Click(Page(menu, "Buttons"), L"quit");
    FailingFileSystem failing(plat::fs::Current());
    plat::fs::FileSystem* previous = plat::fs::SetCurrent(&failing);
    // Only the answer below runs against the failing file system: the menu, its fade and the
    // question came before it.
    failing.Fail(FailingFileSystem::Failure::Create);
    Answer(*Boxes(menu).at(0), L"yes");
    // Put back before the next frame and before the checks, none of which should meet the failure.
    plat::fs::SetCurrent(previous);
    Frame();
    EXPECT_FALSE(app.GetQuit());
    std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(menu);
    // One box and not two: the question has closed and the error has taken its place.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0]->GetMessage().find(L"Could not open saved game file"), std::wstring::npos)
        << ToUTF8(boxes[0]->GetMessage());
}

}  // namespace
