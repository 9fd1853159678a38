// The brigade's per-tick helpers over a synthetic session, and the path home against Boost.Graph's
// A* on the same network (bench/README.md, "bench_brigadehelpers").
//
// BM_HelperTick/N: one tick of the helpers the brigade's think calls between orders, for each of N
// brigades (60 % idle, 30 % on paths, 10 % in contact; 200 cached with 40 units): the status
// buffs, crowding, the front check, the region neighbours, a position step, the move speed, the
// engagement distance to a neighbour, the morale step and the update level for every brigade, the
// truce watch for a tenth, the route scan for a quarter and the path home for a fiftieth.
// BM_HelperFloor/N: the same loop reading only the position, region and unit count.
// BM_FindClosestUnit/n, BM_EngageDistance/n: the nearest-unit search and the engagement distance
// between two brigades of n cached units; BM_SoaNearest/n: a squared-distance scan of the same
// positions held as arrays. BM_PathHome/k and BM_AstarPeer/k: the path home of a brigade
// at one corner city to the city at the far corner of a lattice of k x k cities with forts
// between (k = 4, 8 and 13: 40, 176 and 481 habitations).

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BrigadeHelperTick.h"
#include "game/session/SyntheticSession.h"

namespace {

// Both tick sizes stand on the same map, so that twice the brigades meet twice the neighbours
// only where they crowd, never through a larger world.
constexpr uint32_t kTickPatches = 8;

kvsynth::Spec TickSpec(uint32_t brigades) {
    return {.patches = kTickPatches,
            .cityRows = 4,
            .factions = 3,
            .brigades = brigades,
            .onPathShare = 0.3f,
            .inContactShare = 0.1f,
            .cached = 200,
            .unitsPerCached = 40};
}

// One frame of the game's clock: the brigades' frame age is that long at each tick.
void AdvanceFrame(kvsynth::SyntheticSession& session) { session.game.StepWorld(KVFrameStep::ClockOnly(1000.0f / 60.0f)); }

void BM_HelperTick(benchmark::State& state) {
    kvsynth::SyntheticSession session(TickSpec(static_cast<uint32_t>(state.range(0))));
    session.game.GetFactionRelation(0, 1).status = KVEntityFaction::FactionRelation::Status::Truce;
    uint32_t tick = 0;
    for (auto _ : state) {
        AdvanceFrame(session);
        benchhelpers::RunHelperTick(session.brigades, tick);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(session.brigades.size()));
    state.counters["record_bytes"] = static_cast<double>(sizeof(kvticktest::TickBrigade));
}
BENCHMARK(BM_HelperTick)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_HelperFloor(benchmark::State& state) {
    kvsynth::SyntheticSession session(TickSpec(static_cast<uint32_t>(state.range(0))));
    for (auto _ : state) {
        AdvanceFrame(session);
        float sum = 0.0f;
        for (kvticktest::TickBrigade* brigade : session.brigades) {
            const RV3Vector at = brigade->GetPosition();
            sum += at.x + static_cast<float>(brigade->GetUnitCount()) + (brigade->GetPathRegion() ? 1.0f : 0.0f);
            brigade->StampTime();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(session.brigades.size()));
}
BENCHMARK(BM_HelperFloor)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Two facing brigades of n cached units each, standing 30 apart, whose searches are the brigade's
// own (the test kind answers them from its member list).
struct RealSearchBrigade : kvticktest::TickBrigade {
    RealSearchBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TickBrigade(app, type) {}
    KVEntityUnit* FindClosestUnit(const RV3Vector& point, const RV3Vector& direction, float* distanceSquared,
                                  int32_t flags) override {
        return KVBrigade::FindClosestUnit(point, direction, distanceSquared, flags);
    }
};

struct Facing {
    explicit Facing(uint32_t units) : session({.patches = 4, .factions = 2}) {
        for (int32_t side = 0; side < 2; ++side) {
            const RV3Vector at(20.0f + 30.0f * static_cast<float>(side), 30.0f);
            auto& brigade = *new RealSearchBrigade(&session.app, &session.troops);
            brigade.SetOwnFaction(side);
            brigade.Stand(at, RV3Vector(side == 0 ? 1.0f : -1.0f, 0.0f));
            brigade.SetRadius(4.0f);
            brigade.region = session.RegionUnder(at);
            for (uint32_t u = 0; u < units; ++u) {
                KVEntityUnit& unit = brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&session.app));
                unit.position = RV3Vector(at.x + 0.8f * static_cast<float>(u % 10), at.y + 0.8f * static_cast<float>(u / 10));
                unit.health = 10.0f;
                unit.targets.formationIndex = static_cast<int32_t>(u);
                xs.push_back(unit.position.x);
                ys.push_back(unit.position.y);
            }
            brigade.SetUnitCount(units);
            sides[side] = &brigade;
        }
    }
    kvsynth::SyntheticSession session;
    RealSearchBrigade*        sides[2] = {};
    // The second brigade's positions, as a structure of arrays (the first's come first).
    std::vector<float> xs, ys;
};

