// The asset list's records: the order of names and of every column, the
// reverse direction, the totals, the filter mask and the stored state.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../app/settings/SettingsTestSupport.h"
#include "game/dialogs/KVAssetList.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Troop = KVAssetList::TroopRow;
using Building = KVAssetList::BuildingRow;
using Line = KVAssetList::SupplyLineRow;

// The window's rows and state in reach; no type, so no program.
struct Records : KVAssetList {
    // The using declarations below make the list's members public here, so a test can fill rows
    // and sort state by hand and then run the list's own SortRows, SaveSettings and GetFilterMask
    // on them.
    Records() : KVAssetList(nullptr) {}
    using KVAssetList::buildingRows;
    using KVAssetList::buildingSortColumn;
    using KVAssetList::buildingSortReverse;
    using KVAssetList::currentTab;
    using KVAssetList::filters;
    using KVAssetList::m_app;
    using KVAssetList::m_settings;
    using KVAssetList::supplyLineRows;
    using KVAssetList::supplyLineSortColumn;
    using KVAssetList::supplyLineSortReverse;
    using KVAssetList::troopRows;
    using KVAssetList::troopSortColumn;
    using KVAssetList::troopSortReverse;
};

// The object IDs in row order, as "3 1 2".
template <class Row>
std::string Order(const std::vector<Row>& rows) {
    // The separator is added once the text holds something, so there is no leading space, and an
    // empty vector gives an empty string.
    std::string text;
    for (const Row& row : rows) text += (text.empty() ? "" : " ") + std::to_string(row.objectId);
    return text;
}

// Checks the two name orders directly on string pairs: NaturalLess, which ignores case and
// compares digit runs as numbers, and PlainLess, which goes by UTF-16 code units.
TEST(AssetListRecords, NamesInNaturalAndPlainOrder) {
    struct Case {
        std::wstring a, b;
        bool         natural, naturalReversed;
    };
    // "Brigade 9" precedes "Brigade 10" because 9 < 10 as numbers, where a comparison by character
    // would put '1' first. "a007b" reads as 7 and so does not come after "a7b". "[" (0x5B)
    // precedes "A" (0x41) because letters compare as lower case, 'a' being 0x61. 4294967296 is
    // 2^32, which wraps to 0 and so falls before 1.
    const Case cases[] = {
        {L"Brigade 9", L"Brigade 10", true, false}, {L"brigade", L"Brigade", false, false},
        {L"a7b", L"a007b", false, false},           {L"Troop", L"Troops", true, false},
        {L"7", L"A", true, false},                  {L"[", L"A", true, false},
        {L"same", L"same", false, false},           {L"", L"x", true, false},
        // A digit run past 32 bits wraps, as the stored numbers do.
        {L"x4294967296", L"x1", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KVAssetList::NaturalLess(c.a, c.b), c.natural) << std::string(c.a.begin(), c.a.end());
        // A strict order cannot hold both ways, so a true case is also tried with its names
        // swapped. A false case says just that a is not before b; it does not claim that the two
        // are equal.
        if (c.natural) {
            EXPECT_FALSE(KVAssetList::NaturalLess(c.b, c.a));
        }
    }
    // Plain order keeps case apart: 'Z' is 0x5A and 'a' is 0x61, so capitals come before small
    // letters.
    EXPECT_TRUE(KVAssetList::PlainLess(L"Zeta", L"alpha"));
    EXPECT_FALSE(KVAssetList::PlainLess(L"alpha", L"Zeta"));
    EXPECT_TRUE(KVAssetList::PlainLess(L"Troop", L"Troops"));
    EXPECT_FALSE(KVAssetList::PlainLess(L"Troop", L"Troop"));
    // By UTF-16 units a supplementary character (a surrogate pair) comes before U+E000.
    EXPECT_TRUE(KVAssetList::PlainLess(std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0xE000))));
    // Both characters share the high surrogate D83D, so the low units DE00 and DE01 decide. The
    // same D83D is what puts the first below E000 in the check above. The literals need a wchar_t
    // wide enough to hold 0x1F600.
    EXPECT_TRUE(KVAssetList::PlainLess(std::wstring(1, wchar_t(0x1F600)), std::wstring(1, wchar_t(0x1F601))));
}

