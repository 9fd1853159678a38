// Buildings thinking over a field of brigades (bench/README.md, "bench_buildings").
//
// K = 1,000 buildings on a 16 x 16 grid of path regions (11.52 units a side): 200 farms of 8
// plots, 100 shrines whose stage gives morale, the rest plain buildings whose stage gives morale
// and healing; 500 brigades of the buildings' faction scattered over the same ground, each
// registered with the region it stands in, each building looking at the regions that reach into the
// square its widest range and a brigade's radius span around it. The field of scale 4 (the last
// argument of each benchmark) is four times as large, as densely filled: 4,000 buildings on a
// 32 x 32 grid, 2,000 brigades.
//
// BM_BuildingFrame/b: one "buildingthink" frame, every building's think after a 60 Hz frame of the
// game clock, with b farms burning; the mean and p99 of the frames are the counters.
// BM_AreaStep/quad: one area step of every building at once (the buffs kept, removed and given
// through the nearby regions; the shrines' through the game's quad trees), the worst frame, when
// every building's effect timer runs out together. BM_AreaStep/soa: the same question answered by
// a scan of every brigade position, held in arrays, against every building's buff ranges.
// BM_AreaStepQuadCold: the area step with the caches emptied before each step, outside the timing.
// BM_FarmCrops: the crop update of the 200 farms; ns per plot is the counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityShrine.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVTuning.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/CmdObjectTestKinds.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

// The field of scale 1; scale 4 doubles the grid's side and has four times of each kind.
constexpr uint32_t kGrid = 16;
constexpr uint32_t kBuildings = 1000;
constexpr uint32_t kFarms = 200;
constexpr uint32_t kShrines = 100;
constexpr uint32_t kPlots = 8;
constexpr uint32_t kBrigades = 500;
constexpr float    kSide = 11.52f;

template <class Type>
struct BenchType : Type {
    explicit BenchType(RV3ConfigNode* node) : Type(nullptr, node) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// The building keeps its type as the game's do, so that the step reads it where the game's step
// reads it, not from a field of this stand-in's own at the end of the object.
template <class Base, class Type>
struct BenchBuilding : kvworldtest::KindAnswers<Base> {
    BenchBuilding(RV3App* app, Type* type, float x, float z)
        : KVWorldObject(app), kvworldtest::KindAnswers<Base>(app, type) {
        this->m_position = RV3Vector(x, z);
        this->m_constructionStage = 1.0f;
    }
    std::wstring GetKindName() const override { return L"bench"; }
    std::vector<KVPathRegion*>& Regions() { return this->m_nearbyRegions; }
    void AreaStep() {
        this->UpdateAreaBuffs();
        this->UpdateShrineBuffs();
    }
};
using Plain = BenchBuilding<KVEntityBuilding, KVEntityBuildingType>;
using Farm = BenchBuilding<KVEntityFarm, KVEntityFarmType>;
using Shrine = BenchBuilding<KVEntityShrine, KVEntityShrineType>;

// A brigade that answers its place and reach from the game's own fields, where the step reads them
// of every brigade; the test kind answers its place from a field at the end of its object.
struct BenchBrigade : kvworldtest::TestBrigade {
    BenchBrigade(RV3App* app, KVBrigadeType* type, const RV3Vector& where)
        : KVWorldObject(app), kvworldtest::TestBrigade(app, type, FromType{}) {
        at = m_pos = m_centre = where;
        m_radius = 1.0f;
    }
    RV3Vector GetPosition() const override { return KVBrigade::GetPosition(); }
    float GetFootprintRadius() const override { return KVBrigade::GetFootprintRadius(); }
};

struct Definition {
    explicit Definition(const std::string& keys) {
        const std::string text = "<entity><class>building</class><type>bench</type>" + keys + "</entity>";
        root.ParseText(text.c_str(), text.size());
    }
    RV3ConfigNode* Node() { return root.Children().front().get(); }
    RV3ConfigNode  root{nullptr, std::string(), 0};
};

class Field {
public:
    explicit Field(uint32_t scale)
        : grid(scale == 4 ? kGrid * 2 : kGrid), buildings(kBuildings * scale), farmCount(kFarms * scale),
          shrineCount(kShrines * scale), brigadeCount(kBrigades * scale) {
        for (uint32_t i = 0; i < grid * grid; ++i) regions.push_back(std::make_unique<KVPathRegion>(nullptr, int32_t(i) + 1));
        KVTuning tuning;
        tuning.winterFarmRate = tuning.springFarmRate = tuning.summerFarmRate = tuning.fallFarmRate = 1.0f;
        tuning.farmCapacity = 1.0e9f;
        tuning.farmHealDays = 20.0f;
        game.SetTuning(tuning);
        for (int32_t buff : {KVEntityBuff::kMoraleBuff, KVEntityBuff::kHealingBuff, KVEntityBuff::kFire})
            buffTypes.push_back(std::make_unique<kvworldtest::TestBuffType>(buff, 0.0f));

        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(0.5f, kSide * static_cast<float>(grid) - 0.5f);
        for (uint32_t i = 0; i < brigadeCount; ++i) {
            // Made as the game makes brigades: the game's list holds them.
            auto& brigade = *new BenchBrigade(app, brigadeType.get(), RV3Vector(across(random), across(random)));
            brigade.SetID(1 + i);
            brigade.SetOwnFaction(1);
            RegionAt(brigade.at).AddBrigade(KVPathRegion::ObjectRef(brigade.GetListRef()));
            brigades.push_back(&brigade);
        }
        const uint32_t columns = grid * 2;
        const float step = kSide * static_cast<float>(grid) / static_cast<float>(columns);
        for (uint32_t i = 0; i < buildings; ++i) {
            const float x = step * (0.5f + static_cast<float>(i % columns)),
                        z = step * (0.5f + static_cast<float>(i / columns));
            KVEntityBuilding* made;
            if (i % 5 == 0 && farms.size() < farmCount) {
                auto* farm = new Farm(app, &farmType, x, z);
                for (uint32_t p = 0; p < kPlots; ++p) farm->AddPlot(x + 1.44f * p, z, 0, 0, 0);
                farms.push_back(farm);
                made = Place(farm);
            } else if (i % 5 == 1 && shrines < shrineCount) {
                made = Place(new Shrine(app, &shrineType, x, z));
                ++shrines;
            } else {
                made = Place(new Plain(app, &plainType, x, z));
            }
            made->SetID(10000 + i);
            made->SetOwnFaction(1);
        }
        game.GetBuildings().Rebuild();
    }
    ~Field() {
        game.GetBuildings().Clear();
        game.GetBrigades().Clear();
        regions.clear();
    }

