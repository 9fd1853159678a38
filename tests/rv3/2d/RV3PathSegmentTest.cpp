/*
 * Checks the geometry of single lines and arcs and the operations that work on whole chains. A
 * segment owns the one behind it, points back to the one in front, and stores the path distance at
 * which it starts. Calls such as GetPointAtDistance take a path distance and find the segment it
 * falls in, while PointAt, DirectionAt and NormalAt measure from the start of one segment.
 * Operations that insert or cut therefore have to keep links, lengths and start distances in step,
 * and the tests look at these together.
 */
#include "rv3/2d/RV3PathSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3BezierSegment.h"
#include "rv3/2d/RV3CurveSegment.h"
#include "rv3/2d/RV3LineSegment.h"

namespace {

using geomtest::ArcFromCentre;
using geomtest::Chain;
using geomtest::Line;
using geomtest::Near;

constexpr float kPi = 3.14159265f;

// Reads the stored values and does not add up lengths, so it shows whether an operation has
// updated the segments behind the place it changed.
std::vector<float> StartDistances(const RV3PathSegment* head) {
    std::vector<float> distances;
    for (const RV3PathSegment* g = head; g; g = g->GetNext()) distances.push_back(g->GetStartDistance());
    return distances;
}

// B and B2 have lengths 4 and 2, so they now start at 10 and 14, and C moves from 10 to 16. The
// total is 10 + 4 + 2 + 5 = 21.
TEST(RV3PathSegment, AttachNextInsertsAWholeChainInFrontOfTheTail) {
    auto a = Chain(Line(0, 0, 10, 0), Line(10, 0, 15, 0));  // A(0..10) -> C(10..15)
    RV3PathSegment* c = a->GetNext();
    auto b = Chain(Line(0, 0, 4, 0), Line(4, 0, 6, 0));     // B(0..4) -> B2(4..6)
    // Raw pointers are taken before the move. They stay usable because attaching hands over the
    // segments themselves and makes no copies.
    RV3PathSegment* bHead = b.get();
    RV3PathSegment* b2    = b->GetNext();

    RV3PathSegment* last = a->AttachNext(std::move(b));

    // The result is the last segment of the inserted chain, not the old tail C behind it.
    EXPECT_EQ(b2, last);
    EXPECT_EQ((std::vector<float>{0, 10, 14, 16}), StartDistances(a.get()));
    EXPECT_EQ(bHead, a->GetNext());
    EXPECT_EQ(a.get(), bHead->GetPrev());
    EXPECT_EQ(c, b2->GetNext());
    EXPECT_EQ(b2, c->GetPrev());
    EXPECT_FLOAT_EQ(21.0f, a->LengthToEnd());
}

TEST(RV3PathSegment, CutAtDistanceEndsTheChainWithoutLeavingAStub) {
    struct Case {
        const char* name;
        float d;
        std::vector<float> lengths;
    };
    // The chain is 30 long, with boundaries at 10 and 20. A cut at 10.3 would leave 0.3 of the
    // second segment, which is dropped, so the path ends at 10, slightly short of the cut. At 10.7
    // the remaining 0.7 is long enough to stay.
    const Case cases[] = {
        {"a stub of 0.3 of the next segment drops it", 10.3f, {10}},
        {"0.7 into the next segment truncates it", 10.7f, {10, 0.7f}},
        {"inside the head truncates the head", 4.0f, {4}},
        {"beyond the chain changes nothing", 35.0f, {10, 10, 10}},
        {"the exact end keeps everything", 30.0f, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        auto chain = Chain(Line(0, 0, 10, 0), Line(10, 0, 20, 0), Line(20, 0, 30, 0));
        chain->CutAtDistance(c.d);
        std::vector<float> lengths;
        for (const RV3PathSegment* g = chain.get(); g; g = g->GetNext()) lengths.push_back(g->GetLength());
        ASSERT_EQ(c.lengths.size(), lengths.size()) << c.name;
        for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(c.lengths[i], lengths[i], 1e-5f) << c.name;
    }
}

TEST(RV3PathSegment, WalksTheChainByPathDistance) {
    // The path turns from +x to +y at distance 10, so the direction found there tells which of the
    // two segments was chosen.
    auto chain = Chain(Line(0, 0, 10, 0), Line(10, 0, 10, 10));
    RV3Vector p(-1, -1);

    // A boundary belongs to the earlier segment; the chain's end is inside.
    ASSERT_TRUE(chain->DirectionAtDistance(10.0f, p));
    EXPECT_TRUE(Near({1, 0}, p));
    ASSERT_TRUE(chain->GetPointAtDistance(20.0f, p));
    EXPECT_TRUE(Near({10, 10}, p));
    ASSERT_TRUE(chain->GetPointAtDistance(15.0f, p));
    EXPECT_TRUE(Near({10, 5}, p));

    // Distances outside 0 to 20 make these two calls return false and leave the output as it was,
    // so a caller must check the result before using the point.
    RV3Vector untouched(-7, -7);
    EXPECT_FALSE(chain->GetPointAtDistance(20.01f, untouched));
    EXPECT_FALSE(chain->DirectionAtDistance(-0.01f, untouched));
    EXPECT_TRUE(Near({-7, -7}, untouched));

    // Outside the chain the path goes on straight along its end tangents.
    const struct {
        float d;
        RV3Vector point;
        RV3Vector direction;
    } samples[] = {
        {-2.0f, {-2, 0}, {1, 0}}, {5.0f, {5, 0}, {1, 0}}, {12.0f, {10, 2}, {0, 1}}, {23.0f, {10, 13}, {0, 1}}};
    // These calls have no failure result, since they also answer outside the chain. At 23 the
    // point lies 3 beyond the end (10, 10) along (0, 1), which is (10, 13); at -2 it lies 2 before
    // the start. The normal is the direction turned a quarter to the left: (x, y) becomes (-y, x).
    for (const auto& s : samples) {
        chain->PositionAtDistance(s.d, p);
        EXPECT_TRUE(Near(s.point, p)) << "position at " << s.d;
        chain->SampleAtDistance(s.d, p);
        EXPECT_TRUE(Near(s.direction, p)) << "direction at " << s.d;
        chain->NormalAtDistance(s.d, p);
        EXPECT_TRUE(Near({-s.direction.y, s.direction.x}, p)) << "normal at " << s.d;
    }

    chain->GetEndPoint(p);
    EXPECT_TRUE(Near({10, 10}, p));
    chain->GetEndDirection(p);
    EXPECT_TRUE(Near({0, 1}, p));
}

TEST(RV3PathSegment, LineGrowsOnlyTowardsPointsStraightAhead) {
    const float off10 = 10.0f * kPi / 180.0f;
    struct Case {
        const char* name;
        RV3Vector target;
        int extended;
        float length;
    };
    // The second target lies 5 units from the end of the line, but 10 degrees to the side. The end
    // point itself gives no direction to compare, and a point behind would shorten the line; both
    // are refused with 0 and the length stays 10.
    const Case cases[] = {
        {"straight ahead", {15, 0}, 1, 15},
        {"10 degrees off", {10 + 5 * std::cos(off10), 5 * std::sin(off10)}, 0, 10},
        {"its own end point", {10, 0}, 0, 10},
        {"behind", {5, 0}, 0, 10},
    };
    for (const Case& c : cases) {
        auto line = Line(0, 0, 10, 0);
        EXPECT_EQ(c.extended, line->TryExtend(c.target)) << c.name;
        EXPECT_FLOAT_EQ(c.length, line->GetLength()) << c.name;
    }
}

TEST(RV3PathSegment, ZeroLengthLineHasNoDirectionAndStaysAtItsStart) {
    auto line = Line(3, 4, 10, 4);
    // Equal points give no direction to normalise. The stored direction becomes (0, 0), so moving
    // 2 along the line adds nothing and the point stays at (3, 4).
    line->SetPoints(3, 4, 3, 4);
    EXPECT_EQ(RV3Vector(0, 0), line->GetDirection());
    RV3Vector p;
    line->PointAt(2.0f, p);
    EXPECT_EQ(RV3Vector(3, 4), p);

    // Truncating to 0 leaves the same state; going past the end lengthens.
    auto other = Line(0, 0, 10, 0);
    other->Truncate(0.0f);
    EXPECT_EQ(RV3Vector(0, 0), other->GetDirection());
    auto longer = Line(0, 0, 10, 0);
    longer->Truncate(12.0f);
    // Truncate sets the length in either direction: 12 on a line of 10 moves the end out along the
    // stored direction.
    EXPECT_EQ(RV3Vector(12, 0), longer->GetEnd());
}

TEST(RV3PathSegment, ArcFromCentreTurnsTheShortWay) {
    struct Case {
        const char* name;
        RV3Vector start, end;
        bool invertedY;
        bool clockwise;
        float startAngle, endAngle, length;
    };
    // The length is the radius times the angle swept. In the last case the end lies at about
    // -3.1316; adding a full turn gives 3.1515925, so the arc sweeps 0.02 across the back and not
    // nearly the whole circle. Inverted y negates the angles, so the end (0, 1) has the angle
    // -pi/2 and the same quarter counts as clockwise. A sweep of zero counts as clockwise too.
    const Case cases[] = {
        {"quarter turn left", {1, 0}, {0, 1}, false, false, 0, kPi / 2, kPi / 2},
        {"the same points with y flipped", {1, 0}, {0, 1}, true, true, 0, -kPi / 2, kPi / 2},
        {"quarter turn right", {0, 1}, {1, 0}, false, true, kPi / 2, 0, kPi / 2},
        {"start equals end", {1, 0}, {1, 0}, false, true, 0, 0, 0},
        {"across the back of the circle", {-1, 0.01f}, {-1, -0.01f}, false, false, 3.1315929f, 3.1515925f,
         0.02f},
    };
    for (const Case& c : cases) {
        auto arc = ArcFromCentre({0, 0}, 1.0f, c.start, c.end, c.invertedY);
        EXPECT_EQ(c.clockwise, arc->IsClockwise()) << c.name;
        EXPECT_NEAR(c.startAngle, arc->GetStartAngle(), 1e-4f) << c.name;
        EXPECT_NEAR(c.endAngle, arc->GetEndAngle(), 1e-4f) << c.name;
        EXPECT_NEAR(c.length, arc->GetLength(), 1e-4f) << c.name;
        // Whichever way it turns, the arc runs from its start to its end.
        RV3Vector p;
        arc->PointAt(0.0f, p);
        EXPECT_TRUE(Near(c.start, p)) << c.name;
        arc->PointAt(arc->GetLength(), p);
        EXPECT_TRUE(Near(c.end, p)) << c.name;
    }

    auto radiusTwo = ArcFromCentre({0, 0}, 2.0f, {2, 0}, {0, 2});
    EXPECT_NEAR(kPi, radiusTwo->GetLength(), 1e-5f);
    RV3Vector t;
    radiusTwo->DirectionAt(0.0f, t);
    EXPECT_TRUE(Near({0, 1}, t));
    radiusTwo->NormalAt(0.0f, t);
    // At (2, 0) the arc heads towards +y, and the left normal points at the centre.
    EXPECT_TRUE(Near({-1, 0}, t));
}

TEST(RV3PathSegment, ArcFromAnglesMakesACounterClockwiseCircle) {
    RV3ArcSegment circle;
    // The angles are taken as given, so a full turn stays a full turn; choosing the shorter way
    // would reduce it to nothing. The length is 2 * 2 pi, and a quarter of it leads from (7, 5) to
    // (5, 7).
    circle.SetFromAngles({5, 5}, 2.0f, 0.0f, RV3ArcSegment::kTwoPi, false);
    EXPECT_FALSE(circle.IsClockwise());
    EXPECT_EQ(0.0f, circle.GetStartDistance());
    EXPECT_FLOAT_EQ(2.0f * RV3ArcSegment::kTwoPi, circle.GetLength());
    EXPECT_TRUE(Near({7, 5}, circle.GetStart()));
    RV3Vector p;
    circle.PointAt(circle.GetLength() / 4, p);
    EXPECT_TRUE(Near({5, 7}, p));

    // Truncating moves the end point along the circle.
    circle.Truncate(circle.GetLength() / 2);
    EXPECT_TRUE(Near({3, 5}, circle.GetEnd()));
}

TEST(RV3PathSegment, ArcClosestPointPrefersTheStartOnEqualGaps) {
    // Counter-clockwise quarter from angle 0 to pi/2; the gap outside it is 3/2 pi.
    auto arc = ArcFromCentre({0, 0}, 1.0f, {1, 0}, {0, 1});
    struct Case {
        const char* name;
        RV3Vector p;
        float local;
        RV3Vector closest;
    };
    const float a45 = std::sqrt(0.5f);
    // A point whose angle lies outside the arc goes to the end with the smaller angular gap. (-1,
    // 0.2) has an angle of about 2.94, which is 1.37 past the end but 3.34 short of the start, so
    // the end wins. (0.2, -1) is the mirrored case and gets the start.
    const Case cases[] = {
        {"on the arc", {2, 2}, kPi / 4, {a45, a45}},
        {"nearer the end", {-1, 0.2f}, kPi / 2, {0, 1}},
        {"nearer the start", {0.2f, -1}, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        float local = -1;
        RV3Vector closest;
        const float squared = arc->ClosestPoint(c.p, local, &closest);
        EXPECT_NEAR(c.local, local, 1e-4f) << c.name;
        EXPECT_TRUE(Near(c.closest, closest)) << c.name;
        EXPECT_NEAR(c.p.DistanceSquared(closest), squared, 1e-4f) << c.name;
    }
}

TEST(RV3PathSegment, GetClosestDistanceSearchesTheWholeChain) {
    auto chain = Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}), Line(12, 2, 12, 10));
    float d = -1;
    RV3Vector closest;
    // The result is a squared distance: (5, 2) is 2 away from the line, which gives 4. The path
    // distance comes back through the second argument.
    EXPECT_FLOAT_EQ(4.0f, chain->GetClosestDistance({5, 2}, d, &closest));
    EXPECT_FLOAT_EQ(5.0f, d);
    EXPECT_TRUE(Near({5, 0}, closest));
    // The closest point may be left out with a null pointer. (13, 6) lies 1 beside the last line,
    // 4 along it, so the path distance is 10 + pi + 4.
    EXPECT_FLOAT_EQ(1.0f, chain->GetClosestDistance({13, 6}, d, nullptr));
    EXPECT_NEAR(10.0f + kPi + 4.0f, d, 1e-4f);

