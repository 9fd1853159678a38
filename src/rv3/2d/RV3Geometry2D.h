#pragma once
// Free functions on 2D points and polygons: turn tests, point in polygon,
// line and segment intersection, polygon overlap, area and centroid,
// distances, convexity and filling a polygon with sample points. Polygons are
// closed rings given as a point array with a count (or as a point list); their
// edge list starts with the edge from the last point to the first. All
// arithmetic is in 32-bit floats, y up.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"

// An axis-aligned rectangle.
struct RV3Bounds2D {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

// A point truncated toward zero to whole numbers.
struct RV3IntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// (p.y - a.y)(b.x - a.x) - (b.y - a.y)(p.x - a.x): positive when p lies left of a -> b.
float Cross2D(const RV3Vector& a, const RV3Vector& b, const RV3Vector& p);
// True when p lies left of a -> b or on the line.
bool IsLeftOrOn(const RV3Vector& a, const RV3Vector& b, const RV3Vector& p);

// Crossing-number test; false below 3 points. Points on the left and lower
// edges count as outside, on the right and upper edges as inside.
bool PointInPoly(const RV3Vector& p, const RV3Vector* points, uint32_t count);
bool PointInPoly(const RV3Vector& p, const std::vector<RV3Vector>& points);

// The meeting point of two lines given by point and (unit) direction; false
// for two vertical or nearly parallel lines. out may be null.
bool LineIntersect(const RV3Vector& p1, const RV3Vector& d1, const RV3Vector& p2, const RV3Vector& d2, RV3Vector* out);
// True when the segments a1-a2 and b1-b2 cross (ends included); for two
// non-vertical segments the crossing of their lines goes to out even when it
// lies outside them. Collinear segments never cross. out may be null.
bool SegmentIntersect(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2,
                      RV3Vector* out);
// Where line b crosses line a, clamped to segment a along its dominant axis;
// the middle of segment a for parallel lines.
RV3Vector ClampedLineIntersect(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2);

// True when the segment a-b touches the polygon: a inside, or (without out) b
// inside or any edge crossed; with out, the crossing nearest to a (or a
// itself when inside) goes to out.
bool SegmentIntersectsPoly(const RV3Vector& a, const RV3Vector& b, const RV3Vector* points, uint32_t count,
                           RV3Vector* out);
bool SegmentIntersectsPoly(const RV3Vector& a, const RV3Vector& b, const std::vector<RV3Vector>& points,
                           RV3Vector* out);
// True when the polygons overlap: a point of one inside the other, or edges crossing.
bool PolysIntersect(const RV3Vector* a, uint32_t countA, const RV3Vector* b, uint32_t countB);
bool PolysIntersect(const std::vector<RV3Vector>& a, const std::vector<RV3Vector>& b);

// Signed area, positive for a counter-clockwise ring; 0 without points.
float PolyArea(const RV3Vector* points, uint32_t count);
float PolyArea(const std::vector<RV3Vector>& points);
// Centre of area; (0, 0) without points.
RV3Vector PolyCentroid(const RV3Vector* points, uint32_t count);
RV3Vector PolyCentroid(const std::vector<RV3Vector>& points);

// Distance from p to the segment a-b, with the closest point (may be null).
float DistanceToSegment(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b, RV3Vector* closest);
// As DistanceToSegment, squared.
float DistanceSqToSegment(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b, RV3Vector* closest);
// 0 (closest = p) inside; else the distance to the nearest outline point;
// 9e10 with closest untouched without points.
float DistanceToPoly(const RV3Vector& p, const RV3Vector* points, uint32_t count, RV3Vector* closest);
float DistanceToPoly(const RV3Vector& p, const std::vector<RV3Vector>& points, RV3Vector* closest);
// Distance between two segments; 0 when they cross.
float SegmentDistance(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2);

// True for 4 or more points that never turn right.
bool IsConvexStrict(const std::vector<RV3Vector>& points);
// True for a triangle, or when every turn has the same sign (0 counting as left).
bool IsConvex(const std::vector<RV3Vector>& points);

// The x values where the horizontal line at y crosses the polygon's edges,
// ascending (equal values keep their edge order); horizontal edges never cross.
std::vector<float> PolyRowCrossings(const std::vector<RV3Vector>& points, float y);
// Appends grid points inside the polygon: rows stepY apart from its lowest y,
// points stepX apart along each inside span. Nothing for steps that are not
// positive.
void FillPolyGrid(const std::vector<RV3Vector>& points, float stepX, float stepY, std::vector<RV3Vector>& out);
// As FillPolyGrid, with each point jittered and kept only when still inside;
// follows the C runtime's random sequence (plat::crt::rand).
void ScatterInPoly(const std::vector<RV3Vector>& points, float stepX, float stepY, float jitterX, float jitterY,
                   std::vector<RV3Vector>& out);

// d.y / d.x.
float LineSlope(const RV3Vector& d);
// The y where the line through p along d meets x = 0.
float LineIntercept(const RV3Vector& d, const RV3Vector& p);
// m = (y2 - y1) / (x1 - x2) and k = y1 + x1 * m.
void LineFromPoints(float x1, float y1, float x2, float y2, float& m, float& k);
// (trunc(x), trunc(y)); values beyond the 32-bit range are clamped, NaN gives 0.
RV3IntPoint ToIntPoint(const RV3Vector& p);
