#include "rv3/2d/RV3CurveSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GeometryTestSupport.h"
#include "rv3/2d/RV3BezierSegment.h"
#include "rv3/2d/RV3HermiteSegment.h"
#include "rv3/2d/RV3SplineSegment.h"

namespace {

using geomtest::Line;
using geomtest::Near;

float Total(const RV3CurvePlan& plan) { return plan.firstArcLength + plan.lineLength + plan.secondArcLength; }

TEST(RV3CurveSegment, BuildKeepsTheShortestOfTheFourPlans) {
    struct Case {
        const char* name;
        RV3Vector start, startDirection, end, endDirection;
        float radius;
        uint32_t index;
        float firstArc, line, secondArc, length;
    };
    const Case cases[] = {
        // Both headings are nudged to (0.99, 0.017), a slight tilt to the
        // left, so the same-side plans would need a nearly full turn.
        {"straight ahead along the x axis", {0, 0}, {1, 0}, {10, 0}, {1, 0}, 2, RV3CurveSegment::RightLeft, 0.0424f,
         9.916f, 0.0424f, 10.001f},
        // The mixed plans' circles lie closer than 2r, so they cannot win.
        {"turning back to a point above", {0, 0}, {1, 0}, {0, 1}, {-1, 0}, 2, RV3CurveSegment::LeftLeft, -1, -1, -1,
         21.74f},
    };
    for (const Case& c : cases) {
        RV3CurveSegment curve;
        curve.Build(c.start, c.startDirection, c.end, c.endDirection, c.radius);
        EXPECT_EQ(c.index, curve.GetPlanIndex()) << c.name;
        EXPECT_NEAR(c.length, curve.GetLength(), 2e-3f) << c.name;
        EXPECT_FLOAT_EQ(Total(curve.GetPlan()), curve.GetLength()) << c.name;
        if (c.firstArc >= 0) {
            EXPECT_NEAR(c.firstArc, curve.GetPlan().firstArcLength, 1e-3f) << c.name;
            EXPECT_NEAR(c.line, curve.GetPlan().lineLength, 1e-3f) << c.name;
            EXPECT_NEAR(c.secondArc, curve.GetPlan().secondArcLength, 1e-3f) << c.name;
        }
        // The plan starts and ends where asked, heading as asked. A nudged
        // heading keeps its length of about 0.99, so the turning circles pass
        // the end points at r * (1 - 0.99015) = 0.0197 instead of touching them.
        RV3Vector p;
        curve.PointAt(0.0f, p);
        EXPECT_TRUE(Near(c.start, p, 0.02f)) << c.name;
        curve.PointAt(curve.GetLength(), p);
        EXPECT_TRUE(Near(c.end, p, 0.02f)) << c.name;
        curve.DirectionAt(curve.GetLength(), p);
        RV3Vector heading = curve.GetEndDirection();
        heading.Normalize();
        EXPECT_TRUE(Near(heading, p, 1e-3f)) << c.name;
    }
}

TEST(RV3CurveSegment, PointsRunAlongArcLineArc) {
    RV3CurveSegment curve;
    curve.Build({0, 0}, {0.6f, 0.8f}, {20, 5}, {0.8f, -0.6f}, 3.0f);
    const RV3CurvePlan& plan = curve.GetPlan();
    ASSERT_GT(plan.lineLength, 1.0f);

    // At the end of the first arc the straight part begins.
    RV3Vector p, lineStart;
    curve.PointAt(plan.firstArcLength, p);
    lineStart = RV3Vector(plan.firstCentre.x + 3.0f * std::cos(plan.exitAngle),
                          plan.firstCentre.y + 3.0f * std::sin(plan.exitAngle));
    EXPECT_TRUE(Near(lineStart, p, 1e-4f));
    curve.DirectionAt(plan.firstArcLength + 0.5f * plan.lineLength, p);
    EXPECT_TRUE(Near(plan.lineDirection, p));

    // The course is continuous: neighbouring samples lie about one step apart.
    RV3Vector previous;
    curve.PointAt(0.0f, previous);
    const int steps = 400;
    for (int i = 1; i <= steps; ++i) {
        curve.PointAt(curve.GetLength() * i / steps, p);
        EXPECT_NEAR(curve.GetLength() / steps, previous.Distance(p), 1e-3f) << "step " << i;
        previous = p;
    }
}

TEST(RV3CurveSegment, SetFromEndsChoosesAFifthOfTheGapAsRadiusUpTo1000) {
    struct Case {
        float gap;
        float radius;
    };
    for (const Case& c : {Case{10, 2}, Case{3000, 600}, Case{6000, 1000}}) {
        auto first = Line(0, 0, 1, 0);
        auto last  = Line(c.gap - 1, 0, c.gap, 0);
        RV3CurveSegment curve;
        curve.SetFromEnds(*first, *last);
        EXPECT_FLOAT_EQ(c.radius, curve.GetRadius()) << c.gap;
        EXPECT_EQ(RV3Vector(c.gap, 0), curve.GetEnd());
    }

    // SetEndFrom keeps the start and its heading.
    RV3CurveSegment curve;
    curve.Build({0, 0}, {0.6f, 0.8f}, {10, 0}, {1, 0}, 2.0f);
    auto target = Line(20, 0, 30, 0);
    curve.SetEndFrom(*target);
    EXPECT_EQ(RV3Vector(30, 0), curve.GetEnd());
    EXPECT_EQ(RV3Vector(0.6f, 0.8f), curve.GetStartDirection());
    EXPECT_FLOAT_EQ(6.0f, curve.GetRadius());
    curve.Truncate(3.0f);
    EXPECT_EQ(3.0f, curve.GetLength());
}

TEST(RV3CurveSegment, CubicSpansRunFromStartToEndOverTheirChord) {
    RV3SplineSegment spline;
    spline.SetControlPoints({-3, 1}, {0, 0}, {4, 3}, {9, -2});
    RV3HermiteSegment hermite;
    hermite.SetControlPoints({0, 0}, {5, 5}, {4, 3}, {-2, 6});
    RV3BezierSegment bezier;
    bezier.SetControlPoints({0, 0}, {1, 5}, {4, 3}, {6, -1});
    for (const RV3PathSegment* segment : std::initializer_list<const RV3PathSegment*>{&spline, &hermite, &bezier}) {
        EXPECT_FLOAT_EQ(5.0f, segment->GetLength()) << segment->GetSegmentType();
        RV3Vector p;
        segment->PointAt(0.0f, p);
        EXPECT_TRUE(Near({0, 0}, p)) << segment->GetSegmentType();
        segment->PointAt(5.0f, p);
        EXPECT_TRUE(Near({4, 3}, p)) << segment->GetSegmentType();
        segment->DirectionAt(2.0f, p);
        EXPECT_NEAR(1.0f, p.x * p.x + p.y * p.y, 1e-5f) << segment->GetSegmentType();
    }

    // Tangents of the Hermite span and the Bezier span follow their controls.
    RV3Vector t;
    hermite.DirectionAt(0.0f, t);
    EXPECT_TRUE(Near({std::sqrt(0.5f), std::sqrt(0.5f)}, t));
    bezier.DirectionAt(5.0f, t);  // along second control -> end
    EXPECT_TRUE(Near({-1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f)}, t));
}

TEST(RV3CurveSegment, SplineThroughEvenlySpacedPointsOnALineIsLinear) {
    RV3SplineSegment spline;
    spline.SetControlPoints({-2, -1}, {0, 0}, {2, 1}, {4, 2});
    const float length = spline.GetLength();
    for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        RV3Vector p, t;
        spline.PointAt(f * length, p);
        EXPECT_TRUE(Near({2 * f, f}, p)) << f;
        spline.DirectionAt(f * length, t);
        EXPECT_TRUE(Near({2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f)}, t)) << f;
    }
}

TEST(RV3CurveSegment, UnsetOrDegenerateCurvesStayFinite) {
    // Kinds read from the binary form carry no curve data.
    for (int kind : {1, 3, 4, 5}) {
        std::unique_ptr<RV3PathSegment> segment = RV3PathSegment::CreateByType(kind);
        RV3Vector p(9, 9), t(9, 9);
        segment->PointAt(1.0f, p);
        segment->DirectionAt(1.0f, t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << kind;
        EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y)) << kind;
    }
}

}  // namespace
