// Units thinking, one frame at a time, through their brigades' unit pass (every unit's Think, then
// its time stamp, brigade by brigade) on a map of 64 x 64 world patches with one land region, the
// null backends and the test skeleton; brigades of 50 foot soldiers in ranks of 10, 0.6 apart.
//   units/march/N  N units in N / 50 brigades marching at walking pace, each brigade up and down
//                  a lane of its own 30 long (lanes 12 apart across, 40 along).
//   units/melee/N  N units in N / 100 pairs of brigades in contact, front rank to front rank,
//                  fighting (melee weak enough that nobody falls while measured).
// Each row gives the CPU time of a frame, the time per unit-tick ("per_unit") and, from five further
// frames recorded by the profiler, the share of each unit section in the time of those frames
// (steering, locomotion less the steering and target search it runs, target search, animation;
// what is left is the rest of the tick).
// Floors over the same positions: the unit-cell benchmark's grid-hash neighbour query (a
// std::vector bucket per 0.72 cell, the 7 x 7 square around each unit) and a plain
// structure-of-arrays loop that reads, moves and writes every position.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/units/UnitBattlefield.h"
#include "game/world/KVTuning.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Profiler.h"

namespace {

using namespace kvbattletest;
using kvworldtest::kPatchSide;
using kvworldtest::TestBrigade;

constexpr uint32_t kPatches = 64;
constexpr uint32_t kBrigadeUnits = 50;
constexpr uint32_t kColumns = 10;
constexpr float    kFrameMs = 1000.0f / 60.0f;
constexpr float    kLaneAcross = 12.0f, kLaneAlong = 40.0f, kLaneLength = 30.0f;
constexpr float    kCell = kPatchSide / 16.0f;

// The start of lane `index` of `count` on a square lattice from (20, 20).
RV3Vector LanePlace(uint32_t index, uint32_t count) {
    uint32_t side = 1;
    while (side * side < count) ++side;
    return RV3Vector(20.0f + kLaneAcross * static_cast<float>(index % side),
                     20.0f + kLaneAlong * static_cast<float>(index / side));
}

struct Army {
    Army(uint32_t units, bool melee) : field(kPatches, kPatches), marching(0.0f, 0.0f, 0.0f), fighting(0.5f, 0.0f, 0.0f) {
        plat::crt::srand(7);
        if (!melee) {
            const uint32_t brigades = units / kBrigadeUnits;
            for (uint32_t i = 0; i < brigades; ++i) {
                const RV3Vector     from = LanePlace(i, brigades);
                const RV3Vector     to(from.x, from.y + kLaneLength);
                SoldierField::Side& side = field.AddBrigade(1, marching, "spearman", kBrigadeUnits, kColumns, from, {0, 1});
                SoldierField::MarchTo(side, to);
                lanes.emplace_back(from, to);
            }
        } else {
            const uint32_t pairs = units / (2 * kBrigadeUnits);
            for (uint32_t i = 0; i < pairs; ++i) {
                const RV3Vector     at = LanePlace(i, pairs);
                SoldierField::Side& a = field.AddBrigade(1, fighting, "spearman", kBrigadeUnits, kColumns, at, {0, 1});
                SoldierField::Side& b =
                    field.AddBrigade(2, fighting, "spearman", kBrigadeUnits, kColumns, {at.x, at.y + 0.6f}, {0, -1});
                SoldierField::Engage(a, b);
                // In melee as the brigade update marks brigades that meet, both under orders to attack.
                for (SoldierField::Side* side : {&a, &b}) {
                    TestBrigade& brigade = *side->brigade;
                    brigade.combatStance = brigade.attackCommand = true;
                    brigade.SetArrived(true);
                    brigade.SetFlags(KVBrigade::kFlagInMelee | KVBrigade::kFlagUnitsCharging);
                }
            }
        }
        for (const auto& side : field.sides) count += side->units.size();
    }
    // A marching brigade at the end of its lane turns about and walks back; then the frame.
    void Frame() {
        for (size_t i = 0; i < lanes.size(); ++i) {
            SoldierField::Side& side = *field.sides[i];
            if (side.marching) continue;
            TestBrigade& brigade = *side.brigade;
            brigade.facing = RV3Vector(-brigade.facing.x, -brigade.facing.y);
            const bool atEnd = brigade.at.y > lanes[i].first.y + 0.5f * kLaneLength;
            SoldierField::MarchTo(side, atEnd ? lanes[i].first : lanes[i].second);
        }
        field.Tick(kFrameMs);
    }

