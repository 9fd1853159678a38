// The asset list window: the state it restores from the settings, the clicks
// on its tabs, toggles, headers and rows and what each one issues, and the
// pages following the font scale.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../app/settings/SettingsTestSupport.h"
#include "AssetListFixture.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISprite.h"

// Named rather than anonymous: unity builds put this file beside the other dialog tests.
namespace assetlistwindowtest {

using namespace assetlisttest;

// Opens the window's protected state to the tests. It adds no data and overrides nothing.
struct Window : KVAssetList {
    using KVAssetList::buildingSortColumn;
    using KVAssetList::currentTab;
    using KVAssetList::homeCityPopup;
    using KVAssetList::savedScroll;
    using KVAssetList::selectionBarType;
    using KVAssetList::supplyLineRows;
    using KVAssetList::troopRows;
    using KVAssetList::troopSortColumn;
    using KVAssetList::troopSortReverse;
};

Window& Of(KVAssetList& window) { return static_cast<Window&>(window); }

// Adds two ways to look at results: the settings file on disk, which shows what was really saved,
// and the header's arrow, which shows what the player sees of the sort state.
class AssetListWindow : public AssetListTest {
protected:
    std::string SettingsPath() { return ToUTF8(app.GetFileManager()->GetUserDataFolder()) + "/Settings.xml"; }
    // Removing a file that does not exist is no error, so this works whether or not anything was
    // saved before. After it, a file that exists was written by what the test did next.
    void ForgetSettingsFile() { std::filesystem::remove(SettingsPath()); }
    // The sort arrow's image in the header: which column carries it, and which way it points.
    static std::pair<int32_t, std::wstring> Arrow(KVAssetList& window) {
        RV3EntityGUIPageLayout& header = Page(window, "ColumnLabels");
        for (RV3XMLElement* child : header.GetXML().GetChildren()) {
            // Each lookup depends on the one before it, so a child that is no link, or a link
            // without an image or a source, ends up as null and is passed over.
            const auto* link = dynamic_cast<const RV3XMLTree*>(child);
            const RV3XMLTree* image = link ? link->FindChild(L"img", false) : nullptr;
            const RV3XMLDataAny* src = image ? image->FindAttribute(L"src") : nullptr;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for the prefix: both sortarrowup and sortarrowdown pass.
            if (src && std::wstring(src->GetString().Get()).rfind(L"sortarrow", 0) == 0)
                return {link->FindAttribute(L"id")->GetInt(), std::wstring(src->GetString().Get())};
        }
        // No column carries an arrow; -1 is not a column's number.
        return {-1, L""};
    }
};

// The three saved values are each past their range and come back as the last valid one: tab 7 as
// 2, troop column 20 as 13, and the buildings' column as 7.
TEST_F(AssetListWindow, SavedStateOutOfRangeIsClampedIntoTheTabsAndColumns) {
    BuildSession();
    settings.AssetListTab = 7;
    settings.SetAssetListSortColumn(KVAssetList::Troops, 20);
    // The cast turns -1 into the largest unsigned value, so it is cut down to the last column and
    // not raised to the first.
    settings.SetAssetListSortColumn(KVAssetList::Buildings, static_cast<uint32_t>(-1));
    Window& window = Of(Open());
    EXPECT_EQ(window.currentTab, KVAssetList::SupplyLines);
    EXPECT_EQ(window.troopSortColumn, 13) << "sorted by size";
    EXPECT_EQ(window.buildingSortColumn, 7) << "a negative column is read unsigned";
    // The first link of the page belongs to the first row. The winter and the sea route both lack
    // a start, and the winter route leads because it was collected first and equals keep their
    // order.
    EXPECT_EQ(Page(window, "Assets").GetXML().FindChild(L"a", false)->FindAttribute(L"id")->GetInt(),
              static_cast<int32_t>(kRouteWinter))
        << "the supply lines, by their start's name (none first)";
}

TEST_F(AssetListWindow, ClickingTheCurrentTabChangesAndSavesNothing) {
    BuildSession();
    KVAssetList& window = Open();
    // Done after opening, so that a file found later can only come from the click.
    ForgetSettingsFile();
    // Taken by value: a reference would follow the page to whatever the click made of it, and the
    // comparison would prove nothing.
    const RV3XMLTree before = Page(window, "Assets").GetXML();
    ASSERT_TRUE(Click(window, "Tabs", L"id", KVAssetList::Troops));
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    EXPECT_EQ(Markup(Page(window, "Assets").GetXML()), Markup(before));

    // The counterpart: a click on another tab does write the file at this path, which gives the
    // missing file above its meaning.
    ASSERT_TRUE(Click(window, "Tabs", L"id", KVAssetList::Buildings));
    EXPECT_EQ(Of(window).currentTab, KVAssetList::Buildings);
    // Read from the disk again, not from the settings in memory. Buildings is tab 1.
    EXPECT_EQ(settingstest::Read(settingstest::ReadBytes(SettingsPath())).AssetListTab, 1u);
}

// A click on a new column starts unreversed, and each further click on the same column flips the
// direction.
TEST_F(AssetListWindow, AColumnClickedThreeTimesGoesUpDownUpAndAnotherStartsUp) {
    BuildSession();
    KVAssetList& window = Open();
    Window& state = Of(window);
    // Before any click the first column carries the arrow. Down stands for the unreversed order,
    // up for the reversed one.
    EXPECT_EQ(Arrow(window), (std::pair<int32_t, std::wstring>{0, L"sortarrowdown"}));
    const bool reverses[] = {false, true, false};
    for (bool reverse : reverses) {
        ASSERT_TRUE(Click(window, "ColumnLabels", L"id", 5));
        EXPECT_EQ(state.troopSortColumn, 5);
        EXPECT_EQ(state.troopSortReverse, reverse);
        EXPECT_EQ(Arrow(window).second, reverse ? L"sortarrowup" : L"sortarrowdown");
        // The tab number 0 is the troops. The file is read after each click, so every change of
        // direction has to be saved at once.
        EXPECT_EQ(settingstest::Read(settingstest::ReadBytes(SettingsPath())).GetAssetListSortReverse(0), reverse);
    }
    // The third click left the direction unreversed. This fourth one reverses it, so that the next
    // click shows a new column resetting the direction and not merely keeping it.
    ASSERT_TRUE(Click(window, "ColumnLabels", L"id", 5));  // down again
    ASSERT_TRUE(Click(window, "ColumnLabels", L"id", 2));
    EXPECT_EQ(state.troopSortColumn, 2);
    EXPECT_FALSE(state.troopSortReverse);
}

// Sorting by a second column must leave rows with equal values in the order the first sort gave
// them.
TEST_F(AssetListWindow, ASecondColumnKeepsTheFirstColumnsOrderAmongItsEquals) {
    BuildSession();
    KVAssetList& window = Open();
    Window& state = Of(window);
    ASSERT_TRUE(Click(window, "ColumnLabels", L"id", 5));  // cost, dearest first
    ASSERT_TRUE(Click(window, "ColumnLabels", L"id", 2));  // type
    std::vector<int32_t> natives;
    // Only troop type 0 is looked at, since rows of one type are equals in the second sort; the
    // mercenaries, of type 1, drop out. The slaves and sheep are in the list although their toggle
    // is off by default: a toggle acts on the page, not on the collected rows.
    for (const auto& row : state.troopRows)
        if (row.troopType == 0) natives.push_back(row.objectId);
    // The natives by cost: the trireme 6, the general 5, the hoplites 3, then slaves and sheep at 0 as collected.
    EXPECT_EQ(natives, (std::vector<int32_t>{kTrireme, kGeneral, kHoplites, kSlaves, kSheep}));
}

TEST_F(AssetListWindow, EachTabGetsItsOwnScrollBack) {
    BuildSession();
    // Ids 1000 to 1039, enough rows to make the table taller than its page. Without them there
    // would be nothing to scroll.
    for (uint32_t i = 0; i < 40; ++i) AddTroop(*hopliteType, 1000 + i, 10);
    KVAssetList& window = Open();
    RV3EntityGUIPageLayout& rows = Page(window, "Assets");
    app.Root().Think(16.0f);
    rows.SetScroll(0, 60);
    app.Root().Think(16.0f);
    // Read back instead of assuming 60, as the comparison below needs the position the page really
    // took.
    const int32_t troopScroll = rows.GetScrollY();
    ASSERT_GT(troopScroll, 0) << "the troops outgrow the page";
    ASSERT_TRUE(Click(window, "Tabs", L"id", KVAssetList::Buildings));
    app.Root().Think(16.0f);
    // The buildings have not been scrolled yet, so they start at the top and do not inherit the
    // troops' position.
    EXPECT_EQ(rows.GetScrollY(), 0);
    ASSERT_TRUE(Click(window, "Tabs", L"id", KVAssetList::Troops));
    app.Root().Think(16.0f);
    EXPECT_EQ(rows.GetScrollY(), troopScroll);
    // The arrows are a page of their own beside the table. With a different scroll they would
    // stand next to the wrong rows.
    EXPECT_EQ(Page(window, "JumpButtons").GetScrollY(), troopScroll) << "the jump arrows follow the table";
}

TEST_F(AssetListWindow, AToggleTurnedOffHidesItsRowsAndStaysOffAfterReopeningAndInTheFile) {
    BuildSession();
    KVAssetList& first = Open();
    // The ids on the jump page stand for the rows shown, because each shown row has its jump link
    // there. Children without a gotoid are passed over.
    auto shown = [&](KVAssetList& window) {
        std::vector<int32_t> ids;
        for (RV3XMLElement* child : Page(window, "JumpButtons").GetXML().GetChildren())
            if (const auto* link = dynamic_cast<const RV3XMLTree*>(child); link && link->FindAttribute(L"gotoid"))
                ids.push_back(link->FindAttribute(L"gotoid")->GetInt());
        return ids;
    };
    const auto before = shown(first);
    // The general must be listed at first, or its absence after the click would prove nothing.
    ASSERT_NE(std::find(before.begin(), before.end(), static_cast<int32_t>(kGeneral)), before.end());
    ASSERT_TRUE(Click(first, "Tabs", L"filtertype", KVAssetList::General));
    const auto after = shown(first);
    EXPECT_EQ(std::find(after.begin(), after.end(), static_cast<int32_t>(kGeneral)), after.end());
    // Exactly one row has gone. Adding to the smaller side avoids subtracting from an unsigned
    // size, which would wrap at zero.
    EXPECT_EQ(after.size() + 1, before.size());
    EXPECT_FALSE(settingstest::Read(settingstest::ReadBytes(SettingsPath())).GetAssetListFilter(KVAssetList::General));
    first.Close();
    app.Root().Think(16.0f);

    KVAssetList& second = Open();
    EXPECT_EQ(shown(second), after);
    // The page gives its tree as const while FindLink takes one that can be changed; the cast
    // bridges the two, and the tree is only read here.
    const RV3XMLTree* toggle = FindLink(const_cast<RV3XMLTree&>(Page(second, "Tabs").GetXML()), L"filtertype",
                                        KVAssetList::General);
    ASSERT_NE(toggle, nullptr);
    // The toggle's link holds two images in this order, the kind's portrait and then the check
    // box.
    std::vector<std::wstring> images;
    for (RV3XMLElement* child : toggle->GetChildren())
        if (const auto* image = dynamic_cast<const RV3XMLTree*>(child))
            images.emplace_back(image->FindAttribute(L"src")->GetString().Get());
    EXPECT_EQ(images, (std::vector<std::wstring>{L"portraitgeneral", L"unchecked"}));
}

// Types live as long as the entity manager: a type made at every opening
// would be kept for the program's life.
TEST_F(AssetListWindow, EveryOpeningSharesOneSelectionBarType) {
    BuildSession();
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    KVAssetList& first = Open();
    // Counted after the first opening, which may itself add the type; from here on the number must
    // not grow.
    const std::size_t types = entities.Types().size();
    RV3EntityBaseType* bar = Of(first).selectionBarType;
    ASSERT_NE(bar, nullptr);
    first.Close();
    app.Root().Think(16.0f);
    for (int opening = 0; opening < 3; ++opening) {
        KVAssetList& again = Open();
        EXPECT_EQ(Of(again).selectionBarType, bar);
        again.Close();
        app.Root().Think(16.0f);
    }
    // Compares the whole count, so a type of any other sort made at an opening would be noticed
    // too.
    EXPECT_EQ(entities.Types().size(), types);
}

// The boundary case: 4 points against a cost of 4 must be enough, and 4 - 4 leaves 0.
TEST_F(AssetListWindow, SkillPointsExactlyAtTheCostBuyOneLevelAndLeaveNone) {
    BuildSession();
    auto* general = dynamic_cast<assetlisttest::Troop*>(game->GetBrigadeById(kGeneral));
    general->SetSkillPoints(4);  // initiative 1 -> 2 costs 4
    KVAssetList& window = Open();
    ASSERT_TRUE(Click(window, "Assets", L"upgradeinit", kGeneral));
    EXPECT_EQ(general->GetSkillLevels()[0], 2);
    EXPECT_EQ(general->GetSkillPoints(), 0);
    // One purchase, one sound. The list keeps growing, so the same check at the end shows that the
    // refused purchase was silent.
    EXPECT_EQ(sounds.played, std::vector<int32_t>{1});
    EXPECT_EQ(FindLink(const_cast<RV3XMLTree&>(Page(window, "Assets").GetXML()), L"upgradelogistics", kGeneral), nullptr)
        << "refreshed: nothing left to buy with";

    // A skill at the top has no link; one asked for anyway changes nothing and plays nothing.
    general->SetSkillPoints(50);
    // The points were changed behind the window's back, so the page has to be refreshed first.
    // With 50 of them, a missing link can only be due to the level.
    window.Refresh();
    EXPECT_EQ(FindLink(const_cast<RV3XMLTree&>(Page(window, "Assets").GetXML()), L"upgradeeng", kGeneral), nullptr);
    RV3XMLTree forged(L"a");
    forged.SetAttribute(L"upgradeeng", new RV3XMLInt(kGeneral));
    // Goes straight to the handler with a link the page does not offer: the handler must check the
    // level itself and not rely on the page leaving the link out.
    window.OnAssetsAnchor({&Page(window, "Assets"), &forged});
    EXPECT_EQ(general->GetSkillLevels()[3], 4);
    EXPECT_EQ(general->GetSkillPoints(), 50);
    EXPECT_EQ(sounds.played, std::vector<int32_t>{1});
}

TEST_F(AssetListWindow, ALevelBoughtForACarriedGeneralReachesTheLeaderSkillsOfItsTroops) {
    BuildSession();
    auto* general = dynamic_cast<assetlisttest::Troop*>(game->GetBrigadeById(kGeneral));
    KVBrigade* hoplites = game->GetBrigadeById(kHoplites);
    // The general has to be inside the brigade before its skills are worked out, so that the group
    // starts from the general's initiative of 1.
    hoplites->AddContained(game->FindCmdObject(kGeneral));
    hoplites->UpdateGeneralSkills();
    ASSERT_EQ(hoplites->GetGroupSkills()[0], 1);
    general->SetSkillPoints(4);
    KVAssetList& window = Open();
    ASSERT_TRUE(Click(window, "Assets", L"upgradeinit", kGeneral));
    EXPECT_EQ(general->GetSkillLevels()[0], 2);
    // The test does not call UpdateGeneralSkills again after the click, so the purchase itself has
    // to bring the group's level from 1 to 2.
    EXPECT_EQ(hoplites->GetGroupSkills()[0], 2) << "the troops the general leads have its new level";
}

TEST_F(AssetListWindow, RouteButtonsGiveTheRoutesTheirOrdersAndRefresh) {
    // The orders checked below are recorded by these type names, so both commands are loaded
    // before any button is clicked.
    EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(),
                                            "<entity><class>command</class><type>upgradetraderoute</type>"
                                            "<command>UpgradeTradeRoute</command><article>cmdupgradetraderoute</article></entity>"
                                            "<entity><class>command</class><type>downgradetraderoute</type>"
                                            "<command>DowngradeTradeRoute</command><article>cmddowngradetraderoute</article></entity>",
                                            &app),
              "");
    BuildSession();
    settings.AssetListTab = KVAssetList::SupplyLines;
    KVAssetList& window = Open();
    auto* winter = dynamic_cast<Route*>(game->TrackTradeRouteById(kRouteWinter).Get());
    ASSERT_NE(winter, nullptr);
    // The winter route is the one route of the session that can go both up and down, so it has
    // both buttons. The second click also needs its link to be there after the first one's
    // refresh.
    ASSERT_TRUE(Click(window, "Assets", L"upgraderoute", kRouteWinter));
    ASSERT_TRUE(Click(window, "Assets", L"downgraderoute", kRouteWinter));
    EXPECT_EQ(winter->orders, (std::vector<std::string>{"upgradetraderoute", "downgradetraderoute"}));

    // The route is gone by the time of the click: nothing to order, and the table is collected again.
    winter->Set(false, 3, 3, 10);  // the refresh will see it at the top
    // Counted while the route still exists; the window is not told of the removal on the next line
    // and goes on listing it.
    const size_t listed = Of(window).supplyLineRows.size();
    game->GetTradeRoutes().Erase(game->TrackTradeRouteById(kRouteWinter));
    RV3XMLTree stale(L"a");
    stale.SetAttribute(L"upgraderoute", new RV3XMLInt(kRouteWinter));
    // The click finds no route to order, yet must still refresh the table, which then has one row
    // fewer.
    window.OnAssetsAnchor({&Page(window, "Assets"), &stale});
    EXPECT_EQ(Of(window).supplyLineRows.size(), listed - 1);
}

