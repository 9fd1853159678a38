// The AI's route and influence arithmetic on the synthetic land of the
// brigade tests (square path regions 2.88 a side, sea to the east), with
// walls of closed regions every eighth column, open every tenth row:
//
// - ai/route/ours/N: a goal's region route (mode 2) between 10,000 seeded
//   pairs of position points within 50 of each other on N regions (1,024 and
//   10,000), recomputed each time: the straight test first, the bounded
//   best-first search over the regions where the way is blocked. Against
//   ai/route/boost-astar/N: boost::astar_search on the same regions and links
//   (weights centre to centre, the straight distance to the goal point as
//   heuristic, stopped when the goal region is examined).
// - ai/pathinfluence/ours: a goal's path influence over 100 brigades' points
//   and 50 steps along a straight road, each point weighed by a falloff with
//   distance; against ai/pathinfluence/loop: a plain loop doing the same
//   arithmetic over the same points.
// - ai/planmanager/update/N: one update of the plan manager with N pending
//   plans whose scoring function is not decided yet (each is asked once);
//   fitted against N.
// - ai/planmanager/churn/N: a frame of goals replanning among N plans: one
//   plan in sixteen, spread over the whole list, is deleted and a new one
//   added and queued, then the manager updates; fitted against N.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/ai/AITestKinds.h"
#include "game/ai/KVAISession.h"
#include "game/session/SyntheticSession.h"
#include "game/world/CmdObjectTestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/nav/KVPathRegion.h"
#include "rv3/2d/RV3LineSegment.h"