// Every column of the troop tab on rows made to differ in it: the expected
// order up, and reversed the exact opposite.
TEST(AssetListRecords, EveryTroopColumnSortsBothWays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sets nothing but the ID, so the rows tie in every column until a case's fill makes them
    // differ.
    auto row = [](int32_t id) {
        Troop t;
        t.objectId = id;
        return t;
    };
    std::vector<Troop> base = {row(1), row(2), row(3)};
    struct Case {
        int32_t     column;
        void (*fill)(std::vector<Troop>&);
        std::string up, down;
    };
    // Names and troop types ascend, while numbers descend: costs 5, 50, -5 give "2 1 3". Faction
    // -1 goes last, after 0 and 3. In column 4 the garrisoned row goes last although its text "A"
    // would come first. Where two rows tie, as in columns 10 and 11, they keep their order in both
    // directions, so down is not the mirror of up: "3 1 2" turns into "1 2 3".
    const Case cases[] = {
        {0, [](auto& r) { r[0].classAndName = L"Hoplites 10"; r[1].classAndName = L"hoplites 9"; r[2].classAndName = L"Archers"; }, "3 2 1", "1 2 3"},
        {1, [](auto& r) { r[0].homeName = L"abdera"; r[1].homeName = L"Zone"; r[2].homeName = L"Abdera"; }, "3 2 1", "1 2 3"},
        {2, [](auto& r) { r[0].troopType = 2; r[1].troopType = 0; r[2].troopType = 1; }, "2 3 1", "1 3 2"},
        {3, [](auto& r) { r[0].faction = -1; r[1].faction = 3; r[2].faction = 0; }, "3 2 1", "1 2 3"},
        {4, [](auto& r) { r[0].garrisoned = true; r[0].stationText = L"A"; r[1].stationText = L"b"; r[2].stationText = L"B"; }, "3 2 1", "1 2 3"},
        {5, [](auto& r) { r[0].cost = 5; r[1].cost = 50; r[2].cost = -5; }, "2 1 3", "3 1 2"},
        {6, [](auto& r) { r[0].consumption = 1.0f; r[1].consumption = 3.0f; r[2].consumption = 2.0f; }, "2 3 1", "1 3 2"},
        {7, [](auto& r) { r[0].skillPoints = -1; r[1].skillPoints = 2; r[2].skillPoints = 0; }, "2 3 1", "1 3 2"},
        {8, [](auto& r) { r[0].skillLevel[0] = 1; r[1].skillLevel[0] = 3; r[2].skillLevel[0] = -1; }, "2 1 3", "3 1 2"},
        {9, [](auto& r) { r[0].skillLevel[1] = 4; r[1].skillLevel[1] = 3; }, "1 2 3", "3 2 1"},
        {10, [](auto& r) { r[2].skillLevel[2] = 2; }, "3 1 2", "1 2 3"},
        {11, [](auto& r) { r[1].skillLevel[3] = 1; }, "2 1 3", "1 3 2"},
        {12, [](auto& r) { r[0].xp = 10; r[1].xp = 100; r[2].xp = 50; }, "2 3 1", "1 3 2"},
        // A head count ranks as full; equal ratios put the larger full strength first; full strength 0 divides by 1.
        {13, [](auto& r) { r[0].unitCount = 5; r[0].maxUnits = 10; r[1].unitCount = 10; r[1].maxUnits = 20;
                           // Rows 1 and 2 both stand at 0.5, so full strength 20 goes before 10;
                           // row 3 counts as full and leads both.
                           r[2].countOnly = true; r[2].unitCount = 3; }, "3 2 1", "1 2 3"},
    };
    for (const Case& c : cases) {
        Records list;
        list.troopRows = base;
        c.fill(list.troopRows);
        list.troopSortColumn = c.column;
        list.SortRows(false);
        EXPECT_EQ(Order(list.troopRows), c.up) << "column " << c.column;
        // Starts again from the collection order, so the reversed result does not depend on what
        // the first sort left behind.
        list.troopRows = base;
        c.fill(list.troopRows);
        list.troopSortReverse = true;
        list.SortRows(false);
        EXPECT_EQ(Order(list.troopRows), c.down) << "column " << c.column << " reversed";
    }

    // A NaN is never before anything: it stays where the merge leaves it, and nothing breaks.
    Records list;
    list.troopRows = base;
    list.troopRows[0].consumption = 1.0f;
    list.troopRows[1].consumption = nan;
    list.troopRows[2].consumption = 2.0f;
    list.troopSortColumn = 6;
    list.SortRows(false);
    // Just the count is checked. NaN compares false both ways, so it seems equal to 1.0 and to 2.0
    // although those two differ, and no single order follows from that.
    EXPECT_EQ(list.troopRows.size(), 3u);

    // A column past the tab's last leaves the collection order.
    list.troopRows = base;
    // A cost of 100 would bring row 3 to the front in column 5, so an unchanged order shows that
    // column 14 compares nothing.
    list.troopRows[2].cost = 100;
    list.troopSortColumn = 14;
    list.SortRows(false);
    EXPECT_EQ(Order(list.troopRows), "1 2 3");
}

