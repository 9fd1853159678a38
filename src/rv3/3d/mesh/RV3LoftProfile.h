#pragma once
// The cross-section a loft mesh sweeps along its path: an outline of 2D
// vertices with texture coordinates, cap triangles and per-vertex normals.
// The loft mesh type reads its profiles and fills their normals with
// ComputeNormals.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"

class RV3LoftProfile {
public:
    // Nothing set; the bounds start inverted so the first vertex sets them.
    RV3LoftProfile() = default;

    // Fills one normal per vertex. Smooth normals average the lefthand
    // normals of the edges arriving at and leaving a vertex; faceted ones are
    // the lefthand normal of the edge leaving it (the last vertex's edge wraps
    // to the first); the ends of an open smooth outline use their one edge.
    // Fewer than 2 vertices give zero normals.
    void ComputeNormals(bool open, bool faceted);

    float                 length = 0.0f;            // length along the path ("length")
    std::vector<RV3Vector> vertices;                 // the outline ("vertices")
    std::vector<float>     texCoords;                // one per vertex ("texcoords")
    std::vector<RV3Vector> normals;                  // one per vertex, computed
    std::vector<uint16_t>  capIndices;               // three per cap triangle ("capindices")
    uint32_t               capTriangleCount = 0;
    std::vector<RV3Vector> capTexCoords;             // one per vertex ("captexcoords")
    RV3Vector              boundsMin{9.0e9f, 9.0e9f};   // smallest x and y of the vertices
    RV3Vector              boundsMax{-9.0e9f, -9.0e9f}; // largest x and y of the vertices
};
