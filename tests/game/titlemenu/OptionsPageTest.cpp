// The options page: what each control does to the working copy, the game's
// options, applying (the file, the running settings, the graphics presets
// that wait for the next start), the display-mode question, and the footer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TitleMenuTestSupport.h"
#include "game/scenes/KVOptionsScene.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using titlemenutest::TitleMenuTest;

// Plays the options page the way a player does, by handing it link clicks, and checks the places a
// setting can live: the page's working copy, the running settings and game, and the settings file.
// A list click changes the working copy, and the footer then applies or drops it. Applying a new
// display mode first goes through a question with a countdown, so the tests step frames there. The
// fixture removes the settings file before each test and restores the working folder after it, so
// that no test sees what another left behind.
class optionsPage : public TitleMenuTest {
protected:
    optionsPage() { std::filesystem::remove(SettingsFile()); }
    ~optionsPage() override { std::filesystem::current_path(m_folder); }

    KVOptionsScene& Open(bool startUp = false) { return OpenPage<KVOptionsScene>(OpenMenu(startUp), L"options"); }
    std::string SettingsFile() { return ToUTF8(app.GetFileManager()->GetUserDataFolder()) + "/Settings.xml"; }
    // A click on a list link of that id, whichever tab shows it.
    static void ListClick(KVOptionsScene& page, const wchar_t* id) {
        RV3XMLTree link(L"a");
        link.SetAttribute(L"id", new RV3XMLCData(id));
        page.OnListLink({&Page(page, "OptionsList"), &link});
    }
    static void FooterClick(KVOptionsScene& page, const wchar_t* id) { Click(Page(page, "Footer"), id); }
    // Rounds to the nearest whole percent, because the volume is stored in another form and loses
    // a little on the way back: a fraction of 0.6499 must read as 65, where a plain cast would
    // give 64.
    static int Percent(KVSettings& settings, uint32_t volume) {
        return static_cast<int>(std::lround(100.0f * settings.GetVolumeFraction(volume)));
    }
    // Sets the volume past the page's controls, so a case can begin at a value no click would
    // reach, such as 47 %.
    static void SetPercent(KVSettings& settings, uint32_t volume, float percent) {
        settings.Volume(volume) = GainToVolume(percent / 100.0f);
    }
    // Looks in the markup the list shows at this moment. Look the element up again after a click
    // instead of keeping the pointer, since a click can rebuild the list.
    static RV3XMLTree* ListElement(KVOptionsScene& page, const wchar_t* id) {
        return Page(page, "OptionsList").GetPageTexture().GetXML().FindChildById(id, true);
    }

    // Taken while the fixture is constructed, before a test body can change the folder; the
    // destructor restores it even when an ASSERT ends the test early.
    std::filesystem::path m_folder = std::filesystem::current_path();
};

