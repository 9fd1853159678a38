/*
 * Runs path requests on small maps built from character grids and checks the outcome: whether a
 * route exists, which regions it enters and what segments come out. A request is made through the
 * map's graph, advanced by calls to Think, read through its state, failed, portals and segments,
 * and released by the test that asked for it. Points are in map units with y upwards, so the last
 * string of a grid is the row at y 0. Most tests force the route by walling, banding or pricing
 * cells, then look for the region that only the expected route enters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavBuilder.h"
#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

using kvtest::NavMap;

// The options a test may vary; as an aggregate it lets a call name just the one it changes, as in
// {.buildSegments = false}.
struct Request {
    bool ship = false;
    bool buildSegments = true;
    bool detours = false;
};

// Runs one request to its end (a few frames at most) and keeps the caller's reference.
KVPathSearch* RunSearch(NavMap& map, RV3Vector start, RV3Vector goal, Request request = {}) {
    KVPathSearch* search = map.graph->RequestPath(start, goal, request.ship, 0.3f, true, request.buildSegments,
                                                  request.detours, nullptr, "test");
    // The loop also ends after ten frames with the search unfinished, so a test that depends on
    // completion has to check the state or the result. The caller must call ReleaseReference on
    // what it gets back.
    for (int frame = 0; frame < 10 && search->state != KVPathSearch::kFinished; ++frame) map.graph->Think(0.016f);
    return search;
}

// A portal's edge belongs to the region being entered, so the start region is not found here: a
// route from (0,0) over (1,0) to (1,1) has two portals, owned by the last two.
bool Visits(const KVPathSearch& search, const KVPathRegion* region) {
    for (const KVPathRegionEdge* portal : search.portals)
        if (portal->region == region) return true;
    return false;
}

const std::vector<std::string> kField = {
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
};

TEST(PathSearch, EndsAndRegionKindsDecideWhetherARouteExists) {
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        RV3Vector start, goal;
        bool failed;
        int portals;  // -1: not checked
    };
    // Cells link only to the four beside them, which fixes the counts. To the end-only goal it is
    // one step across and two up, 3 portals; round the blocked column it is two up, two across and
    // two down, 6.
    const Case cases[] = {
        {"same region: one straight line", kField, {0.2f, 0.2f}, {0.8f, 0.7f}, false, 0},
        {"start outside every region", kField, {-3, -3}, {5.5f, 5.5f}, true, 0},
        {"goal in a city", {"..C", "...", "..."}, {0.5f, 0.5f}, {2.5f, 2.5f}, true, 0},
        {"blocked goal", {"..#", "...", "..."}, {0.5f, 0.5f}, {2.5f, 2.5f}, true, 0},
        {"end-only region as the goal", {".E.", "...", "..."}, {0.5f, 0.5f}, {1.5f, 2.5f}, false, 3},
        {"restricted start may cross restricted", {"RRR", "R#R", "R#R"}, {0.5f, 0.5f}, {2.5f, 0.5f}, false, 6},
        {"water only for a land mover", {"~~~", "...", "..."}, {0.5f, 0.5f}, {1.5f, 2.5f}, true, 0},
    };
    for (const Case& c : cases) {
        NavMap map(c.grid);
        KVPathSearch* search = RunSearch(map, c.start, c.goal);
        EXPECT_EQ(search->state, KVPathSearch::kFinished) << c.name;
        EXPECT_EQ(search->failed, c.failed) << c.name;
        if (c.portals >= 0) {
            EXPECT_EQ(static_cast<int>(search->portals.size()), c.portals) << c.name;
        }
        if (!c.failed) {
            ASSERT_NE(search->segments, nullptr) << c.name;
            RV3Vector end;
            search->segments->GetEndPoint(end);
            EXPECT_NEAR(end.x, c.goal.x, 1e-4f) << c.name;
            EXPECT_NEAR(end.y, c.goal.y, 1e-4f) << c.name;
        } else {
            EXPECT_EQ(search->segments, nullptr) << c.name;
        }
        search->ReleaseReference();
    }
}

TEST(PathSearch, SameRegionGivesOneLineAndAFailureComesInTheFirstStep) {
    // Both requests are queued before a single Think, so each must reach its result in that one
    // step, not over several frames.
    NavMap map(kField);
    KVPathSearch* straight = map.graph->RequestPath({0.2f, 0.2f}, {0.8f, 0.7f}, false, 0.3f, true, true, true,
                                                    nullptr, "one");
    KVPathSearch* outside = map.graph->RequestPath({-3, -3}, {1, 1}, false, 0.3f, true, true, true, nullptr, "two");
    map.graph->Think(0.016f);
    EXPECT_EQ(outside->state, KVPathSearch::kFinished);
    EXPECT_TRUE(outside->failed);
    ASSERT_NE(straight->segments, nullptr);
    EXPECT_EQ(straight->segments->GetSegmentType(), RV3PathSegment::Line);
    EXPECT_EQ(straight->segments->GetNext(), nullptr);
    // Searches are numbered from 1 in the order requested, so the second request is number 2 and
    // number 3 does not exist yet.
    EXPECT_EQ(map.graph->FindSearch(2), outside);
    EXPECT_EQ(map.graph->FindSearch(3), nullptr);
    straight->ReleaseReference();
    outside->ReleaseReference();
}

TEST(PathSearch, EndOnlyAndRestrictedRegionsAreEnteredOnlyWhenAllowed) {
    // The short way runs through the end-only cell; the search goes round it.
    NavMap endOnly({"...",
                    ".E.",
                    "..."});
    KVPathSearch* round = RunSearch(endOnly, endOnly.Centre(1, 0), endOnly.Centre(1, 2));
    EXPECT_FALSE(round->failed);
    EXPECT_FALSE(Visits(*round, endOnly.At(1, 1)));
    round->ReleaseReference();

    NavMap restricted({"...",
                       "RRR",
                       "..."});
    // The restricted row spans the whole width, so there is no way round. Segments are turned off
    // because a clear straight line could otherwise turn the failure into a path.
    KVPathSearch* barred = RunSearch(restricted, restricted.Centre(1, 0), restricted.Centre(1, 2), {.buildSegments = false});
    EXPECT_TRUE(barred->failed);
    barred->ReleaseReference();
    KVPathSearch* fromInside = RunSearch(restricted, restricted.Centre(0, 1), restricted.Centre(1, 2));
    EXPECT_FALSE(fromInside->failed);
    fromInside->ReleaseReference();
}

TEST(PathSearch, CostFactorsSendTheRouteRound) {
    // A band across the field with a gap two cells aside.
    const std::vector<std::string> band = {
        ".......",
        ".......",
        "XX.XXXX",
        ".......",
        ".......",
    };
    struct Case {
        char kind;
        bool avoidForests;
        bool roundabout;
    };
    // Straight up column 0 takes 4 steps through the band; by the gap at column 2 it takes 8. Only
    // a band cell dear enough to outweigh the 4 extra steps sends the route round: forest when it
    // is avoided, shore regardless of that setting.
    const Case cases[] = {{'F', true, true}, {'F', false, false}, {'s', false, true}, {'.', false, false}};
    for (const Case& c : cases) {
        std::vector<std::string> grid = band;
        for (char& cell : grid[2])
            if (cell == 'X') cell = c.kind;
        NavMap map(grid);
        KVSettings settings;
        settings.AvoidForestPaths = c.avoidForests;
        map.game.SetSettings(&settings);
        KVPathSearch* search = RunSearch(map, map.Centre(0, 0), map.Centre(0, 4));
        EXPECT_FALSE(search->failed) << c.kind;
        EXPECT_EQ(Visits(*search, map.At(2, 2)), c.roundabout) << c.kind << " avoid " << c.avoidForests;
        search->ReleaseReference();
        // The settings object is declared after the map and so destroyed before it; the game must
        // let go of it first.
        map.game.SetSettings(nullptr);
    }
}

TEST(PathSearch, LeavingARegionCostsAtLeastHalfAStepTimesItsFactor) {
    // The start lies in a shore cell (factor 15 for a land mover), 0.01 from
    // the cell to its right and 0.2 from the one above. Counted as it is,
    // the way right would cost 0.15 against 3 and win; at least 0.5 x 15
    // each, the shorter way on above wins.
    NavMap map({"..",
                "..",
                "..",
                "s."});
    KVPathSearch* search = RunSearch(map, RV3Vector(0.99f, 0.8f), map.Centre(0, 3));
    ASSERT_FALSE(search->failed);
    ASSERT_FALSE(search->portals.empty());
    EXPECT_EQ(search->portals[0]->region, map.At(0, 1));
    EXPECT_FALSE(Visits(*search, map.At(1, 0)));
    search->ReleaseReference();
}

TEST(PathSearch, TheTwoHundredFiftyFirstExpansionGivesUpUnlessTheStraightWayDecides) {
    // 18 x 16 cells of field left of a restricted wall; the goal lies just behind it.
    std::vector<std::string> grid(16, std::string(18, '.') + "R.");
    // The land left of the wall has 18 x 16 = 288 cells, more than the 250 expansions allowed, so
    // the search stops at the limit and not because it ran out of regions. A smaller field would
    // fail for the other reason.
    NavMap map(grid);
    const RV3Vector start = map.Centre(16, 8), goal = map.Centre(19, 8);
    KVPathSearch* without = RunSearch(map, start, goal, {.buildSegments = false});
    EXPECT_TRUE(without->failed);
    EXPECT_EQ(without->GetExpansions(), 250u);
    EXPECT_TRUE(without->portals.empty());
    without->ReleaseReference();

    // The straight segment crosses the restricted cell, which the segment
    // test lets a land mover through: a straight path.
    KVPathSearch* with = RunSearch(map, start, goal);
    EXPECT_FALSE(with->failed);
    ASSERT_NE(with->segments, nullptr);
    EXPECT_EQ(with->segments->GetNext(), nullptr);
    with->ReleaseReference();
}

TEST(PathSearch, AnEqualTotalRediscoveryKeepsTheFirstParent) {
    NavMap map({"..",
                ".."});
    KVPathSearch* search = RunSearch(map, map.Centre(0, 0), map.Centre(1, 1));
    // The right-hand neighbour was opened first (edge order) and reaches the
    // goal first; the way up arrives at the same total and changes nothing.
    ASSERT_EQ(search->portals.size(), 2u);
    // A cell's edge 1 faces right and edge 2 faces up, following the corner order of its outline,
    // so the right-hand cell comes first.
    EXPECT_EQ(search->portals[0]->region, map.At(1, 0));
    search->ReleaseReference();
}

TEST(PathSearch, AReleasedSearchIsDeletedUnfinishedOnTheNextThink) {
    NavMap map(kField);
    KVPathSearch* search =
        map.graph->RequestPath(map.Centre(0, 0), map.Centre(9, 9), false, 0.3f, true, true, false, nullptr, "drop");
    map.graph->debugSearch = search;
    EXPECT_EQ(search->state, 1);
    // This gives up the test's only reference before any step has run. After the next Think the
    // pointer must not be followed, so the checks look only at the graph.
    search->ReleaseReference();
    map.graph->Think(0.016f);
    EXPECT_TRUE(map.graph->GetSearches().empty());
    EXPECT_EQ(map.graph->debugSearch, nullptr);
}

TEST(PathSearch, ARegionListNamesTheEnds) {
    NavMap map(kField);
    // The goal point lies on the map, but its region is not in the list, so no goal region is
    // found. Both ends are already looked up when the request is made, before any Think.
    std::vector<KVPathRegion*> only = {map.At(2, 2)};
    KVPathSearch* search = map.graph->RequestPath(map.Centre(2, 2), map.Centre(5, 5), false, 0.3f, true, true, false,
                                                  &only, "list");
    EXPECT_EQ(search->startRegion, map.At(2, 2));
    EXPECT_EQ(search->goalRegion, nullptr);
    map.graph->Think(0.016f);
    EXPECT_TRUE(search->failed);
    search->ReleaseReference();
}

}  // namespace
