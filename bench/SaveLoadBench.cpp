// Saving and loading a game session, in both forms of the file, against
// the document's own write and read: the session is the fixture map's game
// with its camera, options and a discovered region, and 1,000 test command
// objects in the ten quick-select groups (100 each). A save is
// KVGame::SaveGame as the player's "save" runs it (header and thumbnail for
// the binary form, the whole file written beside the slot and moved over
// it); a load is KVGame::LoadGame (the file read, parsed, the session
// cleared to the map and every item read). The floors are the XML tree of
// the same document written (text, Fast Infoset) into memory and read back
// from memory. Files go to a folder of this process under the system's
// temporary folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/session/SavedSessionWorld.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kObjects = 1000;
constexpr uint32_t kGroups = 10;

std::vector<uint32_t> ObjectIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= kObjects; ++id) ids.push_back(id);  // 7 and 101 among them, as the session's group wants
    return ids;
}

// The session, and where its saves go.
struct Bench {
    Bench() : world(ObjectIds()) {
        world.GiveSessionState();
        const std::vector<uint32_t> ids = ObjectIds();
        for (uint32_t i = 0; i < kObjects; ++i)
            world.game->GetSelectGroup(i % kGroups).members.push_back(world.objects.Ref(ids[i]));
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

    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
    std::filesystem::path           folder;
};

Bench& TheBench() {
    static Bench* const bench = new Bench();  // the map and its terrain are made once
    return *bench;
}

void SetFileBytes(benchmark::State& state, const std::string& path) {
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_SaveGame(benchmark::State& state) {
    Bench& bench = TheBench();
    const bool plain = state.range(0) == 1;
    for (auto _ : state) bench.world.Save(bench.Path(plain), plain);
    SetFileBytes(state, bench.Path(plain));
}
BENCHMARK(BM_SaveGame)->Arg(1)->Arg(0)->ArgName("plain")->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    Bench& bench = TheBench();
    const bool plain = state.range(0) == 1;
    bench.world.Save(bench.Path(plain), plain);
    for (auto _ : state) bench.world.Load(bench.Path(plain));
    if (bench.world.game->GetSelectGroup(9).members.size() != kObjects / kGroups)
        state.SkipWithError("the groups did not load");
    SetFileBytes(state, bench.Path(plain));
}
BENCHMARK(BM_LoadGame)->Arg(1)->Arg(0)->ArgName("plain")->Unit(benchmark::kMillisecond);

std::string Written(const RV3XMLTree& tree, bool text) {
    std::ostringstream out;
    if (text)
        tree.WriteText(*out.rdbuf());
    else
        tree.WriteFastInfoset(out);
    return std::move(out).str();
}

void BM_DocumentWrite(benchmark::State& state) {
    const RV3XMLTree tree = TheBench().Document();
    const bool text = state.range(0) == 1;
    for (auto _ : state) benchmark::DoNotOptimize(Written(tree, text));
    state.counters["bytes"] = static_cast<double>(Written(tree, text).size());
}
BENCHMARK(BM_DocumentWrite)->Arg(1)->Arg(0)->ArgName("text")->Unit(benchmark::kMillisecond);

void BM_DocumentRead(benchmark::State& state) {
    const bool text = state.range(0) == 1;
    const std::string bytes = Written(TheBench().Document(), text);
    for (auto _ : state) {
        RV3XMLTree tree;
        std::istringstream in(bytes);
        tree.Load(in);
        benchmark::DoNotOptimize(tree.GetChildren().size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DocumentRead)->Arg(1)->Arg(0)->ArgName("text")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
