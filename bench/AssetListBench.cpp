// The asset list over a large session (bench/README.md, "bench_assetlist").
//
// A session of 500 brigades of the player's (generals, hoplites, mercenaries, slaves, sheep and
// triremes, named and numbered by home), 200 buildings (50 cities and 30 each of farms, forts,
// mines, shrines and outposts) and 50 supply lines in every state, every toggle shown:
//   assetlist/collect         CollectRows: the three tabs' rows taken from the game.
//   assetlist/sort/T/C        the stable sort of tab T's rows by its column C (KVAssetList's
//                             comparator), from the collection order each time;
//   floor/sort/T/C            std::stable_sort of a copy of the same records on the same key
//                             with the key written inline, from the same order.
//   assetlist/build/T         BuildRows of tab T: header, rows with totals, jump arrows.
//   assetlist/refresh         the whole Refresh (collect, sort all tabs, tab bar, rows) without
//                             page layout.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/dialogs/AssetListFixture.h"

namespace {

using namespace assetlisttest;

// The using-declarations make the inherited constructors and these members public here, so the
// free benchmark functions can read the rows, choose the tab and column and put an unsorted copy
// back between sorts. `filters` needs no such line, since only ShowAll, a member, touches it.
struct BenchList : KVAssetList {
    using KVAssetList::KVAssetList;
    using KVAssetList::buildingRows;
    using KVAssetList::buildingSortColumn;
    using KVAssetList::currentTab;
    using KVAssetList::supplyLineRows;
    using KVAssetList::troopRows;
    using KVAssetList::troopSortColumn;
    using KVAssetList::supplyLineSortColumn;
    // The tab is found from the kind's place in the enumeration: kinds below Hoplite go to
    // Buildings, those from Hoplite up to but not including Oxcart to Troops, the rest to
    // SupplyLines. A kind inserted on the wrong side of either bound would land under another tab.
    void ShowAll() {
        for (uint32_t kind = 0; kind < kFilterCount; ++kind) {
            const Tab tab = kind < Hoplite ? Buildings : kind < Oxcart ? Troops : SupplyLines;
            filters[tab][kind] = FilterInfo{kind, L"portraitcity", true};
        }
    }
};

// A session built as the tests build theirs, without a window tree's pages.
class Session : public AssetListTest {
public:
    // No test runner drives this object, so the constructor does the whole setup. TestBody is
    // overridden only because it is pure virtual in the test framework and the class has to be
    // instantiable.
    Session() { Build(); }
    void TestBody() override {}