// Covers the columns whose order has special cases. currentTab must be set before each group,
// since SortRows(false) sorts the current tab's rows alone.
TEST(AssetListRecords, BuildingAndSupplyLineColumns) {
    const float inf = std::numeric_limits<float>::infinity();
    auto building = [](int32_t id, int32_t kind, uint32_t occupants, uint32_t capacity, float unrest) {
        Building b;
        b.objectId = id;
        b.occupancyKind = kind;
        b.occupants = occupants;
        b.capacity = capacity;
        b.unrest = unrest;
        return b;
    };
    Records list;
    list.currentTab = KVAssetList::Buildings;
    // Occupancy: kind -1 first, then capacity 0, then the fullest.
    const std::vector<Building> occupancy = {building(1, 3, 5, 10, 0.0f), building(2, 3, 0, 0, 0.0f),
                                             building(3, -1, 0, 0, 0.0f), building(4, 3, 9, 10, 0.0f)};
    // Row 3 has kind -1 and row 2 has capacity 0, so they lead in that order; then 9 of 10 goes
    // before 5 of 10.
    list.buildingRows = occupancy;
    list.buildingSortColumn = 2;
    list.SortRows(false);
    EXPECT_EQ(Order(list.buildingRows), "3 2 4 1");
    // Unrest: none shown (negative infinity) last, first reversed.
    const std::vector<Building> unrest = {building(1, -1, 0, 0, -inf), building(2, -1, 0, 0, 0.5f),
                                          building(3, -1, 0, 0, 0.25f)};
    list.buildingRows = unrest;
    list.buildingSortColumn = 5;
    list.SortRows(false);
    EXPECT_EQ(Order(list.buildingRows), "2 3 1");
    list.buildingRows = unrest;
    // This flag stays set for the rest of the test; the supply lines have a reverse flag of their
    // own and are not turned by it.
    list.buildingSortReverse = true;
    list.SortRows(false);
    EXPECT_EQ(Order(list.buildingRows), "1 3 2");

    // The supply lines' capacity ascends while the other tabs' numbers descend.
    auto line = [](int32_t id, float capacity, int32_t cost) {
        Line l;
        l.objectId = id;
        l.capacity = capacity;
        l.cost = cost;
        return l;
    };
    list.currentTab = KVAssetList::SupplyLines;
    list.supplyLineRows = {line(1, 3.0f, 10), line(2, 1.0f, 30), line(3, 2.0f, 20)};
    list.supplyLineSortColumn = 4;
    list.SortRows(false);
    EXPECT_EQ(Order(list.supplyLineRows), "2 3 1");
    list.supplyLineSortColumn = 5;
    list.SortRows(false);
    // The costs now run 10, 20, 30. This is the opposite of the order left by column 4, so the
    // check cannot pass on rows that were not sorted again.
    EXPECT_EQ(Order(list.supplyLineRows), "1 3 2");
}

