// The asset list's row records, the order of every column and the stored
// state of the window.

#include <algorithm>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/dialogs/KVAssetList.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

// Sums, orders and stores what the asset list holds. A column's comparator sits in its tab's table
// at the index the sort state carries; SortRows looks it up there and hands it to the tab's own
// sort method, which passes the rows and the tab's reverse flag to one shared stable sort. That
// sort needs strict orderings, so equal rows must compare false both ways. Summing works row by
// row and doesn't depend on the order. The filter mask reads the current tab's toggles, while
// saving writes those of every tab along with the sort state.
void KVAssetList::TroopRow::Accumulate(const TroopRow& other) {
    cost += other.cost;
    consumption += other.consumption;
    unitCount += other.unitCount;
    maxUnits += other.maxUnits;
}

void KVAssetList::BuildingRow::Accumulate(const BuildingRow& other) {
    occupants += other.occupants;
    capacity += other.capacity;
    // Costs add with their sign, so upkeep held negative lowers the total: 50 and then -20 give
    // 30.
    cost += other.cost;
    // A figure not shown (-1) adds nothing to the total.
    if (other.food > 0) food += other.food;
    // The row added to has to start with these figures at 0, as a default row does. One starting
    // at -1 would end one short: -1 plus 5 gives 4.
    if (other.foodPerWeek > 0) foodPerWeek += other.foodPerWeek;
    if (other.recruits > 0.0f) recruits += other.recruits;
    if (other.recruitsMax > 0.0f) recruitsMax += other.recruitsMax;
}

void KVAssetList::SupplyLineRow::Accumulate(const SupplyLineRow& other) {
    capacity += other.capacity;
    cost += other.cost;
}

// Named rather than anonymous: unity builds put this file beside others.
namespace assetlistorder {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Only A to Z fold, whatever the locale, so the order is the same everywhere.
wchar_t FoldAsciiCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The first UTF-16 code unit of a code point: a supplementary character
// stands as its high surrogate.
uint32_t LeadUnit(wchar_t c) {
    // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D. Where wchar_t has 16 bits the value can't
    // reach 0x10000 and is returned unchanged.
    const auto point = static_cast<uint32_t>(c);
    return point >= 0x10000u ? 0xD800u + ((point - 0x10000u) >> 10) : point;
}

// Reads the digit run at position into a number (wrapping as a 32-bit one) and moves past it.
uint32_t ReadDigitRun(const std::wstring& text, size_t& position) {
    // Leading zeros vanish, so "007" and "7" both read as 7, and 4294967296 wraps to 0. Without a
    // digit at the position the result is 0 and the position stays put.
    uint32_t value = 0;
    while (position < text.size() && IsDigit(text[position]))
        value = value * 10u + static_cast<uint32_t>(text[position++] - L'0');
    return value;
}

using TroopRow = KVAssetList::TroopRow;
using BuildingRow = KVAssetList::BuildingRow;
using SupplyLineRow = KVAssetList::SupplyLineRow;

// A full brigade and a head count rank as 1.0; a brigade of no full strength divides by 1.
float StrengthRatio(const TroopRow& row) {
    if (row.countOnly) return 1.0f;
    // 30 of 40 ranks as 0.75. The floor of 1 keeps 0 of 0 from becoming NaN, which has no place in
    // a strict order; 5 of 0 ranks as 5.0, ahead of full brigades.
    return static_cast<float>(row.unitCount) / std::max(static_cast<float>(row.maxUnits), 1.0f);
}

// The capacity must not be 0, which the occupancy column rules out before calling this.
float Fullness(const BuildingRow& row) {
    return static_cast<float>(row.occupants) / static_cast<float>(row.capacity);
}

// The columns of each tab, in their order on the page.
const KVAssetList::RowLess<TroopRow> kTroopOrder[] = {
    [](const TroopRow& a, const TroopRow& b) { return KVAssetList::NaturalLess(a.classAndName, b.classAndName); },
    [](const TroopRow& a, const TroopRow& b) { return KVAssetList::PlainLess(a.homeName, b.homeName); },
    [](const TroopRow& a, const TroopRow& b) { return a.troopType < b.troopType; },
    [](const TroopRow& a, const TroopRow& b) {
        // As unsigned, a negative faction becomes a huge number (-1 is 4294967295) and sorts after
        // the others.
        return static_cast<uint32_t>(a.faction) < static_cast<uint32_t>(b.faction);
    },
    [](const TroopRow& a, const TroopRow& b) {
        // Brigades outside a garrison come first; the station text decides only within each of the
        // two groups.
        if (a.garrisoned != b.garrisoned) return !a.garrisoned;
        return KVAssetList::PlainLess(a.stationText, b.stationText);
    },
    [](const TroopRow& a, const TroopRow& b) { return a.cost > b.cost; },
    [](const TroopRow& a, const TroopRow& b) { return a.consumption > b.consumption; },
    [](const TroopRow& a, const TroopRow& b) { return a.skillPoints > b.skillPoints; },
    [](const TroopRow& a, const TroopRow& b) { return a.skillLevel[0] > b.skillLevel[0]; },
    [](const TroopRow& a, const TroopRow& b) { return a.skillLevel[1] > b.skillLevel[1]; },
    [](const TroopRow& a, const TroopRow& b) { return a.skillLevel[2] > b.skillLevel[2]; },
    [](const TroopRow& a, const TroopRow& b) { return a.skillLevel[3] > b.skillLevel[3]; },
    [](const TroopRow& a, const TroopRow& b) { return a.xp > b.xp; },
    [](const TroopRow& a, const TroopRow& b) {
        const float ra = StrengthRatio(a), rb = StrengthRatio(b);
        // Equal ratios fall back to size: 100 of 100 comes before 40 of 40, though both rank as
        // 1.0.
        if (ra != rb) return ra > rb;
        return a.maxUnits > b.maxUnits;
    },
};

// The figure columns descend, so a hidden -1 for food or recruits lands after 0 and above, as does
// the minus infinity of hidden unrest.
const KVAssetList::RowLess<BuildingRow> kBuildingOrder[] = {
    [](const BuildingRow& a, const BuildingRow& b) { return KVAssetList::PlainLess(a.typeName, b.typeName); },
    [](const BuildingRow& a, const BuildingRow& b) { return KVAssetList::PlainLess(a.name, b.name); },
    [](const BuildingRow& a, const BuildingRow& b) {
        // Unless both rows show occupants of capacity, the kind alone decides, ascending, so rows
        // with none shown (-1) come before kind 3.
        if (a.occupancyKind != 3 || b.occupancyKind != 3) return a.occupancyKind < b.occupancyKind;
        // A building of no capacity has no fullness to compare: those come first.
        if (a.capacity == 0 || b.capacity == 0) return a.capacity == 0 && b.capacity != 0;
        // The fuller building comes first: 30 of 40 (0.75) before 50 of 100 (0.5).
        return Fullness(a) > Fullness(b);
    },
    [](const BuildingRow& a, const BuildingRow& b) { return a.food > b.food; },
    [](const BuildingRow& a, const BuildingRow& b) { return a.cost > b.cost; },
    [](const BuildingRow& a, const BuildingRow& b) { return a.unrest > b.unrest; },
    [](const BuildingRow& a, const BuildingRow& b) {
        return static_cast<uint32_t>(a.faction) < static_cast<uint32_t>(b.faction);
    },
    [](const BuildingRow& a, const BuildingRow& b) { return a.recruits > b.recruits; },
};

// Every column of the supply lines ascends, the capacity too.
const KVAssetList::RowLess<SupplyLineRow> kSupplyLineOrder[] = {
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return KVAssetList::PlainLess(a.startName, b.startName); },
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return KVAssetList::PlainLess(a.endName, b.endName); },
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return a.isSea < b.isSea; },
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return a.status < b.status; },
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return a.capacity < b.capacity; },
    [](const SupplyLineRow& a, const SupplyLineRow& b) { return a.cost < b.cost; },
};