    // Kinds without an answer of their own are never the closest.
    auto bezier = std::make_unique<RV3BezierSegment>();
    bezier->SetControlPoints({0, 0}, {0, 1}, {1, 1}, {1, 0});
    d = -1;
    EXPECT_EQ(RV3PathSegment::kNoDistance, bezier->GetClosestDistance({0, 0}, d, &closest));
    // With no answer the path distance is left alone, so a caller has to compare the result with
    // kNoDistance first. That constant is 9e9 rounded to the nearest float.
    EXPECT_EQ(-1.0f, d);
    EXPECT_EQ(8999999488.0f, RV3PathSegment::kNoDistance);
}

TEST(RV3PathSegment, MaxSpeedAheadBrakesForArcsInTheWindow) {
    // A line 0..20, then an arc of radius 2 over 20..23.
    auto chain = Chain(Line(0, 0, 20, 0), ArcFromCentre({20, 2}, 2.0f, {20, 0}, {22, 2}));
    ASSERT_NEAR(23.14159f, chain->LengthToEnd(), 1e-4f);
    const float turnRate = 4.0f * kPi;
    // The arc's own limit is its radius times the turn rate: 2 * 4 pi, about 25.13.
    const float v        = 2.0f * turnRate;
    struct Case {
        const char* name;
        float from, to, speed, expected;
    };
    // From 10 there are 10 units left to slow down at 25, so the speed allowed now is the square
    // root of v * v + 2 * 25 * 10, about 33.64. From -40 the distance is 60 and the same formula
    // gives about 60.3, more than the wanted 50, so nothing is reduced. The result never exceeds
    // the speed passed in. At 24 the arc, which ends near 23.14, no longer counts.
    const Case cases[] = {
        {"braking must start now", 10, 30, 50, std::sqrt(v * v + 500.0f)},
        {"already inside the arc", 21, 30, 50, v},
        {"arc beyond the window", 10, 15, 50, 50},
        {"slower than the arc allows", 10, 30, 20, 20},
        {"far enough away to wait", -40, 30, 50, 50},
        {"arc behind the object", 24, 40, 50, 50},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, chain->MaxSpeedAhead(c.from, c.to, c.speed, turnRate, -25.0f), 1e-3f) << c.name;
    EXPECT_NEAR(33.64f, chain->MaxSpeedAhead(10, 30, 50, turnRate, -25.0f), 0.01f);
}