// Troops tie on cost while buildings cost 1, 2 and 3, so a building sort is visible as "3 2 1" and
// a troop sort must change nothing.
TEST(AssetListRecords, EqualRowsKeepTheirOrderBothWaysAndOnlyTheChosenTabsSort) {
    Records list;
    for (int32_t id : {1, 2, 3}) {
        Troop t;
        t.objectId = id;
        list.troopRows.push_back(t);
        Building b;
        b.objectId = id;
        b.cost = id;
        list.buildingRows.push_back(b);
    }
    list.troopSortColumn = 5;  // equal costs
    list.buildingSortColumn = 4;
    list.SortRows(false);  // the troop tab is current
    EXPECT_EQ(Order(list.troopRows), "1 2 3");
    EXPECT_EQ(Order(list.buildingRows), "1 2 3") << "another tab waits for a sort of all tabs";
    list.troopSortReverse = true;
    list.SortRows(true);
    // Reversing has to turn the comparison round, not the finished list: flipping the list would
    // give "3 2 1" for these equal rows.
    EXPECT_EQ(Order(list.troopRows), "1 2 3");
    EXPECT_EQ(Order(list.buildingRows), "3 2 1");
    list.buildingSortReverse = true;
    list.SortRows(true);
    EXPECT_EQ(Order(list.buildingRows), "1 2 3");
}

TEST(AssetListRecords, TotalsAddOnlyWhatRowsShow) {
    Troop troops;
    Troop a;
    a.cost = 10;
    a.consumption = 1.5f;
    a.unitCount = 8;
    a.maxUnits = 12;
    a.xp = 99;
    a.skillPoints = 4;
    troops.Accumulate(a);
    troops.Accumulate(a);
    EXPECT_EQ(troops.cost, 20);
    EXPECT_FLOAT_EQ(troops.consumption, 3.0f);
    EXPECT_EQ(troops.unitCount, 16u);
    EXPECT_EQ(troops.maxUnits, 24u);
    // The added rows carry 99 experience and 4 skill points, yet the total stays at -1: Accumulate
    // leaves both out, as a sum of them is not shown.
    EXPECT_EQ(troops.xp, -1);
    EXPECT_EQ(troops.skillPoints, -1);

    Building total;
    Building shown;
    shown.occupants = 3;
    shown.capacity = 5;
    shown.cost = -2;
    shown.food = 7;
    shown.foodPerWeek = 14;
    shown.recruits = 1.5f;
    shown.recruitsMax = 4.0f;
    // Here -1 marks a value that is not shown and must be skipped, not added: food has to stay 7,
    // where a plain sum would give 6. A negative cost is a real amount and does count, as the -2
    // above shows.
    Building hidden;
    hidden.occupants = 1;
    hidden.food = -1;
    hidden.foodPerWeek = -1;
    hidden.recruits = -1.0f;
    hidden.recruitsMax = -1.0f;
    total.Accumulate(shown);
    total.Accumulate(hidden);
    EXPECT_EQ(total.occupants, 4u);
    EXPECT_EQ(total.capacity, 5u);
    EXPECT_EQ(total.cost, -2);
    EXPECT_EQ(total.food, 7);
    EXPECT_EQ(total.foodPerWeek, 14);
    EXPECT_FLOAT_EQ(total.recruits, 1.5f);
    EXPECT_FLOAT_EQ(total.recruitsMax, 4.0f);

    Line lines;
    Line l;
    l.capacity = 2.5f;
    l.cost = 30;
    lines.Accumulate(l);
    lines.Accumulate(l);
    EXPECT_FLOAT_EQ(lines.capacity, 5.0f);
    EXPECT_EQ(lines.cost, 60);
}

