// The defense manager and its managed-goal pools on the synthetic land of the brigade tests:
//
// - aigoals/defensemanager/update/N: one update of faction 1's manager whose points of interest
//   are its own and the other factions' cities and N of the player's brigades scattered over the
//   land, each with its target record, the day moved on past the evaluation spacing whenever a
//   cycle ends; averaged over whole cycles (regions, evaluation and tasks, five points a call)
//   after two untimed ones (the first grows the regions from nothing and files the points).
//   Fitted against N: a call visits five points, so the time should not grow with N.
// - aigoals/defensemanager/moving/N: the same with every brigade stepping a unit between cycles
//   (untimed), so that each cycle moves every point and makes the file of points again.
// - aigoals/defensemanager/map/N: the same on a map grown with N (its side in patches and its
//   cities a side as the square root of N), so that each city has as many brigades near it at
//   every N: there the count of what a city's threat looks at, not the brigades near it, is what
//   could grow.
// - aigoals/defensemanager/frame/N: update/N called as the game calls it, once a frame with the
//   frame's other work between two calls: before each call, untimed, the core reads a buffer
//   twice its L2 and a line of each of twice as many pages as its TLB holds, so that every call
//   starts from the L2 and TLB a frame leaves, at any N. memory/N: the same after a read of
//   twice the last-level cache, so that every call starts from memory. Back to back (update/N),
//   a small manager's whole state stays in the core's caches from one call to the next while a
//   large one's cannot, which a game never sees.
// - aigoals/pool/<op>/N and aigoals/pair/<op>/N: a pool of N requests (insert and removal of one
//   request, a request moved to a new priority, the best request) against the same operations
//   on a plain std::multimap by priority with a std::unordered_map index, which the pool should
//   stay within twice of.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/ai/AITestKinds.h"
#include "game/ai/KVAISession.h"
#include "game/session/SyntheticSession.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGameScenario.h"
#include "game/world/KVWorldRules.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Manager = KVAIGoalDefenseManager;

struct ManagerWorld {
    // patches and cityRows: the land's side in patches and its cities a side.
    explicit ManagerWorld(uint32_t brigades, uint32_t patches = 4, uint32_t cityRows = 3)
        : session({.patches = patches, .cityRows = cityRows, .factions = 3, .playerFaction = 0, .realFactions = true}) {
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        threat[0] = 0.0f;
        session.game.SetBrigadeThreatTable(threat);
        session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
        for (int32_t index = 1; index <= 2; ++index) {
            KVEntityFaction* faction = session.game.GetFactionTable().GetFactions().at(index);
            faction->SetPlanManager(&plans);
            session.game.GetAISession().Join(*faction);
        }
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
        RV3XMLTree document;
        document.LoadTextFromMemory("<scenario><aigoal goaltype='defensemanager' faction='faction1'/></scenario>");
        MakeScenarioSerializer(session.game).ReadXML(document);
        KVEntityFaction* own = session.game.GetFactionTable().GetFactions().at(1);
        manager = dynamic_cast<Manager*>(own->GetDefenseManager().Get());
        for (kvsynth::City* city : session.cities) manager->GetTargetData(Tracked(*city));
        // The player's brigades over the land, away from the sea.
        std::mt19937 random(7);
        const float side = session.spec.patches * 11.52f * 0.6f;
        std::uniform_real_distribution<float> along(2.0f, side);
        for (uint32_t b = 0; b < brigades; ++b) {
            kvticktest::TickBrigade& brigade = session.AddBrigade(session.troops, {along(random), along(random)}, 0);
            brigade.SetUnitCount(20);
            manager->GetTargetData(Tracked(brigade));
            troops.push_back(&brigade);
        }
    }
    ~ManagerWorld() {
        for (KVEntityFaction* faction : session.game.GetFactions())
            if (faction) faction->GetGoals().Clear();
        plans.Clear();
    }
    static KVCmdObject::Ref Tracked(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }

    kvsynth::SyntheticSession session;
    KVAIPlanManager           plans{&session.app};
    Manager*                  manager = nullptr;
    std::vector<kvticktest::TickBrigade*> troops;  // the session's
};

// The manager's first cycles, untimed, until two have run their evaluation and tasks: the first
// grows its regions from nothing, the next ones settle each point where its object stands and
// file them, once in a game (and again only when its targets change), so the timed mean is of
// cycles as a game goes on running them. A call that finds the manager idle moves the day on, as
// the timed loops do. Returns the day the last one started on.
float WarmManagerUp(ManagerWorld& world) {
    float day = 1.0f;
    world.session.game.SetGameDay(day);
    for (int evaluated = 0; evaluated < 2;) {
        const bool tasks = world.manager->GetPhase() == Manager::kPhaseTasks;
        world.manager->Update(0.033f);
        if (world.manager->GetPhase() == Manager::kPhaseIdle) {
            if (tasks) ++evaluated;
            day += 0.6f;
            world.session.game.SetGameDay(day);
        }
    }
    return day;
}

