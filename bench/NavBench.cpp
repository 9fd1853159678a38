// The game's path finder and movers on a generated map of 64 x 64 world
// patches cut into 141 x 141 square path regions (19,881 cells, about 5.2
// units a side, less the walls): forest clusters, lakes with their shores,
// a few cities and walls of missing cells that force detours. 10,000 seeded
// start and goal pairs 50 to 300 units apart, both in the map's largest
// connected land area.
//
// - nav/regionsearch/ours: the region search alone (a search record set up
//   as a request sets it, entered at its region-search state, no tightening,
//   no chain, no detours), against nav/regionsearch/boost-astar:
//   boost::astar_search on the same regions and links (weights centre to
//   edge midpoint to centre, straight-line heuristic to the goal point,
//   stopped when the goal is examined), and nav/grid-astar: an 8-connected
//   A* with a binary heap on a 1-unit raster of the same map (every tenth
//   pair: 1,000 searches).
// - nav/request/full: a request as movers make it, without detours, to its
//   chain; nav/request/detour: the same with forest detours (stepped by the
//   graph's Think until done).
// - nav/triangulate/ours against CGAL's Delaunay_triangulation_2 on 100 and
//   1,000 points, random and in outline order.
// - move/mobile/N: N test movers walking 20-100 units back and forth along
//   ways the path finder finds, half of them with a wall, water or a city in
//   the straight way; a mover whose search fails turns back. A frame is every
//   mover's Think plus the graph's Think. move/floor/N advances the same
//   points along the routes found beforehand.
//
// "--pairs N" searches N pairs in place of 10,000 (the test run's short
// round: the figures of bench/README.md are of the full count).

#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/nav/KVTriangulation.h"
#include "game/nav/map/NavBuilder.h"
#include "game/nav/map/NavTestMover.h"
#include "game/world/KVTuning.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/app/RV3App.h"

namespace {

using kvtest::NavMap;
using kvtest::TestMover;
using namespace rv3geom;

constexpr uint32_t kCells = 141;
// 64 patches of 11.52 units over 141 cells, a hair under so the patch count stays 64.
constexpr float kCell = 5.2288f;
int g_pairs = 10000;
constexpr int kGridEvery = 10;

// A small deterministic generator (the standard distributions differ between libraries).
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double a, double b) { return a + (b - a) * Unit(); }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
};

bool LandPassable(char c) { return c == '.' || c == 'F' || c == 's'; }

// Row 0 of the text is the top row, as the builder reads it.
std::vector<std::string> GenerateGrid() {
    Random random{20261218};
    std::vector<std::string> cells(kCells, std::string(kCells, '.'));
    const auto at = [&](int32_t c, int32_t r) -> char* {
        if (c < 0 || r < 0 || c >= static_cast<int32_t>(kCells) || r >= static_cast<int32_t>(kCells)) return nullptr;
        return &cells[kCells - 1 - r][c];
    };
    const auto disc = [&](double cx, double cy, double radius, auto&& paint) {
        for (int32_t r = static_cast<int32_t>(cy - radius - 1); r <= static_cast<int32_t>(cy + radius + 1); ++r)
            for (int32_t c = static_cast<int32_t>(cx - radius - 1); c <= static_cast<int32_t>(cx + radius + 1); ++c)
                if (char* cell = at(c, r)) paint(*cell, std::hypot(c + 0.5 - cx, r + 0.5 - cy));
    };
    for (int lake = 0; lake < 10; ++lake) {
        const double radius = random.Range(3.0, 8.0);
        disc(random.Range(0, kCells), random.Range(0, kCells), radius + 1.0, [&](char& cell, double d) {
            if (d <= radius) cell = '~';
            else if (cell == '.') cell = 's';
        });
    }
    for (int forest = 0; forest < 90; ++forest) {
        const double radius = random.Range(1.5, 4.5);
        disc(random.Range(0, kCells), random.Range(0, kCells), radius, [&](char& cell, double d) {
            if (d <= radius && cell == '.' && random.Unit() < 0.85) cell = 'F';
        });
    }
    for (int city = 0; city < 12; ++city) {
        const int32_t c = static_cast<int32_t>(random.Below(kCells - 3)), r = static_cast<int32_t>(random.Below(kCells - 3));
        for (int32_t dr = 0; dr < 3; ++dr)
            for (int32_t dc = 0; dc < 3; ++dc)
                if (char* cell = at(c + dc, r + dr)) *cell = 'C';
    }
    for (int wall = 0; wall < 40; ++wall) {
        const bool across = random.Below(2) == 0;
        const int32_t length = 10 + static_cast<int32_t>(random.Below(31));
        const int32_t c = static_cast<int32_t>(random.Below(kCells)), r = static_cast<int32_t>(random.Below(kCells));
        for (int32_t k = 0; k < length; ++k)
            if (char* cell = across ? at(c + k, r) : at(c, r + k)) *cell = ' ';
    }
    return cells;
}