    KVPathRegion& RegionAt(const RV3Vector& point) {
        const auto column = std::min(grid - 1, static_cast<uint32_t>(point.x / kSide));
        const auto row = std::min(grid - 1, static_cast<uint32_t>(point.y / kSide));
        return *regions[row * grid + column];
    }
    template <class T>
    KVEntityBuilding* Place(T* building) {
        // As the game lists them: the regions that reach into the square around the building that
        // its widest range and a brigade's radius span.
        const RV3Vector at = building->GetPosition();
        const float     half = building->GetStageBuffRange() + 2.0f;
        for (uint32_t row = 0; row < grid; ++row)
            for (uint32_t column = 0; column < grid; ++column) {
                const float x0 = kSide * static_cast<float>(column), z0 = kSide * static_cast<float>(row);
                if (x0 < at.x + half && x0 + kSide > at.x - half && z0 < at.y + half && z0 + kSide > at.y - half)
                    building->Regions().push_back(regions[row * grid + column].get());
            }
        game.GetBuildings().Insert(building);
        steps.push_back({building, [](KVEntityBuilding* of) { static_cast<T*>(of)->AreaStep(); }});
        all.push_back(building);
        return building;
    }
    void SetBurning(uint32_t count) {
        for (uint32_t i = 0; i < farms.size(); ++i) farms[i]->SetBurnLevels(i < count ? 0.3f : 0.0f, i < count ? 1.0f : 0.0f);
    }