TEST(RV3PathSegment, ClonesCopyTheirKindWithoutNeighbours) {
    auto chain = Chain(Line(0, 0, 10, 0), ArcFromCentre({10, 2}, 2.0f, {10, 0}, {12, 2}, true));
    const RV3PathSegment* arc = chain->GetNext();
    std::unique_ptr<RV3PathSegment> copy = arc->Clone();
    ASSERT_EQ(RV3PathSegment::Arc, copy->GetSegmentType());
    EXPECT_EQ(nullptr, copy->GetNext());
    EXPECT_EQ(nullptr, copy->GetPrev());
    // The copy keeps the start distance 10 although nothing stands in front of it any more.
    EXPECT_EQ(10.0f, copy->GetStartDistance());
    const auto& arcCopy = static_cast<const RV3ArcSegment&>(*copy);
    EXPECT_TRUE(arcCopy.IsInvertedY());
    EXPECT_EQ(static_cast<const RV3ArcSegment*>(arc)->IsClockwise(), arcCopy.IsClockwise());

    // Each number must give the kind that carries it, since stored data names segments by these
    // numbers. Numbers without a kind, the end marker among them, give null and not an error.
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        std::unique_ptr<RV3PathSegment> made = RV3PathSegment::CreateByType(kind);
        ASSERT_NE(nullptr, made) << kind;
        EXPECT_EQ(kind, made->GetSegmentType());
        EXPECT_EQ(kind != RV3PathSegment::Line, made->IsCurved());
        EXPECT_EQ(kind, made->Clone()->GetSegmentType());
    }
    EXPECT_EQ(nullptr, RV3PathSegment::CreateByType(6));
    EXPECT_EQ(nullptr, RV3PathSegment::CreateByType(RV3PathSegment::End));
}

