#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TerrainTestSupport.h"

namespace {

using P = RV3EntityTerrainPatch;

struct Point {
    uint32_t i, j;
};

// One leaf edge in map-wide vertex coordinates, with the link that should cross it.
struct EdgeSide {
    RV3TerrainTriNode* leaf;
    RV3TerrainTriNode* link;
    const P*           patch;
    Point              a, b;  // patch-local ends
};

using SegmentKey = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

// Walks every leaf of a patch with its corners, as the emission does.
void CollectLeafEdges(RV3TerrainTriNode* n, Point l, Point r, Point a, const P& patch, uint32_t w, uint32_t h,
                      std::map<SegmentKey, std::vector<EdgeSide>>& edges) {
    if (n->leftChild && n->rightChild) {
        const Point c{(l.i + r.i) >> 1, (l.j + r.j) >> 1};
        CollectLeafEdges(n->leftChild, a, l, c, patch, w, h, edges);
        CollectLeafEdges(n->rightChild, r, a, c, patch, w, h, edges);
        return;
    }
    const struct {
        Point              from, to;
        RV3TerrainTriNode* link;
    } sides[3] = {{l, a, n->leftNeighbour}, {a, r, n->rightNeighbour}, {l, r, n->baseNeighbour}};
    for (const auto& side : sides) {
        uint32_t x0 = patch.column * (w - 1) + side.from.i, y0 = patch.row * (h - 1) + side.from.j;
        uint32_t x1 = patch.column * (w - 1) + side.to.i, y1 = patch.row * (h - 1) + side.to.j;
        if (std::tie(x1, y1) < std::tie(x0, y0)) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        edges[{x0, y0, x1, y1}].push_back({n, side.link, &patch, side.from, side.to});
    }
}

// The patch across the border an edge lies on, or null for an interior edge; missing
// tells whether the edge lies on a border with no patch behind it.
const P* PatchAcross(const EdgeSide& e, uint32_t w, uint32_t h, bool& onBorder) {
    struct Border {
        bool on;
        int  slot;
    };
    const Border borders[4] = {{e.a.i == 0 && e.b.i == 0, P::kPrevColumn},
                               {e.a.j == 0 && e.b.j == 0, P::kPrevRow},
                               {e.a.i == w - 1 && e.b.i == w - 1, P::kNextColumn},
                               {e.a.j == h - 1 && e.b.j == h - 1, P::kNextRow}};
    onBorder = false;
    for (const Border& border : borders)
        if (border.on) {
            onBorder = true;
            return e.patch->neighbours[border.slot];
        }
    return nullptr;
}

// Every leaf edge of the grid must be met by exactly one leaf on the other side with
// the same end points, and the two must link to each other; an edge met by no one must
// lie on the grid's outer border. A T-junction shows as a lone edge inside the grid.
std::vector<std::string> FindCracks(const TerrainGrid& grid) {
    const uint32_t w = grid.engine.samplesX, h = grid.engine.samplesY;
    std::map<SegmentKey, std::vector<EdgeSide>> edges;
    for (const auto& entry : grid.engine.patches) {
        P& patch = *entry.second;
        CollectLeafEdges(&patch.rootA, {0, h - 1}, {w - 1, 0}, {0, 0}, patch, w, h, edges);
        CollectLeafEdges(&patch.rootB, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, patch, w, h, edges);
    }
    std::vector<std::string> problems;
    auto report = [&](const SegmentKey& key, const char* what) {
        std::ostringstream text;
        text << what << " at (" << std::get<0>(key) << "," << std::get<1>(key) << ")-(" << std::get<2>(key) << ","
             << std::get<3>(key) << ")";
        problems.push_back(text.str());
    };
    for (const auto& [key, sides] : edges) {
        if (sides.size() == 2) {
            if (sides[0].link != sides[1].leaf || sides[1].link != sides[0].leaf) report(key, "unlinked pair");
        } else if (sides.size() == 1) {
            bool onBorder = false;
            if (PatchAcross(sides[0], w, h, onBorder) || !onBorder) report(key, "lone edge");
        } else {
            report(key, "edge shared by more than two leaves");
        }
    }
    return problems;
}

// Every node of the patch's trees, roots included.
void CollectNodes(RV3TerrainTriNode* n, std::vector<RV3TerrainTriNode*>& out) {
    out.push_back(n);
    if (n->leftChild) CollectNodes(n->leftChild, out);
    if (n->rightChild) CollectNodes(n->rightChild, out);
}

// Links of other patches' nodes that lead into the given patch.
uint32_t LinksInto(const TerrainGrid& grid, const P& target) {
    uint32_t links = 0;
    for (const auto& entry : grid.engine.patches) {
        if (entry.second == &target) continue;
        std::vector<RV3TerrainTriNode*> nodes;
        CollectNodes(&entry.second->rootA, nodes);
        CollectNodes(&entry.second->rootB, nodes);
        for (RV3TerrainTriNode* n : nodes)
            for (RV3TerrainTriNode* link : {n->leftNeighbour, n->rightNeighbour, n->baseNeighbour})
                if (link && link->owner == &target) ++links;
    }
    return links;
}

// Rough ground in some patches, flat in others, texture patches of random discs, and
// thresholds from "split at any deviation" to "split only where forced": borders between
// coarse and fine trees in every direction.
struct RandomTerrain {
    explicit RandomTerrain(uint32_t seed) : random(seed) {}