TEST_F(optionsPage, EachControlStepsItsSettingAsTheTableSays) {
    KVOptionsScene& page = Open();
    // This is the page's own working copy, held by reference: the lambdas below write to it
    // directly and read from it what the click made of it.
    KVSettings& s = page.GetSettings();
    // Values of different kinds are compared as double, so enums and flags appear as numbers:
    // Windowed turned off reads as 0. A step ends on the control's grid and does not simply add to
    // an odd value: music at 47 goes to 40 or 50. Past an end some controls wrap (master from 100
    // to 0) and others stop (quick-save slots stay at 1).
    const struct {
        const char*                    name;
        std::function<void()>          before;
        const wchar_t*                 id;
        std::function<double()>        value;
        double                         expected;
    } cases[] = {
        {"master 100 next", [&] { SetPercent(s, 0, 100); }, L"masternext", [&] { return Percent(s, 0); }, 0},
        {"master 0 prev", [&] { SetPercent(s, 0, 0); }, L"masterprev", [&] { return Percent(s, 0); }, 100},
        {"music 47 prev", [&] { SetPercent(s, 4, 47); }, L"musicprev", [&] { return Percent(s, 4); }, 40},
        {"music 47 next", [&] { SetPercent(s, 4, 47); }, L"musicnext", [&] { return Percent(s, 4); }, 50},
        // 65 % reads back a hair below its step: a step still moves it by one.
        {"gui 65 next", [&] { SetPercent(s, 3, 65); }, L"guinext", [&] { return Percent(s, 3); }, 70},
        {"gui 65 prev", [&] { SetPercent(s, 3, 65); }, L"guiprev", [&] { return Percent(s, 3); }, 60},
        {"effects 50 prev", [&] { SetPercent(s, 2, 50); }, L"effectsprev", [&] { return Percent(s, 2); }, 45},
        {"double-click 100 prev", [&] { s.msecDoubleClick = 100; }, L"doubleclickdelayprev",
         [&] { return double(s.msecDoubleClick); }, 50},
        {"double-click 980 next", [&] { s.msecDoubleClick = 980; }, L"doubleclickdelaynext",
         [&] { return double(s.msecDoubleClick); }, 1000},
        {"autosave 3 prev", [&] { s.AutoSaveFrequencyMinutes = 3; }, L"autosavefreqprev",
         [&] { return double(s.AutoSaveFrequencyMinutes); }, 0},
        {"autosave 118 next", [&] { s.AutoSaveFrequencyMinutes = 118; }, L"autosavefreqnext",
         [&] { return double(s.AutoSaveFrequencyMinutes); }, 120},
        {"quick-save slots 1 prev", [&] { s.NumQuickSaveSlots = 1; }, L"quicksaveslotsprev",
         [&] { return double(s.NumQuickSaveSlots); }, 1},
        {"autosave slots 0 prev", [&] { s.NumAutoSaveSlots = 0; }, L"autosaveslotsprev",
         [&] { return double(s.NumAutoSaveSlots); }, 0},
        {"font 0.82 prev", [&] { s.GUIFontScale = 0.82f; }, L"fontsizeprev", [&] { return double(s.GUIFontScale); },
         0.8},
        {"font 1.08 next", [&] { s.GUIFontScale = 1.08f; }, L"fontsizenext", [&] { return double(s.GUIFontScale); },
         1.1},
        {"texture from no match next", [&] { s.TextureDetail = 0.123f; }, L"texturenext",
         [&] { return double(s.GetTextureDetailPreset()); }, 0},
        {"texture from no match prev", [&] { s.TextureDetail = 0.123f; }, L"textureprev",
         [&] { return double(s.GetTextureDetailPreset()); }, 2},
        {"edge pan wraps", [&] { s.EdgePanStyle = KVSettings::EdgePanStyle::Push; }, L"edgepannext",
         [&] { return double(static_cast<int>(s.EdgePanStyle)); }, 0},
        {"full screen", [&] { s.Windowed = true; }, L"fullscreen", [&] { return double(s.Windowed); }, 0},
        {"unknown id", [&] { s.NumQuickSaveSlots = 4; }, L"nosuchcontrol", [&] { return double(s.NumQuickSaveSlots); },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is not rebuilt after this, so the click has to work from the working copy and
        // not from the text on show. Rows share one page, which is why each sets its own starting
        // value.
        c.before();
        ListClick(page, c.id);
        // The tolerance is for the float settings: 0.8f widened to double is about 0.80000001, not
        // 0.8.
        EXPECT_NEAR(c.value(), c.expected, 1e-5);
    }
    EXPECT_EQ(app.sound.played.back(), 1) << "list clicks sound 1";
    s.TextureDetail = 0.123f;
    page.BuildPage();
    // A header event can come without a link, passed as null; the page must take it and still
    // answer the list click that follows.
    page.OnHeaderLink({&Page(page, "Header"), nullptr});
    // The texture row belongs to the advanced graphics list, so that list has to be opened before
    // the row can be found.
    ListClick(page, L"graphicsadvanced");
    ASSERT_TRUE(ListElement(page, L"texture"));
    EXPECT_EQ(TextOf(*ListElement(page, L"texture")), KVGameText(1250)) << "a preset no entry matches";
}

TEST_F(optionsPage, TheGameOptionsAreLockedAtStartUpAndCycleDuringPlay) {
    for (const bool startUp : {true, false}) {
        SCOPED_TRACE(startUp ? "start-up" : "play");
        // The game object is shared by both passes, so the starting difficulty is set anew. Normal
        // counts as 1, and one step on gives 2.
        app.game->SetDifficulty(KVGame::Difficulty::Normal);
        KVOptionsScene& page = Open(startUp);
        Click(Page(page, "Header"), L"gameplay");
        ASSERT_EQ(page.GetTab(), KVOptionsScene::Gameplay);
        // Locked and free controls are both in the markup under their ids; the page picks between
        // them by the element's name, where the ending "-placeholder" marks the one not in use.
        // That is why the lookup works in either state and the name is what is compared.
        EXPECT_EQ(ListElement(page, L"difficultycolour")->GetName(), startUp ? L"colour" : L"colour-placeholder");
        EXPECT_EQ(ListElement(page, L"difficultyleftdisabled")->GetName(), startUp ? L"img" : L"img-placeholder");
        EXPECT_EQ(ListElement(page, L"difficultyrightnormal")->GetName(), startUp ? L"img-placeholder" : L"img");
        // The clicks are sent at start-up too, past the disabled arrows, so the page itself has to
        // refuse them and not rely on the markup alone.
        ListClick(page, L"difficultynext");
        ListClick(page, L"foodproductionprev");
        EXPECT_EQ(page.GetDifficulty(), startUp ? 1 : 2);
        // During play a step back from 0 wraps round to 1; at start-up the value stays at 0.
        EXPECT_EQ(page.GetFoodProduction(), startUp ? 0 : 1);
        EXPECT_EQ(TextOf(*ListElement(page, L"difficulty")), KVGameText(startUp ? 1259 : 1258));
        app.Root().RemoveAllChildren();
    }
}

TEST_F(optionsPage, ApplyWritesTheFileAndTheRunningSettingsAndClosesThePage) {
    KVOptionsScene& page = Open();
    SetPercent(page.GetSettings(), 0, 35);
    page.GetSettings().msecDoubleClick = 400;
    ListClick(page, L"difficultyprev");
    FooterClick(page, L"apply");
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    // Read from the disk again, so the comparison covers writing and parsing together; comparing
    // the complete file text catches any written value that does not survive the trip.
    std::optional<KVSettings> stored = KVSettings::ReadStored(app);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FileText(), page.GetSettings().FileText()) << "the file reads back as the page's values";
    EXPECT_EQ(Percent(app.settings, 0), 35);
    // The running settings are not enough for this one: applying must also hand the delay to the
    // input manager, which keeps its own.
    EXPECT_EQ(app.GetInputManager().GetDoubleClickTime(), 400u);
    EXPECT_EQ(app.game->GetDifficulty(), KVGame::Difficulty::Casual);
    EXPECT_TRUE(page.IsPageClosing());
    KVTitleSceneWindow& menu = *FindMenu();
    // Index 4 is the options link in the order continue, new, load, save, options, quit. It is a
    // link again as soon as the page begins to close, before its fade has ended.
    EXPECT_EQ(LinkNames(menu)[4], L"a") << "the menu's links are back";
    // The closing page stays in the window tree while it fades, so it is looked for only after
    // enough frames have passed.
    Frames(80);
    EXPECT_EQ(menu.FindChildByClass(typeid(KVOptionsScene), true), nullptr);
}

