/*
 * Tests the outline that a loft is built from, above all how ComputeNormals derives one normal per
 * vertex from the edges between vertices. The tests fill the vertices directly, compute, and
 * compare the normals within a tolerance. They cover open and closed, smooth and faceted outlines,
 * and outlines with edges of no length.
 */
#include "rv3/3d/mesh/RV3LoftProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs counter-clockwise, and the first vertex is not repeated at the end. The closing edge from
// (0, 1) to (0, 0) is therefore implied.
const std::vector<RV3Vector> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The size is compared first so that the loop can index both lists. The result names the first
// normal that differs.
testing::AssertionResult SameNormals(const std::vector<RV3Vector>& expected, const std::vector<RV3Vector>& actual) {
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << expected.size() << " normals expected, got " << actual.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::fabs(expected[i].x - actual[i].x) > 1e-5f || std::fabs(expected[i].y - actual[i].y) > 1e-5f)
            return testing::AssertionFailure() << "normal " << i << " is (" << actual[i].x << ", " << actual[i].y
                                               << ")";
    return testing::AssertionSuccess();
}

TEST(RV3LoftProfile, StartsEmptyWithInvertedBounds) {
    RV3LoftProfile profile;
    EXPECT_EQ(0.0f, profile.length);
    EXPECT_TRUE(profile.vertices.empty() && profile.normals.empty() && profile.capIndices.empty());
    EXPECT_EQ(0u, profile.capTriangleCount);
    // 8999999488 is 9e9 rounded to a float, so an exact comparison works. With the minimum above
    // the maximum, the first point merged in sets both.
    EXPECT_EQ(8999999488.0f, profile.boundsMin.x);
    EXPECT_EQ(-8999999488.0f, profile.boundsMax.y);
}

TEST(RV3LoftProfile, NormalsOfASquareForEachOutlineStyle) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        bool open, faceted;
        std::vector<RV3Vector> normals;
    };
    // An edge (dx, dy) has the normal (-dy, dx), so the first edge (1, 0) gives (0, 1). Vertex 0
    // of the closed smooth square averages that with (1, 0) from the closing edge, and normalising
    // gives (h, h).
    const Case cases[] = {
        {"closed and smooth: corners average their two edges", false, false, {{h, h}, {-h, h}, {-h, -h}, {h, -h}}},
        {"faceted: the edge leaving each vertex, wrapping at the end", false, true,
         {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
        {"open and smooth: the ends use their one edge", true, false, {{0, 1}, {-h, h}, {-h, -h}, {0, -1}}},
        {"open and faceted: the last edge still wraps", true, true, {{0, 1}, {-1, 0}, {0, -1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        RV3LoftProfile profile;
        profile.vertices = kSquare;
        profile.ComputeNormals(c.open, c.faceted);
        EXPECT_TRUE(SameNormals(c.normals, profile.normals)) << c.name;
    }
}

TEST(RV3LoftProfile, DegenerateOutlines) {
    RV3LoftProfile single;
    single.vertices = {{3, 4}};
    // One vertex has no edge with a length, so the normal stays zero.
    single.ComputeNormals(false, false);
    EXPECT_TRUE(SameNormals({{0, 0}}, single.normals));

    // Repeated vertices make zero-length edges, which add nothing.
    RV3LoftProfile repeated;
    repeated.vertices = {{0, 0}, {0, 0}, {1, 0}};
    repeated.ComputeNormals(true, false);
    EXPECT_TRUE(SameNormals({{0, 0}, {0, 1}, {0, 1}}, repeated.normals));

    // A recomputation replaces the normals held before.
    RV3LoftProfile again;
    again.vertices = kSquare;
    again.normals  = {{9, 9}};
    again.ComputeNormals(false, true);
    // Four and not five: the stale entry is gone, not appended to.
    EXPECT_EQ(4u, again.normals.size());
}

}  // namespace