    TerrainGrid::HeightFn Heights() {
        const int32_t amplitude = std::uniform_int_distribution<int32_t>(0, 3)(random) * 300;
        const uint32_t salt = random();
        return [amplitude, salt](uint32_t c, uint32_t r, uint32_t i, uint32_t j) -> int32_t {
            if (amplitude == 0) return 0;
            uint32_t x = (c * 7919u + i) * 2654435761u ^ (r * 104729u + j) * 40503u ^ salt;
            x ^= x >> 13;
            x *= 0x5bd1e995u;
            x ^= x >> 15;
            return static_cast<int32_t>(x % (2 * amplitude + 1)) - amplitude;
        };
    }

    TerrainGrid::SplatFn Splat(uint32_t w) {
        const int32_t ci = std::uniform_int_distribution<int32_t>(0, w - 1)(random);
        const int32_t cj = std::uniform_int_distribution<int32_t>(0, w - 1)(random);
        const int32_t radius = std::uniform_int_distribution<int32_t>(0, w / 2)(random);
        const uint8_t texture = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 3)(random));
        return [=](uint32_t, uint32_t, uint32_t i, uint32_t j) -> uint8_t {
            const int32_t di = int32_t(i) - ci, dj = int32_t(j) - cj;
            return di * di + dj * dj <= radius * radius ? texture : 0;
        };
    }

    uint32_t Threshold() {
        static constexpr uint32_t kThresholds[] = {1, 8, 64, 255, 256};
        return kThresholds[std::uniform_int_distribution<int>(0, 4)(random)];
    }

    bool Coin() { return std::uniform_int_distribution<int>(0, 1)(random) == 1; }

    std::mt19937 random;
};

// Adds the patch with linking, tessellated either before it joins the grid (its own
// trees already split) or afterwards (splits forced into the neighbours).
P& AddTessellated(TerrainGrid& grid, RandomTerrain& terrain, uint32_t column, uint32_t row) {
    RV3EntityTerrainPatchType& type =
        grid.MakeType(column, row, terrain.Heights(), terrain.Splat(grid.engine.samplesX));
    auto* patch = static_cast<P*>(type.CreateInstance().release());
    const uint32_t threshold = terrain.Threshold();
    if (terrain.Coin()) {
        patch->Reset(false);
        patch->varianceThreshold = threshold;
        patch->Tessellate();
        grid.engine.AddPatch(column, row, patch, true);
        patch->varianceThreshold = threshold;  // adding sets the engine's default
    } else {
        grid.engine.AddPatch(column, row, patch, true);
        patch->varianceThreshold = threshold;
        patch->Tessellate();
    }
    return *patch;
}

