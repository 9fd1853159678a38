/*
 * Runs TriangulatePoints on a few hand-made sets and on a thousand random ones, then judges each
 * mesh from its index lists. Triangulate collects points, edges and triangles, Corners turns a
 * triangle's edges back into vertices, and ExpectEuler checks the counts. The vertices after the
 * input points are a frame of three, so the expected vertex count is the distinct inputs plus 3.
 * The turn and circle tests work in integers, so rounding cannot decide a result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "game/nav/KVTriangulation.h"

namespace {

// edges holds two vertex indices per edge; triangles holds three edge indices per triangle, not
// vertex indices.
struct Mesh {
    std::vector<RV3Vector> points;
    std::vector<int32_t> edges, triangles;
};

Mesh Triangulate(std::vector<RV3Vector> points) {
    Mesh mesh{std::move(points), {}, {}};
    TriangulatePoints(mesh.points, mesh.edges, mesh.triangles);
    return mesh;
}

// The three vertex indices of triangle t, in its walk order.
std::vector<int32_t> Corners(const Mesh& mesh, std::size_t t) {
    std::vector<int32_t> corners;
    for (int k = 0; k < 3; ++k) {
        const int32_t e = mesh.triangles[3 * t + k];
        for (int end = 0; end < 2; ++end) {
            const int32_t v = mesh.edges[2 * e + end];
            // Two edges of a triangle share a vertex, so repeats are skipped: edges 0-1, 1-2 and
            // 2-0 give 0, 1, 2. Edges that do not close would leave more than three corners.
            if (std::find(corners.begin(), corners.end(), v) == corners.end()) corners.push_back(v);
        }
    }
    return corners;
}

// Exact for integer coordinates below 2^20: every product fits 64 bits.
int64_t InCircle(const RV3Vector& a, const RV3Vector& b, const RV3Vector& c, const RV3Vector& d) {
    const auto i = [](float v) { return static_cast<int64_t>(v); };
    const int64_t adx = i(a.x) - i(d.x), ady = i(a.y) - i(d.y);
    const int64_t bdx = i(b.x) - i(d.x), bdy = i(b.y) - i(d.y);
    const int64_t cdx = i(c.x) - i(d.x), cdy = i(c.y) - i(d.y);
    // Positive when d lies inside the circle through a, b and c, provided these run
    // counter-clockwise; clockwise order flips the sign. For (0,0), (4,0), (0,3) and d = (1,1) the
    // terms are 10 + 30 + 20 = 60.
    return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

int64_t Orient(const RV3Vector& a, const RV3Vector& b, const RV3Vector& c) {
    const auto i = [](float v) { return static_cast<int64_t>(v); };
    // Twice the signed area: positive for a counter-clockwise turn, zero for collinear points.
    // (0,0), (4,0), (0,3) give 12.
    return (i(b.x) - i(a.x)) * (i(c.y) - i(a.y)) - (i(b.y) - i(a.y)) * (i(c.x) - i(a.x));
}

// Counts every listed face (the outer one included) against Euler's formula
// for V vertices: 3V - 6 edges and 2V - 4 faces.
void ExpectEuler(const Mesh& mesh, std::size_t vertices) {
    EXPECT_EQ(mesh.edges.size() / 2, 3 * vertices - 6);
    EXPECT_EQ(mesh.triangles.size() / 3, 2 * vertices - 4);
}

TEST(Triangulation, SmallSetsTriangulateInsideTheirFrame) {
    Mesh three = Triangulate({{0, 0}, {4, 0}, {0, 3}});
    ASSERT_EQ(three.points.size(), 6u);
    ExpectEuler(three, 6);
    int real = 0;
    for (std::size_t t = 0; t < three.triangles.size() / 3; ++t) {
        const auto c = Corners(three, t);
        real += std::all_of(c.begin(), c.end(), [](int32_t v) { return v >= 0 && v < 3; });
    }
    EXPECT_EQ(real, 1);

    ExpectEuler(Triangulate({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 7);   // collinear
    ExpectEuler(Triangulate({{0, 0}, {4, 0}, {0, 3}, {4, 0}}), 6);   // a repeated point goes in once
    Mesh split = Triangulate({{0, 0}, {4, 0}, {2, 3}, {2, 0}});       // on the first edge
    ExpectEuler(split, 7);
    // Point 3 lies midway between points 0 and 1, so no edge may still join those two directly.
    // Comparing sets ignores an edge's direction.
    for (std::size_t e = 0; e < split.edges.size() / 2; ++e) {
        const std::set<int32_t> ends = {split.edges[2 * e], split.edges[2 * e + 1]};
        EXPECT_NE(ends, (std::set<int32_t>{0, 1})) << "the split edge is gone";
    }
    Mesh none = Triangulate({{0, 0}, {1, 1}});
    EXPECT_TRUE(none.edges.empty());
    EXPECT_TRUE(none.triangles.empty());
}

TEST(Triangulation, RandomSetsAreDelaunayAndComplete) {
    std::mt19937 random(20240611u);
    for (int set = 0; set < 1000; ++set) {
        const int n = 3 + static_cast<int>(random() % 198);
        std::vector<RV3Vector> points;
        for (int k = 0; k < n; ++k)
            points.emplace_back(static_cast<float>(random() % 1000), static_cast<float>(random() % 1000));
        std::set<std::pair<float, float>> distinct;
        for (const RV3Vector& p : points) distinct.insert({p.x, p.y});
        Mesh mesh = Triangulate(points);
        const std::size_t vertices = distinct.size() + 3;
        ExpectEuler(mesh, vertices);

        std::set<int32_t> used;
        for (int32_t v : mesh.edges) used.insert(v);
        for (int k = 0; k < n; ++k) {
            // The last of equal points names them.
            int32_t last = k;
            // No early exit, so the highest equal index wins: if points 2 and 7 coincide, both
            // look for vertex 7.
            for (int j = 0; j < n; ++j)
                if (points[j] == points[k]) last = j;
            EXPECT_TRUE(used.count(last)) << "set " << set << " point " << k;
        }
        // Every triangle of real points has an empty circumcircle.
        for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
            const auto c = Corners(mesh, t);
            ASSERT_EQ(c.size(), 3u);
            if (!std::all_of(c.begin(), c.end(), [&](int32_t v) { return v >= 0 && v < n; })) continue;
            const RV3Vector &a = mesh.points[c[0]], &b = mesh.points[c[1]], &d = mesh.points[c[2]];
            const int64_t turn = Orient(a, b, d);
            ASSERT_NE(turn, 0) << "set " << set;
            for (int k = 0; k < n; ++k) {
                // A clockwise triangle has two corners swapped, so that a positive value means
                // inside in both cases.
                const int64_t inside = turn > 0 ? InCircle(a, b, d, points[k]) : InCircle(a, d, b, points[k]);
                // Zero must pass: the triangle's own corners give it, and so does any further
                // point lying exactly on the circle.
                EXPECT_LE(inside, 0) << "set " << set << " triangle " << t << " point " << k;
            }
        }
        if (HasFailure()) break;
    }
}

}  // namespace
