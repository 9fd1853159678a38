// The diplomacy window over a game of test factions: which factions it lists
// and in which order, the lines and details it shows, what its buttons do,
// and its tooltips.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/KVGameTestSupport.h"
#include "EntityMarkup.h"
#include "GameDialogFixture.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/commands/KVTooltipText.h"
#include "game/dialogs/KVDiplomacyWindow.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

using Status = KVEntityFaction::FactionRelation::Status;

// Counts its page builds.
struct CountingWindow : KVEntityDiplomacyWindow {
    using KVEntityDiplomacyWindow::KVEntityDiplomacyWindow;
    // Counts calls made by the window itself as well as those made by a test. Opening a window may
    // already have raised the count, so a test saves it after Open and compares the difference.
    void BuildPage() override {
        ++builds;
        KVEntityDiplomacyWindow::BuildPage();
    }
    int builds = 0;
};

// Registered in place of the plain window type, so that the factory hands app.Make an object that
// really is a CountingWindow.
struct CountingWindowType : KVEntityDiplomacyWindowType {
    using KVEntityDiplomacyWindowType::KVEntityDiplomacyWindowType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<CountingWindow>(this); }
};

// Factions by index: 0 the neutral one, 1 the player's, then the others,
// named by their articles' titles.
class DiplomacyWindow : public dialogtest::GameDialogTest {
protected:
    // The order matters: the texts come first because AddFaction looks up an article's index by
    // name, the class is registered before the markup that names it, and the factions exist before
    // the player index and the relations refer to them.
    DiplomacyWindow() {
        // Two articles differ on purpose. TestAthensLower has a list title in lower case, a
        // separate ARTICLETITLE, a heading and two paragraphs, while TestBeroea has a TITLE but no
        // ARTICLETITLE. The sorting and tooltip tests depend on these differences.
        AddTexts({{"TestNeutral", "<p>Nobody.</p>"}, {"TestNeutral::TITLE", "Neutral"},
                  {"TestPlayer", "<p>You.</p>"}, {"TestPlayer::TITLE", "Player"},
                  {"TestAthensLower", "<h3>athens</h3><p>The small athens.</p><p>More.</p>"},
                  {"TestAthensLower::TITLE", "athens"}, {"TestAthensLower::ARTICLETITLE", "The small athens"},
                  {"TestAthens", "<p>The great city.</p>"}, {"TestAthens::TITLE", "Athens"},
                  {"TestBeroea", "<p>A hill town.</p>"}, {"TestBeroea::TITLE", "Beroea"},
                  {"TestCorinth", "<p>The isthmus.</p>"}, {"TestCorinth::TITLE", "Corinth"}});
        app.Entities().RegisterClass(&RV3EntityTypePrototypeOf<CountingWindowType>::Instance(), "diplomacywindow");
        // The loader answers with an error text, so an empty string means the markup was accepted.
        // The child name Factions is the one Page() looks for.
        EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(),
                                                "<entity><class>diplomacywindow</class><type>diplomacywindow</type>"
                                                "<size type=\"stringlist\">0.5, 0.3</size>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                                                "<pos type=\"stringlist\">0.02, 0.01, 0.4, 0.05</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Factions</name>"
                                                "<pos type=\"stringlist\">0.02, 0.07, 0.46, 0.2</pos></guielement>"
                                                "</entity>",
                                                &app),
                  "");
        // The order of this list fixes the indexes the tests use: 2 is athens, 3 Athens, 4 Beroea
        // and 5 Corinth. It is not the sorted order, so a window that listed factions by index
        // would fail.
        for (const char* article : {"TestNeutral", "TestPlayer", "TestAthensLower", "TestAthens", "TestBeroea", "TestCorinth"})
            AddFaction(article);
        table().SetPlayerFactionIndex(1);
        // Starts at 2, which leaves the neutral faction and the player's own without a meeting or
        // a truce. A test that needs another state changes it before opening the window, or calls
        // BuildPage afterwards.
        for (int i = 2; i < 6; ++i) {
            Faction(i).Meet();
            Relation(i).status = Status::Truce;
        }
    }

    // The factions the game's table owns are made of this fixture's types.
    ~DiplomacyWindow() override { table().Clear(); }

    // The new type stays in this fixture while the faction goes to the table, and the faction
    // points to its type. The starting total of 100000 lets the player afford the relations' costs
    // until a test lowers it.
    kvworldtest::TestFaction& AddFaction(const char* article) {
        types.push_back(std::make_unique<kvworldtest::TestFactionType>(article));
        types.back()->SetArticleIndex(GetLanguage(kLanguageKV).GetIndex(article));
        auto* faction = new kvworldtest::TestFaction(types.back().get());
        faction->SetTotals(100000, 0);
        table().AddFaction(faction);
        return *faction;
    }
    KVFactionTable& table() { return game->GetFactionTable(); }
    // The static cast holds because each faction added to the table here is a TestFaction.
    kvworldtest::TestFaction& Faction(int index) {
        return static_cast<kvworldtest::TestFaction&>(*game->GetFaction(index));
    }
    // The first index is fixed at 1, the player's faction, and does not follow a later change of
    // the player index.
    KVEntityFaction::FactionRelation& Relation(int index) { return game->GetFactionRelation(1, static_cast<uint32_t>(index)); }

    // The root takes ownership, so the reference is good only until the window is closed and
    // removed. The page is already built on return, which is why tests can read its markup at
    // once.
    CountingWindow& Open() {
        auto made = app.Make<CountingWindow>("diplomacywindow", "diplomacywindow");
        CountingWindow& window = *made;
        app.Root().AddChild(std::move(made), "diplomacy", 10.0f);
        return window;
    }
    static RV3EntityGUIPageLayout& Page(KVEntityDiplomacyWindow& window) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild("Factions", kRV3ClassGPLO, false));
    }
    static const RV3XMLTree& Markup(KVEntityDiplomacyWindow& window) { return Page(window).GetXML(); }
    // The names the page links to articles, in page order.
    static std::vector<std::wstring> Listed(KVEntityDiplomacyWindow& window) {
        // Only links whose href begins with Test count, since rfind from position 0 matches just a
        // prefix. Action links and links to other articles drop out. The result holds the visible
        // names, not the article keys.
        std::vector<std::wstring> names;
        for (RV3XMLTree* link : All(Markup(window), L"a"))
            if (link->FindAttribute(L"href") && Attribute(*link, L"href").rfind(L"Test", 0) == 0)
                names.push_back(PlainText(*link));
        return names;
    }
    // The page's anchor of the faction and action (the name link for "href").
    static RV3XMLTree* Anchor(KVEntityDiplomacyWindow& window, int faction, const wchar_t* action) {
        // Attributes are text, so the index is turned into a string before the comparison. A null
        // result means that the page offers no such action for the faction.
        for (RV3XMLTree* link : All(Markup(window), L"a"))
            if (Attribute(*link, L"faction") == std::to_wstring(faction) && Attribute(*link, L"action") == action)
                return link;
        return nullptr;
    }
    // Calls the window's handler directly, without a mouse position. The assertion leaves only
    // this helper when the anchor is null; the calling test is marked failed but runs on. Actions
    // build the page again, so look the anchor up anew for each click instead of keeping the
    // pointer.
    static void Click(KVEntityDiplomacyWindow& window, RV3XMLTree* anchor) {
        ASSERT_NE(anchor, nullptr);
        window.OnAnchorClicked({&Page(window), anchor});
    }
    // A made-up anchor of the attributes.
    static RV3XMLTree MakeAnchor(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> attributes) {
        RV3XMLTree anchor(L"a");
        for (const auto& [name, value] : attributes) anchor.SetAttribute(name, new RV3XMLCData(value));
        return anchor;
    }
    // The faction's line, and its detail paragraph (the one after it, when expanded).
    static RV3XMLTree* Line(KVEntityDiplomacyWindow& window, int faction, bool details = false) {
        // Collects the top-level paragraphs first and skips children that are not trees, so that
        // the entry after a faction's line is the next paragraph and not some text between them.
        std::vector<RV3XMLTree*> lines;
        for (RV3XMLElement* child : const_cast<RV3XMLTree&>(Markup(window)).GetChildren())
            if (RV3XMLTree* paragraph = child->AsTree()) lines.push_back(paragraph);
        // The expand link identifies the line because it keeps that action whether the faction is
        // expanded or collapsed; only its picture changes.
        for (size_t i = 0; i < lines.size(); ++i)
            for (RV3XMLTree* link : All(*lines[i], L"a"))
                if (Attribute(*link, L"faction") == std::to_wstring(faction) && Attribute(*link, L"action") == L"expand") {
                    if (!details) return lines[i];
                    // An align attribute marks the next faction's line. If Beroea is collapsed,
                    // the paragraph after its line is Corinth's, which has align, so the answer is
                    // null. The last line of the page has no successor, and the size check covers
                    // that.
                    return i + 1 < lines.size() && !lines[i + 1]->FindAttribute(L"align") ? lines[i + 1] : nullptr;
                }
        return nullptr;
    }
    static RV3XMLTree* Details(KVEntityDiplomacyWindow& window, int faction) { return Line(window, faction, true); }
    // Joins the normal and the mouse-over picture so that one comparison checks both. A disabled
    // button shows the same name on both sides of the bar, while an enabled one has a lit second
    // picture.
    static std::wstring ImageOf(const RV3XMLTree& link) {
        const RV3XMLTree* image = link.FindChild(L"img", false);
        return image ? Attribute(*image, L"src") + L"|" + Attribute(*image, L"oversrc") : L"<none>";
    }

    // Held by pointer so that a type keeps its address when the vector grows, since factions refer
    // to it. Members are destroyed after the destructor's body, so the table is cleared while the
    // types still exist.
    std::vector<std::unique_ptr<kvworldtest::TestFactionType>> types;
};