struct Pair {
    RV3Vector     start, goal;
    KVPathRegion* startRegion = nullptr;
    KVPathRegion* goalRegion = nullptr;
    uint32_t      startIndex = 0, goalIndex = 0;  // the regions' places in the game's list
};

struct NavWorld {
    NavWorld() : grid(GenerateGrid()), map(grid, kCell, &app) {
        for (std::size_t k = 0; k < map.game.GetRegionIndex().GetPathRegions().size(); ++k) index[map.game.GetRegionIndex().GetPathRegions()[k].get()] = static_cast<uint32_t>(k);
        LabelComponents();
        pairs = MakePairs(g_pairs, 50.0, 300.0, 1);
    }

    char Kind(uint32_t c, uint32_t r) const { return grid[kCells - 1 - r][c]; }

    // Land areas joined through the links, largest kept.
    void LabelComponents() {
        component.assign(kCells * kCells, -1);
        std::vector<int32_t> sizes;
        for (uint32_t start = 0; start < kCells * kCells; ++start) {
            if (component[start] >= 0 || !LandPassable(Kind(start % kCells, start / kCells))) continue;
            const int32_t label = static_cast<int32_t>(sizes.size());
            sizes.push_back(0);
            std::deque<uint32_t> open{start};
            component[start] = label;
            while (!open.empty()) {
                const uint32_t cell = open.front();
                open.pop_front();
                ++sizes[label];
                const int32_t c = static_cast<int32_t>(cell % kCells), r = static_cast<int32_t>(cell / kCells);
                const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& step : steps) {
                    const int32_t nc = c + step[0], nr = r + step[1];
                    if (nc < 0 || nr < 0 || nc >= static_cast<int32_t>(kCells) || nr >= static_cast<int32_t>(kCells)) continue;
                    const uint32_t next = static_cast<uint32_t>(nc) + kCells * static_cast<uint32_t>(nr);
                    if (component[next] >= 0 || !LandPassable(Kind(nc, nr))) continue;
                    component[next] = label;
                    open.push_back(next);
                }
            }
        }
        main = 0;
        for (std::size_t k = 1; k < sizes.size(); ++k)
            if (sizes[k] > sizes[main]) main = static_cast<int32_t>(k);
        for (uint32_t cell = 0; cell < kCells * kCells; ++cell)
            if (component[cell] == main) mainCells.push_back(cell);
    }

    bool InMain(const RV3Vector& p) const {
        if (p.x < 0.0f || p.y < 0.0f) return false;
        const uint32_t c = static_cast<uint32_t>(p.x / kCell), r = static_cast<uint32_t>(p.y / kCell);
        return c < kCells && r < kCells && component[c + kCells * r] == main;
    }

    // Pairs whose ends lie in the main land area that far apart; with
    // blockedEvery 2, every other pair has something in its straight way.
    std::vector<Pair> MakePairs(int count, double nearest, double furthest, int blockedEvery) {
        Random random{static_cast<uint64_t>(count) * 7919u + static_cast<uint64_t>(nearest)};
        std::vector<Pair> made;
        while (static_cast<int>(made.size()) < count) {
            const uint32_t cell = mainCells[random.Below(static_cast<uint32_t>(mainCells.size()))];
            Pair pair;
            pair.start = RV3Vector(static_cast<float>((cell % kCells + random.Range(0.05, 0.95)) * kCell),
                                   static_cast<float>((cell / kCells + random.Range(0.05, 0.95)) * kCell));
            const double angle = random.Range(0.0, 6.283185307179586), distance = random.Range(nearest, furthest);
            pair.goal = RV3Vector(pair.start.x + static_cast<float>(distance * std::cos(angle)),
                                  pair.start.y + static_cast<float>(distance * std::sin(angle)));
            if (!InMain(pair.goal)) continue;
            pair.startRegion = map.game.FindPathRegionAt(pair.start);
            pair.goalRegion = map.game.FindPathRegionAt(pair.goal);
            if (!pair.startRegion || !pair.goalRegion) continue;
            if (blockedEvery > 1) {
                const bool wantBlocked = made.size() % blockedEvery == 0;
                if (map.game.IsSegmentBlocked(pair.start, pair.goal, pair.startRegion, KVPathRegion::kMoverLand) != wantBlocked)
                    continue;
            }
            pair.startIndex = index.at(pair.startRegion);
            pair.goalIndex = index.at(pair.goalRegion);
            made.push_back(pair);
        }
        return made;
    }

    RV3App                                              app;
    std::vector<std::string>                            grid;
    NavMap                                              map;
    std::unordered_map<const KVPathRegion*, uint32_t>   index;
    std::vector<int32_t>                                component;
    int32_t                                             main = 0;
    std::vector<uint32_t>                               mainCells;
    std::vector<Pair>                                   pairs;
};