void FillGrid(TerrainGrid& grid, RandomTerrain& terrain, uint32_t columns, uint32_t rows) {
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) order.emplace_back(c, r);
    std::shuffle(order.begin(), order.end(), terrain.random);
    for (const auto& [c, r] : order) {
        AddTessellated(grid, terrain, c, r);
        const std::vector<std::string> problems = FindCracks(grid);
        ASSERT_TRUE(problems.empty()) << "after adding (" << c << "," << r << "): " << problems.size()
                                      << " problems, first: " << problems.front();
    }
}

}  // namespace

// Patches join the grid in random order next to already tessellated neighbours; after
// every addition each border leaf edge meets a matching, linked leaf across the border.
TEST(terrainTess_stitch, StitchedGridsHaveNoTJunctions) {
    struct Case {
        uint32_t samples, columns, rows, seed;
    };
    const Case cases[] = {{17, 3, 3, 1}, {17, 3, 3, 2}, {17, 4, 2, 3}, {33, 3, 3, 4}, {65, 2, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, seed " << c.seed);
        TerrainGrid grid(c.samples);
        RandomTerrain terrain(c.seed);
        FillGrid(grid, terrain, c.columns, c.rows);
    }
}

// A fully refined default patch forces its flat neighbours to split along the shared
// borders, marking them dirty, and the result stays crack-free.
TEST(terrainTess_stitch, ForcedSplitsCrossIntoNeighboursAndMarkThemDirty) {
    TerrainGrid grid(65);
    P& left = grid.AddPatch(0, 0, true);
    P& below = grid.AddPatch(1, 1, true);
    P& rough = grid.AddPatch(1, 0, true);
    left.Tessellate();
    below.Tessellate();
    left.dirty = below.dirty = 0;

    RV3EntityTerrainPatchType& type = *rough.GetPatchType();
    type.variance = std::make_unique<uint8_t[]>(65 * 65);
    std::memset(type.variance.get(), 255, 65 * 65);
    rough.Tessellate();

    EXPECT_EQ(left.dirty, 1);
    EXPECT_EQ(below.dirty, 1);
    EXPECT_NE(left.rootB.leftChild, nullptr);
    EXPECT_NE(below.rootA.leftChild, nullptr);
    const std::vector<std::string> problems = FindCracks(grid);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
}

// Resetting one patch of a tessellated terrain leaves no neighbour pointing into it,
// while its own roots point at the neighbours' facing roots again.
TEST(terrainTess_reset, ResetWithUnlinkingLeavesNoLinksIntoThePatch) {
    TerrainGrid grid(17);
    RandomTerrain terrain(11);
    FillGrid(grid, terrain, 3, 3);
    P& centre = *grid.engine.GetPatch(1, 1);
    ASSERT_GT(LinksInto(grid, centre), 0u);
    centre.visible = 1;
    centre.dirty = 0;

    centre.Reset(true);

    EXPECT_EQ(LinksInto(grid, centre), 0u);
    EXPECT_EQ(centre.rootA.leftChild, nullptr);
    EXPECT_EQ(centre.rootB.rightChild, nullptr);
    EXPECT_EQ(centre.rootA.baseNeighbour, &centre.rootB);
    EXPECT_EQ(centre.rootB.baseNeighbour, &centre.rootA);
    EXPECT_EQ(centre.rootA.leftNeighbour, &grid.engine.GetPatch(0, 1)->rootB);
    EXPECT_EQ(centre.rootA.rightNeighbour, &grid.engine.GetPatch(1, 0)->rootB);
    EXPECT_EQ(centre.rootB.leftNeighbour, &grid.engine.GetPatch(2, 1)->rootA);
    EXPECT_EQ(centre.rootB.rightNeighbour, &grid.engine.GetPatch(1, 2)->rootA);
    EXPECT_EQ(centre.visible, 0);
    EXPECT_EQ(centre.dirty, 1);
}

// Re-tessellating a patch reset on its own must not reach into the neighbours: their
// trees no longer link back, so no split may be forced or redirected into them.
TEST(terrainTess_reset, RetessellatingAResetPatchLeavesTheNeighboursTreesAlone) {
    TerrainGrid grid(17);
    RandomTerrain terrain(13);
    FillGrid(grid, terrain, 3, 3);
    P& centre = *grid.engine.GetPatch(1, 1);
    centre.Reset(true);

    using Links = std::vector<std::vector<RV3TerrainTriNode*>>;
    const auto snapshot = [&] {
        Links links;
        for (const auto& entry : grid.engine.patches) {
            if (entry.second == &centre) continue;
            std::vector<RV3TerrainTriNode*> nodes;
            CollectNodes(&entry.second->rootA, nodes);
            CollectNodes(&entry.second->rootB, nodes);
            for (RV3TerrainTriNode* n : nodes)
                links.push_back({n, n->leftChild, n->rightChild, n->leftNeighbour, n->rightNeighbour,
                                 n->baseNeighbour});
        }
        return links;
    };
    const Links before = snapshot();
    centre.varianceThreshold = 0;
    centre.Tessellate();

    EXPECT_NE(centre.rootA.leftChild, nullptr);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(LinksInto(grid, centre), 0u);
}

// Detach cuts the patch out of the grid's links in both directions and frees its trees.
TEST(terrainTess_reset, DetachUnlinksAllFourNeighbours) {
    TerrainGrid grid(17);
    RandomTerrain terrain(12);
    FillGrid(grid, terrain, 3, 3);
    P& centre = *grid.engine.GetPatch(1, 1);

    centre.Detach();

    EXPECT_EQ(LinksInto(grid, centre), 0u);
    for (P* n : centre.neighbours) EXPECT_EQ(n, nullptr);
    EXPECT_EQ(grid.engine.GetPatch(0, 1)->neighbours[P::kNextColumn], nullptr);
    EXPECT_EQ(grid.engine.GetPatch(2, 1)->neighbours[P::kPrevColumn], nullptr);
    EXPECT_EQ(grid.engine.GetPatch(1, 0)->neighbours[P::kNextRow], nullptr);
    EXPECT_EQ(grid.engine.GetPatch(1, 2)->neighbours[P::kPrevRow], nullptr);
    EXPECT_EQ(centre.rootA.leftChild, nullptr);
    EXPECT_EQ(centre.rootB.leftChild, nullptr);
}

// Nodes go back to the pool and come out again last in, first out: re-tessellating
// after a reset takes nothing new from the heap.
TEST(terrainTess_pool, RetessellationReusesPooledNodes) {
    RV3TerrainTriNode* first = TakeTriangleNode();
    RV3TerrainTriNode* second = TakeTriangleNode();
    ReturnTriangleNode(first);
    ReturnTriangleNode(second);
    EXPECT_EQ(TakeTriangleNode(), second);
    EXPECT_EQ(TakeTriangleNode(), first);
    ReturnTriangleNode(first);
    ReturnTriangleNode(second);

    TerrainGrid grid(33);
    RandomTerrain terrain(21);
    FillGrid(grid, terrain, 2, 2);
    for (auto& entry : grid.engine.patches) entry.second->Reset(false);
    const uint32_t taken = GetTriangleNodeCount();
    for (auto& entry : grid.engine.patches) entry.second->Tessellate();
    EXPECT_EQ(GetTriangleNodeCount(), taken);
    EXPECT_EQ(FindCracks(grid), std::vector<std::string>{});
}