    void Build() {
        KVTuning tuning = game->GetTuning();
        tuning.cityGarrisonSize = 5.0f;
        tuning.shrineIncomePerDay = 2.4f;
        tuning.outpostCostPerDay = 1.5f;
        game->SetTuning(tuning);
        uint32_t id = 1000;
        std::vector<Town*> towns;
        for (int i = 0; i < 50; ++i) {
            // 7 and 50 share no factor, so the 50 names are all different but out of order: Town
            // 0, Town 7, ... Town 49, Town 6. A sort by name therefore has real work to do.
            Town& town = AddCity(id++, (L"Town " + std::to_wstring(i * 7 % 50)).c_str());
            town.SetWalls(i % 2 ? 1.0f : 0.5f);
            town.SetGarrisonCount(static_cast<uint32_t>(i % 13));
            town.SetNativePopulation(static_cast<float>(2 + i % 9));
            town.SetAvailableRecruits(static_cast<float>(i % 17) + 0.5f);
            town.SetSupplies(static_cast<float>(i * 3 % 200));
            towns.push_back(&town);
        }
        for (int i = 0; i < 30; ++i) {
            // The supplies wrap after 18 farms (18 * 5 % 90 = 0), so farms 18 to 29 repeat the
            // amounts of farms 0 to 11. Together with the shared names this gives the stable sort
            // equal keys, whose collected order it must keep.
            AddBuilding<KVEntityFarm>(id++, L"Farm").SetSupplies(static_cast<float>(i * 5 % 90));
            AddBuilding<KVEntityFort>(id++, L"Fort");
            AddBuilding<KVEntityMine>(id++, L"Mine");
            AddBuilding<KVEntityShrine>(id++, L"Shrine");
            AddBuilding<KVEntityOutpost>(id++, L"Outpost");
        }
        // Indexed by i % 6 below. The hoplite type stands twice, so about a third of the brigades
        // are hoplites; the tests for kind 3 and kind 5 rely on the slave and ship types keeping
        // these places.
        KVBrigadeType* types[] = {generalType.get(), hopliteType.get(), hopliteType.get(),
                                   slaveType.get(),   sheepType.get(),   shipType.get()};
        for (int i = 0; i < 500; ++i) {
            const int kind = i % 6;
            Troop& troop = AddTroop(*types[kind], id++, static_cast<uint32_t>(5 + i % 35));
            if (kind == 3) troop.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
            if (kind == 5) troop.onWater = true;
            // Multiples of 3 are kinds 0 and 3, so only generals and slaves get a home. Town and
            // number repeat together every 150 brigades: brigades 0 and 150 both have the first
            // town and number 0.
            if (i % 3 == 0) {
                troop.SetHome(game->FindCmdObject(towns[static_cast<size_t>(i % 50)]->GetID()));
                troop.SetHomeCityNumber(i % 15);
            }
            // Fifty brigades (2, 12, 22, ...) belong to faction 1 with faction 0 as captor. The
            // index is even here, so none of them is a slave (kind 3) or a ship (kind 5).
            if (i % 10 == 2) {
                troop.SetOwnFaction(1);
                troop.SetCaptorFaction(0);
            }
            troop.SetSkillPoints(i % 9);
            troop.SetXP(static_cast<float>(i * 13 % 400));
        }
        factions[0]->SetTotals(1000, 400);
        for (int i = 0; i < 50; ++i) {
            Route& route = AddRoute(id++);
            route.state = i % 5 == 0 ? KVTradeRoute::RouteState::Building : KVTradeRoute::RouteState::Active;
            route.interrupted = i % 7 == 0;
            route.winter = i % 3 == 0;
            route.Set(i % 4 == 0, static_cast<uint32_t>(i % 4), 3, 10 + i % 20);
            route.SetEnds(towns[static_cast<size_t>(i % 50)], towns[static_cast<size_t>((i + 7) % 50)],
                          game->FindCmdObject(towns[static_cast<size_t>(i % 50)]->GetID()));
        }
        type = std::make_unique<KVAssetListType>(&app, nullptr);
        list = std::make_unique<BenchList>(type.get());
        list->ShowAll();
        list->CollectRows();
    }
    ~Session() override { list.reset(); }

