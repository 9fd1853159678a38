/*
 * Checks distance, direction and normalising on 3-4-5 triangles, which give whole lengths and unit
 * components of 0.6 and 0.8, and on zero-length input, where dividing by the length would give
 * NaN.
 */
#include "rv3/core/RV3Vector.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(RV3Vector, MeasuresDistances) {
    const RV3Vector a(1.0f, 2.0f);
    const RV3Vector b(4.0f, 6.0f);
    EXPECT_FLOAT_EQ(25.0f, a.DistanceSquared(b));
    EXPECT_FLOAT_EQ(5.0f, a.Distance(b));
    EXPECT_FLOAT_EQ(5.0f, b.Distance(a));
    EXPECT_FLOAT_EQ(0.0f, a.Distance(a));
}

TEST(RV3Vector, GivesTheUnitDirectionTowardsAnotherPoint) {
    const RV3Vector a(1.0f, 2.0f);
    // No distance can be negative, so a -1 that survives the call would show that the output was
    // not written.
    float distance = -1.0f;
    const RV3Vector direction = a.DirectionTo(RV3Vector(4.0f, 6.0f), &distance);
    EXPECT_FLOAT_EQ(0.6f, direction.x);
    EXPECT_FLOAT_EQ(0.8f, direction.y);
    EXPECT_FLOAT_EQ(5.0f, distance);

    // Coinciding points: no direction, and the distance is still reported.
    distance = -1.0f;
    const RV3Vector none = a.DirectionTo(a, &distance);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
    EXPECT_EQ(0.0f, distance);
    EXPECT_EQ(0.0f, a.DirectionTo(a).x);
}

TEST(RV3Vector, NormalizesToUnitLengthAndLeavesZeroAlone) {
    RV3Vector v(-3.0f, 4.0f);
    v.Normalize();
    EXPECT_FLOAT_EQ(-0.6f, v.x);
    EXPECT_FLOAT_EQ(0.8f, v.y);

    RV3Vector zero;
    zero.Normalize();
    EXPECT_EQ(0.0f, zero.x);
    EXPECT_EQ(0.0f, zero.y);
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(RV3Vector, TheFreeNormalizeWritesTheUnitVectorAndMayWriteOverItsInput) {
    RV3Vector out;
    // Comparing addresses proves that the result is a reference to the first argument, not a copy
    // of it.
    EXPECT_EQ(&out, &RV3Normalize(out, RV3Vector(3.0f, 4.0f)));
    EXPECT_FLOAT_EQ(0.6f, out.x);
    EXPECT_FLOAT_EQ(0.8f, out.y);
    RV3Vector v(0.0f, -2.0f);
    // Input and output are one object here; the length 2 turns (0, -2) into (0, -1).
    RV3Normalize(v, v);
    EXPECT_EQ(RV3Vector(0.0f, -1.0f), v);
}
