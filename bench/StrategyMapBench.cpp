// The strategy map's fog texture: KVVectorMap::UpdateFogTexture for 1, 16 and all 4,096 patches
// of a 64 x 64-patch map (every patch inside the texture, its cells' fog drawn at random), beside
// its floor: a plain 3 x 3 box filter, with the same weights, over the same fog bytes laid out in
// one contiguous array, writing the same texels into a plain buffer.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "game/map/KVVectorMap.h"
#include "game/map/KVVectorMapSource.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/CrtRand.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

constexpr int kPatches = 64;
constexpr int kFirstColumn = 14;  // patch (14, 7) owns the texels from (4, 0)
constexpr int kFirstRow = 7;
constexpr int kCells = 8;

// The fog source of the map, its queue and area set per run.
struct FogSource : KVVectorMapSource {
    const std::list<KVWorldPatch*>& GetFogRedrawQueue() const override { return queue; }
    const std::array<int32_t, 4>& GetFogRedrawArea() const override { return area; }
    const std::map<uint32_t, uint32_t>& GetControlLayerCities() const override { return table; }
    KVCity* FindMapCity(uint32_t) override { return nullptr; }
    void ListCities(std::vector<KVCity*>&) override {}
    void ListBuildings(std::vector<KVEntityBuilding*>&) override {}
    void ListTerrainProps(std::vector<KVEntityTerrainProp*>&) override {}
    void ListTradeRoutes(std::vector<KVTradeRoute*>&, bool) override {}
    void ListObjectiveMarkers(std::vector<ObjectiveMarker>&) override {}
    int32_t GetMapGamePhase() const override { return 0; }
    int32_t GetMapPlayerFaction() const override { return 0; }

    std::list<KVWorldPatch*>     queue;
    std::array<int32_t, 4>       area{1023, 1023, 0, 0};
    std::map<uint32_t, uint32_t> table;
};

// An application with a display on the null device, a resource manager and
// the map's fog texture; the 64 x 64 patches linked to their neighbours.
struct FogBench {
    FogBench() {
        gfx9::null::ResetSettings();
        display.Init();
        display.SetDevice(gfx9::null::CreateTestDevice());
        display.GetDevice()->Log().SetEnabled(false);
        app.SetDisplay(&display);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        app.AdoptResourceManager(std::move(resources));
        map = std::make_unique<KVVectorMap>(&app);
        map->SetSource(&source);
        map->CreateResources();
        map->ClearMapTexture();

        plat::crt::srand(7);
        const uint8_t kinds[] = {0x00, KVWorldPatch::kFogHidden, KVWorldPatch::kFogUnexplored | KVWorldPatch::kFogHidden};
        patches.resize(kPatches * kPatches);
        for (int row = 0; row < kPatches; ++row)
            for (int column = 0; column < kPatches; ++column) {
                auto& patch = patches[row * kPatches + column];
                patch = std::make_unique<KVWorldPatch>(&type);
                patch->gridX = static_cast<uint16_t>(kFirstColumn + column);
                patch->gridZ = static_cast<uint16_t>(kFirstRow + row);
                for (uint8_t& cell : patch->fogCells) cell = kinds[plat::crt::rand() % 3];
                if (column > 0) patch->west = Patch(column - 1, row), Patch(column - 1, row)->east = patch.get();
                if (row > 0) patch->north = Patch(column, row - 1), Patch(column, row - 1)->south = patch.get();
            }
        // The floor's copy of the same cells, a margin of one empty cell round them.
        constexpr int side = kPatches * kCells + 2;
        cells.assign(side * side, 0);
        for (int row = 0; row < kPatches; ++row)
            for (int column = 0; column < kPatches; ++column)
                for (int j = 0; j < kCells; ++j)
                    for (int i = 0; i < kCells; ++i)
                        cells[(row * kCells + j + 1) * side + column * kCells + i + 1] =
                            Patch(column, row)->fogCells[j * kCells + i];
        floorTexels.assign(1024 * 1024, 0);
    }
    ~FogBench() {
        map.reset();
        app.AdoptResourceManager(nullptr);
        app.SetDisplay(nullptr);
        gfx9::null::ResetSettings();
    }

    KVWorldPatch* Patch(int column, int row) { return patches[row * kPatches + column].get(); }
    // Queues the first `count` patches of a square block from patch (0, 0),
    // widening the area as the game does.
    void Queue(int count) {
        source.queue.clear();
        source.area = {1023, 1023, 0, 0};
        int side = 1;
        while (side * side < count) ++side;
        for (int k = 0; k < count; ++k) {
            KVWorldPatch* patch = Patch(k % side, k / side);
            source.queue.push_back(patch);
            const int32_t x0 = 8 * patch->gridX - 108, y0 = 8 * patch->gridZ - 56;
            source.area = {std::min(source.area[0], x0 - 2), std::min(source.area[1], y0 - 2),
                           std::max(source.area[2], x0 + 9), std::max(source.area[3], y0 + 9)};
        }
    }

    RV3Display                                 display;
    RV3App                                     app;
    FogSource                                  source;
    std::unique_ptr<KVVectorMap>               map;
    KVWorldPatchType                           type{nullptr, nullptr};
    std::vector<std::unique_ptr<KVWorldPatch>> patches;
    std::vector<uint8_t>                       cells;
    std::vector<uint32_t>                      floorTexels;
};

void BM_StrategyMapFogTexture(benchmark::State& state) {
    FogBench bench;
    bench.Queue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bench.map->UpdateFogTexture());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same 10 x 10 texels per queued patch from one contiguous array of cells.
void BM_StrategyMapFogBoxFilter(benchmark::State& state) {
    FogBench bench;
    const int count = static_cast<int>(state.range(0));
    int side = 1;
    while (side * side < count) ++side;
    constexpr int stride = kPatches * kCells + 2;
    static constexpr int kWeights[3][3] = {{20, 31, 20}, {31, 51, 31}, {20, 31, 20}};
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            const int column = k % side, row = k / side;
            for (int j = -1; j <= kCells; ++j)
                for (int i = -1; i <= kCells; ++i) {
                    const int gx = column * kCells + i + 1, gy = row * kCells + j + 1;
                    if (gx < 1 || gy < 1 || gx > stride - 2 || gy > stride - 2) continue;
                    uint32_t fog = 0, undiscovered = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const uint8_t cell = bench.cells[(gy + dy) * stride + gx + dx];
                            if (cell & KVWorldPatch::kFogHidden) fog += kWeights[dy + 1][dx + 1];
                            if (cell & KVWorldPatch::kFogUnexplored) undiscovered += kWeights[dy + 1][dx + 1];
                        }
                    bench.floorTexels[(row * kCells + j + 1) * 1024 + column * kCells + i + 1] = (undiscovered << 24) | fog;
                }
        }
        benchmark::DoNotOptimize(bench.floorTexels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

}  // namespace

BENCHMARK(BM_StrategyMapFogTexture)->Arg(1)->Arg(16)->Arg(kPatches * kPatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrategyMapFogBoxFilter)->Arg(1)->Arg(16)->Arg(kPatches * kPatches)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
