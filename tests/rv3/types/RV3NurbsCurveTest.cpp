#include <gtest/gtest.h>

#include "rv3/types/RV3NurbsCurve.h"

namespace {

using Curve3 = RV3NurbsCurve<RV3Vector3D>;

Curve3 MakeCurve(RV3NurbsCurveBase::CurveType type, uint32_t degree, std::vector<RV3Vector3D> points,
                 std::vector<float> weights = {}) {
    Curve3 curve;
    curve.type = type;
    curve.degree = degree;
    if (weights.empty()) weights.assign(points.size(), 1.0f);
    curve.weights = std::move(weights);
    curve.points = std::move(points);
    return curve;
}

void ExpectNear(const RV3Vector3D& got, const RV3Vector3D& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(NurbsCurve, SpanCountsOfEachTypeAndTooFewPoints) {
    const struct {
        RV3NurbsCurveBase::CurveType type;
        uint32_t                     degree, points, spans;
    } cases[] = {
        {RV3NurbsCurveBase::Uniform, 3, 5, 2},  {RV3NurbsCurveBase::Endpoint, 3, 4, 1},
        {RV3NurbsCurveBase::Uniform, 3, 3, 0},  // fewer points than a span needs: none, not a wrap
        {RV3NurbsCurveBase::Bezier, 3, 5, 3},   {RV3NurbsCurveBase::Bezier, 3, 6, 3},
        {RV3NurbsCurveBase::Bezier, 3, 8, 6},   {RV3NurbsCurveBase::Bezier, 2, 1, 0},
        {RV3NurbsCurveBase::Bezier, 0, 5, 0},
    };
    for (const auto& c : cases) {
        const Curve3 curve = MakeCurve(c.type, c.degree, std::vector<RV3Vector3D>(c.points));
        EXPECT_EQ(curve.GetSpanCount(), c.spans) << c.type << " degree " << c.degree << " points " << c.points;
    }
}

TEST(NurbsCurve, ABezierCurveSkipsItsFirstPointAndEndsOnItsLast) {
    const RV3Vector3D p1{0, 0, 0}, p2{1, 2, 0}, p3{3, 2, 0}, p4{4, 0, 8};
    const Curve3 curve = MakeCurve(RV3NurbsCurveBase::Bezier, 3, {{100, 100, 100}, p1, p2, p3, p4});
    ExpectNear(curve.PointAt(0.0f), p1, "start");
    ExpectNear(curve.PointAt(1.0f), p4, "end");
    // The cubic Bernstein weights 1, 3, 3, 1 over 8 halfway along.
    ExpectNear(curve.PointAt(0.5f), RV3Vector3D{(0 + 3 + 9 + 4) / 8.0f, (0 + 6 + 6 + 0) / 8.0f, 1.0f}, "middle");
}

TEST(NurbsCurve, AUniformLinearCurvePassesThroughItsPointsAndWeightsPullTowardsAPoint) {
    const Curve3 line = MakeCurve(RV3NurbsCurveBase::Uniform, 1, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}});
    ExpectNear(line.PointAt(0.0f), {0, 0, 0}, "first");
    ExpectNear(line.PointAt(0.25f), {1, 0, 0}, "between");
    ExpectNear(line.PointAt(0.5f), {2, 0, 0}, "second");
    ExpectNear(line.PointAt(1.0f), {2, 4, 0}, "last");

    const Curve3 weighted = MakeCurve(RV3NurbsCurveBase::Uniform, 1, {{0, 0, 0}, {4, 0, 0}}, {1.0f, 3.0f});
    ExpectNear(weighted.PointAt(0.5f), {3, 0, 0}, "a weight of 3 takes three quarters of the way");
}

TEST(NurbsCurve, AnEndpointCurveIsClampedToItsEnds) {
    const Curve3 curve = MakeCurve(RV3NurbsCurveBase::Endpoint, 3, {{0, 0, 0}, {1, 3, 0}, {3, 3, 0}, {4, 0, 0}});
    ExpectNear(curve.PointAt(0.0f), {0, 0, 0}, "start");
    ExpectNear(curve.PointAt(1.0f), {4, 0, 0}, "end");
    ExpectNear(curve.PointAt(0.5f), {2, 2.25f, 0}, "middle");
}

TEST(NurbsCurve, ACurveWithoutAWeightPerPointAnswersTheOrigin) {
    Curve3 curve = MakeCurve(RV3NurbsCurveBase::Uniform, 1, {{1, 1, 1}, {2, 2, 2}});
    curve.weights.pop_back();
    ExpectNear(curve.PointAt(0.5f), {0, 0, 0}, "short of weights");
    RV3NurbsCurve<RV3Vector> flat;
    flat.degree = 1;
    flat.points = {{0, 0}, {2, 6}};
    flat.weights = {1, 1};
    EXPECT_NEAR(flat.PointAt(0.5f).y, 3.0f, 1e-5f);
}

}  // namespace
