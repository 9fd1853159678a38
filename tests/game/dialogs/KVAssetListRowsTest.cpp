// The asset list's rows: what a session gives each tab, field by field, and
// the markup each tab's rows make, against the checked-in pages of
// tests/data/assetlist (KESTRION_UPDATE_ASSETLIST=1 writes them anew).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AssetListFixture.h"

// Named rather than anonymous: unity builds put this file beside the other dialog tests.
namespace assetlistrowstest {

using namespace assetlisttest;

// The window with its rows in reach.
struct Rows : KVAssetList {
    using KVAssetList::buildingRows;
    using KVAssetList::currentTab;
    using KVAssetList::supplyLineRows;
    using KVAssetList::troopRows;
};

// Both names refer to one object, so a tab set through Rows is the tab the window's own methods
// then build.
Rows& Of(KVAssetList& window) { return static_cast<Rows&>(window); }

// Works for the three kinds of row alike, as each has an objectId. The order is kept and
// duplicates stay, so comparing the result with a vector checks order and count as well as
// membership.
std::vector<int32_t> Ids(const auto& rows) {
    std::vector<int32_t> ids;
    for (const auto& row : rows) ids.push_back(row.objectId);
    return ids;
}

// The page's markup against the checked-in file of that name.
void ExpectMarkup(const RV3XMLTree& tree, const std::string& name) {
    // The macro has to be a string literal: it is joined to the text after it at compile time.
    const std::string path = std::string(KESTRION_TEST_DATA_DIR "/assetlist/") + name;
    const std::string actual = Markup(tree);
    // Setting the variable to anything, even 0, turns this on. The temporary stream is closed at
    // the end of the statement, so the file is complete before it is read back below, and an
    // updating run compares the markup with what it has just written.
    if (std::getenv("KESTRION_UPDATE_ASSETLIST")) std::ofstream(path, std::ios::binary) << actual;
    // Binary for writing and reading alike, so that no line ending is translated and the
    // comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream expected;
    // A file that is missing leaves the expected text empty, so the comparison fails for any page
    // that has markup instead of passing unnoticed.
    expected << in.rdbuf();
    // An expectation rather than an assertion: one page that differs does not keep the later ones
    // from being compared, and the name tells which it was.
    EXPECT_EQ(actual, expected.str()) << name;
}

// The ids are compared first, because the tables below match rows by position: entry i describes
// the i-th collected row.
TEST_F(AssetListTest, TheSessionGivesEachTabItsRowsFieldByField) {
    BuildSession();
    Rows& rows = Of(Open());
    rows.CollectRows();  // in collection order, unsorted

    // The caravan, the routing brigade, the enemy's and the villa are not listed.
    EXPECT_EQ(Ids(rows.troopRows), (std::vector<int32_t>{kGeneral, kHoplites, kMercenaries, kSlaves, kSheep, kTrireme}));
    EXPECT_EQ(Ids(rows.buildingRows), (std::vector<int32_t>{kWalled, kOpen, kFarm, kFort, kMine, kShrine, kOutpost}));
    EXPECT_EQ(Ids(rows.supplyLineRows),
              (std::vector<int32_t>{kRouteBuilding, kRouteActive, kRouteBlocked, kRouteWinter, kRouteSea}));

    // What one row should hold, in the order the table below fills it in. Inside this test the
    // name hides the fixture's own Troop.
    struct Troop {
        uint32_t     kind;
        std::wstring name, home;
        int32_t      homeId, troopType, cost, skillPoints, xp;
        std::array<int32_t, 4> levels;
        std::array<bool, 4>    canUpgrade;
        bool         garrisoned, countOnly;
        int32_t      buff;
        uint32_t     units, maxUnits;
    };
    // Looked up rather than written out, so that the expectation follows the game's text for a
    // brigade without a home.
    const std::wstring none = GameText("AssetList::HomeNone");
    // Skill levels are one above those the brigade holds: the general's initiative of 1 is listed
    // as 2, and its fourth skill, 4 on the brigade, as 5. The mercenaries share the hoplites' kind
    // bit and differ by troop type 1, and the sheep share the slaves' bit. Skill points and
    // experience of -1 are not the same as the hoplites' 0. An empty canUpgrade list means four
    // times false.
    const Troop troops[] = {
        // Home-city number 5 is the sixth: the ordinal is chosen by the number, not by table order.
        {1u << KVAssetList::General, L" (Sixth)", L"Argos", kWalled, 0, 5, 4, 130, {2, 1, 1, 5}, {true, true, true, false},
         false, false, 0, 1, 1},
        {1u << KVAssetList::Hoplite, L" (First)", L"Corinth", kOpen, 0, 3, 0, 0, {1, 1, 1, 1}, {false, false, false, false},
         true, false, 2, 30, 40},
        {1u << KVAssetList::Hoplite, L"", none, 0, 1, 6, -1, -1, {1, 1, 1, 1}, {true, true, true, true}, false, false, 0,
         20, 40},
        {1u << KVAssetList::Slave, L"", none, 0, 0, 0, -1, -1, {-1, -1, -1, -1}, {}, false, true, 0, 25, 40},
        {1u << KVAssetList::Slave, L"", none, 0, 0, 0, -1, -1, {-1, -1, -1, -1}, {}, false, true, 0, 15, 20},
        {1u << KVAssetList::Trireme, L"", none, 0, 0, 6, -1, -1, {1, 1, 1, 1}, {false, false, false, false}, false, false,
         0, 3, 5},
    };
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(rows.troopRows.size(), std::size(troops));
    for (size_t i = 0; i < std::size(troops); ++i) {
        const KVAssetList::TroopRow& row = rows.troopRows[i];
        const Troop& want = troops[i];
        // Every row fails on the same source lines; the object id in the trace tells them apart.
        SCOPED_TRACE(row.objectId);
        EXPECT_EQ(row.kindMask, want.kind);
        EXPECT_EQ(row.classAndName, want.name);
        EXPECT_EQ(row.homeName, want.home);
        EXPECT_EQ(row.homeId, want.homeId);
        EXPECT_EQ(row.troopType, want.troopType);
        EXPECT_EQ(row.cost, want.cost);
        EXPECT_EQ(row.skillPoints, want.skillPoints);
        EXPECT_EQ(row.xp, want.xp);
        EXPECT_EQ(row.skillLevel, want.levels);
        EXPECT_EQ(row.canUpgrade, want.canUpgrade);
        EXPECT_EQ(row.garrisoned, want.garrisoned);
        EXPECT_EQ(row.countOnly, want.countOnly);
        EXPECT_EQ(row.buffState, want.buff);
        EXPECT_EQ(row.unitCount, want.units);
        EXPECT_EQ(row.maxUnits, want.maxUnits);
        // The same for each listed troop, hence no column of the table.
        EXPECT_EQ(row.faction, 0);
    }
    // Row 1 is the hoplites, the one garrisoned brigade of the table, so its station is the city
    // it stands in.
    EXPECT_EQ(rows.troopRows[1].stationText, L"City Argos");
    // The rate is asked of the brigade itself. What is held fixed here is the argument 255 and the
    // factor of 30, not the rate.
    EXPECT_FLOAT_EQ(rows.troopRows[1].consumption, game->GetBrigadeById(kHoplites)->GetUnitSupplyConsumption(255) * 30.0f);

    // One row of the buildings tab. Unrest is only a yes or no here, as the loop looks at its sign
    // and not at its amount.
    struct Building {
        uint32_t     kind;
        std::wstring type;
        int32_t      occupancyKind;
        uint32_t     occupants, capacity;
        int32_t      food, foodPerWeek, cost, faction;
        float        recruits, recruitsMax;
        bool         unrestShown;
    };
    // A field that does not apply holds -1, which is kept apart from a real 0. The farm is the one
    // row with 0 food per week where the others have -1, and the fort and the mine have an
    // occupancy kind of 3 with no occupants, while the open city has no occupancy kind at all.
    // Recruits are given for the two cities alone.
    const Building buildings[] = {
        {1u << KVAssetList::City, L"City", 3, 12, rows.buildingRows[0].capacity, 80, -1,
         rows.buildingRows[0].cost, 0, 12.5f, 40.0f, true},
        // Walls not whole: no occupancy; a city that never rebels shows no unrest.
        {1u << KVAssetList::City, L"City", -1, 0, 0, 0, -1, rows.buildingRows[1].cost, 0, 7.0f, 20.0f, false},
        {1u << KVAssetList::Farm, L"Farm", -1, 0, 0, 30, 0, 0, -1, -1.0f, -1.0f, false},
        {1u << KVAssetList::Fort, L"Fort", 3, 0, rows.buildingRows[3].capacity, 5, -1, 0, -1, -1.0f, -1.0f, false},
        {1u << KVAssetList::Mine, L"Mine", 3, 0, 0, -1, -1, 0, -1, -1.0f, -1.0f, false},
        {1u << KVAssetList::Shrine, L"Shrine", -1, 0, 0, -1, -1, -2, -1, -1.0f, -1.0f, false},
        {1u << KVAssetList::Watchtower, L"Outpost", -1, 0, 0, -1, -1, -2, -1, -1.0f, -1.0f, false},
    };
    ASSERT_EQ(rows.buildingRows.size(), std::size(buildings));
    for (size_t i = 0; i < std::size(buildings); ++i) {
        const KVAssetList::BuildingRow& row = rows.buildingRows[i];
        const Building& want = buildings[i];
        SCOPED_TRACE(row.objectId);
        EXPECT_EQ(row.kindMask, want.kind);
        EXPECT_EQ(row.typeName, want.type);
        EXPECT_EQ(row.occupancyKind, want.occupancyKind);
        EXPECT_EQ(row.occupants, want.occupants);
        EXPECT_EQ(row.capacity, want.capacity);
        EXPECT_EQ(row.food, want.food);
        EXPECT_EQ(row.foodPerWeek, want.foodPerWeek);
        EXPECT_EQ(row.cost, want.cost);
        EXPECT_EQ(row.faction, want.faction);
        EXPECT_FLOAT_EQ(row.recruits, want.recruits);
        EXPECT_FLOAT_EQ(row.recruitsMax, want.recruitsMax);
        // A negative unrest means that none is shown; 0 would count as shown.
        EXPECT_EQ(row.unrest >= 0.0f, want.unrestShown);
    }
    EXPECT_EQ(rows.buildingRows[0].name, L"Argos");

    // One row of the supply lines tab, with the ids of both ends, where 0 stands for an end that
    // is not given.
    struct Line {
        uint32_t kind;
        int32_t  startId, endId, status;
        float    capacity;
        bool     canUpgrade, canDowngrade;
        int32_t  cost;
    };
    // In collection order the routes give the statuses 1, 0, 2, 3 and 0. The second runs between
    // the same cities as the first but the other way, so a swapped start and end would be noticed.
    const Line lines[] = {
        {1u << KVAssetList::Oxcart, kWalled, kOpen, 1, 3.0f, true, false, 0},
        // At its highest level: nothing left to buy.
        {1u << KVAssetList::Oxcart, kOpen, kWalled, 0, 20.0f, false, true, 30},
        // Interrupted a moment ago counts before winter; 50 more a day is past what the faction has left.
        {1u << KVAssetList::Oxcart, kWalled, 0, 2, 5.0f, false, true, 50},
        {1u << KVAssetList::Oxcart, 0, 0, 3, 10.0f, true, true, 20},
        {1u << KVAssetList::MerchantShip, 0, 0, 0, 20.0f, false, true, 5},
    };
    ASSERT_EQ(rows.supplyLineRows.size(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i) {
        const KVAssetList::SupplyLineRow& row = rows.supplyLineRows[i];
        const Line& want = lines[i];
        SCOPED_TRACE(row.objectId);
        EXPECT_EQ(row.kindMask, want.kind);
        EXPECT_EQ(row.startId, want.startId);
        EXPECT_EQ(row.endId, want.endId);
        EXPECT_EQ(row.status, want.status);
        EXPECT_FLOAT_EQ(row.capacity, want.capacity);
        EXPECT_EQ(row.canUpgrade, want.canUpgrade);
        EXPECT_EQ(row.canDowngrade, want.canDowngrade);
        EXPECT_EQ(row.cost, want.cost);
    }
}

// Compares nine files, three pages for each of three tabs. The reversed order is set for the
// buildings; the other two tabs keep the direction the settings start with.
TEST_F(AssetListTest, EachTabSortedBothWaysGivesTheCheckedInPages) {
    BuildSession();
    // The fort and the slaves are shown too, so that every kind of row is in the pages.
    settings.SetAssetListFilter(KVAssetList::Fort, true);
    settings.SetAssetListFilter(KVAssetList::Slave, true);
    settings.SetAssetListFilter(KVAssetList::Shrine, true);
    settings.SetAssetListFilter(KVAssetList::Watchtower, true);
    // Set before the window opens, because the window takes its sort state from the settings at
    // that moment.
    settings.SetAssetListSortColumn(KVAssetList::Troops, 13);
    settings.SetAssetListSortColumn(KVAssetList::Buildings, 4);
    settings.SetAssetListSortReverse(KVAssetList::Buildings, true);
    settings.SetAssetListSortColumn(KVAssetList::SupplyLines, 1);
    KVAssetList& window = Open();
    Rows& rows = Of(window);
    const char* const names[] = {"troops", "buildings", "supplylines"};
    for (uint32_t tab = 0; tab < KVAssetList::kTabCount; ++tab) {
        // Changed directly instead of by a click, so no settings are saved on the way. The pages
        // do not follow by themselves; BuildRows makes them anew.
        rows.currentTab = static_cast<KVAssetList::Tab>(tab);
        window.BuildRows();
        ExpectMarkup(Page(window, "ColumnLabels").GetXML(), std::string(names[tab]) + "-header.xml");
        ExpectMarkup(Page(window, "Assets").GetXML(), std::string(names[tab]) + "-rows.xml");
        ExpectMarkup(Page(window, "JumpButtons").GetXML(), std::string(names[tab]) + "-jumps.xml");
    }
}

TEST_F(AssetListTest, WithEveryToggleOfATabOffOnlyTheHeaderAndAnEmptyTotalRemain) {
    BuildSession();
    // The session's routes fall under these two kinds, so with both off no row is left to show.
    for (uint32_t kind : {KVAssetList::Oxcart, KVAssetList::MerchantShip}) settings.SetAssetListFilter(kind, false);
    settings.AssetListTab = KVAssetList::SupplyLines;
    KVAssetList& window = Open();
    const RV3XMLTree& rows = Page(window, "Assets").GetXML();
    // Asserted, because the next line dereferences the first child.
    ASSERT_EQ(rows.GetChildren().size(), 1u) << "the totals alone";
    // A child can be data instead of a tree. The cast then gives null and the assertion ends the
    // test before anything is read through it.
    const auto* totals = dynamic_cast<const RV3XMLTree*>(*rows.GetChildren().begin());
    ASSERT_NE(totals, nullptr);
    const RV3XMLTree* bold = totals->FindChild(L"b", false);
    ASSERT_NE(bold, nullptr);
    // The count is held as a value and not as plain text, so it can be read back as a number.
    const auto* count = dynamic_cast<const RV3XMLDataAny*>(*bold->GetChildren().begin());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInt(), 0);
    // Jump links belong to shown rows and go with them, while the header belongs to the tab and
    // stays.
    EXPECT_TRUE(Page(window, "JumpButtons").GetXML().GetChildren().empty());
    EXPECT_FALSE(Page(window, "ColumnLabels").GetXML().GetChildren().empty());
}

}  // namespace assetlistrowstest