    // The list is constructed from a raw pointer to this type, so the type is declared first and
    // outlives it.
    std::unique_ptr<KVAssetListType> type;
    std::unique_ptr<BenchList>       list;
};

// Built on the first call, which each benchmark makes before its timed loop. All of them share the
// one list, so rows, tab and sort columns left by one are still there for the next; a benchmark
// has to set whatever its result depends on.
Session& TheSession() {
    static Session* session = new Session();  // lives for the run
    return *session;
}

void BM_Collect(benchmark::State& state) {
    BenchList& list = *TheSession().list;
    for (auto _ : state) {
        list.CollectRows();
        benchmark::DoNotOptimize(list.troopRows.data());
    }
    state.counters["rows"] = static_cast<double>(list.troopRows.size() + list.buildingRows.size() +
                                                 list.supplyLineRows.size());
}
BENCHMARK(BM_Collect)->Name("assetlist/collect")->Unit(benchmark::kMicrosecond);

// Row appears only in the return type, so callers must name it. The general template has no body:
// a row type without a specialization fails at link time.
template <class Row>
std::vector<Row>& RowsOf(BenchList& list);
template <>
std::vector<KVAssetList::TroopRow>& RowsOf(BenchList& list) { return list.troopRows; }
template <>
std::vector<KVAssetList::BuildingRow>& RowsOf(BenchList& list) { return list.buildingRows; }
template <>
std::vector<KVAssetList::SupplyLineRow>& RowsOf(BenchList& list) { return list.supplyLineRows; }

// The window's sort of one tab by a column, from the collected order each time.
template <class Row>
void SortThrough(benchmark::State& state, KVAssetList::Tab tab) {
    BenchList& list = *TheSession().list;
    list.CollectRows();
    // A copy, because SortRows reorders the list's own rows. Putting it back is inside the timed
    // loop, and SortFloor copies there too, so both times include the same kind of copy.
    const std::vector<Row> collected = RowsOf<Row>(list);
    const auto column = static_cast<int32_t>(state.range(0));
    list.currentTab = tab;
    list.troopSortColumn = list.buildingSortColumn = list.supplyLineSortColumn = column;
    for (auto _ : state) {
        RowsOf<Row>(list) = collected;
        list.SortRows(false);
        benchmark::DoNotOptimize(RowsOf<Row>(list).data());
    }
}

// The floor: the same records, the key written inline.
template <class Row, class Less>
void SortFloor(benchmark::State& state, Less less) {
    BenchList& list = *TheSession().list;
    list.CollectRows();
    const std::vector<Row> collected = RowsOf<Row>(list);
    std::vector<Row> rows;
    for (auto _ : state) {
        rows = collected;
        std::stable_sort(rows.begin(), rows.end(), less);
        benchmark::DoNotOptimize(rows.data());
    }
}

using Troop_ = KVAssetList::TroopRow;
using Building_ = KVAssetList::BuildingRow;
using Line_ = KVAssetList::SupplyLineRow;

// The divisor is at least 1, so a maximum of 0 gives no infinity or NaN, and a NaN would break the
// ordering that std::stable_sort requires. Count-only rows rank as full.
float Ratio(const Troop_& r) {
    return r.countOnly ? 1.0f : static_cast<float>(r.unitCount) / std::max(static_cast<float>(r.maxUnits), 1.0f);
}

// The column is chosen once, outside the timed loop, and each lambda has its own type, so the
// comparator can be inlined into its own sort. The last column, 13, is the default case; a further
// column needs a case here and a wider range at both registrations.
void FloorTroops(benchmark::State& state) {
    switch (state.range(0)) {
    case 0: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return KVAssetList::NaturalLess(a.classAndName, b.classAndName); });
    case 1: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return KVAssetList::PlainLess(a.homeName, b.homeName); });
    case 2: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.troopType < b.troopType; });
    // The unsigned cast puts a negative faction index after all the others.
    case 3: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return static_cast<uint32_t>(a.faction) < static_cast<uint32_t>(b.faction); });
    case 4: return SortFloor<Troop_>(state, [](auto& a, auto& b) {
        return a.garrisoned != b.garrisoned ? !a.garrisoned : KVAssetList::PlainLess(a.stationText, b.stationText); });
    case 5: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.cost > b.cost; });
    case 6: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.consumption > b.consumption; });
    case 7: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.skillPoints > b.skillPoints; });
    case 8: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.skillLevel[0] > b.skillLevel[0]; });
    case 9: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.skillLevel[1] > b.skillLevel[1]; });
    case 10: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.skillLevel[2] > b.skillLevel[2]; });
    case 11: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.skillLevel[3] > b.skillLevel[3]; });
    case 12: return SortFloor<Troop_>(state, [](auto& a, auto& b) { return a.xp > b.xp; });
    // Fullest first, and the larger maximum first among equals: 15 of 30 comes before 10 of 20,
    // both being 0.5.
    default: return SortFloor<Troop_>(state, [](auto& a, auto& b) {
        const float ra = Ratio(a), rb = Ratio(b);
        return ra != rb ? ra > rb : a.maxUnits > b.maxUnits; });
    }
}