// Whole cycles of the manager's update over the world, the day moved on whenever one ends; with
// move, every brigade steps a unit east or back west between cycles (untimed), so that each
// cycle's position refresh moves every point and the file of points is made again. Out of line
// and after the warming up (day is the day it ended on), so that a profiler can collect the timed
// loop alone (callgrind's --toggle-collect).
[[gnu::noinline]] void RunManagerCycles(benchmark::State& state, ManagerWorld& world, float day, bool move = false) {
    float step = 1.0f;
    for (auto _ : state) {
        world.manager->Update(0.033f);
        if (world.manager->GetPhase() == Manager::kPhaseIdle) {
            // The next cycle may start at the next call.
            day += 0.6f;
            world.session.game.SetGameDay(day);
            if (move) {
                state.PauseTiming();
                for (kvticktest::TickBrigade* troop : world.troops) {
                    const RV3Vector at = troop->GetPosition();
                    troop->Stand(RV3Vector(at.x + step, at.y), RV3Vector(0.0f, 1.0f));
                }
                step = -step;
                state.ResumeTiming();
            }
        }
    }
    state.counters["points"] = static_cast<double>(world.manager->GetPOIs().Size());
    state.SetComplexityN(static_cast<int64_t>(world.manager->GetPOIs().Size()));
}

void DefenseManagerUpdate(benchmark::State& state) {
    ManagerWorld world(static_cast<uint32_t>(state.range(0)));
    RunManagerCycles(state, world, WarmManagerUp(world));
}
BENCHMARK(DefenseManagerUpdate)
    ->Name("aigoals/defensemanager/update")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Complexity(benchmark::o1);

// The same with brigades that move between cycles: the file of points made once a cycle.
void DefenseManagerUpdateWithMovingBrigades(benchmark::State& state) {
    ManagerWorld world(static_cast<uint32_t>(state.range(0)));
    RunManagerCycles(state, world, WarmManagerUp(world), true);
}
BENCHMARK(DefenseManagerUpdateWithMovingBrigades)
    ->Name("aigoals/defensemanager/moving")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Complexity(benchmark::o1);

// The same on a map that grows with its brigades, as a bigger game's does: the land, its cities
// and the brigades all in proportion, so that as many brigades stand near each city at any N.
void DefenseManagerUpdateOnAGrowingMap(benchmark::State& state) {
    const auto brigades = static_cast<uint32_t>(state.range(0));
    const double scale = std::sqrt(static_cast<double>(brigades) / 50.0);
    ManagerWorld world(brigades, static_cast<uint32_t>(std::lround(4.0 * scale)), static_cast<uint32_t>(std::lround(3.0 * scale)));
    RunManagerCycles(state, world, WarmManagerUp(world));
}
BENCHMARK(DefenseManagerUpdateOnAGrowingMap)
    ->Name("aigoals/defensemanager/map")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Complexity(benchmark::o1);

// The frame's other work between two calls of one manager. Level 0: a read of every line of a
// buffer twice the core's L2 (512 KiB here), whose lines then take the places of the manager's,
// and of one line on each of 4,096 pages, twice the entries of the core's second-level TLB, as
// the world's step over every brigade and man reads thousands of pages a frame. Level 1: a read
// of every line of 64 MiB, twice the last-level cache, so that every call finds the manager's
// state in memory alone, as after a frame of the whole game.
[[gnu::noinline]] uint64_t DisplaceCaches(int level) {
    constexpr std::size_t kLine = 64 / sizeof(uint64_t), kPage = 4096 / sizeof(uint64_t);
    static std::vector<uint64_t> lines(2 * 512 * 1024 / sizeof(uint64_t), 1);
    static std::vector<uint64_t> pages(4096 * kPage, 1);
    static std::vector<uint64_t> memory;
    uint64_t sum = 0;
    if (level == 0) {
        for (std::size_t i = 0; i < lines.size(); i += kLine) sum += lines[i];
        for (std::size_t i = 0; i < pages.size(); i += kPage) sum += pages[i];
    } else {
        if (memory.empty()) memory.assign(64 * 1024 * 1024 / sizeof(uint64_t), 1);
        for (std::size_t i = 0; i < memory.size(); i += kLine) sum += memory[i];
    }
    benchmark::DoNotOptimize(sum);
    return sum;
}

// Whole cycles as in RunManagerCycles, one call a frame: each call timed alone, after the
// caches were displaced to the level given.
[[gnu::noinline]] void RunManagerFrames(benchmark::State& state, ManagerWorld& world, float day, int level) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        DisplaceCaches(level);
        const Clock::time_point start = Clock::now();
        world.manager->Update(0.033f);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (world.manager->GetPhase() == Manager::kPhaseIdle) {
            day += 0.6f;
            world.session.game.SetGameDay(day);
        }
    }
    state.counters["points"] = static_cast<double>(world.manager->GetPOIs().Size());
    state.SetComplexityN(static_cast<int64_t>(world.manager->GetPOIs().Size()));
}