NavWorld& World() {
    static NavWorld world;
    return world;
}

// Per-search figures as counters: time per search (rate inverted) and means.
void Report(benchmark::State& state, int searches, uint64_t expansions, uint64_t failures) {
    const double runs = static_cast<double>(state.iterations()) * searches;
    state.counters["per_search"] = benchmark::Counter(searches, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
    state.counters["expansions"] = static_cast<double>(expansions) / runs;
    state.counters["failed"] = static_cast<double>(failures) / runs;
}

// The record a request makes, entered at the region search.
void RegionSearch(const Pair& pair, KVPathSearch& search) {
    search.startRegion = pair.startRegion;
    search.goalRegion = pair.goalRegion;
    search.start = pair.start;
    search.goal = pair.goal;
    search.radius = 0.3f;
    search.tighten = false;
    search.buildSegments = false;
    search.detourForests = false;
    search.moverFlags = KVPathRegion::kMoverLand;
    search.moverClass = KVPathRegion::kLand;
    search.startZone = pair.startRegion->GetZone();
    search.goalZone = pair.goalRegion->GetZone();
    search.OpenStart();
    search.state = 2;
    search.Step(0.0f);
}

void BM_RegionSearchOurs(benchmark::State& state) {
    NavWorld& world = World();
    uint64_t expansions = 0, failures = 0;
    for (auto _ : state) {
        for (const Pair& pair : world.pairs) {
            KVPathSearch search(world.map.graph);
            RegionSearch(pair, search);
            expansions += search.GetExpansions();
            failures += search.failed;
            benchmark::DoNotOptimize(search.portals.data());
        }
    }
    Report(state, g_pairs, expansions, failures);
}
BENCHMARK(BM_RegionSearchOurs)->Name("nav/regionsearch/ours")->Unit(benchmark::kMillisecond);

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

struct BoostNav {
    BoostNav() {
        NavWorld& world = World();
        const auto& regions = world.map.game.GetRegionIndex().GetPathRegions();
        graph = BoostGraph(regions.size());
        for (const auto& region : regions) centres.push_back(region->GetCentre());
        // The links a land search may take: what the region search's expansion allows.
        for (std::size_t k = 0; k < regions.size(); ++k) {
            const KVPathRegion& r = *regions[k];
            for (uint32_t e = 0; e < r.GetCount(); ++e) {
                const KVPathRegionEdge& edge = *r.GetEdge(e);
                const KVPathRegion* m = edge.neighbour;
                if (!m || m->IsBlocked() || (m->GetFlags() & (KVPathRegion::kCity | KVPathRegion::kEndOnly)) ||
                    !(m->GetFlags() & KVPathRegion::kLand))
                    continue;
                const RV3Vector mid = edge.GetMidpoint();
                boost::add_edge(k, world.index.at(m), r.GetCentre().Distance(mid) + mid.Distance(m->GetCentre()), graph);
            }
        }
        predecessors.resize(regions.size());
        distances.resize(regions.size());
        costs.resize(regions.size());
        colours.resize(regions.size());
    }

    BoostGraph                         graph;
    std::vector<RV3Vector>             centres;
    std::vector<BoostVertex>           predecessors;
    std::vector<float>                 distances, costs;
    std::vector<boost::default_color_type> colours;
};

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
    BoostVertex goal;
    uint64_t*   examined;
    void examine_vertex(BoostVertex u, const BoostGraph&) const {
        ++*examined;
        if (u == goal) throw FoundGoal{};
    }
};

