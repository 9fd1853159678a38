// The game session's spatial queries against boost::geometry's R-tree
// (quadratic, 16 entries a node):
// - the rectangle quad tree of the object indexes: inserting 10,000 random
//   rectangles into a map-sized root and querying 4,096 view-sized
//   rectangles; the quad tree hands back whole nodes without comparing the
//   entries' own rectangles, so "found" (elements per query) shows how much
//   wider its answer is than the R-tree's exact one;
// - the path-region lookups on a generated map of 64 x 64 world patches,
//   each cut into 1, 10 or 50 strip regions linked to their neighbours:
//   FindPathRegionAt for 4,096 random points against an R-tree point lookup
//   of the same polygons (box candidates, then the polygon test), and
//   IsSegmentBlocked for 4,096 segments each crossing 1, 10 or 50 regions
//   against an R-tree query of the same segment (the regions it touches).

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3QuadTree.h"

namespace {

namespace bg  = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint   = bg::model::point<float, 2, bg::cs::cartesian>;
using BoostBox     = bg::model::box<BoostPoint>;
using BoostSegment = bg::model::segment<BoostPoint>;

constexpr int kRectangles = 10000;
constexpr int kQueries    = 4096;

// The quad tree's element: nothing is culled.
struct BenchObject {
    int  id = 0;
    bool IsOutsideFrustum(const RV3Vector3D*, uint32_t) const { return false; }
};

// The three lists are filled once and then only read. Entry i of boxes is the rectangle of
// objects[i], and the R-tree stores that same i where the quad tree stores the object's address.
struct Rectangles {
    std::vector<BenchObject> objects;
    std::vector<BoostBox>    boxes;   // object rectangles
    std::vector<BoostBox>    views;   // query rectangles
};

// Made on the first call and kept for the life of the process, with a fixed seed, so both trees
// get the same rectangles and views and the making stays outside the timed loops. Objects must not
// be resized later, as the quad tree is given the addresses of its elements.
const Rectangles& RandomRectangles() {
    static const Rectangles made = [] {
        Rectangles r;
        std::mt19937 random(33);
        // The ranges keep everything within the 2000 by 2000 root that FillQuadTree sets: an
        // object starts at 1980 at most and is up to 20 long, a view starts at 1900 at most and is
        // 100 long.
        std::uniform_real_distribution<float> place(0.0f, 1980.0f), size(1.0f, 20.0f), view(0.0f, 1900.0f);
        r.objects.resize(kRectangles);
        for (int i = 0; i < kRectangles; ++i) {
            r.objects[i].id = i;
            const float x = place(random), y = place(random);
            r.boxes.emplace_back(BoostPoint(x, y), BoostPoint(x + size(random), y + size(random)));
        }
        for (int i = 0; i < kQueries; ++i) {
            const float x = view(random), y = view(random);
            r.views.emplace_back(BoostPoint(x, y), BoostPoint(x + 100.0f, y + 100.0f));
        }
        return r;
    }();
    return made;
}

// Reset comes first because it gives the tree the bounds the rectangles are inserted into. The
// const_cast is there because Insert takes a pointer to a mutable element while the shared
// rectangles are const.
void FillQuadTree(RV3QuadTree<BenchObject>& tree, const Rectangles& r) {
    tree.Reset(0.0f, 0.0f, 2000.0f, 2000.0f);
    for (int i = 0; i < kRectangles; ++i) {
        const BoostBox& b = r.boxes[i];
        tree.Insert(b.min_corner().get<0>(), b.min_corner().get<1>(), b.max_corner().get<0>(), b.max_corner().get<1>(),
                    const_cast<BenchObject*>(&r.objects[i]));
    }
}

using ObjectRtree = bgi::rtree<std::pair<BoostBox, int>, bgi::quadratic<16>>;

// Inserts one entry at a time, as FillQuadTree does. Handing the whole range to the R-tree's
// constructor would use its packing algorithm and measure a different kind of build.
void FillRtree(ObjectRtree& tree, const Rectangles& r) {
    for (int i = 0; i < kRectangles; ++i) tree.insert(std::make_pair(r.boxes[i], i));
}

void BM_QuadTreeInsert(benchmark::State& state) {
    const Rectangles& r = RandomRectangles();
    for (auto _ : state) {
        // The tree is made inside the loop, so each iteration starts empty, and its construction
        // and destruction count in the time. The R-tree's insertion is timed the same way.
        RV3QuadTree<BenchObject> tree;
        FillQuadTree(tree, r);
        benchmark::DoNotOptimize(tree.GetChild(0));
    }
    state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_QuadTreeInsert)->Unit(benchmark::kMillisecond);

void BM_RtreeInsert(benchmark::State& state) {
    const Rectangles& r = RandomRectangles();
    for (auto _ : state) {
        ObjectRtree tree;
        FillRtree(tree, r);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RtreeInsert)->Unit(benchmark::kMillisecond);

void BM_QuadTreeQuery(benchmark::State& state) {
    const Rectangles& r = RandomRectangles();
    RV3QuadTree<BenchObject> tree;
    FillQuadTree(tree, r);
    // Room for each object once, allocated before timing starts, so the result buffer costs the
    // queries nothing.
    std::vector<BenchObject*> found(kRectangles);
    int64_t total = 0;
    for (auto _ : state) {
        for (const BoostBox& v : r.views) {
            // Out and capacity are set afresh for each view, so each answer is written from the
            // start of the buffer with the full room available, over the one before.
            BenchObject** out = found.data();
            uint32_t capacity = kRectangles;
            total += tree.Query(v.min_corner().get<0>(), v.min_corner().get<1>(), v.max_corner().get<0>(),
                                v.max_corner().get<1>(), nullptr, 0, out, capacity);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    // Elements per single query: the total is divided by iterations times 4,096, so the figure
    // does not depend on how many iterations the library chose.
    state.counters["found"] = double(total) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_QuadTreeQuery);

void BM_RtreeQuery(benchmark::State& state) {
    const Rectangles& r = RandomRectangles();
    ObjectRtree tree;
    FillRtree(tree, r);
    std::vector<std::pair<BoostBox, int>> found;
    int64_t total = 0;
    for (auto _ : state) {
        for (const BoostBox& v : r.views) {
            // Clearing keeps the vector's capacity, so once it has grown to the largest answer the
            // queries no longer allocate, much like the fixed buffer on the quad tree's side.
            found.clear();
            tree.query(bgi::intersects(v), std::back_inserter(found));
            total += int64_t(found.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["found"] = double(total) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_RtreeQuery);

// A map of 64 x 64 world patches (33 samples 0.36 apart), each cut into n
// strips along x; strips are linked to the strips beside, above and below.
constexpr uint32_t kPatches = 64;
constexpr uint32_t kSamples = 33;
constexpr float kSpacing    = 0.36f;
// 33 samples bound 32 intervals, so a patch is 32 * 0.36 = 11.52 wide and the map 64 * 11.52 =
// 737.28.
constexpr float kPatchSize  = (kSamples - 1) * kSpacing;

using RegionRtree = bgi::rtree<std::pair<BoostBox, KVPathRegion*>, bgi::quadratic<16>>;

// Builds the same regions twice over: in the game's own index and in an R-tree of their boxes.
// Members are destroyed in reverse order, so the R-tree's plain pointers go before the game that
// was given the regions, and the patch types go last.
struct RegionMap {
    std::vector<std::unique_ptr<KVWorldPatchType>> types;  // outlive the game's terrain
    KVGame                                         game;
    RegionRtree                                    rtree;
    uint32_t                                       perPatch = 1;

    explicit RegionMap(uint32_t n) : perPatch(n) {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->samplesX = terrain->samplesY = kSamples;
        terrain->spacing = kSpacing;
        // The terrain must be set before the first AddPatch, which reads it back through the game
        // and adds the patch to it.
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        const uint32_t columns = kPatches * n;  // strips across the map
        std::vector<KVPathRegion*> grid(columns * kPatches);
        const float width = kPatchSize / float(n);
        for (uint32_t row = 0; row < kPatches; ++row)
            for (uint32_t column = 0; column < kPatches; ++column) {
                KVWorldPatch& patch = AddPatch(column, row);
                for (uint32_t k = 0; k < n; ++k) {
                    // Strips are numbered across the whole map, not within a patch. With n = 10,
                    // patch column 2 and k = 3 give strip 23, from x 23 * 1.152 = 26.496 to
                    // 27.648; in row 1 its place in the grid, and its number, is 640 + 23 = 663.
                    const uint32_t strip = column * n + k;
                    // Both ends are multiplied out from the strip number instead of summed up, so
                    // one strip's x1 is exactly the next one's x0 and no gap opens between them.
                    const float x0 = float(strip) * width, x1 = float(strip + 1) * width;
                    const float z0 = float(row) * kPatchSize, z1 = float(row + 1) * kPatchSize;
                    auto region = std::make_unique<KVPathRegion>(nullptr, int32_t(row * columns + strip));
                    region->SetFlags(KVPathRegion::kLand);
                    // The corner order fixes the edge numbers used for linking below: edge 0 lies
                    // along z0, edge 1 along x1, edge 2 along z1 and edge 3 along x0. Changing one
                    // without the other would link strips through the wrong sides.
                    region->SetOutline({RV3Vector(x0, z0), RV3Vector(x1, z0), RV3Vector(x1, z1), RV3Vector(x0, z1)});
                    region->SetCentre(RV3Vector((x0 + x1) * 0.5f, (z0 + z1) * 0.5f));
                    patch.pathRegions.push_back(region.get());
                    grid[row * columns + strip] = region.get();
                    rtree.insert(std::make_pair(BoostBox(BoostPoint(x0, z0), BoostPoint(x1, z1)), region.get()));
                    // The move comes last because it empties the local pointer; the patch, the
                    // grid and the R-tree take their plain pointers before it.
                    game.GetRegionIndex().AddPathRegion(std::move(region));
                }
            }
        // Linking needs a second pass, since the strips to the right and in the next row do not
        // exist yet while a strip is being made. Neighbours are found across patch borders too,
        // and edges on the rim of the map are given none.
        for (uint32_t row = 0; row < kPatches; ++row)
            for (uint32_t strip = 0; strip < columns; ++strip) {
                KVPathRegion& region = *grid[row * columns + strip];
                if (row > 0) region.GetEdge(0)->neighbour = grid[(row - 1) * columns + strip];
                if (strip + 1 < columns) region.GetEdge(1)->neighbour = grid[row * columns + strip + 1];
                if (row + 1 < kPatches) region.GetEdge(2)->neighbour = grid[(row + 1) * columns + strip];
                if (strip > 0) region.GetEdge(3)->neighbour = grid[row * columns + strip - 1];
            }
    }

    // The type gets its engine before it makes the instance, and is kept in types so that it
    // outlives this call. The patch is then entered in two places, the terrain's grid and the
    // region index's map, under the same column and row.
    KVWorldPatch& AddPatch(uint32_t column, uint32_t row) {
        auto type = std::make_unique<KVWorldPatchType>(nullptr, nullptr);
        type->engine = game.GetTerrain();
        auto* patch = static_cast<KVWorldPatch*>(type->CreateInstance().release());
        types.push_back(std::move(type));
        patch->gridX = uint16_t(column);
        patch->gridZ = uint16_t(row);
        game.GetTerrain()->AddPatch(column, row, patch, false);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, row)] = patch;
        return *patch;
    }
};

// Building is costly, with 64 * 64 * 50 = 204,800 regions at 50 a patch, and the library may call
// a benchmark function several times to settle its iteration count. So each map is made once per
// strip count and shared by the benchmarks that ask for it.
RegionMap& MapWith(uint32_t perPatch) {
    static std::map<uint32_t, std::unique_ptr<RegionMap>> maps;
    auto& map = maps[perPatch];
    if (!map) map = std::make_unique<RegionMap>(perPatch);
    return *map;
}

// The seed is fixed, so two benchmarks that pass the same limit get the same points. The limit
// holds for both coordinates, and the lower bound keeps points off the map's edge at 0.
std::vector<RV3Vector> RandomPoints(float limit) {
    std::mt19937 random(65);
    std::uniform_real_distribution<float> coordinate(0.01f, limit);
    std::vector<RV3Vector> points;
    for (int i = 0; i < kQueries; ++i) points.emplace_back(coordinate(random), coordinate(random));
    return points;
}

// Segments along x from a random point across n strip regions, kept inside the map.
std::vector<std::pair<RV3Vector, RV3Vector>> RandomSegments(uint32_t n) {
    const float width = kPatchSize / float(n);
    // With n = 10 a strip is 1.152 wide and the length 9.5 strips. The end is drawn back by a
    // quarter strip, so a segment runs 9.25 strips from a strip's middle and stops three quarters
    // into the tenth, clear of any edge. With n = 1 it runs a quarter strip and crosses none.
    const float length = (float(n) - 0.5f) * width;
    std::vector<std::pair<RV3Vector, RV3Vector>> segments;
    for (const RV3Vector& p : RandomPoints(kPatches * kPatchSize - length - 1.0f)) {
        // From the middle of a strip, so that the walk crosses exactly n - 1 edges.
        const float x = (std::floor(p.x / width) + 0.5f) * width;
        segments.emplace_back(RV3Vector(x, p.y), RV3Vector(x + length - 0.25f * width, p.y));
    }
    return segments;
}

void BM_FindPathRegionAt(benchmark::State& state) {
    RegionMap& map = MapWith(uint32_t(state.range(0)));
    const std::vector<RV3Vector> points = RandomPoints(kPatches * kPatchSize - 0.01f);
    int64_t found = 0;
    for (auto _ : state)
        for (const RV3Vector& p : points) found += map.game.FindPathRegionAt(p) != nullptr;
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["found"] = double(found) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_FindPathRegionAt)->Arg(1)->Arg(10)->Arg(50);

void BM_RtreePointLookup(benchmark::State& state) {
    RegionMap& map = MapWith(uint32_t(state.range(0)));
    const std::vector<RV3Vector> points = RandomPoints(kPatches * kPatchSize - 0.01f);
    std::vector<std::pair<BoostBox, KVPathRegion*>> candidates;
    int64_t found = 0;
    for (auto _ : state)
        for (const RV3Vector& p : points) {
            candidates.clear();
            map.rtree.query(bgi::intersects(BoostPoint(p.x, p.y)), std::back_inserter(candidates));
            // A point on a shared border falls in more than one box, so there can be several
            // candidates. Stopping at the first polygon that contains the point counts it once and
            // matches a lookup that returns a single region.
            for (const auto& candidate : candidates)
                if (candidate.second->Contains(p)) {
                    ++found;
                    break;
                }
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["found"] = double(found) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_RtreePointLookup)->Arg(1)->Arg(10)->Arg(50);

void BM_IsSegmentBlocked(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    RegionMap& map = MapWith(n);
    const auto segments = RandomSegments(n);
    int64_t blocked = 0;
    // The segments were made for this same n, so they match the map's strip width; another n would
    // change how many regions each one crosses.
    for (auto _ : state)
        for (const auto& [from, to] : segments)
            blocked += map.game.IsSegmentBlocked(from, to, nullptr, KVPathRegion::kMoverLand);
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["blocked"] = double(blocked) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_IsSegmentBlocked)->Arg(1)->Arg(10)->Arg(50);

void BM_RtreeSegmentQuery(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    RegionMap& map = MapWith(n);
    const auto segments = RandomSegments(n);
    std::vector<std::pair<BoostBox, KVPathRegion*>> touched;
    int64_t total = 0;
    for (auto _ : state)
        for (const auto& [from, to] : segments) {
            touched.clear();
            map.rtree.query(bgi::intersects(BoostSegment(BoostPoint(from.x, from.y), BoostPoint(to.x, to.y))),
                            std::back_inserter(touched));
            // The strips are rectangles, so their boxes are their exact outlines and no polygon
            // test is needed. A segment inside one row touches n boxes, which the counter should
            // show.
            total += int64_t(touched.size());
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["touched"] = double(total) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_RtreeSegmentQuery)->Arg(1)->Arg(10)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
