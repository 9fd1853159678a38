// The level-up window over the data set's "levelup" type: which page it
// shows for the selection, the skills page's values from a fixture brigade
// and short templates of our own, buying ranks, and following the selection.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../rv3/gui/BoxTestSupport.h"
#include "../brigades/RecordBrigade.h"
#include "TestHome.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageModule.h"
#include "game/dialogs/KVLevelUpWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Subclass = KVBrigadeType::Subclass;

// Templates that put each value where a test finds it.
const char kTemplates[] =
    "%%LANGUAGE=English\n"
    "%%NAME=LevelUp::Contents\n"
    "%%STRING=<p id=\"name\">%NAME%</p><p id=\"msg\">%MESSAGE%</p><p id=\"ini\">%INITIATIVE%: %INITIATIVEDESC%</p>"
    "<p id=\"log\">%LOGISTICS%: %LOGISTICSDESC%</p><p id=\"her\">%HEROICS%: %HEROICSDESC%</p>"
    "<p id=\"eng\">%ENGINEERING%: %ENGINEERINGDESC%</p>\n"
    "%%NAME=LevelUp::LevelUpMessage\n"
    "%%STRING=%POINTS% points, %XP% of %MAXXP%\n"
    "%%NAME=LevelUp::MaxLevelMessage\n"
    "%%STRING=all at the top\n"
    "%%NAME=LevelUp::MaxSkill\n"
    "%%STRING=top\n"
    "%%NAME=LevelUp::InitiativeDesc\n"
    "%%STRING=%CURVIEW% %NEXTVIEW% %CURSTAMINA% %NEXTSTAMINA% cost %INITIATIVECOST% %INITCLR% [%INITIATIVECMD%]\n"
    "%%NAME=LevelUp::LogisticsDesc\n"
    "%%STRING=%CURFOOD% %NEXTFOOD% cost %LOGISTICSCOST% %LOGCLR% [%LOGISTICSCMD%]\n"
    "%%NAME=LevelUp::HeroicsDesc\n"
    "%%STRING=%CURHEROICS% %NEXTHEROICS% cost %HEROICSCOST% %HERCLR% [%HEROICSCMD%]\n"
    "%%NAME=LevelUp::EngineeringDesc\n"
    "%%STRING=%CURSKILL% %NEXTSKILL% cost %ENGINEERINGCOST% %ENGCLR% [%ENGINEERINGCMD%]\n";

// Keeps the numbers of the sounds in the order they were asked for, so a test can check both how
// many there were and which.
struct RecordingSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { sounds.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> sounds;
};

// A brigade with a name of the test's and group skills it can be caught with.
struct NamedBrigade : RecordBrigade {
    // KVWorldObject is a virtual base, so this most derived class has to construct it itself; the
    // call made by RecordBrigade's constructor is ignored.
    NamedBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    std::wstring GetDisplayName() const override { return name; }
    // Puts a level into all group skills that a recomputation would not give, so a test can see
    // whether one took place.
    void SetGroupSkills(int32_t level) { m_condition.groupSkills.fill(level); }
    std::wstring name = L"Menon";
};

