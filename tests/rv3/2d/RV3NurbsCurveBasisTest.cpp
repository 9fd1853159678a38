#include "rv3/types/RV3NurbsCurveBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

RV3NurbsCurveBase Curve(RV3NurbsCurveBase::CurveType type, uint32_t degree, std::vector<float> weights) {
    RV3NurbsCurveBase curve;
    curve.type    = type;
    curve.degree  = degree;
    curve.weights = std::move(weights);
    return curve;
}

TEST(RV3NurbsCurveBasis, KnotVectorsOfTheThreeTypes) {
    struct Case {
        const char* name;
        RV3NurbsCurveBase curve;
        uint32_t n;
        std::vector<uint32_t> knots;
    };
    const Case cases[] = {
        {"uniform", Curve(RV3NurbsCurveBase::Uniform, 3, {1, 1, 1, 1}), 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"endpoint, degree 3, four weights", Curve(RV3NurbsCurveBase::Endpoint, 3, {1, 1, 1, 1}), 0,
         {0, 0, 0, 0, 1, 1, 1, 1}},
        {"endpoint, degree 2, five weights", Curve(RV3NurbsCurveBase::Endpoint, 2, {1, 1, 1, 1, 1}), 0,
         {0, 0, 0, 1, 2, 3, 3, 3}},
        {"bezier segment from point 3", Curve(RV3NurbsCurveBase::Bezier, 3, {1, 1, 1, 1, 1, 1, 1}), 3,
         {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> knots;
        for (uint32_t k = 0; k < c.knots.size(); ++k) knots.push_back(c.curve.Knot(k, c.n));
        EXPECT_EQ(c.knots, knots) << c.name;
    }
}

TEST(RV3NurbsCurveBasis, CoxDeBoorValues) {
    const RV3NurbsCurveBase uniform = Curve(RV3NurbsCurveBase::Uniform, 3, {1, 1, 1, 1});
    // A parameter on an interior knot belongs to both spans at degree 0.
    EXPECT_EQ(1.0f, uniform.Basis(2, 0, 2.0f, 0));
    EXPECT_EQ(1.0f, uniform.Basis(1, 0, 2.0f, 0));
    EXPECT_EQ(0.0f, uniform.Basis(0, 0, 2.0f, 0));
    EXPECT_FLOAT_EQ(0.5f, uniform.Basis(0, 1, 1.5f, 0));
    EXPECT_FLOAT_EQ(0.5f, uniform.Basis(1, 1, 1.5f, 0));
    // The uniform cubic B-spline in the middle of the span 2 ... 3.
    EXPECT_FLOAT_EQ(23.0f / 48, uniform.Basis(0, 3, 2.5f, 0));
    EXPECT_FLOAT_EQ(23.0f / 48, uniform.Basis(1, 3, 2.5f, 0));
    EXPECT_FLOAT_EQ(1.0f / 48, uniform.Basis(2, 3, 2.5f, 0));
    // On the knot 3 both spans count, so the value is twice the textbook 1/6;
    // the rational basis divides this out again.
    EXPECT_FLOAT_EQ(1.0f / 3, uniform.Basis(0, 3, 3.0f, 0));

    // Endpoint knots of a cubic over four points: the Bernstein polynomials.
    const RV3NurbsCurveBase bezier = Curve(RV3NurbsCurveBase::Endpoint, 3, {1, 1, 1, 1});
    const float t = 0.25f, u = 1 - t;
    const float bernstein[] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bernstein[i], bezier.Basis(i, 3, t, 0)) << i;
    EXPECT_FLOAT_EQ(1.0f, bezier.Basis(0, 3, 0.0f, 0));
    EXPECT_FLOAT_EQ(1.0f, bezier.Basis(3, 3, 1.0f, 0));
}

TEST(RV3NurbsCurveBasis, RationalBasisWeighsAndSumsToOne) {
    const RV3NurbsCurveBase weighted = Curve(RV3NurbsCurveBase::Endpoint, 3, {1, 2, 2, 1});
    const float t = 0.4f;
    float sum = 0, plain = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        sum += weighted.RationalBasis(i, 3, t, 0);
        plain += weighted.weights[i] * weighted.Basis(i, 3, t, 0);
    }
    EXPECT_FLOAT_EQ(1.0f, sum);
    EXPECT_FLOAT_EQ(2.0f * weighted.Basis(1, 3, t, 0) / plain, weighted.RationalBasis(1, 3, t, 0));

    // On an interior knot of a uniform curve the values still add up to 1.
    const RV3NurbsCurveBase uniform = Curve(RV3NurbsCurveBase::Uniform, 1, {1, 1, 1, 1});
    sum = 0;
    for (uint32_t i = 0; i < 4; ++i) sum += uniform.RationalBasis(i, 1, 2.0f, 0);
    EXPECT_FLOAT_EQ(1.0f, sum);

    EXPECT_EQ(0.0f, Curve(RV3NurbsCurveBase::Endpoint, 3, {0, 0, 0, 0}).RationalBasis(1, 3, t, 0));
    EXPECT_EQ(0.0f, Curve(RV3NurbsCurveBase::Endpoint, 3, {}).RationalBasis(0, 3, t, 0));
    // An index past the weights has none to weigh with.
    EXPECT_EQ(0.0f, weighted.RationalBasis(4, 3, t, 0));

    // Degree 3 over two weights: the sum runs over those two only.
    const RV3NurbsCurveBase two = Curve(RV3NurbsCurveBase::Endpoint, 3, {1, 1});
    const float a = two.RationalBasis(0, 3, 0.5f, 0);
    const float b = two.RationalBasis(1, 3, 0.5f, 0);
    EXPECT_TRUE(a + b == 0.0f || std::fabs(a + b - 1.0f) < 1e-5f) << a << " + " << b;
}

}  // namespace