    SoldierField field;
    SoldierType  marching, fighting;
    size_t       count = 0;
    std::vector<std::pair<RV3Vector, RV3Vector>> lanes;  // of the marching brigades: start and end
};

// Self time of each named section below `section`, summed, in counter ticks.
void AddSelfTimes(const RV3Profiler::Section& section, std::map<std::string, int64_t>& times) {
    int64_t inner = 0;
    for (const RV3Profiler::Section& child : section.children) {
        inner += child.end - child.start;
        AddSelfTimes(child, times);
    }
    times[section.name] += (section.end - section.start) - inner;
}

// Five recorded frames: each unit section's share of them, as counters.
void ProfileShares(Army& army, benchmark::State& state) {
    RV3Profiler& profiler = RV3Profiler::Instance();
    profiler.Reset();
    profiler.SetRecording(true);
    for (int i = 0; i < 5; ++i) {
        profiler.NewFrame();
        army.Frame();
    }
    profiler.SetRecording(false);
    profiler.NewFrame();
    std::map<std::string, int64_t> times;
    int64_t                        total = 0;
    for (const RV3Profiler::Section& frame : profiler.Root().children) {
        total += frame.end - frame.start;
        AddSelfTimes(frame, times);
    }
    profiler.Reset();
    if (total <= 0) return;
    auto share = [&](const char* name) { return 100.0 * static_cast<double>(times[name]) / static_cast<double>(total); };
    state.counters["steer%"] = share("unitsteering");
    state.counters["locomotion%"] = share("unitlocomotion");
    state.counters["target%"] = share("unittargetsearch");
    state.counters["anim%"] = share("unitanimation");
    state.counters["rest%"] = share("frame");
}

void Measure(benchmark::State& state, bool melee) {
    Army army(static_cast<uint32_t>(state.range(0)), melee);
    for (int i = 0; i < 60; ++i) army.Frame();  // past the first steps out of standing
    for (auto _ : state) army.Frame();
    const auto units = static_cast<double>(army.count);
    state.counters["per_unit"] =
        benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(army.count));
    ProfileShares(army, state);
}

void BM_March(benchmark::State& state) { Measure(state, false); }
void BM_Melee(benchmark::State& state) { Measure(state, true); }

// The marching army's positions.
std::vector<RV3Vector> Positions(uint32_t units) {
    Army                   army(units, false);
    std::vector<RV3Vector> out;
    for (const auto& side : army.field.sides)
        for (const KVEntityUnit* unit : side->units) out.push_back(unit->position);
    return out;
}

void BM_GridHash(benchmark::State& state) {
    const std::vector<RV3Vector> positions = Positions(static_cast<uint32_t>(state.range(0)));
    auto cellOf = [](float v) { return static_cast<int>(v / kCell); };
    int  low = 1 << 30, high = 0;
    for (const RV3Vector& p : positions) {
        low = std::min({low, cellOf(p.x), cellOf(p.y)});
        high = std::max({high, cellOf(p.x), cellOf(p.y)});
    }
    const int width = high - low + 1;
    std::vector<std::vector<const RV3Vector*>> buckets(static_cast<size_t>(width) * static_cast<size_t>(width));
    for (const RV3Vector& p : positions)
        buckets[static_cast<size_t>((cellOf(p.y) - low) * width + cellOf(p.x) - low)].push_back(&p);
    for (auto _ : state) {
        size_t seen = 0;
        for (const RV3Vector& p : positions) {
            const int cx = cellOf(p.x) - low, cz = cellOf(p.y) - low;
            for (int z = cz - 3; z <= cz + 3; ++z)
                for (int x = cx - 3; x <= cx + 3; ++x) {
                    if (x < 0 || z < 0 || x >= width || z >= width) continue;
                    for (const RV3Vector* other : buckets[static_cast<size_t>(z * width + x)]) {
                        benchmark::DoNotOptimize(other);
                        ++seen;
                    }
                }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(positions.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SoaMove(benchmark::State& state) {
    const std::vector<RV3Vector> positions = Positions(static_cast<uint32_t>(state.range(0)));
    std::vector<float>           x, y, dx, dy;
    for (const RV3Vector& p : positions) {
        x.push_back(p.x);
        y.push_back(p.y);
        dx.push_back(0.0f);
        dy.push_back(1.0f);
    }
    const float step = 6.0f * kFrameMs / KVTuning().msecInDay;
    for (auto _ : state) {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] += dx[i] * step;
            y[i] += dy[i] * step;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(positions.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int64_t count : {100, 1000, 4000}) bench->Arg(count);
}

}  // namespace

BENCHMARK(BM_March)->Name("units/march")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Melee)->Name("units/melee")->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridHash)->Name("floor/gridhash")->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoaMove)->Name("floor/soamove")->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