struct StraightLine : boost::astar_heuristic<BoostGraph, float> {
    const std::vector<RV3Vector>* centres;
    RV3Vector                     goal;
    float operator()(BoostVertex v) const { return (*centres)[v].Distance(goal); }
};

void BM_RegionSearchBoost(benchmark::State& state) {
    NavWorld& world = World();
    static BoostNav nav;
    uint64_t expansions = 0, failures = 0;
    for (auto _ : state) {
        for (const Pair& pair : world.pairs) {
            GoalVisitor visitor;
            visitor.goal = pair.goalIndex;
            visitor.examined = &expansions;
            StraightLine heuristic;
            heuristic.centres = &nav.centres;
            heuristic.goal = pair.goal;
            bool found = false;
            try {
                boost::astar_search(nav.graph, pair.startIndex, heuristic,
                                    boost::visitor(visitor)
                                        .predecessor_map(nav.predecessors.data())
                                        .distance_map(nav.distances.data())
                                        .rank_map(nav.costs.data())
                                        .color_map(nav.colours.data()));
            } catch (const FoundGoal&) {
                found = true;
            }
            failures += !found;
            benchmark::DoNotOptimize(nav.predecessors[pair.goalIndex]);
        }
    }
    Report(state, g_pairs, expansions, failures);
}
BENCHMARK(BM_RegionSearchBoost)->Name("nav/regionsearch/boost-astar")->Unit(benchmark::kMillisecond);

