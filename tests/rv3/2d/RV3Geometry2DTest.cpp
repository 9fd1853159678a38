/*
 * Checks the plane-geometry functions on small shapes whose results can be worked out by hand. The
 * tests go from point, line and polygon queries to measures and convexity, and then to grid
 * filling, scattering and conversion to integers. Many of them fill an out point with (-9, -9)
 * before the call, so a result that was left alone can be told from one that was written. The
 * scatter test depends on the seed of the runtime's random sequence and sets it again before its
 * calls; the other tests share nothing but the constant unit square.
 */
#include "rv3/2d/RV3Geometry2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "platform/CrtRand.h"

namespace {

using geomtest::Near;

// The corners run counterclockwise with y up, which the signed area and the strict convexity test
// depend on. The last corner is not a repeat of the first; the closing edge is implied.
const std::vector<RV3Vector> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(RV3Geometry2D, PointInPolyCountsLeftAndLowerEdgesAsOutside) {
    struct Case {
        RV3Vector p;
        bool inside;
    };
    // Points on the right and upper edges count as inside. Thus (1, 0.5) is in and (0, 0.5) is
    // out, although both lie on the outline.
    const Case cases[] = {
        {{0.5f, 0.5f}, true}, {{0, 0.5f}, false}, {{1, 0.5f}, true}, {{0.5f, 0}, false},
        {{0.5f, 1}, true},    {{1.5f, 0.5f}, false}, {{0.5f, -0.1f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, PointInPoly(c.p, kUnitSquare)) << c.p.x << ", " << c.p.y;
        // The pointer and count form must agree with the vector form.
        EXPECT_EQ(c.inside, PointInPoly(c.p, kUnitSquare.data(), 4)) << c.p.x << ", " << c.p.y;
    }
    // Too few points make no area.
    EXPECT_FALSE(PointInPoly({0.1f, 0.1f}, std::vector<RV3Vector>{{0, 0}, {1, 1}}));

    // A concave ring: the notch is outside.
    const std::vector<RV3Vector> notched = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
    // At x = 2 the outline dips to y = 1, so (2, 3) lies above it. At x = 1 the slanting edge is
    // at y = 2.5, so (1, 1) lies below it.
    EXPECT_FALSE(PointInPoly({2, 3}, notched));
    EXPECT_TRUE(PointInPoly({1, 1}, notched));
}

TEST(RV3Geometry2D, SegmentIntersectionFollowsTheLinesThroughTheSegments) {
    struct Case {
        const char* name;
        RV3Vector a1, a2, b1, b2;
        bool hit;
        bool written;
        RV3Vector point;
    };
    // A written point does not mean a hit: y = x and y = 3 - x meet at (1.5, 1.5), past the end of
    // a at (1, 1), yet the point is stored. With b upright at x = 3, outside the x range 0 to 2 of
    // a, nothing is stored. Callers must therefore go by the return value.
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, {1, 1}},
        {"lines cross outside: point still written", {0, 0}, {1, 1}, {3, 0}, {4, -1}, false, true, {1.5f, 1.5f}},
        {"collinear overlap counts as parallel", {0, 0}, {2, 2}, {1, 1}, {3, 3}, false, false, {}},
        {"touching at an end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true, true, {1, 1}},
        {"b vertical through a", {0, 0}, {2, 2}, {1, -1}, {1, 3}, true, true, {1, 1}},
        {"b vertical, misses in y", {0, 0}, {2, 2}, {1, 2}, {1, 3}, false, true, {1, 1}},
        {"b vertical beside a", {0, 0}, {2, 2}, {3, -1}, {3, 3}, false, false, {}},
        {"a vertical through b", {1, -1}, {1, 3}, {0, 0}, {2, 2}, true, true, {1, 1}},
        {"both vertical", {1, 0}, {1, 2}, {1, 1}, {1, 3}, false, false, {}},
    };
    for (const Case& c : cases) {
        RV3Vector out(-9, -9);
        EXPECT_EQ(c.hit, SegmentIntersect(c.a1, c.a2, c.b1, c.b2, &out)) << c.name;
        EXPECT_TRUE(Near(c.written ? c.point : RV3Vector(-9, -9), out)) << c.name;
        EXPECT_EQ(c.hit, SegmentIntersect(c.a1, c.a2, c.b1, c.b2, nullptr)) << c.name;
    }
}

TEST(RV3Geometry2D, LineIntersectionRefusesNearlyParallelLines) {
    const auto unit = [](float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return RV3Vector(std::cos(r), std::sin(r));
    };
    RV3Vector out(-9, -9);
    // Lines are given as a point and a direction. These two differ by 2.5 degrees, which already
    // counts as parallel, and the out point stays as it was.
    EXPECT_FALSE(LineIntersect({0, 0}, unit(10), {0, 1}, unit(12.5f), &out));
    EXPECT_TRUE(Near({-9, -9}, out));
    EXPECT_TRUE(LineIntersect({0, 0}, unit(0), {3, 5}, unit(90), &out));
    EXPECT_TRUE(Near({3, 0}, out));
    EXPECT_TRUE(LineIntersect({2, -1}, unit(90), {0, 0}, unit(45), &out));
    EXPECT_TRUE(Near({2, 2}, out));
    EXPECT_TRUE(LineIntersect({0, 0}, unit(45), {4, 0}, unit(135), nullptr));
    // Opposite directions are parallel too.
    EXPECT_FALSE(LineIntersect({0, 0}, unit(90), {1, 0}, unit(-90), &out));
}

TEST(RV3Geometry2D, ClampedLineIntersectionStaysOnSegmentA) {
    struct Case {
        const char* name;
        RV3Vector a1, a2, b1, b2, expected;
    };
    // Segment b stands for its whole line: in the third case it spans y = 1 to 2 and never reaches
    // a, yet its line x = -3 is used and clamped to the end (0, 0). Parallel input still gives a
    // point, the midpoint of a.
    const Case cases[] = {
        {"crossing inside", {0, 0}, {4, 0}, {2, -1}, {2, 1}, {2, 0}},
        {"beyond the far end", {0, 0}, {4, 0}, {6, -1}, {6, 1}, {4, 0}},
        {"before the near end", {4, 0}, {0, 0}, {-3, 1}, {-3, 2}, {0, 0}},
        {"parallel: the middle of a", {0, 0}, {4, 2}, {0, 1}, {4, 3}, {2, 1}},
        {"a upright, clamped along y", {1, 0}, {1, 4}, {0, 9}, {2, 9}, {1, 4}},
        {"oblique crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, {2, 2}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(c.expected, ClampedLineIntersect(c.a1, c.a2, c.b1, c.b2))) << c.name;
}

TEST(RV3Geometry2D, SegmentAndPolygonOverlap) {
    RV3Vector hit;
    // A start inside the polygon is itself the hit, not the place where the segment leaves.
    EXPECT_TRUE(SegmentIntersectsPoly({0.5f, 0.5f}, {5, 5}, kUnitSquare, &hit));
    EXPECT_TRUE(Near({0.5f, 0.5f}, hit));
    // With an out point the crossing nearest to a wins.
    EXPECT_TRUE(SegmentIntersectsPoly({-1, 0.5f}, {3, 0.5f}, kUnitSquare, &hit));
    EXPECT_TRUE(Near({0, 0.5f}, hit));
    EXPECT_TRUE(SegmentIntersectsPoly({3, 0.5f}, {-1, 0.5f}, kUnitSquare, &hit));
    EXPECT_TRUE(Near({1, 0.5f}, hit));
    EXPECT_TRUE(SegmentIntersectsPoly({3, 0.5f}, {0.5f, 0.5f}, kUnitSquare, nullptr));
    EXPECT_FALSE(SegmentIntersectsPoly({2, 2}, {3, 3}, kUnitSquare, nullptr));

    const std::vector<RV3Vector> inner = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.75f}};
    const std::vector<RV3Vector> apart = {{5, 5}, {6, 5}, {6, 6}};
    const std::vector<RV3Vector> cross = {{-1, 0.4f}, {2, 0.4f}, {2, 0.6f}, {-1, 0.6f}};
    EXPECT_TRUE(PolysIntersect(kUnitSquare, inner));  // enclosed
    EXPECT_TRUE(PolysIntersect(inner, kUnitSquare));  // enclosing
    // The strip's corners lie at x = -1 and 2 and the square's at y = 0 and 1, so corner tests
    // alone would miss this overlap.
    EXPECT_TRUE(PolysIntersect(kUnitSquare, cross));  // edges cross, no corner inside
    EXPECT_FALSE(PolysIntersect(kUnitSquare, apart));
    // Two points enclose nothing, so there is no overlap even though they span the square's
    // diagonal.
    EXPECT_FALSE(PolysIntersect(kUnitSquare, std::vector<RV3Vector>{{0, 0}, {1, 1}}));
}

TEST(RV3Geometry2D, AreaCentroidAndDistances) {
    EXPECT_FLOAT_EQ(1.0f, PolyArea(kUnitSquare));
    const std::vector<RV3Vector> clockwise(kUnitSquare.rbegin(), kUnitSquare.rend());
    // The sign tells the winding: reversing the corners negates the area.
    EXPECT_FLOAT_EQ(-1.0f, PolyArea(clockwise));
    EXPECT_EQ(0.0f, PolyArea(nullptr, 0));

    const std::vector<RV3Vector> lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_FLOAT_EQ(3.0f, PolyArea(lShape));
    // A 2 x 1 block centred at (1, 0.5) and a 1 x 1 block at (0.5, 1.5) give (2 * 1 + 0.5) / 3 =
    // 5/6 on both axes. The plain mean of the corners would be (1, 1).
    EXPECT_TRUE(Near({5.0f / 6, 5.0f / 6}, PolyCentroid(lShape)));
    EXPECT_TRUE(Near({0, 0}, PolyCentroid(nullptr, 0)));

    RV3Vector closest(-9, -9);
    // A segment of no length is measured as a point, here 3-4-5.
    EXPECT_FLOAT_EQ(5.0f, DistanceToSegment({3, 4}, {0, 0}, {0, 0}, &closest));
    EXPECT_FLOAT_EQ(2.0f, DistanceToSegment({3, 2}, {0, 0}, {5, 0}, &closest));
    EXPECT_TRUE(Near({3, 0}, closest));
    EXPECT_FLOAT_EQ(25.0f, DistanceSqToSegment({-3, -4}, {0, 0}, {5, 0}, &closest));
    EXPECT_TRUE(Near({0, 0}, closest));
    EXPECT_FLOAT_EQ(1.0f, DistanceToSegment({6, 0}, {0, 0}, {5, 0}, nullptr));

    EXPECT_EQ(0.0f, DistanceToPoly({0.5f, 0.5f}, kUnitSquare, &closest));
    EXPECT_TRUE(Near({0.5f, 0.5f}, closest));
    EXPECT_FLOAT_EQ(2.0f, DistanceToPoly({0.5f, 3}, kUnitSquare, &closest));
    EXPECT_TRUE(Near({0.5f, 1}, closest));
    closest = RV3Vector(-9, -9);
    // Without corners the distance is the large value 9e10 and the closest point is not written.
    EXPECT_EQ(9e10f, DistanceToPoly({1, 1}, nullptr, 0, &closest));
    EXPECT_TRUE(Near({-9, -9}, closest));

    EXPECT_EQ(0.0f, SegmentDistance({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    // The nearest pair is (1, 0) and (1, 1): an end of one segment against the interior of the
    // other.
    EXPECT_FLOAT_EQ(1.0f, SegmentDistance({0, 0}, {2, 0}, {1, 1}, {3, 3}));
}

TEST(RV3Geometry2D, TurnAndConvexityTests) {
    EXPECT_GT(Cross2D({0, 0}, {1, 0}, {0, 1}), 0.0f);
    EXPECT_LT(Cross2D({0, 0}, {1, 0}, {0, -1}), 0.0f);
    // The point lies on the line beyond the segment's end, and still counts.
    EXPECT_TRUE(IsLeftOrOn({0, 0}, {1, 0}, {5, 0}));

    const std::vector<RV3Vector> triangle = {{0, 0}, {1, 0}, {0, 1}};
    const std::vector<RV3Vector> notched  = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
    // The strict form turns down this triangle and clockwise rings, both of which IsConvex
    // accepts, so the two are not interchangeable.
    EXPECT_FALSE(IsConvexStrict(triangle));
    EXPECT_TRUE(IsConvex(triangle));
    EXPECT_TRUE(IsConvexStrict(kUnitSquare));
    EXPECT_TRUE(IsConvex(kUnitSquare));
    EXPECT_FALSE(IsConvexStrict(std::vector<RV3Vector>(kUnitSquare.rbegin(), kUnitSquare.rend())));
    EXPECT_TRUE(IsConvex(std::vector<RV3Vector>(kUnitSquare.rbegin(), kUnitSquare.rend())));
    EXPECT_FALSE(IsConvex(notched));
    EXPECT_FALSE(IsConvex(std::vector<RV3Vector>{{0, 0}, {1, 0}}));
}

TEST(RV3Geometry2D, FillPolyGridCoversInsideSpansRowByRow) {
    const std::vector<RV3Vector> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    std::vector<RV3Vector> points;
    FillPolyGrid(square, 1.0f, 1.0f, points);
    // Points on the outline are included, unlike with PointInPoly: 3 x 3 points for a side of 2.
    ASSERT_EQ(9u, points.size());
    EXPECT_EQ(RV3Vector(0, 0), points.front());
    EXPECT_EQ(RV3Vector(2, 2), points.back());

    // A triangle narrows row by row.
    std::vector<RV3Vector> triangle;
    FillPolyGrid({{0, 0}, {4, 0}, {2, 2}}, 1.0f, 1.0f, triangle);
    // At y = 1 the sides stand at x = 1 and x = 3, which leaves three points; at y = 2 they meet
    // in one.
    EXPECT_EQ((std::vector<RV3Vector>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}}),
              triangle);

    // Steps that are not positive would never finish: nothing is filled.
    std::vector<RV3Vector> none;
    FillPolyGrid(square, 0.0f, 1.0f, none);
    FillPolyGrid(square, 1.0f, -1.0f, none);
    ScatterInPoly(square, 1.0f, 0.0f, 0.1f, 0.1f, none);
    EXPECT_TRUE(none.empty());
}

TEST(RV3Geometry2D, ScatterInPolyFollowsTheRuntimeSequence) {
    const std::vector<RV3Vector> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<RV3Vector> first, second, still;
    plat::crt::srand(7);
    ScatterInPoly(square, 1.0f, 1.0f, 0.4f, 0.4f, first);
    // Seeding again restarts the sequence; without it the second run would draw different jitter.
    plat::crt::srand(7);
    ScatterInPoly(square, 1.0f, 1.0f, 0.4f, 0.4f, second);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.empty());
    for (const RV3Vector& p : first) EXPECT_TRUE(PointInPoly(p, square)) << p.x << ", " << p.y;

    // Without jitter every grid point is kept when inside.
    plat::crt::srand(7);
    ScatterInPoly(square, 1.0f, 1.0f, 0.0f, 0.0f, still);
    std::vector<RV3Vector> grid, inside;
    FillPolyGrid(square, 1.0f, 1.0f, grid);
    // The grid includes the left and lower edges, which PointInPoly counts as outside, so it has
    // to be filtered before the counts can match.
    for (const RV3Vector& p : grid)
        if (PointInPoly(p, square)) inside.push_back(p);
    EXPECT_EQ(inside.size(), still.size());
}

TEST(RV3Geometry2D, LineHelpers) {
    EXPECT_FLOAT_EQ(2.0f, LineSlope({1, 2}));
    // The direction comes first, then the point: -1 - 2 * 1 = -3.
    EXPECT_FLOAT_EQ(-3.0f, LineIntercept({1, 2}, {1, -1}));
    float m = 0, k = 0;
    LineFromPoints(1, 1, 3, 5, m, k);
    // The line is y = 2x - 1, but m holds the negated slope: y + m * x = k, with m = -2 and k =
    // -1.
    EXPECT_FLOAT_EQ(-2.0f, m);
    EXPECT_FLOAT_EQ(-1.0f, k);

    struct Case {
        RV3Vector p;
        int32_t x, y;
    };
    // Fractions are cut towards zero. Large values are clamped, since converting an out-of-range
    // float to an integer is undefined; 2147483520 is the largest float below 2^31. A NaN becomes
    // 0 and leaves the other coordinate alone.
    for (const Case& c : {Case{{2.9f, -2.9f}, 2, -2}, Case{{-0.5f, 0.5f}, 0, 0}, Case{{1e20f, -1e20f}, 2147483520, -2147483648},
                          Case{{std::nanf(""), 7.0f}, 0, 7}}) {
        const RV3IntPoint q = ToIntPoint(c.p);
        EXPECT_EQ(c.x, q.x) << c.p.x;
        EXPECT_EQ(c.y, q.y) << c.p.y;
    }
}

}  // namespace