TEST_F(DiplomacyWindow, ListsMetFactionsInCodeUnitOrderAndAHostileOneOnlyWithACity) {
    Relation(3).status = Status::Hostile;  // Athens
    // Shares Corinth's type, so if the window listed it by mistake, Corinth would appear twice
    // below.
    table().AddFaction(new kvworldtest::TestFaction(types.back().get()));  // unmet, index 6
    CountingWindow& window = Open();
    // B is 66, C is 67 and a is 97, so athens comes last. A comparison that ignored case would put
    // it first.
    EXPECT_EQ(Listed(window), (std::vector<std::wstring>{L"Beroea", L"Corinth", L"athens"}))
        << "a hostile faction without cities is hidden; the neutral, the player's and unmet ones never show";
    // The window's own vector holds all seven factions in sorted order, including those the page
    // leaves out. The filter therefore belongs to the page build, and Athens can be at the front
    // here while hidden from the list.
    ASSERT_EQ(window.GetFactions().size(), 7u);
    EXPECT_EQ(window.GetFactions().front()->GetName(), L"Athens") << "upper case sorts before lower case";

    // A single city is enough to list an enemy. The change reaches the page only through the
    // explicit rebuild that follows.
    Faction(3).GetCities().emplace_back();
    window.BuildPage();
    EXPECT_EQ(Listed(window), (std::vector<std::wstring>{L"Athens", L"Beroea", L"Corinth", L"athens"}));
    // The reverse case: without a city but at truce, Athens is listed again, so the city matters
    // only during war.
    Faction(3).GetCities().clear();
    Relation(3).status = Status::Truce;
    window.BuildPage();
    EXPECT_EQ(Listed(window).front(), L"Athens");
}

