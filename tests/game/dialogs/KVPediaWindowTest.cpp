// The encyclopedia over the engine's window tree: its history through the
// three buttons and opened articles, the pages it builds from the game's
// table and a fixture session (compared with the markup checked in under
// tests/data/pedia) and an article it cannot build.

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/BrigadeTypeMarkup.h"
#include "../world/CmdObjectTestKinds.h"
#include "PediaQuestFixture.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/dialogs/KVPediaPage.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/world/KVRegionIndex.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using pediaquesttest::Markup;

uint32_t Index(const std::string& key) { return GetLanguage(kLanguageKV).GetIndex(key); }
// The language table counts in uint32_t while the window's articles and histories are int32_t, so
// the cast is made once here.
int32_t Article(const std::string& key) { return static_cast<int32_t>(Index(key)); }

// The file is read in binary so that line ends arrive unchanged, and trailing ones are then cut,
// because the page's markup has none. A file that cannot be opened gives an empty string, which
// shows up as a failed comparison and not as an exception.
std::string Expected(const char* file) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/pedia/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string markup = text.str();
    while (!markup.empty() && (markup.back() == '\n' || markup.back() == '\r')) markup.pop_back();
    return markup;
}

// The article index is set on the type and not on the faction, so a faction's page entry is found
// through its type.
struct NamedFactionType : kvworldtest::TestFactionType {
    NamedFactionType(const std::string& name, uint32_t article) : TestFactionType(name) { SetArticleIndex(article); }
};

struct PlainCity : KVCity {
    // KVWorldObject is a virtual base, so the most derived class has to construct it. The
    // arguments KVCity passes on for it are ignored here.
    explicit PlainCity(RV3App* app) : KVWorldObject(app), KVCity(app) {}
    void Name(const std::string& key) { m_nameIndex = static_cast<int32_t>(Index(key)); }
};

// A fixed list of one task, so the objectives page can be compared with a checked-in file without
// setting up quests.
struct ListingQuests : kvworldtest::TestQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override {
        return std::make_unique<RV3XMLTree>(L"ul", new RV3XMLTree(L"li", new RV3XMLCData(L"Hold the pass")));
    }
};