TEST(AssetListRecords, TheFilterMaskHoldsTheCurrentTabsShownKinds) {
    Records list;
    EXPECT_EQ(list.GetFilterMask(), 0u) << "no toggles, nothing listed";
    // The mask has one bit per kind, at the kind's own number. The two kinds switched on are 6 and
    // 8, which gives 0x40 + 0x100 = 0x140; the building toggle for kind 0 appears once its tab is
    // current, as 0x1.
    for (uint32_t kind : {6u, 7u, 8u, 9u})
        list.filters[KVAssetList::Troops][kind] = {kind, L"", kind == KVAssetList::Hoplite || kind == KVAssetList::General};
    list.filters[KVAssetList::Buildings][0] = {0, L"portraitcity", true};
    EXPECT_EQ(list.GetFilterMask(), 0x140u);
    list.currentTab = KVAssetList::Buildings;
    EXPECT_EQ(list.GetFilterMask(), 0x1u);
}

using AssetListSettings = settingstest::SettingsFixture;

TEST_F(AssetListSettings, TheWindowsStateIsSavedAndReadsBack) {
    KVSettings settings;
    Records list;
    // The list is built without a type or a window tree, so the application and settings that
    // SaveSettings works with are set by hand.
    list.m_app = &m_app;
    list.m_settings = &settings;
    list.currentTab = KVAssetList::SupplyLines;
    list.troopSortColumn = 13;
    list.troopSortReverse = true;
    list.buildingSortColumn = 5;
    list.supplyLineSortColumn = 2;
    list.supplyLineSortReverse = true;
    list.filters[KVAssetList::Troops][KVAssetList::Slave] = {KVAssetList::Slave, L"portraitslave", true};
    list.filters[KVAssetList::Buildings][KVAssetList::City] = {KVAssetList::City, L"portraitcity", false};
    list.SaveSettings();

    // Reads the file's bytes into a new settings object, so the checks below prove what was
    // written and not what the object in memory holds.
    const KVSettings read = settingstest::Read(settingstest::ReadBytes(SettingsPath()));
    EXPECT_EQ(read.AssetListTab, 2u);
    EXPECT_EQ(read.GetAssetListSortColumn(0), 13u);
    EXPECT_TRUE(read.GetAssetListSortReverse(0));
    EXPECT_EQ(read.GetAssetListSortColumn(1), 5u);
    EXPECT_FALSE(read.GetAssetListSortReverse(1));
    EXPECT_EQ(read.GetAssetListSortColumn(2), 2u);
    EXPECT_TRUE(read.GetAssetListSortReverse(2));
    EXPECT_TRUE(read.GetAssetListFilter(KVAssetList::Slave));
    EXPECT_FALSE(read.GetAssetListFilter(KVAssetList::City));
    EXPECT_FALSE(read.GetAssetListFilter(KVAssetList::Fort)) << "a kind without a toggle keeps its default";
}

TEST_F(AssetListSettings, AToggleOfNoKindRaisesBeforeTheFileIsWritten) {
    KVSettings settings;
    Records list;
    list.m_app = &m_app;
    list.m_settings = &settings;
    list.filters[KVAssetList::SupplyLines][12] = {12, L"", true};
    try {
        list.SaveSettings();
        // Reached when SaveSettings returns normally; without it the test would pass even if the
        // bad toggle were accepted.
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid asset list filter.");
    }
    // The check on the kind has to come before any writing, so a rejected save leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