// Ties each table's length to the column count the rest of the class uses, so a column added in
// one place alone stops the build. Two entries swapped within a table still compile, yet change
// what a stored column index sorts by.
static_assert(std::size(kTroopOrder) == static_cast<size_t>(KVAssetList::kColumnCount[KVAssetList::Troops]));
static_assert(std::size(kBuildingOrder) == static_cast<size_t>(KVAssetList::kColumnCount[KVAssetList::Buildings]));
static_assert(std::size(kSupplyLineOrder) == static_cast<size_t>(KVAssetList::kColumnCount[KVAssetList::SupplyLines]));

// Sorting the vector seen back to front puts it in the opposite order read
// from the front while equal rows keep their collection order.
template <class Row>
void SortTab(std::vector<Row>& rows, KVAssetList::RowLess<Row> less, bool reverse) {
    if (rows.empty()) return;
    // For example, costs collected as 5 (a), 3, 5 (b) under the descending cost order give a, b, 3
    // forwards and 3, a, b reversed.
    if (reverse)
        std::stable_sort(rows.rbegin(), rows.rend(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), less);
}

template <class Row, size_t N>
KVAssetList::RowLess<Row> ColumnOrder(const KVAssetList::RowLess<Row> (&table)[N], int32_t column) {
    // The sign is tested first because a negative column cast to size_t would turn into a huge
    // index. Null tells the caller to leave the rows alone.
    return column >= 0 && static_cast<size_t>(column) < N ? table[column] : nullptr;
}

}  // namespace assetlistorder

