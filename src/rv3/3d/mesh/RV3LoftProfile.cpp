/*
 * Derives one normal for each vertex of a 2D outline from the unit directions of the edges beside
 * it.
 */
#include "rv3/3d/mesh/RV3LoftProfile.h"

#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3LoftProfile::ComputeNormals(bool open, bool faceted) {
    const size_t n = vertices.size();
    normals.assign(n, RV3Vector());
    // The code below reads p[1], and a single vertex has no edge.
    if (n < 2) return;
    const std::vector<RV3Vector>& p = vertices;
    // The lefthand normal of the edge from a to b.
    const auto edgeNormal = [](const RV3Vector& a, const RV3Vector& b) { return Left(Unit(b - a)); };
    const auto smooth     = [&](const RV3Vector& before, const RV3Vector& at, const RV3Vector& after) {
        return Unit(edgeNormal(before, at) + edgeNormal(at, after));
    };

    if (!open && !faceted)
        normals[0] = smooth(p[n - 1], p[0], p[1]);
    else
        normals[0] = edgeNormal(p[0], p[1]);

    for (size_t i = 1; i + 1 < n; ++i)
        normals[i] = faceted ? edgeNormal(p[i], p[i + 1]) : smooth(p[i - 1], p[i], p[i + 1]);

    // Faceted is tested before open, so even an open faceted outline takes its last normal from
    // the edge back to the first vertex.
    if (faceted)
        normals[n - 1] = edgeNormal(p[n - 1], p[0]);
    else if (open)
        normals[n - 1] = edgeNormal(p[n - 2], p[n - 1]);
    else
        normals[n - 1] = smooth(p[n - 2], p[n - 1], p[0]);
}