void FloorBuildings(benchmark::State& state) {
    switch (state.range(0)) {
    case 0: return SortFloor<Building_>(state, [](auto& a, auto& b) { return KVAssetList::PlainLess(a.typeName, b.typeName); });
    case 1: return SortFloor<Building_>(state, [](auto& a, auto& b) { return KVAssetList::PlainLess(a.name, b.name); });
    // Only kind 3 compares by occupancy; otherwise the lower kind comes first. Within kind 3 a
    // capacity of 0 goes ahead and two such rows are equal, which keeps 0 / 0 out of the division.
    // The rest go fullest first, 5 of 10 before 3 of 10, in floats because whole numbers would
    // truncate.
    case 2: return SortFloor<Building_>(state, [](auto& a, auto& b) {
        if (a.occupancyKind != 3 || b.occupancyKind != 3) return a.occupancyKind < b.occupancyKind;
        if (a.capacity == 0 || b.capacity == 0) return a.capacity == 0 && b.capacity != 0;
        return static_cast<float>(a.occupants) / static_cast<float>(a.capacity) >
               static_cast<float>(b.occupants) / static_cast<float>(b.capacity); });
    case 3: return SortFloor<Building_>(state, [](auto& a, auto& b) { return a.food > b.food; });
    case 4: return SortFloor<Building_>(state, [](auto& a, auto& b) { return a.cost > b.cost; });
    case 5: return SortFloor<Building_>(state, [](auto& a, auto& b) { return a.unrest > b.unrest; });
    case 6: return SortFloor<Building_>(state, [](auto& a, auto& b) { return static_cast<uint32_t>(a.faction) < static_cast<uint32_t>(b.faction); });
    default: return SortFloor<Building_>(state, [](auto& a, auto& b) { return a.recruits > b.recruits; });
    }
}

// Capacity and cost rise here, whereas cost on the other two tabs falls.
void FloorLines(benchmark::State& state) {
    switch (state.range(0)) {
    case 0: return SortFloor<Line_>(state, [](auto& a, auto& b) { return KVAssetList::PlainLess(a.startName, b.startName); });
    case 1: return SortFloor<Line_>(state, [](auto& a, auto& b) { return KVAssetList::PlainLess(a.endName, b.endName); });
    case 2: return SortFloor<Line_>(state, [](auto& a, auto& b) { return a.isSea < b.isSea; });
    case 3: return SortFloor<Line_>(state, [](auto& a, auto& b) { return a.status < b.status; });
    case 4: return SortFloor<Line_>(state, [](auto& a, auto& b) { return a.capacity < b.capacity; });
    default: return SortFloor<Line_>(state, [](auto& a, auto& b) { return a.cost < b.cost; });
    }
}

void BM_SortTroops(benchmark::State& state) { SortThrough<Troop_>(state, KVAssetList::Troops); }
void BM_SortBuildings(benchmark::State& state) { SortThrough<Building_>(state, KVAssetList::Buildings); }
void BM_SortLines(benchmark::State& state) { SortThrough<Line_>(state, KVAssetList::SupplyLines); }
BENCHMARK(BM_SortTroops)->Name("assetlist/sort/troops")->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorTroops)->Name("floor/sort/troops")->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortBuildings)->Name("assetlist/sort/buildings")->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorBuildings)->Name("floor/sort/buildings")->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortLines)->Name("assetlist/sort/supplylines")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorLines)->Name("floor/sort/supplylines")->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_Build(benchmark::State& state) {
    BenchList& list = *TheSession().list;
    // Collected afresh because an earlier sort benchmark may have left the shared rows in another
    // order.
    list.CollectRows();
    list.currentTab = static_cast<KVAssetList::Tab>(state.range(0));
    for (auto _ : state) list.BuildRows();
}
BENCHMARK(BM_Build)->Name("assetlist/build")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Refresh(benchmark::State& state) {
    BenchList& list = *TheSession().list;
    // The columns are fixed because the sort benchmarks leave theirs in the shared list, and the
    // time of a refresh depends on which keys it compares.
    list.currentTab = KVAssetList::Troops;
    list.troopSortColumn = 0;
    list.buildingSortColumn = 1;
    list.supplyLineSortColumn = 0;
    for (auto _ : state) list.Refresh();
}
BENCHMARK(BM_Refresh)->Name("assetlist/refresh")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