// Walks both names with separate positions, since digit runs of unequal length may match. "Cohort
// 9" and "cohort 10" agree up to the space, then 9 < 10 puts the first one ahead.
bool KVAssetList::NaturalLess(const std::wstring& a, const std::wstring& b) {
    size_t i = 0, j = 0;
    for (;;) {
        // A name that runs out first precedes the longer one; when both end together the result is
        // false, which makes them equal.
        if (i >= a.size()) return j < b.size();
        if (j >= b.size()) return false;
        const bool digitA = assetlistorder::IsDigit(a[i]), digitB = assetlistorder::IsDigit(b[j]);
        if (digitA && digitB) {
            // Both positions stand on a digit here, so each read moves on by at least one
            // character and the loop can't stall.
            const uint32_t numberA = assetlistorder::ReadDigitRun(a, i), numberB = assetlistorder::ReadDigitRun(b, j);
            if (numberA != numberB) return numberA < numberB;
            continue;
        }
        // A digit sorts before anything that isn't one, even characters with a lower code such as
        // a space.
        if (digitA) return true;
        if (digitB) return false;
        const wchar_t foldedA = assetlistorder::FoldAsciiCase(a[i]), foldedB = assetlistorder::FoldAsciiCase(b[j]);
        if (foldedA != foldedB) return foldedA < foldedB;
        ++i;
        ++j;
    }
}

bool KVAssetList::PlainLess(const std::wstring& a, const std::wstring& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t k = 0; k < common; ++k) {
        if (a[k] == b[k]) continue;
        // Two different characters with the same lead unit are both
        // supplementary; their low surrogates then follow the code points.
        const uint32_t leadA = assetlistorder::LeadUnit(a[k]), leadB = assetlistorder::LeadUnit(b[k]);
        // Comparing lead units puts U+1F600 (0xD83D) before U+FF5E, although its code point is
        // larger.
        if (leadA != leadB) return leadA < leadB;
        return static_cast<uint32_t>(a[k]) < static_cast<uint32_t>(b[k]);
    }
    // With the common part equal the shorter name comes first, and identical names give false.
    return a.size() < b.size();
}

void KVAssetList::SortTroopRows(RowLess<TroopRow> less) { assetlistorder::SortTab(troopRows, less, troopSortReverse); }

void KVAssetList::SortBuildingRows(RowLess<BuildingRow> less) { assetlistorder::SortTab(buildingRows, less, buildingSortReverse); }

void KVAssetList::SortSupplyLineRows(RowLess<SupplyLineRow> less) {
    assetlistorder::SortTab(supplyLineRows, less, supplyLineSortReverse);
}

// Sorts the rows in place, so ties keep the order the vector had on entry. Each tab uses its own
// column and direction, whichever tab is current.
void KVAssetList::SortRows(bool allTabs) {
    if (allTabs || currentTab == Troops)
        if (RowLess<TroopRow> less = assetlistorder::ColumnOrder(assetlistorder::kTroopOrder, troopSortColumn)) SortTroopRows(less);
    if (allTabs || currentTab == Buildings)
        if (RowLess<BuildingRow> less = assetlistorder::ColumnOrder(assetlistorder::kBuildingOrder, buildingSortColumn)) SortBuildingRows(less);
    if (allTabs || currentTab == SupplyLines)
        if (RowLess<SupplyLineRow> less = assetlistorder::ColumnOrder(assetlistorder::kSupplyLineOrder, supplyLineSortColumn))
            SortSupplyLineRows(less);
}

uint32_t KVAssetList::GetFilterMask() const {
    // The tab indexes the filters array, so a value past the last tab has to stop here.
    if (currentTab >= kTabCount) return 0;
    uint32_t mask = 0;
    // Shown toggles of types 6 and 8 give 64 + 256 = 320. Types of 32 and up are left out because
    // shifting a 32-bit value that far is undefined.
    for (const auto& [kind, filter] : filters[currentTab])
        if (filter.shown && filter.type < 32u) mask |= 1u << filter.type;
    return mask;
}

void KVAssetList::SaveSettings() {
    if (!m_settings || !m_app) return;
    KVSettings& settings = *m_settings;
    settings.AssetListTab = static_cast<uint32_t>(currentTab);
    settings.SetAssetListSortColumn(Troops, static_cast<uint32_t>(troopSortColumn));
    settings.SetAssetListSortReverse(Troops, troopSortReverse);
    settings.SetAssetListSortColumn(Buildings, static_cast<uint32_t>(buildingSortColumn));
    settings.SetAssetListSortReverse(Buildings, buildingSortReverse);
    settings.SetAssetListSortColumn(SupplyLines, static_cast<uint32_t>(supplyLineSortColumn));
    settings.SetAssetListSortReverse(SupplyLines, supplyLineSortReverse);
    // The map's key names the toggle stored, whereas the filter mask goes by the type field, so
    // the two must agree for each entry.
    for (const auto& tab : filters)
        for (const auto& [kind, filter] : tab) settings.SetAssetListFilter(kind, filter.shown);
    // Writing comes last, once every value has been copied, so an exception from a toggle leaves
    // the file untouched, though the tab and sort state have already changed in the settings
    // object.
    settings.SaveKeepingGraphicsPresets(*m_app);
}