class PediaWindow : public pediaquesttest::DialogTest {
protected:
    // The test articles go into the shared language table first, since the brigade type and the
    // pages refer to them by key. Each class is registered before the markup that names it is
    // loaded.
    PediaWindow() {
        GetLanguage(kLanguageKV).LoadFile(KESTRION_TEST_DATA_DIR "/pedia/articles.str", "English");
        app.Entities().RegisterClass(&KVPediaWindowPrototype::Instance(), "KVPediaWindow");
        // A brigade type of fixed statistics, with no men of its own.
        app.Entities().RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "brigade");
        LoadType("<entity><class>brigade</class><type>pediahoplites</type><article>PediaTestTroops</article>"
                 "<basenumunits>0</basenumunits></entity>");
        // The type just loaded is looked up again because its constants are set on the object
        // itself. The pointer is dereferenced two lines on, so the lookup has to succeed.
        auto* hoplites = dynamic_cast<KVBrigadeType*>(
            app.Entities().FindEntityType("brigade", "pediahoplites", KVBrigadeType::kClassId));
        // The statistics page prints values from the type's constants. Fixed numbers here keep it
        // equal to the checked-in markup whatever the data set says.
        testsupport::LoadBrigadeConstants(*hoplites, &app,
                                          "<consthitpoints>12</consthitpoints><constviewrange>30</constviewrange>");
        // The control names matter, as the window finds its buttons and pages by them and so do
        // the tests. The rectangles only have to keep the controls apart.
        LoadType("<entity><class>KVPediaWindow</class><type>KVPediaWindow</type>"
                 "<size type=\"stringlist\">0.6, 0.6</size>"
                 "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                 "<pos type=\"stringlist\">0.02, 0.01, 0.3, 0.05</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guibutton, boxclose</ent><name>BackButton</name>"
                 "<pos type=\"stringlist\">0.4, 0.01, 0.04, 0.04</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guibutton, boxclose</ent><name>ForwardButton</name>"
                 "<pos type=\"stringlist\">0.46, 0.01, 0.04, 0.04</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guibutton, boxclose</ent><name>HomeButton</name>"
                 "<pos type=\"stringlist\">0.52, 0.01, 0.04, 0.04</pos></guielement>"
                 "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Message</name>"
                 "<pos type=\"stringlist\">0.02, 0.07, 0.56, 0.5</pos></guielement>"
                 "</entity>");
    }
    // The game goes with its factions before their types.
    ~PediaWindow() override {
        // The refs point into the game's city index, so they are released while the game still
        // exists.
        refs.clear();
        // Dropping the game here destroys its factions while their types are still alive. Left to
        // the default order, this class's members would go before the base fixture's, and the
        // types would be freed under the factions.
        app.AdoptGame(nullptr);
        factionTypes.clear();
    }

    KVPediaWindow& Open() { return DialogTest::Open<KVPediaWindow>("KVPediaWindow"); }
    // The whole page is turned into text, so tests can search it or compare it with a file.
    std::string Shown(KVPediaWindow& window) { return Markup(Page(window, "Message").GetXML()); }
    // A press of the button as the window sees it on its next frame.
    void Press(KVPediaWindow& window, const char* name) {
        Button(window, name).OnClick();
        window.Think(16.0f);
    }
    // The button's own state is asked, which the window updates as its histories fill and empty.
    bool Enabled(KVPediaWindow& window, const char* name) { return !Button(window, name).IsDisabled(); }

    // The city gets its ID before it is put into the game's index. The returned ref is kept in
    // refs, so refs.back() is the city made last, and the page test relies on that.
    PlainCity& City(const std::string& tag) {
        auto* city = new PlainCity(&app);
        city->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        city->SetScriptTag(tag);
        refs.push_back(game->GetCities().Insert(city));
        return *city;
    }
    KVMapRegion& Region(const std::string& name, const RV3Vector& centre) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_name = name;
        // All three outline points are the same, so the region has no area and its centre is
        // exactly the given point.
        region->SetOutline({centre, centre, centre});
        return game->GetRegionIndex().AddMapRegion(std::move(region));
    }
    KVEntityFaction& Faction(const std::string& article) {
        // A faction refers to its type by a plain pointer, so the fixture keeps the type. Holding
        // it through unique_ptr in a list means its address does not change as more are added.
        factionTypes.push_back(std::make_unique<NamedFactionType>("pediafaction", Index(article)));
        auto* faction = new kvworldtest::TestFaction(factionTypes.back().get());  // the game's table owns it
        game->GetFactionTable().AddFaction(faction);
        return *faction;
    }

    // These must outlive the game's factions, which is why the destructor clears them last.
    std::list<std::unique_ptr<NamedFactionType>>        factionTypes;
    std::list<KVObjectIndex<KVCity>::Ref>               refs;
};

TEST_F(PediaWindow, BackAndForwardWalkTheHistoryAndANewArticleEmptiesTheForwardSide) {
    KVPediaWindow& window = Open();
    EXPECT_EQ(window.GetTitleText(), L"Encyclopedia");
    EXPECT_EQ(window.GetCurrentArticle(), 0);
    EXPECT_FALSE(Enabled(window, "BackButton"));
    EXPECT_FALSE(Enabled(window, "ForwardButton"));
    const int32_t a = Article("PediaTestA"), b = Article("PediaTestB"), c = Article("PediaTestC"),
                  d = Article("PediaTestD");
    // Opening an article pushes the one shown before it. Starting from the home page 0, opening a,
    // b and c leaves 0, a, b behind and c on show.
    for (int32_t article : {a, b, c}) window.OpenArticle(article);
    EXPECT_EQ(window.GetBackHistory(), (std::list<int32_t>{0, a, b}));
    EXPECT_TRUE(Enabled(window, "BackButton"));

    // The shown article moves to the front of the forward side as the newest back entry is taken.
    // Now b is shown, with 0, a behind it and c ahead.
    Press(window, "BackButton");
    EXPECT_EQ(window.GetCurrentArticle(), b);
    // The page's text is checked along with the article number, so a step that moved the history
    // without rebuilding the page would fail.
    EXPECT_NE(Shown(window).find("second article"), std::string::npos);
    Press(window, "BackButton");
    EXPECT_EQ(window.GetCurrentArticle(), a);
    // The forward side is ordered nearest first: after two steps back from c, the next step
    // forward leads to b and the one after it to c.
    EXPECT_EQ(window.GetForwardHistory(), (std::list<int32_t>{b, c}));
    EXPECT_TRUE(Enabled(window, "ForwardButton"));
    Press(window, "ForwardButton");
    EXPECT_EQ(window.GetCurrentArticle(), b);
    EXPECT_EQ(window.GetBackHistory(), (std::list<int32_t>{0, a}));
    EXPECT_EQ(sound.played, (std::vector<int32_t>{1, 1, 1})) << "each step clicks";

    // The step forward left c on the forward side. Opening d pushes b behind it and drops c, so
    // there is no longer anything to go forward to.
    window.OpenArticle(d);
    EXPECT_TRUE(window.GetForwardHistory().empty());
    EXPECT_FALSE(Enabled(window, "ForwardButton"));
    EXPECT_EQ(window.GetBackHistory(), (std::list<int32_t>{0, a, b}));

    // Press calls the button's handler directly, so it reaches the window even though the button
    // is disabled. The window must cope with an empty side itself, with no click sound and no
    // change of article.
    Press(window, "ForwardButton");
    EXPECT_EQ(window.GetCurrentArticle(), d) << "an empty side does nothing";
    EXPECT_EQ(sound.played.size(), 3u);
}

