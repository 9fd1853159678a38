/*
 * Exercises polygons through the RV3Poly interface, mostly by filling a static and a dynamic
 * polygon with the same points and expecting the same answers from both. BothKinds builds the
 * pair, Points copies a ring back into a vector for comparison, and KindName tells in a failure
 * message which storage went wrong. Table-driven tests build fresh polygons for each case, because
 * Simplify, Offset and Grow change the points in place. Exact comparisons are used where
 * coordinates are merely copied or chosen, and tolerances where square roots enter.
 */
#include "rv3/2d/RV3Poly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3DynamicPoly.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/2d/RV3StaticPoly.h"

namespace {

using geomtest::Near;
using geomtest::Raised;

// Copies the range from GetPoints up to GetCount, so spare capacity of a static polygon never
// enters a comparison.
std::vector<RV3Vector> Points(RV3Poly& poly) {
    return std::vector<RV3Vector>(poly.GetPoints(), poly.GetPoints() + poly.GetCount());
}

// Both storage kinds, each filled with the given points.
std::vector<std::unique_ptr<RV3Poly>> BothKinds(const std::vector<RV3Vector>& points) {
    // The static polygon sits at index 0 and the dynamic one at index 1. The two-point check of
    // Offset picks line[0] and so depends on this order.
    std::vector<std::unique_ptr<RV3Poly>> polys;
    polys.push_back(std::make_unique<RV3StaticPoly>());
    polys.push_back(std::make_unique<RV3DynamicPoly>());
    for (auto& poly : polys)
        for (const RV3Vector& p : points) poly->AddPoint(p);
    return polys;
}

// Whatever is not an RV3StaticPoly is reported as "dynamic", so a third storage kind would need
// its own branch here.
const char* KindName(const RV3Poly& poly) {
    return dynamic_cast<const RV3StaticPoly*>(&poly) ? "static" : "dynamic";
}

// Listed counter-clockwise with y pointing up, from the lowest point. That gives GetArea a
// positive 4 and lets the hull tests expect the very same list back.
const std::vector<RV3Vector> kSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(RV3Poly, StaticPolyGrowsByFiveAndKeepsItsCapacityOnSetPoints) {
    // A size given to the constructor creates that many points at the origin, not just room for
    // them: the count is 4 at once.
    RV3StaticPoly poly(4);
    EXPECT_EQ(4u, poly.GetCount());
    EXPECT_EQ(RV3Vector(0, 0), poly.GetPoint(3));
    // Six points are offered to a polygon of four. The surplus two are dropped, as SetPoints fills
    // the existing points and does not grow the storage.
    poly.SetPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    EXPECT_EQ((std::vector<RV3Vector>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}), Points(poly));
    // The four slots are full, so this fifth point forces growth: 4 + 5 = 9 slots, of which 5 are
    // in use.
    poly.AddPoint({7, 7});
    EXPECT_EQ(5u, poly.GetCount());
    EXPECT_EQ(9u, poly.GetCapacity());

    auto adopted = std::make_unique<RV3Vector[]>(3);
    adopted[2] = RV3Vector(8, 9);
    // The array is moved in, so the polygon owns it from here on. GetPrev(0) wraps round to index
    // 2, the only element set away from the origin.
    RV3StaticPoly owner(std::move(adopted), 3);
    EXPECT_EQ(RV3Vector(8, 9), owner.GetPrev(0));
    // Clear gives up the storage as well as the points; the capacity drops to 0 instead of staying
    // at 3.
    owner.Clear();
    EXPECT_EQ(0u, owner.GetCount());
    EXPECT_EQ(0u, owner.GetCapacity());
}

