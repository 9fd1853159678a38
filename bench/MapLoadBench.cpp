// The binary map file read into a game, against a plain read of its bytes:
// a map of 64 x 64 world patches of 33 samples (16-bit, 0.36 apart) made by
// mkmap's own code, with one square land region per patch linked to its
// four neighbours, as the fixture map has them. Both read the file through
// the game's file manager from memory, so the difference is what the map
// load does with the bytes: every step of KVGame::LoadMap, the terrain
// started without a device (nothing is drawn). Between two loads the game
// clears the map outside the timing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MapDescription.h"
#include "SyntheticMap.h"
#include "game/map/KVMapFile.h"
#include "game/session/KVGame.h"
#include "game/session/KVMapLoadState.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/FakeFileSystem.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"

namespace {

constexpr uint32_t kPatchesPerSide = 64;
constexpr const char* kMapName = "resources\\data\\bench.map";

KVMapFile::PathRegion SquareRegion(uint32_t column, uint32_t row, float side) {
    KVMapFile::PathRegion region;
    region.id = row * kPatchesPerSide + column + 1;
    const float x = static_cast<float>(column) * side, z = static_cast<float>(row) * side;
    region.outline = {{x, z}, {x + side, z}, {x + side, z + side}, {x, z + side}};
    region.hasCentre = true;
    region.centre = {x + side / 2, z + side / 2};
    region.radius = side * 0.7072f;
    return region;
}

std::string MakeMap() {
    mapdesc::MapDescription map;
    map.terrain.columns = kPatchesPerSide;
    map.terrain.rows = kPatchesPerSide;
    map.terrain.samples = 33;
    map.terrain.bits = 16;
    map.terrain.spacing = 0.36f;
    const float side = 32 * 0.36f;
    // Edge k runs from point k: 0 north, 1 east, 2 south, 3 west.
    for (uint32_t row = 0; row < kPatchesPerSide; ++row)
        for (uint32_t column = 0; column < kPatchesPerSide; ++column) {
            const KVMapFile::PathRegion region = SquareRegion(column, row, side);
            map.contents.pathRegions.push_back(region);
            if (row > 0) map.contents.links.push_back({region.id, region.id - kPatchesPerSide, 0});
            if (column + 1 < kPatchesPerSide) map.contents.links.push_back({region.id, region.id + 1, 1});
            if (row + 1 < kPatchesPerSide) map.contents.links.push_back({region.id, region.id + kPatchesPerSide, 2});
            if (column > 0) map.contents.links.push_back({region.id, region.id - 1, 3});
        }
    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
    terrainmap::BuildSyntheticTerrain(map.terrain, engine, types);
    std::string error;
    RV3Buffer   buffer;
    const bool made = mapdesc::AddPatchRecords(map.contents, engine, error) &&
                      KVMapFile::Write(buffer, map.contents, engine);
    engine.ClearPatches();
    if (!made) return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), static_cast<std::size_t>(buffer.Tell()));
}

// An application whose one file is the map, holding a game.
struct BenchApp : RV3App {
    BenchApp() {
        static const std::string bytes = MakeMap();
        size = bytes.size();
        auto files = std::make_unique<RV3FileManager>(&GetStrings());
        files->Initialize();
        auto memory = std::make_unique<FakeFileSystem>("DATA");
        memory->Add(ToWide(std::string(kMapName)), bytes);
        files->Mount(std::move(memory), RV3MakeId("DATA"));
        AdoptFileManager(std::move(files));
        auto owned = std::make_unique<KVGame>(this);
        game = owned.get();
        AdoptGame(std::move(owned));
    }

    KVGame*     game = nullptr;
    std::size_t size = 0;
};

void BM_LoadMap(benchmark::State& state) {
    BenchApp app;
    if (app.size == 0) {
        state.SkipWithError("the map was not made");
        return;
    }
    for (auto _ : state) {
        KVMapLoadState load(kMapName);
        while (load.step < KVMapLoadState::kLastStep) app.game->LoadMap(load);
        benchmark::DoNotOptimize(app.game->GetRegionIndex().GetWorldPatches().size());
        state.PauseTiming();
        app.game->ClearMap();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(app.size));
    state.counters["patches"] = kPatchesPerSide * kPatchesPerSide;
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

void BM_ReadMapBytes(benchmark::State& state) {
    BenchApp app;
    std::vector<char> bytes(app.size);
    for (auto _ : state) {
        std::unique_ptr<RV3File> file =
            app.GetFileManager()->Open(RV3FileReference(kMapName), RV3_FILE_READ | RV3_FILE_BINARY);
        file->ReadRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
        file->Close();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(app.size));
}
BENCHMARK(BM_ReadMapBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