void DefenseManagerUpdateOncePerFrame(benchmark::State& state) {
    ManagerWorld world(static_cast<uint32_t>(state.range(0)));
    RunManagerFrames(state, world, WarmManagerUp(world), 0);
}
void DefenseManagerUpdateFromMemory(benchmark::State& state) {
    ManagerWorld world(static_cast<uint32_t>(state.range(0)));
    RunManagerFrames(state, world, WarmManagerUp(world), 1);
}
// A fixed count of calls, whole cycles at every N (a cycle is about 2N/5 calls: 2,005 at 5,009
// points, 25 at 59), since the displacing, untimed, costs a hundred to a thousand times the call.
BENCHMARK(DefenseManagerUpdateOncePerFrame)
    ->Name("aigoals/defensemanager/frame")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(8020)
    ->UseManualTime()
    ->Complexity(benchmark::o1);
BENCHMARK(DefenseManagerUpdateFromMemory)
    ->Name("aigoals/defensemanager/memory")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(4010)
    ->UseManualTime()
    ->Complexity(benchmark::o1);

// ---- The pools -----------------------------------------------------------------------------------

using Request = Manager::ManagedGoalAssignment;

// The plain pair the pool is measured against, holding the same requests.
struct PlainPair {
    using Requests = std::multimap<float, Request, std::greater<float>>;
    Requests                                         requests;
    std::unordered_map<uint32_t, Requests::iterator> index;

    void Insert(const Request& request) { index[request.id] = requests.emplace(request.priority, request); }
    void Remove(uint32_t id) {
        const auto found = index.find(id);
        requests.erase(found->second);
        index.erase(found);
    }
    void Reposition(uint32_t id, float priority) {
        const auto found = index.find(id);
        Request moved = found->second->second;
        requests.erase(found->second);
        moved.priority = priority;
        found->second = requests.emplace(priority, moved);
    }
    const Request* Best() const { return requests.empty() ? nullptr : &requests.begin()->second; }
};

struct PoolAdapter {
    Manager::ManagedGoalPool pool;
    void Insert(const Request& request) { pool.Insert(request); }
    void Remove(uint32_t id) { pool.Remove(id); }
    void Reposition(uint32_t id, float priority) { pool.Reposition(id, priority); }
    const Request* Best() { return pool.Best(); }
};

Request MakeRequest(uint32_t n, float priority) {
    Request request;
    request.id = (n + 1) << 8 | 1u;
    request.priority = priority;
    request.task = Manager::kTaskRaid;
    return request;
}

// Priorities with ties, as the pools see them (a few distinct values between many requests).
std::vector<float> Priorities(uint32_t count) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(0, 200);
    std::vector<float> out(count);
    for (float& p : out) p = static_cast<float>(step(random)) * 0.5f;
    return out;
}

template <class Store>
void FillStore(Store& store, const std::vector<float>& priorities) {
    for (uint32_t n = 0; n < priorities.size(); ++n) store.Insert(MakeRequest(n, priorities[n]));
}

template <class Store>
void InsertAndRemove(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    Store store;
    const std::vector<float> priorities = Priorities(count);
    FillStore(store, priorities);
    uint32_t n = 0;
    for (auto _ : state) {
        const uint32_t which = n++ % count;
        store.Remove(MakeRequest(which, 0.0f).id);
        store.Insert(MakeRequest(which, priorities[(which * 7u) % count]));
    }
    state.SetComplexityN(count);
}

template <class Store>
void Update(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    Store store;
    const std::vector<float> priorities = Priorities(count);
    FillStore(store, priorities);
    uint32_t n = 0;
    for (auto _ : state) {
        const uint32_t which = n++ % count;
        store.Reposition(MakeRequest(which, 0.0f).id, priorities[(which * 13u + n) % count]);
    }
    state.SetComplexityN(count);
}

template <class Store>
void Best(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    Store store;
    FillStore(store, Priorities(count));
    for (auto _ : state) benchmark::DoNotOptimize(store.Best());
    state.SetComplexityN(count);
}

BENCHMARK(InsertAndRemove<PoolAdapter>)->Name("aigoals/pool/insertremove")->Arg(100)->Arg(10000)->Complexity();
BENCHMARK(InsertAndRemove<PlainPair>)->Name("aigoals/pair/insertremove")->Arg(100)->Arg(10000)->Complexity();
BENCHMARK(Update<PoolAdapter>)->Name("aigoals/pool/update")->Arg(100)->Arg(10000)->Complexity();
BENCHMARK(Update<PlainPair>)->Name("aigoals/pair/update")->Arg(100)->Arg(10000)->Complexity();
BENCHMARK(Best<PoolAdapter>)->Name("aigoals/pool/best")->Arg(100)->Arg(10000);
BENCHMARK(Best<PlainPair>)->Name("aigoals/pair/best")->Arg(100)->Arg(10000);

}  // namespace
