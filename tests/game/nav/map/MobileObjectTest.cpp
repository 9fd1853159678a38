/*
 * Tests how a mover requests path searches, takes over their segments and travels along the
 * resulting path. MobileWorld joins application, map and mover, and its Tick runs one frame: time
 * advances, the graph steps its searches, then the mover thinks. Tests that need exact control
 * queue searches or add segments by hand and may call Think directly. Those about path geometry,
 * acceleration or debug lines use a mover without an application.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "NavBuilder.h"
#include "NavTestMover.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVSessionConstants.h"
#include "game/units/KVMobileObject.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/app/RV3App.h"

using kvtest::NavMap;
using namespace rv3geom;

namespace mobiletest {

// Returns a straight segment owned by the caller, who hands it on to a mover's path or to a
// search.
std::unique_ptr<RV3PathSegment> Line(RV3Vector from, RV3Vector to) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(from.x, from.y, to.x, to.y);
    return line;
}

using kvtest::TestMover;

// A map whose game the application holds, a mover on it, and the frame:
// the calendar runs on by a hundredth of a day, the path finder steps its
// searches and the mover thinks.
class MobileWorld {
public:
    explicit MobileWorld(const std::vector<std::string>& grid) : map(grid, 1.0f, &app), mover(&app) {}

    // The order matters. The time stamp comes before the clock step, so the frame age covers
    // exactly this step. The mover thinks last, so a search it requests here is first stepped by
    // the graph in the next tick. With 0 days the clock stands still, but searches and mover still
    // run.
    void Tick(float days = 0.01f) {
        mover.StampTime();
        map.game.StepWorld(KVFrameStep::ClockOnly(days * map.game.GetTuning().msecInDay));
        map.graph->Think(16.0f);
        mover.Think();
    }
    float FrameAge() const { return mover.GetFrameAge(); }

    // Declaration order is construction order: map and mover both receive the address of app, so
    // app must come first. Destruction runs the other way, with the mover going before the map and
    // the application.
    RV3App    app;
    NavMap    map;
    TestMover mover;
};

// The first string is the top row, with the highest y. The wall in strings 2 to 6 of ten therefore
// covers y 3 to 8, at x 4 to 5.
const std::vector<std::string> kWall = {
    "..........",
    "..........",
    "....#.....",
    "....#.....",
    "....#.....",
    "....#.....",
    "....#.....",
    "..........",
    "..........",
    "..........",
};

const std::vector<std::string> kOpen = {"..........", "..........", "..........", ".........."};

TEST(mobile_object, ReachesATargetBehindAWallAlongItsPath) {
    MobileWorld world(kWall);
    TestMover& mover = world.mover;
    mover.position = RV3Vector(2.5f, 5.5f);
    mover.target = RV3Vector(7.5f, 5.5f);
    bool searched = false;
    int ticks = 0;
    // The limit is a squared distance, so 0.01 means the mover has come within 0.1 of its target.
    for (; ticks < 400 && mover.position.DistanceSquared(mover.target) > 0.01f; ++ticks) {
        world.Tick();
        // Remembered across ticks, because the pending list is empty again once the mover has
        // taken its path.
        searched = searched || !mover.GetPendingSearches().empty();
        // Never through the wall.
        ASSERT_FALSE(mover.position.x > 4.0f && mover.position.x < 5.0f && mover.position.y > 3.0f &&
                     mover.position.y < 8.0f)
            << mover.position.x << ", " << mover.position.y;
    }
    EXPECT_TRUE(searched);
    EXPECT_LT(ticks, 400);
    EXPECT_LE(mover.position.Distance(mover.target), 0.1f);
    EXPECT_TRUE(mover.GetPendingSearches().empty());
}

TEST(mobile_object, AFreeStraightWayDropsPathAndSearches) {
    MobileWorld world(kWall);
    TestMover& mover = world.mover;
    mover.position = RV3Vector(2.5f, 5.5f);
    mover.target = RV3Vector(7.5f, 5.5f);
    // Held in place, the mover still thinks and requests a search, since the wall blocks the
    // straight line to its target.
    mover.canMove = false;
    world.Tick();
    ASSERT_EQ(mover.GetPendingSearches().size(), 1u);
    KVPathSearch* search = mover.GetPendingSearches().front();
    ASSERT_EQ(search->references, 1);
    mover.AddPathSegment(Line(mover.position, RV3Vector(2.5f, 8.5f)));

    // This target lies straight below in the same column, clear of the wall. No time passes in the
    // next tick, so the change of target alone must drop both the hand-added path and the search.
    mover.target = RV3Vector(2.5f, 1.5f);
    world.Tick(0.0f);
    EXPECT_TRUE(mover.GetPendingSearches().empty());
    EXPECT_EQ(mover.GetPath(), nullptr);
    // Dropping a search only gives up the mover's reference. The graph still holds the object
    // until a later Think, so the count can be read here but not after another tick.
    EXPECT_EQ(search->references, 0);
}

TEST(mobile_object, AFinishedSearchWaitsBehindAnUnfinishedOne) {
    MobileWorld world(kOpen);
    TestMover& mover = world.mover;
    mover.position = RV3Vector(0.5f, 0.5f);
    mover.target = RV3Vector(8.5f, 0.5f);
    mover.canMove = false;
    // The map is open, and a free straight way would otherwise make the mover drop its path and
    // searches, as in the test above.
    mover.requiresSearch = true;
    KVPathRegionGraph& graph = *world.map.graph;
    KVPathSearch* first = graph.RequestPath(mover.position, RV3Vector(4.5f, 0.5f), false, 0.3f, true, true, true,
                                            nullptr, "first");
    KVPathSearch* second = graph.RequestPath(RV3Vector(4.5f, 0.5f), mover.target, false, 0.3f, true, true, true,
                                             nullptr, "second");
    // The states are set by hand and the graph never thinks in this test, so the first search
    // stays unfinished until it is changed below.
    second->state = KVPathSearch::kFinished;
    second->segments = Line(RV3Vector(4.5f, 0.5f), mover.target);
    mover.Queue(first);
    mover.Queue(second);

    mover.Think();
    // Segments must join in queue order. Taking the finished second search now would start the
    // path at x 4.5, while the mover stands at 0.5.
    EXPECT_EQ(mover.GetPendingSearches().size(), 2u);
    EXPECT_EQ(mover.GetPath(), nullptr);

    first->state = KVPathSearch::kFinished;
    first->segments = Line(mover.position, RV3Vector(4.5f, 0.5f));
    mover.Think();
    EXPECT_TRUE(mover.GetPendingSearches().empty());
    ASSERT_NE(mover.GetPath(), nullptr);
    // Both pieces are 4 long, from 0.5 to 4.5 and on to 8.5.
    EXPECT_FLOAT_EQ(mover.GetPathLength(), 8.0f);
    EXPECT_EQ(first->references, 0);
    EXPECT_EQ(second->references, 0);
}

TEST(mobile_object, ANewPathStartsPastTheTurnCostExceptForShips) {
    for (int32_t style : {0, 2}) {
        SCOPED_TRACE("style " + std::to_string(style));
        MobileWorld world(kOpen);
        TestMover& mover = world.mover;
        mover.position = RV3Vector(0.5f, 1.5f);
        mover.target = RV3Vector(9.5f, 1.5f);
        mover.requiresSearch = true;
        mover.style = style;
        mover.wantedSpeed = 10.0f;
        // Current and wanted speed are equal, so no acceleration blurs the step: at 10 a day a
        // hundredth of a day covers about 0.1. Style 0 then ends near 0.2 on the path and style 2,
        // the ships, near 0.1.
        mover.SetCurrentSpeed(10.0f);
        mover.AddPathSegment(Line(mover.position, mover.target));
        world.Tick();
        const float step = 10.0f * world.FrameAge();
        // Facing across the path: a turn cost of 0.1.
        EXPECT_NEAR(mover.GetPathPosition(), (style == 2 ? 0.0f : 0.1f) + step, 1e-5f);
        EXPECT_NEAR(mover.position.x, 0.5f + mover.GetPathPosition(), 1e-5f);
    }
}

TEST(mobile_object, TruncatingThePathAhead) {
    // length is measured from position, while kept is the path's whole remaining length from its
    // start; 0 means the path is gone. In the third case the cut falls at 4.8 + 0.4 = 5.2, only
    // 0.2 into the second line, so 5 is kept.
    struct Case {
        const char* name;
        float       position, length, kept;
    };
    // Two lines of 5; a cut less than 0.5 into the second drops it whole.
    const Case cases[] = {
        {"0.1 clears", 0, 0.1f, 0},
        {"0.11 keeps 0.11", 0, 0.11f, 0.11f},
        {"a stub of the next segment goes", 4.8f, 0.4f, 5},
        {"beyond the end nothing changes", 4, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMover mover(nullptr);
        mover.AddPathSegment(Line(RV3Vector(0, 0), RV3Vector(5, 0)));
        mover.AddPathSegment(Line(RV3Vector(5, 0), RV3Vector(10, 0)));
        mover.SetPathPosition(c.position);
        mover.TruncatePathAhead(c.length);
        if (c.kept == 0) {
            EXPECT_EQ(mover.GetPath(), nullptr);
            EXPECT_EQ(mover.GetPathPosition(), 0.0f);
        } else {
            EXPECT_NEAR(mover.GetPathLength(), c.kept, 1e-5f);
            EXPECT_EQ(mover.GetPathPosition(), std::min(c.position, c.kept));
        }
    }
}

TEST(mobile_object, NoSpeedOrAPauseLeavesPathAndPositionAlone) {
    MobileWorld world(kOpen);
    TestMover& mover = world.mover;
    mover.position = RV3Vector(0.5f, 1.5f);
    mover.target = RV3Vector(9.5f, 1.5f);
    mover.requiresSearch = true;
    mover.AddPathSegment(Line(mover.position, mover.target));

    mover.wantedSpeed = 0.0f;
    // At zero speed the mover is not even placed on its path: path position 1.0 would put it at x
    // 1.5, yet it stays at 0.5.
    mover.SetPathPosition(1.0f);
    world.Tick();
    EXPECT_EQ(mover.GetPathPosition(), 1.0f);
    EXPECT_NE(mover.GetPath(), nullptr);
    EXPECT_EQ(mover.position.x, 0.5f);

    // Paused, not even the start offset is taken.
    mover.wantedSpeed = 60.0f;
    // Back at the path's start, where a running frame would add the turn cost. The tick after the
    // pause shows that the same setup does move.
    mover.SetPathPosition(0.0f);
    world.map.game.SetPaused(true);
    world.Tick();
    EXPECT_EQ(mover.GetPathPosition(), 0.0f);
    EXPECT_EQ(mover.position.x, 0.5f);
    world.map.game.SetPaused(false);
    world.Tick();
    EXPECT_GT(mover.position.x, 0.5f);
}

TEST(mobile_object, AccelerationByStyle) {
    struct Case {
        int32_t style;
        bool    running;
        float   from, target, expected;
    };
    // Each step lasts 0.01 days, so 300 a day adds 3. The rate follows the speed at the start of
    // the step: 7.9 gains the full 3 and reaches 10.9 although it passes 8 on the way.
    const Case cases[] = {
        {0, false, 7.9f, 20, 10.9f},  // 300 a day while at or below 8
        {0, false, 9, 20, 11},        // 200 above 8
        {0, false, 7.9f, 8, 8},       // never past the target
        {0, false, 20, 0, 16},        // 400 down
        {3, false, 5, 5, 5},
        {2, false, 5, 20, 5.4f},      // ships: 40 a day walking
        {2, true, 5, 20, 6.2f},       // 120 running
        {2, true, 20, 0, 19.4f},      // 60 down
        {2, false, 20, 19.9f, 19.9f},
    };
    for (const Case& c : cases) {
        TestMover mover(nullptr);
        mover.style = c.style;
        mover.running = c.running;
        mover.SetCurrentSpeed(c.from);
        EXPECT_NEAR(mover.Accelerate(c.target, 0.01f), c.expected, 1e-5f)
            << "style " << c.style << " from " << c.from << " to " << c.target;
    }
}

TEST(mobile_object, AnUnreachableGoalFailsItsSearchAndABlockedOneIsNeverSearched) {
    const std::vector<std::string> boxed = {
        "..........",
        "......###.",
        "......#.#.",
        "......###.",
        "..........",
    };
    MobileWorld world(boxed);
    TestMover& mover = world.mover;
    mover.position = RV3Vector(1.5f, 2.5f);
    mover.target = RV3Vector(7.5f, 2.5f);  // land, walled in
    // Failing takes several ticks, as the search must first exhaust the reachable regions. The
    // loop stops at the first failure or after 20 ticks.
    for (int i = 0; i < 20 && mover.failures.empty(); ++i) world.Tick();
    ASSERT_EQ(mover.failures.size(), 1u);
    EXPECT_EQ(mover.failures[0].x, 7.5f);
    EXPECT_EQ(mover.GetPath(), nullptr);

    MobileWorld blockedWorld(boxed);
    TestMover& blocked = blockedWorld.mover;
    blocked.position = RV3Vector(1.5f, 2.5f);
    blocked.target = RV3Vector(6.5f, 2.5f);  // in the wall
    // It starts with some speed to show that a blocked target brings the mover to a halt without
    // moving it at all.
    blocked.SetCurrentSpeed(5.0f);
    for (int i = 0; i < 5; ++i) blockedWorld.Tick();
    EXPECT_TRUE(blocked.GetPendingSearches().empty());
    EXPECT_TRUE(blocked.failures.empty());
    EXPECT_EQ(blocked.GetCurrentSpeed(), 0.0f);
    EXPECT_EQ(blocked.position.x, 1.5f);
}

TEST(mobile_object, FormationWidthNarrowsBeforeACorridorAndWidensAfterIt) {
    // Eleven rows open, then a corridor of three from x 12 to 18.
    std::vector<std::string> grid(11, std::string(30, '.'));
    // Rows 4 to 6 stay open, a gap three wide centred on the path at y 5.5.
    for (std::size_t row = 0; row < grid.size(); ++row)
        if (row < 4 || row > 6)
            for (int column = 12; column < 18; ++column) grid[row][column] = '#';
    MobileWorld world(grid);
    TestMover& mover = world.mover;
    mover.AddPathSegment(Line(RV3Vector(0.5f, 5.5f), RV3Vector(29.5f, 5.5f)));
    float width = 8.0f;
    float narrowedAt = -1.0f;
    float widenedAt = -1.0f;
    for (float position = 0.0f; position < 28.0f; position += 0.5f) {
        mover.SetPathPosition(position);
        // The clearance ahead must be known before a width is chosen, so the profile is first
        // extended to 20 beyond the current position.
        mover.ExtendClearanceProfile(mover.GetPath(), position + 20.0f, 8.0f, 2);
        float chosen = width;
        // A true result means that chosen is to be adopted. The width carries over to the next
        // position, so every choice builds on the last one.
        if (mover.ChooseWidth(width, 8.0f, 2.0f, 1.0f, 12.0f, chosen)) {
            if (chosen < width && narrowedAt < 0) narrowedAt = position;
            if (chosen > width && narrowedAt >= 0 && widenedAt < 0) widenedAt = position;
            width = chosen;
        }
        // Inside the corridor the formation fits it.
        if (position + 0.5f >= 12.0f && position + 0.5f <= 18.0f) {
            // The path begins at x 0.5, so position + 0.5 is the mover's x; the corridor is 3
            // wide.
            EXPECT_LE(width, 3.0f) << position;
        }
    }
    EXPECT_GE(narrowedAt, 0.0f);
    EXPECT_LT(narrowedAt + 0.5f, 12.0f);
    // This also fails if the formation never widened again, because widenedAt would still be -1.
    EXPECT_GT(widenedAt + 0.5f, 18.0f);
    EXPECT_EQ(width, 8.0f);
}

TEST(mobile_object, PathDebugLinesJoinPointsHalfAUnitApartWithinTheRoomGiven) {
    // Points lie 0.5 apart and n points make n - 1 segments: a length of 2.2 has points at 0, 0.5,
    // 1.0, 1.5 and 2.0, hence 4 segments. The segments stay at least one below the room given.
    struct Case {
        const char* name;
        float       length;
        uint32_t    room;
        int         segments;
    };
    const Case cases[] = {
        {"2.2: points 0 to 2.0", 2.2f, 100, 4},
        {"1.0: no point at the end itself", 1.0f, 100, 1},
        {"0.5 or shorter: none", 0.5f, 100, 0},
        {"room for 3 takes 2", 10.0f, 3, 2},
        {"room for 1 takes none", 10.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMover mover(nullptr);
        mover.AddPathSegment(Line(RV3Vector(1, 2), RV3Vector(1 + c.length, 2)));
        // Every vertex is prefilled with 9, so the one just after the last segment shows whether
        // too much was written.
        std::vector<KVDebugLineVertex> store(2 * 100, KVDebugLineVertex{9, 9, 9, 0});
        KVDebugLineVertex* cursor = store.data();
        EXPECT_EQ(c.segments, mover.AppendPathDebugLines(cursor, c.room));
        // The cursor is passed by reference and moves on two vertices per segment, so a caller can
        // append further lines behind it.
        EXPECT_EQ(store.data() + 2 * c.segments, cursor);
        for (int i = 0; i < c.segments; ++i) {
            // Map (u, v) is the world point (v, height, u).
            EXPECT_FLOAT_EQ(1.0f + 0.5f * i, store[2 * i].z);
            EXPECT_FLOAT_EQ(1.5f + 0.5f * i, store[2 * i + 1].z);
            EXPECT_FLOAT_EQ(2.0f, store[2 * i].x);
            EXPECT_FLOAT_EQ(0.5f, store[2 * i + 1].y);
            EXPECT_EQ(0xFFFFFFFFu, store[2 * i].colour);
        }
        EXPECT_EQ(9.0f, store[2 * c.segments].x) << "written past the segments";
    }
    TestMover pathless(nullptr);
    KVDebugLineVertex  unused[2];
    KVDebugLineVertex* cursor = unused;
    // Without a path the call returns 0, even though room is offered.
    EXPECT_EQ(0, pathless.AppendPathDebugLines(cursor, 100));
}

}  // namespace mobiletest