TEST(RV3Poly, InsertAndRemoveOutOfRangeDifferByKind) {
    for (auto& poly : BothKinds({{0, 0}, {1, 0}, {1, 1}})) {
        const bool isStatic = dynamic_cast<RV3StaticPoly*>(poly.get()) != nullptr;
        poly->InsertPoint(3, {5, 5});  // at the count: appends
        // Inserting at 1 shifts the later points up, including the (5, 5) just appended, which
        // ends at index 4 of five points.
        poly->InsertPoint(1, {9, 9});
        EXPECT_EQ((std::vector<RV3Vector>{{0, 0}, {9, 9}, {1, 0}, {1, 1}, {5, 5}}), Points(*poly)) << KindName(*poly);

        // Position 6 is one past the append position 5. The static polygon raises and stays at
        // five points, while the dynamic one appends. GetCount in the next statement therefore
        // yields 5 for the static and 6 for the dynamic polygon.
        const std::string inserted = Raised([&] { poly->InsertPoint(6, {7, 7}); });
        const std::string removed  = Raised([&] { poly->RemovePoint(poly->GetCount()); });
        if (isStatic) {
            EXPECT_EQ("Invalid position given when inserting point into a poly. (Pos: 6, Size: 5)", inserted);
            EXPECT_EQ("Invalid position given to remove point from poly. (Pos: 5, Size: 5)", removed);
            EXPECT_EQ(5u, poly->GetCount());
        } else {
            EXPECT_EQ("<nothing raised>", inserted);
            EXPECT_EQ("<nothing raised>", removed);
            // Finding (7, 7) at index 5 shows two things: the insert at 6 became an append, and
            // the removal at the count took nothing away.
            EXPECT_EQ(RV3Vector(7, 7), poly->GetPoint(5));
        }
        poly->RemovePoint(1);
        EXPECT_EQ(RV3Vector(1, 0), poly->GetPoint(1)) << KindName(*poly);
        // Indices wrap by the count. After the removal the static polygon has 4 points and the
        // dynamic one 5, so 5 mod 4 and 6 mod 5 both address index 1.
        EXPECT_EQ(RV3Vector(2, 2), poly->SetPoint(poly->GetCount() + 1, {2, 2})) << KindName(*poly);
        EXPECT_EQ(RV3Vector(2, 2), poly->GetPoint(1)) << KindName(*poly);
    }
}

TEST(RV3Poly, MeasuresBoundsAndVertexDistances) {
    for (auto& poly : BothKinds(kSquare)) {
        const RV3Bounds2D b = poly->GetBounds();
        EXPECT_EQ((std::vector<float>{0, 0, 2, 2}), (std::vector<float>{b.minX, b.minY, b.maxX, b.maxY}));
        EXPECT_FLOAT_EQ(4.0f, poly->GetArea());
        EXPECT_TRUE(Near({1, 1}, poly->GetCentroid()));
        EXPECT_TRUE(poly->Contains({1, 1}));
        // The nearest place to (3, 1) lies in the middle of the edge x = 2, so this distance is to
        // the outline. The two calls below expect the distance from (3, 3) to the corner (2, 2).
        EXPECT_FLOAT_EQ(1.0f, poly->DistanceTo({3, 1}, nullptr));
        EXPECT_FLOAT_EQ(std::sqrt(2.0f), poly->MinDistanceToPoint({3, 3}));
        EXPECT_FLOAT_EQ(2.0f, poly->MinDistanceSqToPoint({3, 3}));

        // Made anew for each kind, since AppendPoints below enlarges it; the final count of 6 is 2
        // + 4. Its nearest pair is (2, 2) and (5, 2), 3 apart, hence 9 for the squared variant.
        RV3StaticPoly other;
        other.AddPoint({5, 2});
        other.AddPoint({2, 6});
        float average = 0;
        EXPECT_FLOAT_EQ(3.0f, poly->MinDistanceToPoly(other, &average));
        // Every pair distance summed, divided by this polygon's four points.
        float expected = 0;
        for (const RV3Vector& p : kSquare) expected += p.Distance({5, 2}) + p.Distance({2, 6});
        EXPECT_FLOAT_EQ(expected / 4, average);
        EXPECT_FLOAT_EQ(9.0f, poly->MinDistanceSqToPoly(other, nullptr));
        EXPECT_EQ(4u, other.AppendPoints(*poly));
        EXPECT_EQ(6u, other.GetCount());
    }
    RV3DynamicPoly empty;
    const RV3Bounds2D none = empty.GetBounds();
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), (std::vector<float>{none.minX, none.minY, none.maxX, none.maxY}));
    // With no vertices to measure, the distance functions answer 1e10 instead of failing, so a
    // caller must treat that value as "nothing found".
    EXPECT_EQ(1e10f, empty.MinDistanceToPoint({1, 1}));
    EXPECT_EQ(1e10f, empty.MinDistanceToPoly(empty, nullptr));
    EXPECT_TRUE(Near({0, 0}, empty.GetCentroid()));
}

TEST(RV3Poly, ConvexHullWrapsCounterClockwiseFromTheLowestPoint) {
    // The hull is compared element by element, so a case fixes the starting point and the
    // direction as well as the set of points.
    struct Case {
        const char* name;
        std::vector<RV3Vector> points, hull;
    };
    const Case cases[] = {
        {"square", kSquare, kSquare},
        {"listed from the top: starts at the first lowest point", {{0, 2}, {2, 2}, {2, 0}, {0, 0}},
         {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"inner point left out", {{1, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}}, kSquare},
        {"collinear with equal y: the first point only", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}}},
        {"a point on an edge before its far end is taken", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}},
         {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        for (auto& poly : BothKinds(c.points)) {
            std::vector<RV3Vector> hull;
            poly->ConvexHull(hull);
            EXPECT_EQ(c.hull, hull) << c.name << " (" << KindName(*poly) << ")";
        }
    }
}