TEST_F(PediaWindow, TheBackHistoryKeepsTheNewestFiftyAndNeitherTheShownArticleNorHomeFromHomeAddsTo) {
    KVPediaWindow& window = Open();
    // The button still clicks on the home page, but the shown article is already 0, so nothing is
    // pushed and Back stays disabled.
    Press(window, "HomeButton");
    EXPECT_TRUE(window.GetBackHistory().empty()) << "home from the home page";
    EXPECT_FALSE(Enabled(window, "BackButton"));
    EXPECT_EQ(sound.played, (std::vector<int32_t>{1}));

    // Texts 1 to 51 of the built table are plain words, each an article of its own.
    for (int32_t article = 1; article <= 51; ++article) window.OpenArticle(article);
    ASSERT_EQ(window.GetBackHistory().size(), KVPediaWindow::kHistoryLimit);
    EXPECT_EQ(window.GetBackHistory().front(), 1) << "the home article (0) went first";
    EXPECT_EQ(window.GetBackHistory().back(), 50);
    // Were the shown article pushed, the back end would now read 51 and the front 2.
    window.OpenArticle(51);
    EXPECT_EQ(window.GetBackHistory().back(), 50) << "the shown article again";
    EXPECT_EQ(window.GetBackHistory().size(), KVPediaWindow::kHistoryLimit);
}

TEST_F(PediaWindow, AnArticleItCannotBuildRaisesBeforeTheHistoryChanges) {
    KVPediaWindow& window = Open();
    window.OpenArticle(Article("PediaTestA"));
    // A copy of the page's text is kept, because the page itself would change along with the
    // window if the failed article replaced it.
    const std::string before = Shown(window);
    try {
        // The page has to be built before the window commits to it. If the history were changed
        // first, the exception would leave article A pushed although it is still on show.
        window.OpenArticle(Article("PediaTestBadStats"));
        FAIL() << "an unknown brigade type raises";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(e.WideMessage(),
                  L"Unknown brigade stat reference (nosuchbrigade) in pedia article (PediaTestBadStats).");
        EXPECT_STREQ(e.SourceFile(), "KVPediaWindow");
    }
    EXPECT_EQ(window.GetCurrentArticle(), Article("PediaTestA"));
    // Only the home page is behind A. An entry for A itself would mean that the failed opening had
    // already touched the history.
    EXPECT_EQ(window.GetBackHistory(), (std::list<int32_t>{0}));
    EXPECT_EQ(Shown(window), before);
}

// The links built before the untitled one are freed with the page (the leak checker fails the run otherwise).
TEST_F(PediaWindow, AnArticleLinkingToAnArticleWithoutAHeadingRaisesAndKeepsTheShownPage) {
    KVPediaWindow& window = Open();
    window.OpenArticle(Article("PediaTestA"));
    const std::string before = Shown(window);
    // The untitled article is reached in two ways, from an index page and from a page in its
    // category, and both must fail on the same missing heading.
    for (const char* article : {"PediaTestUntitledIndex", "PediaTestInUntitledCategory"}) {
        try {
            window.OpenArticle(Article(article));
            // ADD_FAILURE records the failure and goes on, so the second article is still tried.
            // FAIL would leave the test here.
            ADD_FAILURE() << article << " opens";
        } catch (const std::exception& e) {
            // The error comes from the text lookup and names the key of the linked article, not
            // that of the article being opened.
            EXPECT_STREQ(e.what(), "Could not find string named 'PediaTestUntitledMember::ARTICLETITLE'.") << article;
        }
        EXPECT_EQ(window.GetCurrentArticle(), Article("PediaTestA")) << article;
        EXPECT_EQ(Shown(window), before) << article;
    }
}