class LevelUpWindowTest : public boxtest::BoxTest {
protected:
    // With true the tests read the short templates above, with false the complete texts of the
    // data set.
    explicit LevelUpWindowTest(bool ownTemplates = true) {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        if (ownTemplates)
            LoadWithTemplates();
        else
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        auto owned = std::make_unique<KVGame>(&app);
        // The plain pointer is taken before ownership passes to the app and is valid until the
        // destructor hands the game back.
        game = owned.get();
        // Settings and sound remain members of the fixture; the game receives just their
        // addresses.
        game->SetSettings(&settings);
        game->SetSoundDesigner(&sound);
        app.AdoptGame(std::move(owned));
        game->DefineSchedulerBins();
        game->GetFactionTable().SetPlayerFactionIndex(0);
        KVTuning tuning = game->GetTuning();
        // This value scales the view range gained by initiative. At rank 2 the range is 20 + 4 x
        // (0.25 + 1) = 25, at rank 3 it is 20 + 4 x (0.5 + 1) = 26.
        tuning.initiativeViewRange = 4.0f;
        game->SetTuning(tuning);
        // The experience at which each level begins. Level 1 runs from 100 to 250, so a brigade
        // with 180 shows 80 of 150.
        game->EditTuning().xpLevels = {100.0f, 250.0f, 500.0f};
        // One row for each skill in the order initiative, logistics, heroics, engineering, indexed
        // by the present rank. Going from initiative 2 to 3 costs 3, from logistics 1 to 2 costs
        // 6.
        game->EditTuning().skillCosts = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 1, 1, 1}, {2, 2, 2, 2}}};
        // The soldiers' type does not get this, which is what the test of the unsupported brigades
        // relies on.
        general.SetEarnsExperience(true);
        general.SetConstant(KVBrigadeType::kViewRange, 20.0f);
        app.Entities().RegisterClass(&KVLevelUpWindowPrototype::Instance(), "KVLevelUpWindow");
        app.Entities().LoadEntityFile(RV3FileReference("resources/data/levelupwindow.xnt", RV3MakeId("DATA")));
    }
    ~LevelUpWindowTest() override {
        // The members of this class are destroyed before those of the base, so the game has to let
        // go of the sound, and the app of the game, while the sound, the settings and the types
        // still exist.
        game->SetSoundDesigner(nullptr);
        app.AdoptGame(nullptr);
    }

    // The build's texts of the game, ours in place of those the templates name
    // (a text loaded twice would be both, one after the other).
    static void LoadWithTemplates() {
        const RV3LanguageModule& module = KVLanguageModule();
        RV3Language& table = GetLanguage(kLanguageKV);
        // Names and pairs are registered before the two files are loaded, as the table is filled
        // here by hand and not by LoadStringTables.
        table.RegisterNames(module.names);
        for (const RV3LanguagePair& pair : module.pairs) table.RegisterPair(pair.owner, pair.field, pair.compound);
        std::ifstream built(std::string(KESTRION_BUILD_DATA_DIR) + "/" + module.file);
        const std::string templates = kTemplates;
        std::ostringstream kept;
        for (std::string line; std::getline(built, line);) {
            // A line counts as replaced when it starts with the name marker and occurs in the
            // templates up to its line end. The added line break keeps a name from matching the
            // beginning of a longer one.
            const bool replaced = line.rfind("%%NAME=", 0) == 0 && templates.find(line + "\n") != std::string::npos;
            // Only the name changes: "%%NAME=LevelUp::MaxSkill" becomes
            // "%%NAME=ReplacedLevelUp::MaxSkill". The text after it stays in the file under a name
            // that these tests never ask for, so the rest of the file keeps its form.
            kept << (replaced ? "%%NAME=Replaced" + line.substr(7) : line) << '\n';
        }
        const std::string home = KESTRION_TEST_HOME;
        // Each stream is a temporary that is destroyed at the end of its statement, so both files
        // are written out and closed before LoadFile reads them.
        std::ofstream(home + "/kept.str", std::ios::binary) << kept.str();
        std::ofstream(home + "/levelup.str", std::ios::binary) << templates;
        table.LoadFile(home + "/kept.str", "English");
        table.LoadFile(home + "/levelup.str", "English");
    }
    NamedBrigade& MakeGeneral() {
        auto* brigade = new NamedBrigade(&app, general.get());  // the game's brigade list owns it
        // Select finds a brigade by its ID, so the ID has to be there before the brigade can be
        // selected.
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(1);
        // Level 1 with 180 experience is the starting point for the figures the tests expect, 80
        // of 150.
        brigade->SetLevel(1, 180.0f);
        return *brigade;
    }
    // Replaces the whole selection with references looked up by ID. The window notices the change
    // at its next Think or, if it is not open yet, in Init.
    void Select(std::initializer_list<NamedBrigade*> brigades) {
        std::list<KVCmdObject::Ref> refs;
        for (NamedBrigade* brigade : brigades) refs.push_back(game->FindCmdObject(brigade->GetID()));
        game->GetSelection().SetSelection(refs, false, false);
    }
    KVLevelUpWindow& Open() {
        auto made = app.Make<KVLevelUpWindow>("KVLevelUpWindow", "levelup");
        EXPECT_NE(nullptr, made);
        KVLevelUpWindow& window = *made;
        // The root owns the window from here on. Init follows, and it takes over a brigade that is
        // already selected, so a test that wants one shown at once calls Select before Open.
        app.Root().AddChild(std::move(made), "levelup", 10.0f);
        window.Init();
        return window;
    }
    static RV3EntityGUIPageLayout& Stats(KVLevelUpWindow& window) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild("Stats", kRV3ClassGPLO, false));
    }
    // The markup of the page's element with that id, or of the whole page.
    static std::string Markup(KVLevelUpWindow& window, const wchar_t* id = nullptr) {
        const RV3XMLTree& page = Stats(window).GetXML();
        const RV3XMLTree* element = id ? page.FindChildById(id, true) : &page;
        // An id that is not on the page gives a text no expectation matches, so the test fails
        // with a message instead of using a null pointer.
        if (!element) return "<none>";
        std::ostringstream out;
        element->WriteText(*out.rdbuf());
        return out.str();
    }
    // The result is empty when the part is found and otherwise names the part and the whole
    // markup. Comparing it with an empty text therefore prints both when a test fails.
    static std::string Has(const std::string& markup, const std::string& part) {
        return markup.find(part) == std::string::npos ? "missing " + part + " in " + markup : "";
    }
    // Reads the expected wording from the same table the window uses, so a changed text in the
    // data set does not break a test. The key must exist, since the result is used unchecked.
    static std::string KVText(const char* key) { return ToUTF8(GetLanguage(kLanguageKV).GetStringByName(key)->text); }
    // Clicks a link of the page with that attribute.
    static void Click(KVLevelUpWindow& window, const wchar_t* attribute, const wchar_t* value) {
        // The link is made up here and need not be on the page. Tests can thus click ranks for
        // which the page offers no command.
        RV3XMLTree link(L"a");
        link.SetAttribute(attribute, new RV3XMLCData(value));
        window.OnAnchorClicked({&Stats(window), &link});
    }

    RecordType                                             general{Subclass::General, 1.0f};
    RecordType                                             soldiers{Subclass::None, 1.0f};
    KVSettings                                             settings;
    RecordingSound                                         sound;
    KVGame*                                                game = nullptr;
};