TEST(RV3Poly, SimplifyDropsNearlyCollinearPoints) {
    // With the same tolerance of 0.1, a point 0.01 off its edge is dropped and one 0.1 off is
    // kept. The three-point case is fully collinear and has a huge tolerance, yet stays whole
    // because fewer than four points are never reduced.
    struct Case {
        const char* name;
        std::vector<RV3Vector> points;
        float tolerance;
        std::vector<RV3Vector> kept;
    };
    const Case cases[] = {
        {"midpoints of edges", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2.01f}, {0, 2}}, 0.1f,
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"tolerance too small", {{0, 0}, {1, 0.1f}, {2, 0}, {2, 2}, {0, 2}}, 0.1f,
         {{0, 0}, {1, 0.1f}, {2, 0}, {2, 2}, {0, 2}}},
        {"fewer than four points", {{0, 0}, {1, 0}, {2, 0}}, 100.0f, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        for (auto& poly : BothKinds(c.points)) {
            poly->Simplify(c.tolerance);
            EXPECT_EQ(c.kept, Points(*poly)) << c.name << " (" << KindName(*poly) << ")";
        }
    }
}

TEST(RV3Poly, OffsetMovesCornersAlongTheirBisectors) {
    for (auto& poly : BothKinds(kSquare)) {
        // The bisector has length 1 and points out of the square. Offset by sqrt(2) along it moves
        // a corner by sqrt(2) * sqrt(0.5) = 1 on both axes, from (0, 0) to (-1, -1).
        const RV3Vector outward = poly->VertexBisector(0);
        EXPECT_TRUE(Near({-std::sqrt(0.5f), -std::sqrt(0.5f)}, outward)) << KindName(*poly);
        poly->Offset(std::sqrt(2.0f));
        EXPECT_TRUE(Near({-1, -1}, poly->GetPoint(0))) << KindName(*poly);
        EXPECT_TRUE(Near({3, 3}, poly->GetPoint(2))) << KindName(*poly);
    }
    // Two points enclose nothing, so Offset has to leave them where they are.
    auto line = BothKinds({{0, 0}, {1, 0}});
    line[0]->Offset(5);
    EXPECT_EQ(RV3Vector(1, 0), line[0]->GetPoint(1));
}

TEST(RV3Poly, ScanlineListsCoveredCellsRowByRow) {
    RV3StaticPoly square;
    for (const RV3Vector& p : std::vector<RV3Vector>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}) square.AddPoint(p);
    std::vector<RV3ScanSpan> spans;
    // Cells are 5 wide, so the square spans two rows. The last column is 2, not 1, because the
    // right side at x = 10 falls into cell 10 / 5 = 2 and spans include their last cell.
    square.Scanline(5.0f, spans);
    ASSERT_EQ(2u, spans.size());
    EXPECT_EQ((std::vector<int32_t>{0, 0, 2, 1, 0, 2}), (std::vector<int32_t>{spans[0].row, spans[0].first,
                                                                              spans[0].last, spans[1].row,
                                                                              spans[1].first, spans[1].last}));

    // Rows start at the polygon's lowest cell, also below 0.
    RV3DynamicPoly triangle;
    for (const RV3Vector& p : std::vector<RV3Vector>{{-5, -6}, {5, -6}, {0, 4}}) triangle.AddPoint(p);
    // The vector is reused, so it is emptied to let the size of 2 speak for this call alone.
    spans.clear();
    triangle.Scanline(4.0f, spans);
    ASSERT_EQ(2u, spans.size());
    EXPECT_EQ(-1, spans[0].row);  // y = -2: x from -3 to 3
    // Negative cells need rounding down: -3 / 4 belongs to cell -1, while truncation would give 0.
    // At the other end 3 / 4 gives cell 0.
    EXPECT_EQ(-1, spans[0].first);
    EXPECT_EQ(0, spans[0].last);
    EXPECT_EQ(0, spans[1].row);

    RV3DynamicPoly two;
    two.AddPoint({0, 0});
    two.AddPoint({1, 1});
    EXPECT_EQ("Cannot scanline a poly with less than 3 points.", Raised([&] { two.Scanline(1.0f, spans); }));
}