// The map at 1 unit a cell: open where the region under the cell's centre
// lets a land mover in.
struct Raster {
    Raster() {
        NavWorld& world = World();
        size = static_cast<int32_t>(std::ceil(kCells * kCell));
        open.assign(static_cast<std::size_t>(size) * size, 0);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const uint32_t c = static_cast<uint32_t>((x + 0.5f) / kCell), r = static_cast<uint32_t>((y + 0.5f) / kCell);
                open[x + size * y] = c < kCells && r < kCells && LandPassable(world.Kind(c, r));
            }
        cost.assign(open.size(), 0.0f);
        seen.assign(open.size(), 0);
        closed.assign(open.size(), 0);
    }

    // Octile A*; the number of cells expanded, or -1 when the goal is not reached.
    int64_t Search(const RV3Vector& from, const RV3Vector& to) {
        const int32_t sx = static_cast<int32_t>(from.x), sy = static_cast<int32_t>(from.y);
        const int32_t gx = static_cast<int32_t>(to.x), gy = static_cast<int32_t>(to.y);
        const int32_t start = sx + size * sy, goal = gx + size * gy;
        if (!open[start] || !open[goal]) return -1;
        ++stamp;
        const auto h = [&](int32_t cell) {
            const float dx = std::fabs(static_cast<float>(cell % size - gx)), dy = std::fabs(static_cast<float>(cell / size - gy));
            return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
        };
        using Entry = std::pair<float, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        cost[start] = 0.0f;
        seen[start] = stamp;
        heap.emplace(h(start), start);
        int64_t expanded = 0;
        while (!heap.empty()) {
            const int32_t cell = heap.top().second;
            heap.pop();
            if (closed[cell] == stamp) continue;
            closed[cell] = stamp;
            ++expanded;
            if (cell == goal) return expanded;
            const int32_t x = cell % size, y = cell / size;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                    const int32_t next = nx + size * ny;
                    if (!open[next] || closed[next] == stamp) continue;
                    // No cutting a corner between two closed cells.
                    if (dx && dy && (!open[nx + size * y] || !open[x + size * ny])) continue;
                    const float g = cost[cell] + (dx && dy ? 1.41421356f : 1.0f);
                    if (seen[next] == stamp && cost[next] <= g) continue;
                    seen[next] = stamp;
                    cost[next] = g;
                    heap.emplace(g + h(next), next);
                }
        }
        return -1;
    }

    int32_t               size = 0;
    std::vector<uint8_t>  open;
    std::vector<float>    cost;
    std::vector<uint32_t> seen, closed;
    uint32_t              stamp = 0;
};

void BM_GridAStar(benchmark::State& state) {
    NavWorld& world = World();
    static Raster raster;
    uint64_t expansions = 0, failures = 0;
    int searches = 0;
    for (auto _ : state) {
        searches = 0;
        for (std::size_t k = 0; k < world.pairs.size(); k += kGridEvery, ++searches) {
            const int64_t expanded = raster.Search(world.pairs[k].start, world.pairs[k].goal);
            if (expanded < 0)
                ++failures;
            else
                expansions += static_cast<uint64_t>(expanded);
        }
    }
    Report(state, searches, expansions, failures);
}
BENCHMARK(BM_GridAStar)->Name("nav/grid-astar")->Unit(benchmark::kMillisecond);

// Whole requests as a mover makes them, stepped by the graph until finished.
void Requests(benchmark::State& state, bool detours) {
    NavWorld& world = World();
    KVPathRegionGraph& graph = *world.map.graph;
    uint64_t expansions = 0, failures = 0, pieces = 0;
    for (auto _ : state) {
        for (const Pair& pair : world.pairs) {
            KVPathSearch* search = graph.RequestPath(pair.start, pair.goal, false, 0.3f, true, true, detours, nullptr, "bench");
            for (int frame = 0; frame < 100 && search->state != KVPathSearch::kFinished; ++frame) graph.Think(0.016f);
            expansions += search->GetExpansions();
            failures += search->failed;
            pieces += search->detourPieces.size();
            search->ReleaseReference();
            graph.Think(0.016f);
        }
    }
    Report(state, g_pairs, expansions, failures);
    state.counters["detour_pieces"] = static_cast<double>(pieces) / (static_cast<double>(state.iterations()) * g_pairs);
}
void BM_RequestFull(benchmark::State& state) { Requests(state, false); }
void BM_RequestDetour(benchmark::State& state) { Requests(state, true); }
BENCHMARK(BM_RequestFull)->Name("nav/request/full")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestDetour)->Name("nav/request/detour")->Unit(benchmark::kMillisecond);

// Point sets for the triangulations: 0 random in a square, 1 a wobbly closed
// outline walked in order (as a forest group's border points come).
std::vector<RV3Vector> TrianglePoints(int count, int layout) {
    Random random{static_cast<uint64_t>(count * 31 + layout)};
    std::vector<RV3Vector> points;
    for (int k = 0; k < count; ++k) {
        if (layout == 0) {
            points.emplace_back(static_cast<float>(random.Range(0.0, 100.0)), static_cast<float>(random.Range(0.0, 100.0)));
        } else {
            const double angle = 6.283185307179586 * k / count;
            const double radius = 50.0 * (1.0 + 0.3 * std::sin(5.0 * angle)) + random.Range(-1.0, 1.0);
            points.emplace_back(static_cast<float>(50.0 + radius * std::cos(angle)),
                                static_cast<float>(50.0 + radius * std::sin(angle)));
        }
    }
    return points;
}