// The expected bars fit eight equal steps with the top value held at 7. Hostility runs from 0 to
// 1: 0.1249 times 8 is just under 1 and gives bar 0, 0.5 gives 4, and 1.0 would give 8 but stays
// at 7. Intimidation runs from -1 to 1, so 0 lies in the middle and also gives 4.
TEST_F(DiplomacyWindow, BarsFollowTheLevelsInEightSteps) {
    const struct {
        float hostility, intimidation;
        const wchar_t *hostilityBar, *intimidationBar;
    } cases[] = {
        {1.0f, -1.0f, L"diplomacyhostilitybar7", L"diplomacyintimidationbar0"},
        {0.1249f, 1.0f, L"diplomacyhostilitybar0", L"diplomacyintimidationbar7"},
        {0.5f, 0.0f, L"diplomacyhostilitybar4", L"diplomacyintimidationbar4"},
    };
    CountingWindow& window = Open();
    for (const auto& c : cases) {
        Relation(4).hostility = c.hostility;
        Relation(4).intimidation = c.intimidation;
        window.BuildPage();
        RV3XMLTree* line = Line(window, 4);
        ASSERT_NE(line, nullptr);
        std::vector<std::wstring> images;
        for (RV3XMLTree* image : All(*line, L"img")) images.push_back(Attribute(*image, L"src"));
        // Guards the indexing below. The first three pictures of a line are, in order, the status,
        // the hostility bar and the intimidation bar.
        ASSERT_GE(images.size(), 3u);
        EXPECT_EQ(images[0], L"diplomacytruce");
        EXPECT_EQ(images[1], c.hostilityBar) << c.hostility;
        EXPECT_EQ(images[2], c.intimidationBar) << c.intimidation;
    }
}