TEST_F(LevelUpWindowTest, TheSkillsPageShowsEachSkillsValuesCostsAndCommands) {
    NamedBrigade& brigade = MakeGeneral();
    // The ranks are given in the order initiative, logistics, heroics, engineering, so logistics
    // is at the top and heroics at the bottom.
    brigade.SetSkillLevels(2, 4, 0, 3);
    brigade.SetSkillPoints(3);
    Select({&brigade});
    KVLevelUpWindow& window = Open();
    ASSERT_EQ(&brigade, window.GetBrigade()) << "Init takes over the one selected brigade";

    // 180 experience less the 100 where level 1 begins is 80, and the level spans 250 - 100 = 150.
    EXPECT_EQ("", Has(Markup(window, L"msg"), "3 points, 80 of 150"));
    const std::string stat3 = KVText("General_Pool::stat3"), stat5 = KVText("General_Pool::stat5");
    // Initiative at 2: 20 + 4 x (0.25 + 1) now, with 0.5 next; a rank of 3 points affordable.
    EXPECT_EQ("", Has(Markup(window, L"ini"), stat3 + ": 25.0 26.0 12.5 15.0 cost 3 #fff [<a stat='initiative'>"));
    // At the top there is no next value and no cost, so the description template gives way to the
    // short text.
    EXPECT_EQ("", Has(Markup(window, L"log"), stat5 + ": top")) << "logistics at the top shows only that";
    // Heroics at 0 (0 and 12.5 rounded up), engineering at 3 (50 and 100) for 2 points.
    EXPECT_EQ("", Has(Markup(window, L"her"), ": 0 13 cost 1 #fff [<a stat='heroics'>"));
    // Rank 3 reads the fourth cost of its row, which is 2, and the 3 points cover it.
    EXPECT_EQ("", Has(Markup(window, L"eng"), ": 50 100 cost 2 #fff [<a stat='engineering'>"));

    // The 3 points are still there, but logistics at rank 1 costs 6, so the cost turns to the
    // other colour and the command stays empty. Its present value of 12.5 shows as 13.
    brigade.SetSkillLevels(0, 1, 0, 0);
    // The last span is 500 - 250 = 250. With 900 the brigade is 650 into it, which is cut to 250.
    brigade.SetLevel(3, 900.0f);
    window.BuildPage();
    EXPECT_EQ("", Has(Markup(window, L"log"), ": 13 25 cost 6 #f00 []")) << "a rank the points do not reach";
    EXPECT_EQ("", Has(Markup(window, L"msg"), "250 of 250")) << "past the last level the bar is full";

    brigade.SetSkillLevels(4, 4, 4, 4);
    window.BuildPage();
    EXPECT_EQ("", Has(Markup(window, L"msg"), "all at the top")) << "even with points left";
    // The message about the top takes the place of the one with the points and is not added to it.
    EXPECT_EQ(std::string::npos, Markup(window, L"msg").find("points"));
}