TEST_F(optionsPage, ANewShadowPresetWaitsForTheNextStart) {
    // The running preset is set before the page opens, so the step to 2 differs from what the game
    // is using.
    app.settings.SetShadowPreset(1);
    KVOptionsScene& page = Open();
    ListClick(page, L"shadownext");
    EXPECT_EQ(page.GetSettings().GetShadowPreset(), 2);
    FooterClick(page, L"apply");
    EXPECT_EQ(app.settings.GetShadowPreset(), 1) << "the running game keeps its shadows";
    EXPECT_EQ(KVSettings::ReadStored(app)->GetShadowPreset(), 2);
    app.Root().RemoveAllChildren();

    // Opened again in the same run, the page must take the preset from the file (2) and not from
    // the running settings (1); otherwise applying once more would write the old value back.
    KVOptionsScene& again = Open();
    EXPECT_EQ(again.GetSettings().GetShadowPreset(), 2) << "the page shows what the next start uses";
    ListClick(again, L"graphicsbasic");
    // The warning is always in the markup and is switched by its "visible" attribute. Here it must
    // be on, since the stored preset and the running one differ.
    const RV3XMLDataAny* visible = ListElement(again, L"graphicsdetailwarning")->FindAttribute(L"visible");
    ASSERT_TRUE(visible);
    EXPECT_TRUE(visible->GetBool());
}

TEST_F(optionsPage, ANewDisplayModeIsAskedForCountsDownAndReturnsWithoutAnAnswer) {
    // Starting from a window makes the full-screen click a real change of mode, which is what
    // brings up the question.
    app.settings.Windowed = true;
    KVOptionsScene& page = Open();
    ListClick(page, L"fullscreen");
    FooterClick(page, L"apply");
    // Applying only leaves a request with the display, so the test reads the pending request and
    // needs no real change of mode.
    const RV3DisplayModeRequest* request = app.GetDisplay()->GetPendingModeRequest();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->fullscreen);

    std::vector<int> counts;
    // 200 frames of 100 ms are 20 seconds, more than the 15 of the countdown, so a countdown that
    // never ends fails the test instead of hanging it.
    for (int i = 0; i < 200 && page.GetModeConfirmTime() > 0.0f; ++i) {
        Frame(100.0f);
        if (RV3EntityGUIMessageBox* box = page.GetModeConfirmBox()) {
            const std::wstring& text = box->GetMessage();
            const std::size_t digits = text.find_first_of(L"0123456789");
            // A message without digits gives -1, which the expected list does not hold, so the
            // comparison fails there.
            const int count = digits == std::wstring::npos ? -1 : std::stoi(text.substr(digits));
            // About ten frames show the same second; only a change is recorded, which leaves 15,
            // 14 and so on down to 0.
            if (counts.empty() || counts.back() != count) counts.push_back(count);
        }
    }
    std::vector<int> expected;
    for (int n = 15; n >= 0; --n) expected.push_back(n);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(page.GetModeConfirmBox(), nullptr);
    request = app.GetDisplay()->GetPendingModeRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->fullscreen) << "the old mode is asked for again";
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing saved";
    EXPECT_FALSE(page.IsPageClosing());
    EXPECT_TRUE(app.settings.Windowed);

    // The page is still open with full screen in its working copy, so applying again asks the same
    // question, this time answered with yes.
    FooterClick(page, L"apply");
    Frame(100.0f);
    ASSERT_TRUE(page.GetModeConfirmBox());
    Answer(*page.GetModeConfirmBox(), L"yes");
    Frame(100.0f);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(app.settings.Windowed);
    EXPECT_TRUE(page.IsPageClosing());
}