// A running cost is shown without its sign, and the label tells the direction: -150 reads as an
// income of 150 and 40 as an expense of 40. Zero counts as income.
TEST_F(DiplomacyWindow, TheExpandedLineShowsLevelsStatusAndTheRunningCost) {
    const struct {
        int32_t     cost;
        const char* label;
        std::wstring amount;
    } cases[] = {
        {0, "Diplomacy_Window::TotalIncome", L"0"},
        {-150, "Diplomacy_Window::TotalIncome", L"150"},
        {40, "Diplomacy_Window::TotalExpense", L"40"},
    };
    // The expanded flag belongs to the faction and not to the window, so it can be set before any
    // window exists.
    Faction(4).SetExpanded(true);
    // Scaled by 100 these are 25.5 and -30.5, which must become 26 and -31. Cutting off the
    // fraction would give 25 and -30. The searched strings end in a space, so 40 could not be
    // found inside a longer number such as 400.
    Relation(4).hostility = 0.255f;
    Relation(4).intimidation = -0.305f;
    CountingWindow& window = Open();
    for (const auto& c : cases) {
        Relation(4).activeCost = c.cost;
        window.BuildPage();
        RV3XMLTree* details = Details(window, 4);
        ASSERT_NE(details, nullptr);
        const std::wstring text = PlainText(*details);
        EXPECT_NE(text.find(L"26/100 "), std::wstring::npos) << "hostility rounds half away from zero: " << ToUTF8(text);
        EXPECT_NE(text.find(L"-31 "), std::wstring::npos) << ToUTF8(text);
        EXPECT_NE(text.find(L"Truce"), std::wstring::npos);
        EXPECT_NE(text.find(Text(c.label) + c.amount + L" "), std::wstring::npos) << c.cost << ": " << ToUTF8(text);
    }
    EXPECT_EQ(Attribute(*Anchor(window, 4, L"expand")->FindChild(L"img", false), L"src"), L"diplomacyhidebtn");
    EXPECT_EQ(Attribute(*Anchor(window, 5, L"expand")->FindChild(L"img", false), L"src"), L"diplomacyexpandbtn");
}