TEST_F(LevelUpWindowTest, ANameIsShownAsTextNeverAsMarkup) {
    NamedBrigade& brigade = MakeGeneral();
    // The name holds a tag, an ampersand and one of the page's own placeholders, the three things
    // that could be taken for something other than text.
    brigade.name = L"<b>&%XP%";
    Select({&brigade});
    KVLevelUpWindow& window = Open();
    // The tag and the ampersand are escaped, and %XP% stays as it is, so a name is not searched
    // for placeholders after it has been put in.
    EXPECT_EQ("<p id='name'>&lt;b&gt;&amp;%XP%</p>", Markup(window, L"name"));
}

TEST_F(LevelUpWindowTest, PointsEqualToTheCostBuyTheRankAndEveryClickSoundsAndRecomputesTheGroupSkills) {
    NamedBrigade& brigade = MakeGeneral();
    brigade.SetSkillLevels(1, 0, 0, 0);
    // Going from initiative 1 to 2 costs exactly 2, so the purchase has to be allowed at equality
    // and leaves 0 points.
    brigade.SetSkillPoints(2);
    Select({&brigade});
    KVLevelUpWindow& window = Open();

    // Without this the group skills might be 0 from the start, and the check for 0 below would
    // prove nothing.
    brigade.SetGroupSkills(3);
    Click(window, L"stat", L"initiative");
    EXPECT_EQ(2, brigade.GetSkillLevels()[0]);
    EXPECT_EQ(0, brigade.GetSkillPoints());
    EXPECT_EQ((std::array<int32_t, 4>{0, 0, 0, 0}), brigade.GetGroupSkills()) << "no generals inside: all 0 again";
    // The page is already up to date after the click, with neither BuildPage nor Think called by
    // the test.
    EXPECT_EQ("", Has(Markup(window, L"ini"), "cost 3 #f00 []")) << "the next rank costs more than is left";

    brigade.SetGroupSkills(3);
    // The first click needs 3 points with 0 left, and the second names a skill that does not
    // exist.
    for (const wchar_t* stat : {L"initiative", L"charisma"}) Click(window, L"stat", stat);
    EXPECT_EQ(2, brigade.GetSkillLevels()[0]) << "too few points, or no such skill: nothing bought";
    // Three clicks so far and one rank bought: the sound belongs to the click and not to the
    // purchase.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), sound.sounds);
    EXPECT_EQ((std::array<int32_t, 4>{0, 0, 0, 0}), brigade.GetGroupSkills());

    brigade.SetSkillLevels(4, 4, 4, 4);
    // The points exceed every cost in the table, so the top rank alone can stop this purchase. A
    // row has costs for ranks 0 to 3 and none for 4.
    brigade.SetSkillPoints(50);
    Click(window, L"stat", L"heroics");
    EXPECT_EQ(4, brigade.GetSkillLevels()[2]) << "nothing beyond the top";
    EXPECT_EQ(50, brigade.GetSkillPoints());
}