void BM_TriangulateOurs(benchmark::State& state) {
    const std::vector<RV3Vector> input = TrianglePoints(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<int32_t> edges, triangles;
    std::size_t made = 0;
    for (auto _ : state) {
        std::vector<RV3Vector> points = input;
        TriangulatePoints(points, edges, triangles);
        made = triangles.size() / 3;
    }
    state.counters["triangles"] = static_cast<double>(made);
}
BENCHMARK(BM_TriangulateOurs)->Name("nav/triangulate/ours")->ArgNames({"points", "outline"})
    ->Args({100, 0})->Args({100, 1})->Args({1000, 0})->Args({1000, 1});

void BM_TriangulateCgal(benchmark::State& state) {
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    const std::vector<RV3Vector> input = TrianglePoints(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<Kernel::Point_2> points;
    for (const RV3Vector& p : input) points.emplace_back(p.x, p.y);
    std::size_t made = 0;
    for (auto _ : state) {
        CGAL::Delaunay_triangulation_2<Kernel> triangulation;
        triangulation.insert(points.begin(), points.end());
        made = triangulation.number_of_faces();
    }
    // Finite faces only; ours counts those touching its frame points too.
    state.counters["triangles"] = static_cast<double>(made);
}
BENCHMARK(BM_TriangulateCgal)->Name("nav/triangulate/cgal")->ArgNames({"points", "outline"})
    ->Args({100, 0})->Args({100, 1})->Args({1000, 0})->Args({1000, 1});

// The walks of the movers, the same list for every N (the first N of
// 4,000), every other one with a wall, water or a city in its straight way.
// Only walks the path finder finds a way for are taken: a request that fails
// (see nav/request/detour) would have its mover give up, not walk.
struct Walk {
    RV3Vector              from, to;
    std::vector<RV3Vector> line;  // the route found beforehand, for the floor
};

int g_refusedWalks = 0;

const std::vector<Walk>& Walks() {
    static const std::vector<Walk> walks = [] {
        NavWorld& world = World();
        KVPathRegionGraph& graph = *world.map.graph;
        std::vector<Walk> blocked, free;
        for (const Pair& pair : world.MakePairs(40000, 20.0, 100.0, 2)) {
            const bool straight = !world.map.game.IsSegmentBlocked(pair.start, pair.goal, pair.startRegion, KVPathRegion::kMoverLand);
            if ((straight ? free : blocked).size() >= 2000) continue;
            Walk walk{pair.start, pair.goal, {pair.start, pair.goal}};
            if (!straight) {
                KVPathSearch* search = graph.RequestPath(pair.start, pair.goal, false, 0.3f, true, true, true, nullptr, "walk");
                for (int frame = 0; frame < 100 && search->state != KVPathSearch::kFinished; ++frame) graph.Think(0.016f);
                walk.line.resize(1);
                for (const RV3PathSegment* s = search->segments.get(); s; s = s->GetNext()) walk.line.push_back(s->GetEnd());
                const bool found = !search->failed && walk.line.size() > 1;
                search->ReleaseReference();
                graph.Think(0.016f);
                if (!found) {
                    ++g_refusedWalks;
                    continue;
                }
            }
            (straight ? free : blocked).push_back(std::move(walk));
        }
        if (free.size() < 2000 || blocked.size() < 2000) throw std::logic_error("too few walks");
        std::vector<Walk> made;
        for (std::size_t k = 0; k < 2000; ++k) {
            made.push_back(std::move(blocked[k]));
            made.push_back(std::move(free[k]));
        }
        return made;
    }();
    return walks;
}

constexpr float kFrameDays = 0.01f;
constexpr float kSpeed = 60.0f;
constexpr int kWarmFrames = 200;

void BM_MoveMobile(benchmark::State& state) {
    NavWorld& world = World();
    const std::vector<Walk>& walks = Walks();
    KVGame& game = world.map.game;
    std::vector<std::unique_ptr<TestMover>> movers;
    for (int k = 0; k < state.range(0); ++k) {
        auto mover = std::make_unique<TestMover>(&world.app);
        mover->position = walks[k].from;
        mover->target = walks[k].to;
        mover->wantedSpeed = kSpeed;
        movers.push_back(std::move(mover));
    }
    std::vector<RV3Vector> origins;
    for (int k = 0; k < state.range(0); ++k) origins.push_back(walks[k].from);
    uint64_t arrivals = 0, failures = 0, searching = 0;
    const auto frame = [&] {
        for (auto& mover : movers) mover->StampTime();
        game.StepWorld(KVFrameStep::ClockOnly(kFrameDays * game.GetTuning().msecInDay));
        world.map.graph->Think(16.0f);
        for (std::size_t k = 0; k < movers.size(); ++k) {
            TestMover& mover = *movers[k];
            mover.Think();
            // Walks back and forth, so the searches keep coming; a mover
            // told its way cannot be found turns back as well.
            if (!mover.failures.empty()) {
                mover.failures.clear();
                std::swap(origins[k], mover.target);
                ++failures;
            } else if (mover.position.DistanceSquared(mover.target) <= 0.01f) {
                std::swap(origins[k], mover.target);
                ++arrivals;
            }
        }
    };
    for (int k = 0; k < kWarmFrames; ++k) frame();
    arrivals = failures = 0;
    for (auto _ : state) {
        frame();
        searching += world.map.graph->GetSearches().size();
    }
    state.counters["per_mover"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    const double frames = static_cast<double>(state.iterations());
    state.counters["arrivals_per_frame"] = static_cast<double>(arrivals) / frames;
    state.counters["failures_per_frame"] = static_cast<double>(failures) / frames;
    state.counters["refused_walks"] = g_refusedWalks;
    state.counters["searches_held"] = static_cast<double>(searching) / frames;
    movers.clear();
    world.map.graph->Think(16.0f);
}
// A fixed number of frames after the warm ones: a frame of 4,000 movers takes a large part of a second.
BENCHMARK(BM_MoveMobile)->Name("move/mobile")->Arg(100)->Arg(1000)->Arg(4000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The same walks' points moved along their lines at the movers' speed.
void BM_MoveFloor(benchmark::State& state) {
    const std::vector<Walk>& walks = Walks();
    struct Point {
        const std::vector<RV3Vector>* line;
        std::size_t                   leg = 0;
        float                         along = 0.0f;
        int                           direction = 1;
        RV3Vector                     position;
    };
    std::vector<Point> points;
    for (int k = 0; k < state.range(0); ++k) points.push_back({&walks[k].line, 0, 0.0f, 1, walks[k].from});
    const float step = kSpeed * kFrameDays;
    const auto frame = [&] {
        for (Point& p : points) {
            const std::vector<RV3Vector>& line = *p.line;
            float left = step;
            while (left > 0.0f) {
                const std::size_t from = p.direction > 0 ? p.leg : line.size() - 1 - p.leg;
                const std::size_t to = p.direction > 0 ? from + 1 : from - 1;
                const float length = line[from].Distance(line[to]);
                if (p.along + left < length) {
                    p.along += left;
                    p.position = line[from] + (line[to] - line[from]) * (p.along / length);
                    break;
                }
                left -= length - p.along;
                p.along = 0.0f;
                if (++p.leg + 1 >= line.size()) {
                    p.leg = 0;
                    p.direction = -p.direction;
                    p.position = line[to];
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(points.data());
    };
    for (int k = 0; k < kWarmFrames; ++k) frame();
    for (auto _ : state) frame();
    state.counters["per_mover"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveFloor)->Name("move/floor")->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--pairs") == 0)
            g_pairs = std::max(1, std::atoi(argv[++i]));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