TEST_F(PediaWindow, PagesMatchTheirCheckedInMarkup) {
    // Cities of the three kinds of "placeholder-city-cats" rows, and a region of two cities.
    KVMapRegion& harbour = Region("harbour", RV3Vector(12.5f, 7.0f));
    // This region gets a title and a second text, while "nameless" below gets neither. The city
    // rows therefore have to handle both.
    harbour.m_titleText = GetLanguage(kLanguageKV).GetStringByName("PediaTestHarbour::ARTICLETITLE");
    harbour.m_secondText = GetLanguage(kLanguageKV).GetStringByName("PediaTestHarbour");
    KVMapRegion& nameless = Region("nameless", RV3Vector(1.0f, 1.0f));
    KVEntityFaction& owner = Faction("Delos");
    // The three cities cover a region without an owner, an owner with an untitled region, and
    // neither of the two. A faction index of -1 stands for no owner.
    PlainCity& regioned = City("Regioned");
    regioned.SetMapRegion(&harbour);
    regioned.SetOwnFaction(-1);
    PlainCity& owned = City("Owned");
    owned.SetMapRegion(&nameless);
    owned.SetOwnFaction(owner.GetIndex());
    City("Bare").SetOwnFaction(-1);

    KVMapRegion& coast = Region("coast", RV3Vector(3.0f, 4.0f));
    for (const char* key : {"Abdera", "Delos"}) {
        PlainCity& city = City(std::string("Coast") + key);
        city.Name(key);
        // City has just added its ref, so refs.back() is the city made in this pass. The region
        // lists its cities through such refs, separately from the region set on a city.
        coast.m_cities.push_back(refs.back());
    }
    // The quest manager is in place before the window opens, as the objectives page takes its list
    // from the game's manager.
    game->SetQuestManager(std::make_unique<ListingQuests>());

    KVPediaWindow& window = Open();
    struct Case {
        const char* article;
        const char* file;
    };
    const Case cases[] = {
        {"PediaTestA", "heading-and-categories.xml"},
        {"PediaTestB", "plain.xml"},
        {"PediaTestPlaces", "index.xml"},
        {"PediaTestStats", "stats.xml"},
        {"PediaTestCities", "city-rows.xml"},
        {"PediaTestRegion", "region-cities.xml"},
        {"PediaTestObjectives", "objectives.xml"},
    };
    for (const Case& c : cases) {
        // One window renders the articles in turn, so the comparisons also show that nothing of an
        // earlier page is left in the next one.
        window.RenderArticle(Article(c.article));
        EXPECT_EQ(Shown(window), Expected(c.file)) << c.article;
    }
    std::ostringstream arrows;
    // The ID is given out when the city is made, so the expected text is built from the city
    // itself. refs.back() is still the last one, tagged CoastDelos.
    arrows << "gotoid='" << refs.back()->GetID() << "'";
    // The loop ended on the objectives page, so the region page is rendered again before it is
    // searched.
    window.RenderArticle(Article("PediaTestRegion"));
    EXPECT_NE(Shown(window).find(arrows.str()), std::string::npos) << "form B names the city's object ID";
}

TEST_F(PediaWindow, WithoutAGameCityAndRegionPlaceholdersAreReportedAndShowTheUnknownTexts) {
    // The page builder is used without a window and with no game, so no city or region can be
    // found for its placeholders.
    KVPediaPage builder(&app.Entities(), nullptr);
    std::vector<std::wstring> reported;
    // The hook is called with the placeholder's id and the name it refers to. Joining them lets
    // one list check both, along with their order on the page.
    builder.unchecked = [&](const std::wstring& id, const std::wstring& name) { reported.push_back(id + L" " + name); };
    RV3XMLTree page;
    builder.Build(Article("PediaTestRegion"), page);
    EXPECT_EQ(reported, (std::vector<std::wstring>{L"placeholder-region-cities coast",
                                                    L"placeholder-region-cities nowhere"}));
    EXPECT_EQ(page.FindChildById(L"placeholder-region-cities", true)->GetChildren().size(), 1u);
}

}  // namespace
