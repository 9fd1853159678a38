#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "MapDescription.h"
#include "NavBuilder.h"
#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

using kvtest::NavMap;

// A corridor two cells high: a forest of 4 cells spanning it, a wall (a
// hole) in the top row, then an L of 3 forest cells spanning it again
// ("..FF. .FF..." over "..FF...F...."). navquery shows the same map.
const KVMapFile::Contents& TwoForests() {
    static const KVMapFile::Contents contents = [] {
        std::ifstream in(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "maps" / "two-forests.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mapdesc::MapDescription description;
        std::string error;
        if (!mapdesc::ParseMapDescription(text, description, error)) throw std::runtime_error(error);
        return std::move(description.contents);
    }();
    return contents;
}

KVPathSearch* Detoured(NavMap& map, RV3Vector start, RV3Vector goal) {
    KVPathSearch* search = map.graph->RequestPath(start, goal, false, 0.3f, true, true, true, nullptr, "detour");
    for (int frame = 0; frame < 10 && search->state != KVPathSearch::kFinished; ++frame) map.graph->Think(0.016f);
    return search;
}

bool InUnion(const NavMap& map, const RV3Vector& p) { return map.game.FindPathRegionAt(p) != nullptr; }

TEST(ForestDetour, ARouteAcrossBothGroupsRunsThroughTheirMeshes) {
    // Avoiding forests keeps each group to its forest and the land beside
    // it; otherwise every region of the route would join one group.
    NavMap map(TwoForests());
    KVSettings settings;
    settings.AvoidForestPaths = true;
    map.game.SetSettings(&settings);
    KVPathSearch* search = map.graph->RequestPath({0.5f, 0.5f}, {11.5f, 0.5f}, false, 0.3f, true, true, true,
                                                  nullptr, "detour");
    map.graph->Think(0.016f);
    ASSERT_EQ(search->state, 11) << "waits for its sub-searches";
    for (const auto& piece : search->detourPieces) {
        ASSERT_NE(piece->subSearch, nullptr);
        EXPECT_EQ(piece->subSearch->state, KVPathSearch::kFinished) << "stepped in the same walk";
    }
    map.graph->Think(0.016f);
    ASSERT_EQ(search->state, KVPathSearch::kFinished);
    ASSERT_FALSE(search->failed);
    ASSERT_EQ(search->detourPieces.size(), 2u);
    for (const auto& piece : search->detourPieces) {
        EXPECT_NE(piece->entryEdge, nullptr);
        EXPECT_NE(piece->exitEdge, nullptr);
        int inMesh = 0;
        for (const KVPathRegionEdge* portal : search->portals)
            for (const auto& region : piece->mesh) inMesh += portal->region == region.get();
        EXPECT_GT(inMesh, 0);
        // The mesh keeps nothing outside its group, the L's concave corner included.
        for (const auto& region : piece->mesh) {
            bool inside = false;
            for (const KVPathRegion* group : piece->regions) inside |= group->Contains(region->GetCentre());
            EXPECT_TRUE(inside);
        }
    }
    ASSERT_NE(search->segments, nullptr);
    const float total = search->segments->LengthToEnd();
    for (float d = 0.0f; d <= total; d += 0.1f) {
        RV3Vector p;
        search->segments->PositionAtDistance(d, p);
        EXPECT_TRUE(InUnion(map, p)) << "at " << d << ": " << p.x << ", " << p.y;
    }
    RV3Vector end;
    search->segments->GetEndPoint(end);
    EXPECT_EQ(end, RV3Vector(11.5f, 0.5f));
    search->ReleaseReference();
    map.graph->Think(0.016f);
    EXPECT_TRUE(map.graph->GetSearches().empty());
    map.game.SetSettings(nullptr);
}

TEST(ForestDetour, PiecesStartAndEndInsideAGroupWithoutTheirEdge) {
    NavMap map(TwoForests());
    KVPathSearch* fromInside = Detoured(map, {2.5f, 0.5f}, {5.5f, 0.5f});
    EXPECT_FALSE(fromInside->failed);
    ASSERT_EQ(fromInside->detourPieces.size(), 1u);
    EXPECT_EQ(fromInside->detourPieces.front()->entryEdge, nullptr);
    EXPECT_NE(fromInside->detourPieces.front()->exitEdge, nullptr);
    fromInside->ReleaseReference();

    KVPathSearch* intoGroup = Detoured(map, {5.5f, 0.5f}, {8.5f, 1.5f});
    EXPECT_FALSE(intoGroup->failed);
    ASSERT_FALSE(intoGroup->detourPieces.empty());
    EXPECT_EQ(intoGroup->detourPieces.back()->exitEdge, nullptr);
    EXPECT_EQ(intoGroup->detourPieces.back()->exitPoint, RV3Vector(8.5f, 1.5f));
    intoGroup->ReleaseReference();
}

TEST(ForestDetour, ASingleForestRegionMakesNoPiece) {
    NavMap map({"...F...."});
    KVPathSearch* search = Detoured(map, {0.5f, 0.5f}, {7.5f, 0.5f});
    EXPECT_FALSE(search->failed);
    EXPECT_TRUE(search->detourPieces.empty());
    search->ReleaseReference();
}

TEST(ForestDetour, WithoutAvoidingForestsTheGroupTakesInTheRouteAndItsNeighbours) {
    const std::vector<std::string> wide = {
        "..........",
        "..........",
        "....FF....",
        "....FF....",
        "..........",
        "..........",
    };
    NavMap map(wide);
    KVPathSearch* search = Detoured(map, map.Centre(4, 0), map.Centre(5, 5));
    ASSERT_EQ(search->detourPieces.size(), 1u);
    const KVDetourPiece& piece = *search->detourPieces.front();
    // Every region of the route joins, with the ring one step off it, and
    // nothing further out.
    EXPECT_TRUE(piece.HasRegion(map.At(3, 2)) || piece.HasRegion(map.At(6, 2)));
    EXPECT_FALSE(piece.HasRegion(map.At(9, 2)));
    EXPECT_FALSE(piece.HasRegion(map.At(0, 2)));
    EXPECT_GT(piece.regions.size(), 8u);
    search->ReleaseReference();

    // Avoiding forests, the route goes round this one and needs no detour.
    KVSettings settings;
    settings.AvoidForestPaths = true;
    map.game.SetSettings(&settings);
    KVPathSearch* round = Detoured(map, map.Centre(4, 0), map.Centre(5, 5));
    EXPECT_FALSE(round->failed);
    EXPECT_TRUE(round->detourPieces.empty());
    for (const KVPathRegionEdge* portal : round->portals)
        EXPECT_FALSE(portal->region->GetFlags() & KVPathRegion::kForest);
    round->ReleaseReference();
    map.game.SetSettings(nullptr);
}

// Neighbouring regions whose copies of a corner differ in their last bits
// (as corners computed apart do) still make one mesh: the triangulation takes
// such points as one vertex, and a triangle whose centre falls in the crack
// between two regions stays in the mesh.
TEST(ForestDetour, CornersThatDifferInTheirLastBitsStillMakeOneMesh) {
    const std::vector<std::string> text = {
        ".....FFF",
        "...FFF..",
        "...FFFFF",
        ".FF.FFF.",
        "FF...F..",
        "FFFF....",
        "FFFFF...",
    };
    NavMap map(text, 5.2f);
    // Every other cell's corners move up by one step of the float.
    for (uint32_t r = 0; r < map.rows; ++r)
        for (uint32_t c = (r % 2); c < map.columns; c += 2) {
            KVPathRegion* cell = map.At(c, r);
            std::vector<RV3Vector> points;
            for (uint32_t i = 0; i < cell->GetCount(); ++i) {
                const RV3Vector p = cell->GetPoint(i);
                points.emplace_back(std::nextafter(p.x, 1e9f), std::nextafter(p.y, 1e9f));
            }
            cell->SetOutline(points);
        }
    for (uint32_t r = 0; r < map.rows; ++r)
        for (uint32_t c = 0; c < map.columns; ++c) {
            if (KVPathRegion* right = map.At(c + 1, r)) {
                map.At(c, r)->GetEdge(1)->neighbour = right;
                right->GetEdge(3)->neighbour = map.At(c, r);
            }
            if (KVPathRegion* up = map.At(c, r + 1)) {
                map.At(c, r)->GetEdge(2)->neighbour = up;
                up->GetEdge(0)->neighbour = map.At(c, r);
            }
        }
    KVPathSearch* search = Detoured(map, {17.109f, 12.613f}, {37.308f, 4.728f});
    ASSERT_EQ(search->detourPieces.size(), 1u);
    const KVDetourPiece& piece = *search->detourPieces.front();
    EXPECT_FALSE(search->failed);
    float meshArea = 0.0f;
    for (const auto& region : piece.mesh) meshArea += region->GetArea();
    EXPECT_NEAR(meshArea, static_cast<float>(piece.regions.size()) * 5.2f * 5.2f, 0.01f);
    search->ReleaseReference();
}

}  // namespace
