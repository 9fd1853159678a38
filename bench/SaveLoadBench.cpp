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
// this process under the system's temporary folder. Beside them, sessions of
// 1,000 and 2,000 brigades in linked pairs, each with a formation and an
// order, saved and loaded the same ways.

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
// The test cities' IDs start past every object the fixture session holds (up to city 710), and
// stay IDs of the map (below 0x10000) at 16,000 of them.
constexpr uint32_t kFirstCityId = 1000;

// A session of `objects` cities, and where its saves go.
struct Bench {
    explicit Bench(uint32_t objects) : objects(objects) {
        world.GiveSessionState();
        KVGame& game = *world.game;
        for (uint32_t id = kFirstCityId; id < kFirstCityId + objects; ++id) {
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
    bool GroupsLoaded() const { return world.game->GetSelectGroup(kGroups - 1).members.size() == objects / kGroups; }

    uint32_t                        objects;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
    std::filesystem::path           folder;
};

// The program's string tables stand for the whole run: the tables swap in and out, so two
// sessions must not each hold them.
void UseBuiltStringTables() { static savedsession::BuiltStringTables* const tables = new savedsession::BuiltStringTables(); (void)tables; }

// One session per size, made once: the map and its terrain take a while.
Bench& TheBench(int64_t objects) {
    UseBuiltStringTables();
    static std::map<int64_t, std::unique_ptr<Bench>>* const benches = new std::map<int64_t, std::unique_ptr<Bench>>();
    std::unique_ptr<Bench>& bench = (*benches)[objects];
    if (!bench) bench = std::make_unique<Bench>(static_cast<uint32_t>(objects));
    return *bench;
}

const std::vector<int64_t> kSizes = {1000, 4000, 16000};

void SetFileBytes(benchmark::State& state, const std::string& path) {
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// The session's save and load in the form of range 1, of the session of the size in range 0;
// a load that did not bring back what the session holds skips with `missing`.
template <class Session, Session& (*Of)(int64_t)>
void SessionSave(benchmark::State& state) {
    Session& bench = Of(state.range(0));
    const bool plain = state.range(1) == 1;
    for (auto _ : state) bench.world.Save(bench.Path(plain), plain);
    SetFileBytes(state, bench.Path(plain));
}
template <class Session, Session& (*Of)(int64_t), bool (Session::*Loaded)() const>
void SessionLoad(benchmark::State& state, const char* missing) {
    Session& bench = Of(state.range(0));
    const bool plain = state.range(1) == 1;
    bench.world.Save(bench.Path(plain), plain);
    for (auto _ : state) bench.world.Load(bench.Path(plain));
    if (!(bench.*Loaded)()) state.SkipWithError(missing);
    SetFileBytes(state, bench.Path(plain));
}

void BM_SaveGame(benchmark::State& state) { SessionSave<Bench, TheBench>(state); }
BENCHMARK(BM_SaveGame)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "plain"})->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    SessionLoad<Bench, TheBench, &Bench::GroupsLoaded>(state, "the groups did not load");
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

// The document's own write and read, beside the session's save and load of the same document
// (the session given by the size in range 0, the form by range 1).
template <class Bench, Bench& (*Of)(int64_t)>
void DocumentWrite(benchmark::State& state) {
    const RV3XMLTree tree = Of(state.range(0)).Document();
    const bool text = state.range(1) == 1;
    for (auto _ : state) benchmark::DoNotOptimize(Written(tree, text));
    state.counters["bytes"] = static_cast<double>(Written(tree, text).size());
}
template <class Bench, Bench& (*Of)(int64_t)>
void DocumentRead(benchmark::State& state) {
    const bool text = state.range(1) == 1;
    const std::string bytes = Written(Of(state.range(0)).Document(), text);
    for (auto _ : state) {
        RV3XMLTree tree;
        std::istringstream in(bytes);
        tree.Load(in);
        benchmark::DoNotOptimize(tree.GetChildren().size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_DocumentWrite(benchmark::State& state) { DocumentWrite<Bench, TheBench>(state); }
BENCHMARK(BM_DocumentWrite)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "text"})->Unit(benchmark::kMillisecond);

void BM_DocumentRead(benchmark::State& state) { DocumentRead<Bench, TheBench>(state); }
BENCHMARK(BM_DocumentRead)->ArgsProduct({kSizes, {1, 0}})->ArgNames({"objects", "text"})->Unit(benchmark::kMillisecond);

// A session of `count` brigades of four men on the fixture map's land, spread over its regions:
// every pair linked front to back in a group, each in its group formation, and each with an
// order to march. Their saved elements carry the commandable object's part, the position, the
// region, the formation and the ties; a load makes each brigade through the entity manager and
// resolves every tie by ID.
struct BrigadeBench {
    explicit BrigadeBench(uint32_t count) : count(count) {
        world.GiveSessionState();
        auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
        savedsession::SessionBrigade* previous = nullptr;
        for (uint32_t k = 0; k < count; ++k) {
            // Land regions 1-16 of the small map, 11.52 apart; the brigades a little apart in each.
            const uint32_t region = k % 16;
            const float x = 167.04f + 11.52f * static_cast<float>(region % 4) + 0.004f * static_cast<float>(k / 16);
            const float z = region < 12 ? 86.4f + 11.52f * static_cast<float>(region / 4) : 118.08f;
            savedsession::SessionBrigade& brigade =
                world.MakeBrigade("sessionfoot", RV3Vector(x, z), RV3Vector(0.0f, 1.0f));
            brigade.SpawnUnits(4);
            brigade.GetGroupLinks().SetFormation(
                KVBrigade::FormationSlotGroupTarget,
                savedsession::SessionWorld::Formation(brigade, FormationKind::Line));
            brigade.SetPendingCommand(
                KVEntityCommand::Create(entities, "sessionmarch", KVTarget(RV3Vector(190.08f, 97.92f))).release());
            if (previous && k % 2 == 1)
                previous->GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, KVBrigadeGroupLinks::TrackedRef(&brigade));
            previous = &brigade;
        }
        folder = std::filesystem::temp_directory_path() /
                 ("kestrion-bench-brigades-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
    }
    ~BrigadeBench() { std::filesystem::remove_all(folder); }

    std::string Path(bool plain) const { return (folder / (plain ? "plain.sav" : "binary.sav")).string(); }
    RV3XMLTree Document() {
        world.Save(Path(true), true);
        RV3XMLTree tree;
        std::istringstream in(mapgametest::FileText(Path(true)));
        tree.Load(in);
        return tree;
    }
    bool BrigadesLoaded() const { return world.game->GetBrigades().Size() == count; }

    uint32_t                        count;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;
    std::filesystem::path           folder;
};

BrigadeBench& TheBrigadeBench(int64_t count) {
    UseBuiltStringTables();
    static std::map<int64_t, std::unique_ptr<BrigadeBench>>* const benches =
        new std::map<int64_t, std::unique_ptr<BrigadeBench>>();
    std::unique_ptr<BrigadeBench>& bench = (*benches)[count];
    if (!bench) bench = std::make_unique<BrigadeBench>(static_cast<uint32_t>(count));
    return *bench;
}

const std::vector<int64_t> kBrigadeSizes = {1000, 2000};

void BM_SaveBrigades(benchmark::State& state) { SessionSave<BrigadeBench, TheBrigadeBench>(state); }
BENCHMARK(BM_SaveBrigades)->ArgsProduct({kBrigadeSizes, {1, 0}})->ArgNames({"brigades", "plain"})->Unit(benchmark::kMillisecond);

void BM_LoadBrigades(benchmark::State& state) {
    SessionLoad<BrigadeBench, TheBrigadeBench, &BrigadeBench::BrigadesLoaded>(state, "the brigades did not load");
}
BENCHMARK(BM_LoadBrigades)->ArgsProduct({kBrigadeSizes, {1, 0}})->ArgNames({"brigades", "plain"})->Unit(benchmark::kMillisecond);

void BM_BrigadeDocumentWrite(benchmark::State& state) { DocumentWrite<BrigadeBench, TheBrigadeBench>(state); }
BENCHMARK(BM_BrigadeDocumentWrite)->ArgsProduct({kBrigadeSizes, {1, 0}})->ArgNames({"brigades", "text"})->Unit(benchmark::kMillisecond);

void BM_BrigadeDocumentRead(benchmark::State& state) { DocumentRead<BrigadeBench, TheBrigadeBench>(state); }
BENCHMARK(BM_BrigadeDocumentRead)->ArgsProduct({kBrigadeSizes, {1, 0}})->ArgNames({"brigades", "text"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