namespace {

constexpr int kPairs = 10000;

uint32_t g_seed = 12345;
float Random() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

bool Open(const KVPathRegion& region) {
    const uint32_t flags = region.GetFlags();
    return (flags & KVPathRegion::kLand) && !(flags & (KVPathRegion::kBlocked | KVPathRegion::kCity));
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;

// A land of regions with its walls, a goal holding a point at each end of every pair, and the
// same regions as a Boost graph.
struct RouteWorld {
    explicit RouteWorld(uint32_t patches) : session({.patches = patches}) {
        session.game.MakePathRegionGraph();
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
        const uint32_t n = session.RegionsPerSide(), sea = session.SeaColumn();
        for (uint32_t row = 0; row < n; ++row)
            for (uint32_t column = 0; column + 1 < sea; ++column)
                if (column % 8 == 4 && row % 10 != 0) session.RegionAt(column, row)->SetFlags(KVPathRegion::kBlocked);
        graph = Graph(n * n);
        for (uint32_t i = 0; i < n * n; ++i) {
            const KVPathRegion& here = *session.grid[i];
            if (!Open(here)) continue;
            for (uint32_t e = 0; e < here.GetCount(); ++e) {
                const KVPathRegion* there = here.GetEdge(e)->neighbour;
                if (!there || !Open(*there)) continue;
                const uint32_t j = static_cast<uint32_t>(there->GetId() - 1000);
                boost::add_edge(i, j, std::sqrt(here.GetCentre().DistanceSquared(there->GetCentre())), graph);
            }
        }
        const float land = session.RegionSide() * static_cast<float>(sea - 1);
        g_seed = 12345;
        while (pairs.size() < static_cast<std::size_t>(kPairs)) {
            const RV3Vector a(0.5f + Random() * (land - 1.0f), 0.5f + Random() * (land - 1.0f));
            const RV3Vector b(std::clamp(a.x + (Random() - 0.5f) * 70.0f, 0.5f, land - 0.5f),
                              std::clamp(a.y + (Random() - 0.5f) * 70.0f, 0.5f, land - 0.5f));
            KVPathRegion* ra = session.RegionUnder(a);
            KVPathRegion* rb = session.RegionUnder(b);
            if (!Open(*ra) || !Open(*rb) || a.DistanceSquared(b) > 50.0f * 50.0f) continue;
            const auto from = goal->InsertPOI(new KVAIPointOfInterest(goal, {}, a, ra, false), true);
            const auto to = goal->InsertPOI(new KVAIPointOfInterest(goal, {}, b, rb, false), true);
            pairs.push_back({from->FindRoute(to, false), static_cast<uint32_t>(ra->GetId() - 1000),
                             static_cast<uint32_t>(rb->GetId() - 1000), b});
        }
    }
    struct Pair {
        KVPOIRoute* route;
        uint32_t    start, goal;
        RV3Vector   goalPoint;
    };
    kvsynth::SyntheticSession    session;
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
    Graph                        graph;
    std::vector<Pair>            pairs;
};

RouteWorld& World(uint32_t patches) {
    static std::map<uint32_t, std::unique_ptr<RouteWorld>> worlds;
    auto& world = worlds[patches];
    if (!world) world = std::make_unique<RouteWorld>(patches);
    return *world;
}

// 8 patches of 4 regions a side: 1,024 regions; 25: 10,000.
uint32_t PatchesFor(int64_t regions) { return regions <= 1024 ? 8 : 25; }

void BM_RouteOurs(benchmark::State& state) {
    RouteWorld& world = World(PatchesFor(state.range(0)));
    int64_t found = 0;
    for (auto _ : state)
        for (const RouteWorld::Pair& pair : world.pairs) {
            pair.route->state = KVPOIRoute::kNone;
            found += pair.route->CalcRoute(world.session.game, 2) == 1 || pair.route->state == KVPOIRoute::kRegionRoute;
        }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(kPairs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["routed"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouteOurs)->Name("ai/route/ours")->Arg(1024)->Arg(10000)->Unit(benchmark::kMillisecond);

struct FoundGoal {};
struct StopAtGoal : boost::default_astar_visitor {
    uint32_t goal = 0;
    template <class G>
    void examine_vertex(uint32_t v, const G&) {
        if (v == goal) throw FoundGoal{};
    }
};
struct StraightLine : boost::astar_heuristic<Graph, float> {
    const std::vector<KVPathRegion*>* regions = nullptr;
    RV3Vector                         goal;
    float operator()(uint32_t v) const { return std::sqrt((*regions)[v]->GetCentre().DistanceSquared(goal)); }
};

void BM_RouteBoost(benchmark::State& state) {
    RouteWorld& world = World(PatchesFor(state.range(0)));
    const std::size_t n = boost::num_vertices(world.graph);
    std::vector<uint32_t> predecessors(n);
    std::vector<float> distances(n), costs(n);
    std::vector<boost::default_color_type> colours(n);
    int64_t found = 0;
    for (auto _ : state)
        for (const RouteWorld::Pair& pair : world.pairs) {
            StopAtGoal visitor;
            visitor.goal = pair.goal;
            StraightLine heuristic;
            heuristic.regions = &world.session.grid;
            heuristic.goal = pair.goalPoint;
            try {
                boost::astar_search(world.graph, pair.start, heuristic,
                                    boost::visitor(visitor)
                                        .predecessor_map(predecessors.data())
                                        .distance_map(distances.data())
                                        .rank_map(costs.data())
                                        .color_map(colours.data()));
            } catch (const FoundGoal&) {
                ++found;
            }
        }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(kPairs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["routed"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouteBoost)->Name("ai/route/boost-astar")->Arg(1024)->Arg(10000)->Unit(benchmark::kMillisecond);

// How much a point weighs at a distance: all within 4, none beyond 12.
float Weight(const RV3Vector& a, const RV3Vector& b) {
    const float d = std::sqrt(a.DistanceSquared(b));
    return 1.0f - std::min(std::max(d - 4.0f, 0.0f) / 8.0f, 1.0f);
}

float Weigh(KVAIGoal*, void*, const RV3Vector& point, const RV3Vector&, const KVAIGoal::POIRef& poi, uintptr_t) {
    return Weight(point, poi->GetMoveTracking(true)->position);
}

struct InfluenceWorld {
    InfluenceWorld() : session({.patches = 4, .brigades = 100, .onPathShare = 0.0f, .inContactShare = 0.0f}) {
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
        for (kvticktest::TickBrigade* brigade : session.brigades)
            goal->AddObjectPOI(KVCmdObject::Ref(brigade->Self()), false);
        road.SetPoints(1.0f, 1.0f, 30.0f, 30.0f);
        for (kvticktest::TickBrigade* brigade : session.brigades) points.push_back(brigade->GetPosition());
    }
    kvsynth::SyntheticSession    session;
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
    RV3LineSegment               road;
    std::vector<RV3Vector>       points;
};

InfluenceWorld& Influence() {
    static InfluenceWorld world;
    return world;
}

void BM_PathInfluenceOurs(benchmark::State& state) {
    InfluenceWorld& world = Influence();
    for (auto _ : state) {
        float out = 0.0f;
        world.goal->EvaluatePathInfluence(&out, {1.0f, 1.0f}, {0.7071f, 0.7071f}, &world.road, nullptr, 50.0f, 1.0f,
                                          &Weigh, 0);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PathInfluenceOurs)->Name("ai/pathinfluence/ours")->Unit(benchmark::kMicrosecond);

void BM_PathInfluenceLoop(benchmark::State& state) {
    InfluenceWorld& world = Influence();
    std::vector<float> sums(world.points.size());
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        RV3Vector p(1.0f, 1.0f);
        float travelled = 0.0f;
        const float length = world.road.GetLength();
        for (int step = 0; step < 50; ++step) {
            for (std::size_t i = 0; i < world.points.size(); ++i) sums[i] += Weight(p, world.points[i]);
            travelled = std::min(travelled + 4.0f, length);
            world.road.PointAt(travelled, p);
        }
        float out = 0.0f;
        for (float sum : sums) out += sum / 51.0f;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PathInfluenceLoop)->Name("ai/pathinfluence/loop")->Unit(benchmark::kMicrosecond);

int32_t Undecided(KVAIPlan*) { return 0; }

// A plan manager whose plans all serve one defend goal of one faction with an AI of its own.
struct PlanBench {
    PlanBench() {
        faction.SetPlanManager(&manager);
        faction.SetAISession(&ai);
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    }
    ~PlanBench() { manager.Clear(); }
    KVAIPlanManager::PlanRef Add() { return manager.AddPlan(new KVAIPlan(&Undecided, goal->GetSelf(), "wait", 1), true); }

    KVAISession                  ai;
    KVAIPlanManager              manager{nullptr};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
};

void BM_PlanManagerUpdate(benchmark::State& state) {
    PlanBench bench;
    for (int64_t i = 0; i < state.range(0); ++i) bench.Add();
    for (auto _ : state) bench.manager.Update();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanManagerUpdate)
    ->Name("ai/planmanager/update")
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(10000)
    ->Arg(16384)
    ->Arg(40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_PlanManagerChurn(benchmark::State& state) {
    PlanBench bench;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<KVAIPlanManager::PlanRef> plans;
    for (std::size_t i = 0; i < count; ++i) plans.push_back(bench.Add());
    std::size_t turn = 0;
    for (auto _ : state) {
        for (std::size_t i = turn % 16; i < count; i += 16) {
            bench.manager.DeletePlan(plans[i]);
            plans[i] = bench.Add();
        }
        bench.manager.Update();
        bench.goal->GetPendingPlans().clear();
        ++turn;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanManagerChurn)
    ->Name("ai/planmanager/churn")
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(10000)
    ->Arg(16384)
    ->Arg(40000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