TEST_F(DiplomacyWindow, AnExpandedHostileFactionHasNoCostAndNoWarButton) {
    Relation(4).status = Status::Hostile;
    // Without a city the hostile faction would have no line at all, and there would be no details
    // to look at.
    Faction(4).GetCities().emplace_back();
    Faction(4).SetExpanded(true);
    CountingWindow& window = Open();
    RV3XMLTree* details = Details(window, 4);
    ASSERT_NE(details, nullptr);
    for (RV3XMLTree* image : All(*details, L"img")) EXPECT_NE(Attribute(*image, L"src"), L"pedia_Goldcoin.png");
    EXPECT_EQ(PlainText(*details).find(Text("Diplomacy_Window::TotalIncome")), std::wstring::npos);
    // The war button is still in the page with its action. Only its pictures change, the same one
    // for both states, so it does not light up under the mouse.
    EXPECT_EQ(ImageOf(*Anchor(window, 4, L"hostile")), L"diplomacyhostilebtndisabled|diplomacyhostilebtndisabled");
    EXPECT_EQ(ImageOf(*Anchor(window, 4, L"truce")), L"diplomacytrucebtn|diplomacytrucebtnlit");
}

// Each row gives the state before a click and the state expected after it. Declaring war raises
// hostility from 0.4 to 0.6, while a truce or an alliance leaves it alone. A refused action must
// change neither the status nor the hostility.
TEST_F(DiplomacyWindow, EachActionChangesTheRelationOnlyWhenTheTableAllowsIt) {
    const struct {
        const char*    name;
        Status         before;
        float          hostility;
        const wchar_t* action;
        Status         after;
        float          hostilityAfter;
    } cases[] = {
        {"truce from war", Status::Hostile, 0.4f, L"truce", Status::Truce, 0.4f},
        {"alliance from a truce keeps the hostility", Status::Truce, 0.4f, L"alliance", Status::Alliance, 0.4f},
        {"alliance refused when too hostile", Status::Truce, 0.6f, L"alliance", Status::Truce, 0.6f},
        {"truce refused from an alliance", Status::Alliance, 0.4f, L"truce", Status::Alliance, 0.4f},
        {"war from a truce", Status::Truce, 0.4f, L"hostile", Status::Hostile, 0.6f},
        {"war refused while at war", Status::Hostile, 0.4f, L"hostile", Status::Hostile, 0.4f},
    };
    // The cases share one game, so each sets the cities, status and hostility again before opening
    // its own window. Otherwise the result of one row would become the start of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed while at war only with a city; an alliance would take the city over.
        Faction(4).GetCities().clear();
        if (c.before == Status::Hostile) Faction(4).GetCities().emplace_back();
        Relation(4).status = c.before;
        Relation(4).hostility = c.hostility;
        Faction(4).SetExpanded(true);
        CountingWindow& window = Open();
        // Taken after opening, so that only the builds caused by the click are compared.
        const int builds = window.builds;
        Click(window, Anchor(window, 4, c.action));
        EXPECT_EQ(Relation(4).status, c.after);
        EXPECT_FLOAT_EQ(Relation(4).hostility, c.hostilityAfter);
        EXPECT_EQ(window.builds, builds + 1) << "refused or not, the page is built again";
        // A frame follows the close so that it can take effect before the next case adds another
        // child under the same name.
        window.Close();
        app.Root().Think(16.0f);
    }
}

TEST_F(DiplomacyWindow, ARenewalTakesTheCurrentCostAndAnExpiredOfferIsRefused) {
    KVEntityFaction::FactionRelation& relation = Relation(4);
    relation.SetPrimaryFaction(1);
    // The agreed cost is set 500 below what a truce costs now. With a current cost of 1200, for
    // example, the relation would start at 700 and the click must bring it to 1200. The status is
    // Truce before and after, so the cost is what shows that the renewal happened.
    const int32_t current = relation.GetTruceCostTotal(1);
    relation.activeCost = current - 500;  // the cost has risen since the truce was made
    Faction(4).SetExpanded(true);
    CountingWindow& window = Open();
    ASSERT_TRUE(relation.CanRenew());
    EXPECT_EQ(ImageOf(*Anchor(window, 4, L"truce")), L"diplomacytrucebtn|diplomacytrucebtnlit");
    Click(window, Anchor(window, 4, L"truce"));
    EXPECT_EQ(relation.status, Status::Truce);
    EXPECT_EQ(relation.activeCost, current);
    // The anchor is looked up again because the click rebuilt the page. With the agreed cost equal
    // to the current one, the button must be disabled.
    EXPECT_EQ(ImageOf(*Anchor(window, 4, L"truce")), L"diplomacytrucebtndisabled|diplomacytrucebtndisabled")
        << "the terms are new: nothing to renew";
}