void BM_FindClosestUnit(benchmark::State& state) {
    Facing facing(static_cast<uint32_t>(state.range(0)));
    const RV3Vector from = facing.sides[0]->GetPosition();
    for (auto _ : state) {
        float d = 0.0f;
        benchmark::DoNotOptimize(facing.sides[1]->FindClosestUnit(from, RV3Vector(), &d, 1));
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_FindClosestUnit)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kNanosecond);

void BM_EngageDistance(benchmark::State& state) {
    Facing facing(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(facing.sides[0]->GetEngageDistance(facing.sides[1], nullptr));
}
BENCHMARK(BM_EngageDistance)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kNanosecond);

// The peer: the nearest of the second brigade's unit positions by squared distance, from arrays.
void BM_SoaNearest(benchmark::State& state) {
    const auto units = static_cast<size_t>(state.range(0));
    Facing facing(static_cast<uint32_t>(units));
    const RV3Vector from = facing.sides[0]->GetPosition();
    const float* xs = facing.xs.data() + units;
    const float* ys = facing.ys.data() + units;
    for (auto _ : state) {
        float best = 9e20f;
        size_t found = 0;
        for (size_t i = 0; i < units; ++i) {
            const float dx = xs[i] - from.x, dy = ys[i] - from.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                found = i;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_SoaNearest)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kNanosecond);

// A lattice of k x k cities two patches apart, a brigade at the first city whose home is the last.
struct Network {
    explicit Network(uint32_t k) : session({.patches = 2 * k, .cityRows = k, .factions = 1}) {
        kvsynth::City& home = *session.cities.back();
        brigade = &session.AddBrigade(session.troops, session.cities.front()->at, 0);
        KVCmdObject::Ref ref;
        home.GetTrackedSelf(ref);
        brigade->SetHome(ref);
    }
    uint32_t Habitations() const { return static_cast<uint32_t>(session.cities.size() + session.forts.size()); }

    kvsynth::SyntheticSession   session;
    kvticktest::TickBrigade* brigade = nullptr;
};

void BM_PathHome(benchmark::State& state) {
    Network network(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        network.brigade->CreatePathHome();
        benchmark::DoNotOptimize(network.brigade->GetPathHomeCost());
    }
    state.counters["habitations"] = network.Habitations();
    state.counters["cost"] = network.brigade->GetPathHomeCost();
}
BENCHMARK(BM_PathHome)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMicrosecond);

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
    explicit GoalVisitor(Vertex goal) : goal(goal) {}
    template <class G>
    void examine_vertex(Vertex v, const G&) {
        if (v == goal) throw FoundGoal();
    }
    Vertex goal;
};

// The straight distance to the home, as the path home weighs its open habitations.
struct StraightLine : boost::astar_heuristic<Graph, float> {
    StraightLine(const std::vector<RV3Vector>& points, Vertex goal) : points(&points), goal(goal) {}
    float operator()(Vertex v) const { return std::sqrt((*points)[v].DistanceSquared((*points)[goal])); }
    const std::vector<RV3Vector>* points;
    Vertex                        goal;
};

void BM_AstarPeer(benchmark::State& state) {
    Network network(static_cast<uint32_t>(state.range(0)));
    kvsynth::SyntheticSession& session = network.session;
    std::map<const KVCmdObject*, Vertex> vertexOf;
    std::vector<RV3Vector> points;
    const auto add = [&](const KVCmdObject* place) {
        vertexOf[place] = static_cast<Vertex>(points.size());
        points.push_back(place->GetPosition());
    };
    for (const kvsynth::City* city : session.cities) add(city);
    for (const kvsynth::Fort* fort : session.forts) add(fort);
    Graph graph(points.size());
    for (const kvsynth::Route* route : session.allRoutes)
        boost::add_edge(vertexOf.at(route->from), vertexOf.at(route->to), route->GetLength(), graph);
    const Vertex start = vertexOf.at(session.cities.front());
    const Vertex goal = vertexOf.at(session.cities.back());
    std::vector<Vertex> predecessors(points.size());
    std::vector<float> distances(points.size());
    std::vector<float> costs(points.size());
    for (auto _ : state) {
        try {
            boost::astar_search(graph, start, StraightLine(points, goal),
                                boost::predecessor_map(predecessors.data())
                                    .distance_map(distances.data())
                                    .rank_map(costs.data())
                                    .visitor(GoalVisitor(goal)));
        } catch (const FoundGoal&) {
        }
        // The chain the path home builds: walk back from the goal.
        uint32_t steps = 0;
        for (Vertex v = goal; v != start && steps < points.size(); v = predecessors[v]) ++steps;
        benchmark::DoNotOptimize(steps);
    }
    state.counters["habitations"] = static_cast<double>(points.size());
    state.counters["cost"] = distances[goal];
}
BENCHMARK(BM_AstarPeer)->Arg(4)->Arg(8)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