TEST_F(LevelUpWindowTest, ThePageFollowsTheSelection) {
    NamedBrigade& first = MakeGeneral();
    NamedBrigade& second = MakeGeneral();
    second.name = L"Clearchus";
    KVLevelUpWindow& window = Open();
    EXPECT_EQ(nullptr, window.GetBrigade());
    // With no brigade the page consists of a message of its own, so the search covers the whole
    // page and not one id.
    EXPECT_EQ("", Has(Markup(window), KVText("LevelUp::NoneSelected")));

    Select({&first});
    // Selecting does not change the window by itself; it compares its brigade with the selection
    // when it thinks.
    window.Think(16.0f);
    EXPECT_EQ(&first, window.GetBrigade());
    Select({&first, &second});
    window.Think(16.0f);
    EXPECT_EQ(nullptr, window.GetBrigade()) << "two selected clear the window";
    EXPECT_EQ("", Has(Markup(window), KVText("LevelUp::NoneSelected")));

    Select({&second});
    window.Think(16.0f);
    EXPECT_EQ("", Has(Markup(window, L"name"), "Clearchus"));
    // Experience shows again once it has grown by more than 1 since it was last taken over.
    second.SetLevel(1, 181.0f);
    window.Think(16.0f);
    // The leading space matters, as it keeps a larger number that merely ends in 81 from matching.
    EXPECT_EQ("", Has(Markup(window, L"msg"), " 81 of 150"));
    // 182 - 181 is exactly 1 and not more, so the page is left alone.
    second.SetLevel(1, 182.0f);
    window.Think(16.0f);
    EXPECT_EQ("", Has(Markup(window, L"msg"), " 81 of 150")) << "a growth of 1 is not shown yet";
    // The growth counts from the 181 last shown and not from the 182 that was passed over, so it
    // is 1.5 and the page is built again.
    second.SetLevel(1, 182.5f);
    window.Think(16.0f);
    EXPECT_EQ("", Has(Markup(window, L"msg"), " 82 of 150"));

    // This goes the other way round: setting the brigade in the window changes the selection,
    // which still held the second one.
    window.SetBrigade(first);
    EXPECT_EQ(&first, window.GetBrigade());
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(1u, game->GetSelection().GetEntries().size());
    EXPECT_EQ(&first, game->GetSelection().GetEntries().front().Get()) << "the window's brigade is the selection";
}

TEST_F(LevelUpWindowTest, ABrigadeThatEarnsNoSkillsForThePlayerGetsTheMessage) {
    auto* plain = new NamedBrigade(&app, soldiers.get());  // a type that earns no experience
    plain->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    NamedBrigade& foreign = MakeGeneral();
    // This general's type does earn experience, but the player is faction 0. The two brigades are
    // thus turned away for different reasons.
    foreign.SetOwnFaction(1);
    for (NamedBrigade* brigade : {plain, &foreign}) {
        KVLevelUpWindow& window = Open();
        // The brigade is set directly, with nothing selected before, so the message does not
        // depend on the selection.
        window.SetBrigade(*brigade);
        EXPECT_EQ("", Has(Markup(window), KVText("LevelUp::NotSupported"))) << ToUTF8(brigade->name);
        // Each round opens a window of its own under the same name, so the old one is closed
        // first.
        window.Close();
    }
}

// The data set's own texts: every placeholder of its page is filled and the page parses.
class LevelUpDataTest : public LevelUpWindowTest {
protected:
    LevelUpDataTest() : LevelUpWindowTest(false) {}
};

TEST_F(LevelUpDataTest, TheDataSetsPageFillsEveryPlaceholder) {
    NamedBrigade& brigade = MakeGeneral();
    // The ranks differ so that the page shows several cases at once. With 4 points initiative (1)
    // and heroics (1) can be bought, logistics (6) cannot, and engineering is at the top.
    brigade.SetSkillLevels(0, 1, 2, 4);
    brigade.SetSkillPoints(4);
    Select({&brigade});
    KVLevelUpWindow& window = Open();
    const std::string page = Markup(window);
    EXPECT_EQ("", Has(page, "Menon"));
    // Any percent sign counts as a placeholder left unfilled, so this also fails if the data set's
    // page comes to use one as ordinary text.
    EXPECT_EQ(std::string::npos, page.find('%')) << page;
    // The initiative link appears because its cost of 1 is covered, which shows that the commands
    // are filled in too.
    EXPECT_EQ("", Has(page, "stat='initiative'"));
}

}  // namespace