TEST_F(DiplomacyWindow, TheNameOpensItsArticleWithoutARebuildAndExpandKeepsTheScroll) {
    // Expands all four listed factions to make the page taller than its view; a page that fits
    // could not be scrolled.
    for (int i = 2; i < 6; ++i) Faction(i).SetExpanded(true);
    CountingWindow& window = Open();
    app.Root().Think(16.0f);
    RV3XMLTree* name = nullptr;
    for (RV3XMLTree* link : All(Markup(window), L"a"))
        if (Attribute(*link, L"href") == L"TestBeroea") name = link;
    const int builds = window.builds;
    Click(window, name);
    // The fixture's dialogs record the article opened. The build count must stay the same, unlike
    // after a relation action.
    EXPECT_EQ(dialogs->articles, std::vector<std::string>{"TestBeroea"});
    EXPECT_EQ(window.builds, builds);

    RV3EntityGUIPageLayout& page = Page(window);
    page.SetScroll(0, 40);
    // Read back instead of assuming 40, because the page may limit the request to its own range.
    // The later comparison needs only the position actually reached.
    const int32_t scroll = page.GetScrollY();
    ASSERT_GT(scroll, 0) << "the fixture's page must be taller than its view";
    Click(window, Anchor(window, 5, L"expand"));
    EXPECT_FALSE(Faction(5).IsExpanded());
    EXPECT_EQ(page.GetScrollY(), scroll);
    Click(window, Anchor(window, 5, L"expand"));
    EXPECT_TRUE(Faction(5).IsExpanded());
}

