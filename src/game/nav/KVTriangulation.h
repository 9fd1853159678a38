#pragma once
// Delaunay triangulation of a point set by incremental insertion on a
// quad-edge mesh (Guibas and Stolfi), in double precision, for the forest
// detours' meshes. Three frame points enclose the set; the triangles that
// touch them are left to the caller to discard. Triangles run
// counter-clockwise (y up): their inside lies left of each edge.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"

// Squared distance under which two points are one vertex to the
// triangulation's edge ends: a caller that gives it points taken from several
// outlines takes a point once when another lies this close.
constexpr double kSameVertexDistanceSq = 0.001;

// Triangulates points (n on entry; the three frame points are appended).
// edges: two vertex indices per edge (origin, destination; -1 where no point
// matches); triangles: three edge numbers per face. Both are emptied first;
// fewer than 3 points give nothing. Points within 1e-6 of a vertex are not
// inserted again.
void TriangulatePoints(std::vector<RV3Vector>& points, std::vector<int32_t>& edges, std::vector<int32_t>& triangles);