TEST_F(AssetListWindow, SelectAndJumpClicksActOnLiveObjectsOnly) {
    BuildSession();
    KVAssetList& window = Open();
    ASSERT_TRUE(Click(window, "Assets", L"select", kHoplites));
    // Asserted, as taking the front of an empty list is undefined.
    ASSERT_EQ(game->GetSelectedObjects().size(), 1u);
    EXPECT_EQ(game->GetSelectedObjects().front()->GetID(), static_cast<uint32_t>(kHoplites));
    EXPECT_EQ(sounds.played, std::vector<int32_t>{11});

    RV3XMLTree gone(L"a");
    // No object of the session has this id. The selection must stay as it was, and the sound of a
    // successful selection must not play again.
    gone.SetAttribute(L"select", new RV3XMLInt(9999));
    window.OnAssetsAnchor({&Page(window, "Assets"), &gone});
    EXPECT_EQ(game->GetSelectedObjects().front()->GetID(), static_cast<uint32_t>(kHoplites));
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(AssetListWindow, ChangeHomeOpensThePopupAtTheCursorForThatBrigade) {
    BuildSession();
    KVAssetList& window = Open();
    app.Root().Think(16.0f);
    // Placed before the click, because the popup opens where the cursor is at that moment.
    app.PointAt(400.0f, 300.0f);
    RV3EntityGUIWindow* background = Of(window).homeCityPopup.GetBackground();
    ASSERT_NE(background, nullptr);
    // The popup's background exists as soon as the window is open but stays hidden until the
    // click.
    EXPECT_FALSE(background->IsVisible());
    ASSERT_TRUE(Click(window, "Assets", L"changehome", kHoplites));
    RV3Vector cursor;
    // The cursor is known in clip space while the popup is placed in the window's own space, so
    // the expected position goes through the window's conversion.
    window.ScreenToLocal(cursor, app.GetCursorManager().GetClipPosition());
    EXPECT_TRUE(background->IsVisible());
    EXPECT_FLOAT_EQ(background->GetPos().x, cursor.x);
    EXPECT_FLOAT_EQ(background->GetPos().y, cursor.y);
}

TEST_F(AssetListWindow, ThePagesFollowTheFontScaleOnTheNextFrame) {
    BuildSession();
    KVAssetList& window = Open();
    app.Root().Think(16.0f);
    // Measured instead of written down, so that the test holds the ratio of 2 and not a certain
    // size.
    const float base = Page(window, "Tabs").GetEmSize();
    ASSERT_GT(base, 0.0f);
    // No call tells the window of the change; it must notice the new scale in its next frame.
    settings.GUIFontScale = 2.0f;
    app.Root().Think(16.0f);
    for (const char* name : {"Tabs", "Reload", "ColumnLabels", "JumpButtons", "Assets"})
        EXPECT_FLOAT_EQ(Page(window, name).GetEmSize(), base * 2.0f) << name;
}

}  // namespace assetlistwindowtest