// The anchors are made up because the page offers none like them: one without a faction, one for
// the neutral faction 0, which exists but cannot be dealt with, and one for index 9, beyond the
// last faction, 5.
TEST_F(DiplomacyWindow, AnActionOnAMissingFactionRaises) {
    CountingWindow& window = Open();
    const struct {
        RV3XMLTree  anchor;
        const char* message;
    } cases[] = {
        {MakeAnchor({{L"action", L"truce"}}), "Error in diplomacy action. Faction not found."},
        {MakeAnchor({{L"action", L"truce"}, {L"faction", L"0"}}), "Error in diplomacy action. Invalid faction: 0"},
        {MakeAnchor({{L"action", L"expand"}, {L"faction", L"9"}}), "Error in diplomacy action. Invalid faction: 9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvtest::RaisedBy([&] { window.OnAnchorClicked({&Page(window), const_cast<RV3XMLTree*>(&c.anchor)}); }),
                  c.message);
    // Faction 3 in the anchor is valid, so the error can come only from the player index, which
    // now names no faction.
    table().SetPlayerFactionIndex(12);
    RV3XMLTree anchor = MakeAnchor({{L"action", L"expand"}, {L"faction", L"3"}});
    EXPECT_EQ(kvtest::RaisedBy([&] { window.OnAnchorClicked({&Page(window), &anchor}); }),
              "Error in diplomacy action. Missing player faction: 12");
}

class DiplomacyTooltips : public DiplomacyWindow {
protected:
    // The error texts are state of the command type class, not of a window. They are loaded after
    // the base fixture has set up the app and released before the base destructor runs, so they do
    // not carry over to another test.
    DiplomacyTooltips() { KVEntityCommandType::LoadErrorTexts(&app); }
    ~DiplomacyTooltips() override { KVEntityCommandType::LoadErrorTexts(nullptr); }

    // The tooltip of the anchor as though the mouse were on it; false when none.
    bool Hover(KVEntityDiplomacyWindow& window, RV3XMLTree* anchor) {
        // Setting the hovered anchor takes the place of mouse movement. The tooltip is reset
        // first, so that values left by an earlier hover cannot satisfy a later check.
        Page(window).GetPageTexture().hoveredAnchor = anchor;
        tooltip.text.SetStringRef(-1, -1);
        tooltip.subject = 0;
        tooltip.layoutFlag = false;
        return window.GetTooltip(&scene, tooltip);
    }
    // The marker text keeps an absent argument apart from one that is present but empty, as
    // several tests expect an empty value.
    std::wstring Argument(const wchar_t* name) const {
        for (const auto& argument : tooltip.text.Arguments())
            if (argument->Name() == name) return argument->ValueText();
        return L"<none>";
    }
    int32_t Template() const { return tooltip.text.StringIndex(); }

    KVTooltipText tooltip;
};

// The title comes from ARTICLETITLE and not from the list name athens. The body is the first
// paragraph with its tags, so both the heading before it and the paragraph More. after it are left
// out.
TEST_F(DiplomacyTooltips, AnArticleShowsItsTitleAndFirstParagraph) {
    CountingWindow& window = Open();
    RV3XMLTree* name = nullptr;
    for (RV3XMLTree* link : All(Markup(window), L"a"))
        if (Attribute(*link, L"href") == L"TestAthensLower") name = link;
    ASSERT_TRUE(Hover(window, name));
    EXPECT_EQ(Template(), TextIndex("Formatting::BasicTooltip"));
    EXPECT_EQ(Argument(L"%TITLE%"), L"The small athens");
    EXPECT_EQ(Argument(L"%TOOLTIP%"), L"<p>The small athens.</p>");
    EXPECT_EQ(Argument(L"%TIPCOMMAND%"), L"");
    EXPECT_EQ(tooltip.subject, static_cast<uint32_t>(TextIndex("Diplomacy_Window")));
    EXPECT_TRUE(tooltip.layoutFlag);
}

TEST_F(DiplomacyTooltips, AnArticleWithoutTitleOrParagraphOrTextGivesNoTooltip) {
    CountingWindow& window = Open();
    RV3XMLTree noTitle = MakeAnchor({{L"href", L"TestBeroea"}});
    RV3XMLTree unknown = MakeAnchor({{L"href", L"NoSuchArticle"}});
    RV3XMLTree label = MakeAnchor({{L"up", L"#fff"}});
    RV3XMLTree expand = MakeAnchor({{L"action", L"expand"}, {L"faction", L"3"}});
    // In turn: an article without an ARTICLETITLE, an unknown article, an anchor with neither href
    // nor action, and the expand button, which is a valid action but has no tooltip of its own.
    for (RV3XMLTree* anchor : {&noTitle, &unknown, &label, &expand}) EXPECT_FALSE(Hover(window, anchor));
    EXPECT_EQ(tooltip.subject, 0u);
    RV3XMLTree stray = MakeAnchor({{L"action", L"truce"}, {L"faction", L"0"}});
    // Hovering a relation action checks the faction as clicking does, and raises the same message
    // for the neutral one.
    EXPECT_EQ(kvtest::RaisedBy([&] { Hover(window, &stray); }), "Error in diplomacy action. Invalid faction: 0");
}

TEST_F(DiplomacyTooltips, EachActionNamesItsTemplateCostAndError) {
    Faction(4).SetExpanded(true);
    Relation(4).status = Status::Hostile;
    Faction(4).GetCities().emplace_back();
    CountingWindow& window = Open();

    // A disabled button still has a tooltip, which carries the reason for the refusal and a
    // different command line from an allowed action.
    ASSERT_TRUE(Hover(window, Anchor(window, 4, L"hostile")));
    EXPECT_EQ(Template(), TextIndex("Formatting::RelationsErrorTooltip")) << "war on an enemy is refused";
    EXPECT_EQ(Argument(L"%TITLE%"), Text("DeclareWar::TITLE"));
    EXPECT_EQ(Argument(L"%ERROR%"), Text("cmderrnotsupported::TITLE"));
    EXPECT_EQ(Argument(L"%COMMAND1%"), Text("Formatting::PressCommandError"));

    ASSERT_TRUE(Hover(window, Anchor(window, 4, L"truce")));
    EXPECT_EQ(Template(), TextIndex("Formatting::RelationsTooltip"));
    int32_t base = 0, hostility = 0, intimidation = 0;
    // The expected parts come from the relation itself. The total shown is the absolute value of
    // their sum, so the parts may have different signs while the total has none.
    Relation(4).ComputeTruceCost(1, base, hostility, intimidation);
    EXPECT_EQ(Argument(L"%BASECOST%"), std::to_wstring(base));
    EXPECT_EQ(Argument(L"%HOSTCOST%"), std::to_wstring(hostility));
    EXPECT_EQ(Argument(L"%COST%"), std::to_wstring(std::abs(base + hostility + intimidation)));
    // No level is set here, so these are the relation's starting levels times 100: 0.5 gives 50
    // and -1.0 gives -100.
    EXPECT_EQ(Argument(L"%HOSTILITY%"), L"50");
    EXPECT_EQ(Argument(L"%INTIMIDATION%"), L"-100");
    EXPECT_EQ(Argument(L"%INTSIGN%"), L"+");
    EXPECT_EQ(Argument(L"%CLR%"), L"#fff");
    EXPECT_EQ(Argument(L"%ERROR%"), L"");
    EXPECT_EQ(Argument(L"%COMMAND1%"), Text("Formatting::PressCommand"));

    Faction(1).SetTotals(0, 0);  // nothing to pay with, and a partner that brings nothing
    Faction(4).SetTotals(0, 0);
    // The page is not rebuilt after the totals change, so the tooltip has to work out the cost and
    // the error at the time of the hover. The cost colour turns from white to red.
    ASSERT_TRUE(Hover(window, Anchor(window, 4, L"truce")));
    EXPECT_EQ(Template(), TextIndex("Formatting::RelationsErrorFullTooltip"));
    EXPECT_EQ(Argument(L"%CLR%"), L"#f00");
    ASSERT_TRUE(Hover(window, Anchor(window, 4, L"alliance")));
    EXPECT_EQ(Template(), TextIndex("Formatting::RelationsErrorFullTooltip")) << "code 10";
    // Gives the player money again, so that the high hostility is what the next tooltip reports.
    Faction(1).SetTotals(100000, 0);
    Relation(4).hostility = 0.8f;
    ASSERT_TRUE(Hover(window, Anchor(window, 4, L"alliance")));
    EXPECT_EQ(Template(), TextIndex("Formatting::RelationsErrorTooltip")) << "too hostile";
    EXPECT_EQ(Argument(L"%TITLE%"), Text("OfferAlliance::TITLE"));
}

TEST_F(DiplomacyTooltips, TheRenewalTooltipCountsDownTheOldTerms) {
    KVEntityFaction::FactionRelation& relation = Relation(4);
    relation.SetPrimaryFaction(1);
    // As in the renewal test, an agreed cost 500 below the current one makes the truce renewable.
    // The truce button then shows the news of the changed cost instead of the usual relations
    // tooltip.
    relation.activeCost = relation.GetTruceCostTotal(1) - 500;
    Faction(4).SetExpanded(true);
    CountingWindow& window = Open();
    const struct {
        float        daysSince;
        std::wstring seconds;
    } cases[] = {{20.0f, L"0"}, {14.5f, L"4"}};
    for (const auto& c : cases) {
        game->SetGameDay(100.0f);
        // With the game day at 100 the change falls on day 80 and then on day 85.5. The tooltip is
        // asked again for each case without a page build.
        relation.costChangeDay = 100.0f - c.daysSince;
        ASSERT_TRUE(Hover(window, Anchor(window, 4, L"truce")));
        EXPECT_EQ(Template(), TextIndex("Formatting::BasicTooltip"));
        EXPECT_EQ(Argument(L"%TITLE%"), Text("TruceCost_News::TITLE"));
        EXPECT_EQ(Argument(L"%TIME%"), c.seconds) << c.daysSince;
        EXPECT_EQ(Argument(L"%FACTION%"), L"Beroea");
        EXPECT_EQ(Argument(L"%NEWCOST%"), std::to_wstring(std::abs(relation.GetTruceCostTotal(1))));
    }
}

}  // namespace
