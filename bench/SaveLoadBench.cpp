// Saving and loading a game session, in both forms of the file, against
// the document's own write and read: the session is the fixture map's game
// with its camera, options and a discovered region, and 1,000, 4,000 or
// 16,000 cities of the map (which a load keeps while it clears the session)
// in the ten quick-select groups. A save is KVGame::SaveGame as the
// player's "save" runs it (header and thumbnail for the binary form, the
// whole file written beside the slot and moved over it); a load is
// KVGame::LoadGame (the file read, parsed and checked, the session cleared
// to the map and every item read, each group member found by its ID). The
// floors are the XML tree of the same document written (text, Fast
// Infoset) into memory and read back from memory. Files go to a folder of
// this process under the system's temporary folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/session/SavedSessionWorld.h"
#include "game/session/SessionTestKinds.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kGroups = 10;

// A session of `objects` cities, and where its saves go.
struct Bench {
    explicit Bench(uint32_t objects) : objects(objects) {
        world.GiveSessionState();
        KVGame& game = *world.game;
        for (uint32_t id = 1; id <= objects; ++id) {
            auto* city = new sessiontest::TestCity(game.GetApp());
            city->SetID(id);
            game.GetSelectGroup(id % kGroups).members.push_back(game.GetCities().Insert(city));
        }
        folder = std::filesystem::temp_directory_path() / ("kestrion-bench-saves-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
    }
    ~Bench() { std::filesystem::remove_all(folder); }

    std::string Path(bool plain) const { return (folder / (plain ? "plain.sav" : "binary.sav")).string(); }
    // The document the session saves, read from a plain save.
    RV3XMLTree Document() {
        world.Save(Path(true), true);
        RV3XMLTree tree;
        std::istringstream in(mapgametest::FileText(Path(true)));
        tree.Load(in);
        return tree;
    }
    bool GroupsLoaded() { return world.game->GetSelectGroup(kGroups - 1).members.size() == objects / kGroups; }

    uint32_t                        objects;
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
    std::filesystem::path           folder;
};

// One session per size, made once: the map and its terrain take a while.
Bench& TheBench(int64_t objects) {
    static std::map<int64_t, std::unique_ptr<Bench>>* const benches = new std::map<int64_t, std::unique_ptr<Bench>>();
    std::unique_ptr<Bench>& bench = (*benches)[objects];
    if (!bench) bench = std::make_unique<Bench>(static_cast<uint32_t>(objects));
    return *bench;
}

const std::vector<int64_t> kSizes = {1000, 4000, 16000};

void SetFileBytes(benchmark::State& state, const std::string& path) {
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_SaveGame(benchmark::State& state) {
    Bench& bench = TheBench(state.range(0));
    const bool plain = state.range(1) == 1;
    for (auto _ : state) bench.world.Save(bench.Path(plain), plain);
    SetFileBytes(state, bench.Path(plain));
}
BENCHMARK(BM_SaveGame)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "plain"})->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    Bench& bench = TheBench(state.range(0));
    const bool plain = state.range(1) == 1;
    bench.world.Save(bench.Path(plain), plain);
    for (auto _ : state) bench.world.Load(bench.Path(plain));
    if (!bench.GroupsLoaded()) state.SkipWithError("the groups did not load");
    SetFileBytes(state, bench.Path(plain));
}
BENCHMARK(BM_LoadGame)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "plain"})->Unit(benchmark::kMillisecond);

std::string Written(const RV3XMLTree& tree, bool text) {
    std::ostringstream out;
    if (text)
        tree.WriteText(*out.rdbuf());
    else
        tree.WriteFastInfoset(out);
    return std::move(out).str();
}

void BM_DocumentWrite(benchmark::State& state) {
    const RV3XMLTree tree = TheBench(state.range(0)).Document();
    const bool text = state.range(1) == 1;
    for (auto _ : state) benchmark::DoNotOptimize(Written(tree, text));
    state.counters["bytes"] = static_cast<double>(Written(tree, text).size());
}
BENCHMARK(BM_DocumentWrite)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "text"})->Unit(benchmark::kMillisecond);

void BM_DocumentRead(benchmark::State& state) {
    const bool text = state.range(1) == 1;
    const std::string bytes = Written(TheBench(state.range(0)).Document(), text);
    for (auto _ : state) {
        RV3XMLTree tree;
        std::istringstream in(bytes);
        tree.Load(in);
        benchmark::DoNotOptimize(tree.GetChildren().size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DocumentRead)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "text"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