TEST(RV3Poly, IntersectionTestsWorkOnBothKinds) {
    const std::vector<RV3Vector> overlapping = {{1, 1}, {3, 1}, {3, 3}};
    const std::vector<RV3Vector> apart       = {{5, 5}, {6, 5}, {6, 6}};
    for (auto& poly : BothKinds(kSquare)) {
        EXPECT_TRUE(poly->IntersectsPoly(overlapping)) << KindName(*poly);
        EXPECT_TRUE(poly->IntersectsPoly(overlapping.data(), 3)) << KindName(*poly);
        EXPECT_FALSE(poly->IntersectsPoly(apart)) << KindName(*poly);
        // This segment ends inside the square and so crosses only the left edge; one crossing is
        // enough.
        EXPECT_TRUE(poly->IntersectsSegment({-1, 1}, {0.5f, 1})) << KindName(*poly);
        RV3Vector hit;
        // The segment passes through both x = 0 and x = 2. The hit expected is the one nearer to
        // its start.
        EXPECT_TRUE(poly->IntersectSegment({-1, 1}, {5, 1}, &hit)) << KindName(*poly);
        EXPECT_TRUE(Near({0, 1}, hit)) << KindName(*poly);
    }
}

TEST(RV3Poly, ParsePathCommandCollectsThePointsOfPathData) {
    std::unique_ptr<RV3Poly> polygon;
    // The parser hands the current point by reference, which lets relative commands build on
    // earlier ones: "l 2 0" turns (1, 1) into (3, 1), and "c 0 1" turns (3, 3) into (3, 4). The
    // polygon pointer starts null and is filled on the way.
    ParsePathData("M 1 1 l 2 0 L 3 3 c 0 1", [&](char command, RV3Vector& point, const float* values, int count) {
        return RV3Poly::ParsePathCommand(command, point, values, count, &polygon);
    });
    ASSERT_NE(nullptr, polygon);
    EXPECT_NE(nullptr, dynamic_cast<RV3DynamicPoly*>(polygon.get()));
    EXPECT_EQ((std::vector<RV3Vector>{{1, 1}, {3, 1}, {3, 3}, {3, 4}}), Points(*polygon));

    RV3Vector point;
    const float values[2] = {1, 2};
    // Refused in turn: no place to store a polygon, a command that is not handled, and one value
    // where a point needs two. The count of 4 afterwards shows that a refusal adds no point.
    EXPECT_FALSE(RV3Poly::ParsePathCommand('M', point, values, 2, nullptr));
    EXPECT_FALSE(RV3Poly::ParsePathCommand('Q', point, values, 2, &polygon));
    EXPECT_FALSE(RV3Poly::ParsePathCommand('M', point, values, 1, &polygon));
    EXPECT_EQ(4u, polygon->GetCount());
}

}  // namespace

namespace {

// The band along a boundary leaves each corner along its vertex normal: away
// from the line joining the corner's neighbours, whichever way the ring turns.
TEST(RV3Poly, VertexNormalsPointAwayFromTheNeighboursChord) {
    const float r = std::sqrt(0.5f);
    // Both squares name the corner (2, 0), at index 1 or 3, and expect one normal. At the reflex
    // corner (2, 1) the chord lies at y = 4, so the normal points down into the polygon. The
    // straight point lies on its own chord, which leaves no far side; there the outward side of
    // the ring is expected.
    const struct Case {
        const char*            name;
        std::vector<RV3Vector> points;
        uint32_t               index;
        RV3Vector              normal;
    } cases[] = {
        {"convex, counter-clockwise", kSquare, 1, {r, -r}},
        {"convex, clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 3, {r, -r}},
        {"reflex corner", {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, 3, {0, -1}},
        {"straight point", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RV3StaticPoly poly;
        for (const RV3Vector& p : c.points) poly.AddPoint(p);
        const RV3Vector n = poly.GetVertexNormal(c.index);
        EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
    }
}

// Growing moves each edge out by the margin, so a corner moves along its
// diagonal by margin x sqrt(2) on a square, for either turning sense.
TEST(RV3Poly, GrowMovesEveryEdgeOutward) {
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        RV3StaticPoly poly;
        std::vector<RV3Vector> points = kSquare;
        if (clockwise) points = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
        for (const RV3Vector& p : points) poly.AddPoint(p);
        // A margin of 0.5 on both sides turns the side length 2 into 3, hence the bounds -0.5 to
        // 2.5 and the area 9. The area is compared without its sign so that one check serves both
        // turning senses.
        poly.Grow(0.5f);
        const RV3Bounds2D bounds = poly.GetBounds();
        EXPECT_NEAR(bounds.minX, -0.5f, 1e-5f);
        EXPECT_NEAR(bounds.minY, -0.5f, 1e-5f);
        EXPECT_NEAR(bounds.maxX, 2.5f, 1e-5f);
        EXPECT_NEAR(bounds.maxY, 2.5f, 1e-5f);
        EXPECT_NEAR(std::fabs(poly.GetArea()), 9.0f, 1e-4f);
    }
    RV3StaticPoly line;
    line.AddPoint({0, 0});
    line.AddPoint({1, 0});
    // Like Offset, Grow leaves a polygon of two points as it is.
    line.Grow(1.0f);
    EXPECT_EQ(line.GetPoint(1).x, 1.0f);
}

}  // namespace