    const uint32_t                          grid, buildings, farmCount, shrineCount, brigadeCount;
    kvworldtest::TestApp                    host;
    RV3App*                                 app = &host.app;
    KVGame&                                 game = host.game;
    std::vector<std::unique_ptr<KVPathRegion>> regions;
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::vector<std::unique_ptr<kvworldtest::TestBuffType>> buffTypes;
    Definition plainKeys{"<buildingstage><buff type=\"stringlist\">moralebuff, 6</buff>"
                         "<buff type=\"stringlist\">healingbuff, 3</buff></buildingstage>"};
    Definition farmKeys{"<buildingstage/>"};
    Definition shrineKeys{"<buildingstage><buff type=\"stringlist\">moralebuff, 10</buff></buildingstage>"};
    BenchType<KVEntityBuildingType> plainType{plainKeys.Node()};
    BenchType<KVEntityFarmType>     farmType{farmKeys.Node()};
    BenchType<KVEntityShrineType>   shrineType{shrineKeys.Node()};
    std::vector<BenchBrigade*>              brigades;
    std::vector<Farm*>                      farms;
    std::vector<KVEntityBuilding*>          all;
    // Each building with its kind's step, 16 bytes an entry: the walk over them is the
    // benchmark's own, and a std::function's 32 bytes made it cost a cache line every two.
    struct Step {
        KVEntityBuilding* building;
        void (*run)(KVEntityBuilding*);
    };
    std::vector<Step>                       steps;
    uint32_t                                shrines = 0;
};

// One field per scale, made when first asked.
Field& SharedField(int64_t scale) {
    static std::map<int64_t, std::unique_ptr<Field>> fields;
    std::unique_ptr<Field>& field = fields[scale];
    if (!field) field = std::make_unique<Field>(static_cast<uint32_t>(scale));
    return *field;
}

// b of the farms burning at scale 1, four times as many at scale 4.
void BM_BuildingFrame(benchmark::State& state) {
    Field& field = SharedField(state.range(1));
    field.SetBurning(static_cast<uint32_t>(state.range(0) * state.range(1)));
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        field.game.StepWorld(KVFrameStep::ClockOnly(1000.0f / 60.0f));
        for (KVEntityBuilding* building : field.all) {
            building->Think();
            building->StampTime();
        }
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    double total = 0.0;
    for (double ms : frames) total += ms;
    state.counters["mean_ms"] = total / static_cast<double>(frames.size());
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    field.SetBurning(0);
}
BENCHMARK(BM_BuildingFrame)->ArgsProduct({{0, 50}, {1, 4}})->ArgNames({"burning", "scale"})->Unit(benchmark::kMillisecond);

void BM_AreaStepQuad(benchmark::State& state) {
    Field& field = SharedField(state.range(0));
    for (auto _ : state)
        for (const Field::Step& step : field.steps) step.run(step.building);
}
BENCHMARK(BM_AreaStepQuad)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

// The same step with the caches emptied before each (64 MB written, outside the timing), as the
// game's frame that carries the step meets it: after the rest of the frame's work. Warm, the
// field of scale 1 stays in the caches from one step to the next and the field of scale 4 does not.
void BM_AreaStepQuadCold(benchmark::State& state) {
    Field& field = SharedField(state.range(0));
    static std::vector<char> flush(64u << 20);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<char>(flush[i] + 1);
        benchmark::DoNotOptimize(flush.data());
        state.ResumeTiming();
        for (const Field::Step& step : field.steps) step.run(step.building);
    }
}
BENCHMARK(BM_AreaStepQuadCold)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

// The same pairs found by brute force: every brigade position against every building's ranges.
void BM_AreaStepSoA(benchmark::State& state) {
    Field& field = SharedField(state.range(0));
    std::vector<float> bx, bz, br;
    for (auto* brigade : field.brigades) {
        bx.push_back(brigade->at.x);
        bz.push_back(brigade->at.y);
        br.push_back(brigade->GetFootprintRadius());
    }
    std::vector<float> hx, hz, range;
    for (KVEntityBuilding* building : field.all) {
        hx.push_back(building->GetPosition().x);
        hz.push_back(building->GetPosition().y);
        range.push_back(building->GetStageBuffRange());
    }
    for (auto _ : state) {
        uint32_t pairs = 0;
        for (std::size_t h = 0; h < hx.size(); ++h)
            for (std::size_t b = 0; b < bx.size(); ++b) {
                const float dx = bx[b] - hx[h], dz = bz[b] - hz[h], reach = br[b] + range[h];
                if (dx * dx + dz * dz < reach * reach && !field.brigades[b]->HasBuff(KVEntityBuff::kMoraleBuff)) ++pairs;
            }
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_AreaStepSoA)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

void BM_FarmCrops(benchmark::State& state) {
    Field& field = SharedField(state.range(0));
    field.SetBurning(static_cast<uint32_t>(50 * state.range(0)));
    for (auto _ : state)
        for (Farm* farm : field.farms) farm->UpdateCrops();
    const double plots = static_cast<double>(field.farmCount * kPlots);
    state.counters["ns_per_plot"] = benchmark::Counter(plots * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    field.SetBurning(0);
}
BENCHMARK(BM_FarmCrops)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
