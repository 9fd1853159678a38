// Neighbour queries over the unit cells of world patches: UpdateCell for every unit after a small
// move, and a walk of every unit's 5 x 5 or 7 x 7 square of cells by KVUnitCellSpiral (a cell at a
// time, as the unit code walks, and a unit at a time), for 1,000 and 4,000 units at 1, 4 and 16
// units per cell; beside them a plain uniform-grid hash (a std::vector bucket per cell of the same
// size) walked over the same squares for the same positions. Every walk hands each unit it finds
// to DoNotOptimize, as the grid's does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/units/KVEntityUnit.h"
#include "game/world/KVUnitCellSpiral.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/WorldPatchTestGrid.h"
#include "platform/CrtRand.h"

namespace {

constexpr float kCell = kvworldtest::kPatchSide / 16.0f;

float Draw() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

// N units spread over a square of cells, `density` to a cell, inside patch (1, 1) onwards.
struct Crowd {
    Crowd(int count, int density) {
        plat::crt::srand(5);
        type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
        auto* brigade = new kvworldtest::TestBrigade(grid.app, type.get());
        owner = KVEntityUnit::BrigadeRef(brigades.PushBack(brigade));
        const int cells = count / density;
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cells))));
        for (int i = 0; i < count; ++i) {
            const int cell = i / density;
            auto*     unit = new KVEntityUnit(grid.app);
            unit->position = RV3Vector(kvworldtest::kPatchSide + (static_cast<float>(cell % side) + Draw()) * kCell,
                                       kvworldtest::kPatchSide + (static_cast<float>(cell / side) + Draw()) * kCell);
            unit->brigade = owner;
            unit->UpdateCell();
            units.push_back(unit);
            list.PushBack(unit);
        }
    }
    kvworldtest::PatchGrid                          grid{{0, 0}, {4, 4}};
    std::unique_ptr<KVBrigadeType>                  type;
    RV3PtrList<KVBrigade>                           brigades;
    KVEntityUnit::BrigadeRef                        owner;
    RV3PtrList<KVEntityUnit>                        list;
    std::vector<KVEntityUnit*>                      units;
    int                                             side = 0;
};

void BM_UpdateCell(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    float step = 0.05f;
    for (auto _ : state) {
        for (KVEntityUnit* unit : crowd.units) {
            unit->position.x += step;
            unit->UpdateCell();
        }
        step = -step;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk as the unit code reads it, a cell at a time.
void BM_SpiralWalk(benchmark::State& state) {
    Crowd          crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const uint32_t side = static_cast<uint32_t>(state.range(2));
    for (auto _ : state) {
        size_t seen = 0;
        for (KVEntityUnit* unit : crowd.units) {
            KVUnitCellSpiral spiral(unit->cellLink.patch, unit->cellLink.index, 16);
            spiral.ForEachCell(side, [&seen](const KVUnitCellUnits& cell) {
                for (KVEntityUnit* other : cell) {
                    benchmark::DoNotOptimize(other);
                    ++seen;
                }
                return false;
            });
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same walk a unit at a time.
void BM_SpiralNext(benchmark::State& state) {
    Crowd          crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const uint32_t side = static_cast<uint32_t>(state.range(2));
    for (auto _ : state) {
        size_t seen = 0;
        for (KVEntityUnit* unit : crowd.units) {
            KVUnitCellSpiral spiral(unit->cellLink.patch, unit->cellLink.index, 16);
            while (KVEntityUnit* other = spiral.Next(side)) {
                benchmark::DoNotOptimize(other);
                ++seen;
            }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridHash(benchmark::State& state) {
    Crowd     crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int side = static_cast<int>(state.range(2));
    const int width = 5 * 16;
    std::vector<std::vector<KVEntityUnit*>> buckets(static_cast<size_t>(width * width));
    auto cellOf = [](float v) { return static_cast<int>(v / kCell); };
    for (KVEntityUnit* unit : crowd.units)
        buckets[static_cast<size_t>(cellOf(unit->position.y) * width + cellOf(unit->position.x))].push_back(unit);
    const int reach = side / 2;
    for (auto _ : state) {
        size_t seen = 0;
        for (KVEntityUnit* unit : crowd.units) {
            const int cx = cellOf(unit->position.x), cz = cellOf(unit->position.y);
            for (int z = cz - reach; z <= cz + reach; ++z)
                for (int x = cx - reach; x <= cx + reach; ++x) {
                    if (x < 0 || z < 0 || x >= width || z >= width) continue;
                    for (KVEntityUnit* other : buckets[static_cast<size_t>(z * width + x)]) {
                        benchmark::DoNotOptimize(other);
                        ++seen;
                    }
                }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int64_t count : {1000, 4000})
        for (int64_t density : {1, 4, 16}) bench->Args({count, density});
}

void WalkSizes(benchmark::internal::Benchmark* bench) {
    for (int64_t count : {1000, 4000})
        for (int64_t density : {1, 4, 16})
            for (int64_t side : {5, 7}) bench->Args({count, density, side});
}

}  // namespace

BENCHMARK(BM_UpdateCell)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpiralWalk)->Apply(WalkSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpiralNext)->Apply(WalkSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridHash)->Apply(WalkSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