TEST_F(optionsPage, CancelSavesNothingAndDetectRunsTheAutoDetection) {
    const std::string running = app.settings.FileText();
    KVOptionsScene& page = Open();
    // Set to the opposite of what the detection chooses, so that the change is visible.
    page.GetSettings().Windowed = true;
    // The detection's rules are read from the working folder, the data set's.
    std::filesystem::current_path(KESTRION_DATA_DIR);
    FooterClick(page, L"detect");
    EXPECT_FALSE(page.GetSettings().Windowed) << "auto-detection chooses full screen";
    EXPECT_TRUE(Boxes(page).empty());
    FooterClick(page, L"cancel");
    EXPECT_TRUE(page.IsPageClosing());
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(app.settings.FileText(), running) << "the running settings stay as they were";
}

TEST_F(optionsPage, TheControlsTabIsLaidOutWithoutWordWrap) {
    KVOptionsScene& page = Open();
    // The wrap flag belongs to the list's layout type, the same object whichever tab is shown. The
    // page must therefore set it back on leaving the controls tab, or the sound tab would lose its
    // wrapping too.
    RV3EntityGUIPageLayoutType* type = Page(page, "OptionsList").GetPageType();
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->GetWrap());
    Click(Page(page, "Header"), L"gameplay");
    ListClick(page, L"controls");
    EXPECT_EQ(page.GetTab(), KVOptionsScene::Controls);
    EXPECT_FALSE(type->GetWrap());
    Click(Page(page, "Header"), L"sound");
    EXPECT_TRUE(type->GetWrap());
    ASSERT_TRUE(ListElement(page, L"master"));
}

// Every value of a row stays on its label's line on the smallest screen, 640 x 480, the
// longest resolution ("Desktop resolution") too: the list is as high for each of them.
TEST_F(optionsPage, EveryResolutionStaysBesideItsLabel) {
    app.GetPrimaryScreen()->SetSize(640, 480);
    // The root is measured in screen heights: 640 / 480 gives a width of 4/3 and a height of 1.
    // Both sizes are set before the page opens.
    app.Root().SetSize(4.0f / 3.0f, 1.0f);
    KVOptionsScene& page = Open();
    RV3EntityGUIPageLayout& list = Page(page, "OptionsList");
    std::map<std::wstring, int32_t> heights;
    for (int step = 0; step < 40; ++step) {
        const RV3XMLTree* value = ListElement(page, L"resolution");
        ASSERT_TRUE(value);
        std::wstring text;
        // The value's text may be spread over several nodes, so the pieces are joined before they
        // serve as the key.
        for (const RV3XMLElement* child : value->GetChildren())
            if (const auto* data = dynamic_cast<const RV3XMLDataAny*>(child)) text += data->GetString().Get();
        // The control wraps round, so a text seen before means that the whole cycle has been
        // measured; 40 steps are the upper limit.
        if (heights.count(text)) break;
        // The content height is only current after a layout, which the last click has not
        // necessarily run.
        list.UpdateLayout();
        heights[text] = list.contentSize.height;
        ListClick(page, L"resolutionnext");
    }
    // Makes sure the longest text was among those measured; without it the heights could agree and
    // prove nothing about the hard case.
    ASSERT_EQ(heights.count(L"Desktop resolution"), 1u);
    // A value that wraps adds a line to the list, so the lowest height stands for a list without
    // wrapping.
    int32_t lowest = heights.begin()->second;
    for (const auto& [text, height] : heights) lowest = std::min(lowest, height);
    for (const auto& [text, height] : heights) EXPECT_EQ(height, lowest) << ToUTF8(text) << " wraps under its label";
}

}  // namespace