TEST(RV3PathSegment, LongChainsAreWalkedAndReleasedWithoutRecursion) {
    // Deep enough that a recursive walk or release would overflow the stack.
    constexpr int kSegments = 200000;
    auto head = Line(0, 0, 1, 0);
    RV3PathSegment* last = head.get();
    // Each append goes to the segment returned by the one before, so building the chain does not
    // walk it from the head every time.
    for (int i = 1; i < kSegments; ++i) last = last->AttachNext(Line(float(i), 0, float(i + 1), 0));
    EXPECT_FLOAT_EQ(float(kSegments), head->LengthToEnd());
    EXPECT_FLOAT_EQ(50.0f, head->MaxSpeedAhead(0, 1e9f, 50, 1, -25));  // lines set no limit
    RV3Vector p;
    ASSERT_TRUE(head->GetPointAtDistance(kSegments - 0.5f, p));
    EXPECT_TRUE(Near({kSegments - 0.5f, 0}, p));
    // Drops all but ten segments in one call, which releases the long remainder here. The cut
    // falls on a boundary, so the tenth line stays whole and no empty eleventh is left.
    head->CutAtDistance(10.0f);
    EXPECT_FLOAT_EQ(10.0f, head->LengthToEnd());
    EXPECT_EQ(10, [&] { int n = 0; for (const RV3PathSegment* g = head.get(); g; g = g->GetNext()) ++n; return n; }());
}

}  // namespace
