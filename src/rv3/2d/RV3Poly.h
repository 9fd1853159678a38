#pragma once
// The engine's 2D polygon: an ordered ring of points (the last joins the
// first) with area, centroid, bounds, containment, distance, intersection,
// hull, offset, simplification and grid scanning. RV3StaticPoly keeps a plain
// array, RV3DynamicPoly a growable list; the geometry itself is the free
// functions of RV3Geometry2D.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/core/RV3Vector.h"

// One row of grid cells covered by a polygon: cells first ... last of the row.
struct RV3ScanSpan {
    int32_t row   = 0;
    int32_t first = 0;
    int32_t last  = 0;
};

class RV3Poly {
public:
    RV3Poly() = default;
    RV3Poly(const RV3Poly&) = delete;
    RV3Poly& operator=(const RV3Poly&) = delete;
    virtual ~RV3Poly();

    // Number of points.
    virtual uint32_t GetCount() const = 0;
    // Point i; i is not checked.
    virtual RV3Vector& GetPoint(uint32_t i) = 0;
    // The first point; the points are contiguous.
    virtual const RV3Vector* GetPoints() const = 0;
    // Point (i + 1) mod count; the polygon must not be empty.
    virtual RV3Vector& GetNext(uint32_t i);
    // Point (count + i - 1) mod count; the polygon must not be empty.
    virtual RV3Vector& GetPrev(uint32_t i);
    // Signed area, positive counter-clockwise.
    virtual float GetArea() const;
    // Centre of area; (0, 0) when empty.
    virtual RV3Vector GetCentroid() const;
    // 0 inside, else the distance to the nearest outline point (closest may be null).
    virtual float DistanceTo(const RV3Vector& p, RV3Vector* closest) const;
    // Inserts p before position (position = count appends).
    virtual void InsertPoint(uint32_t position, const RV3Vector& p) = 0;
    // Appends p.
    virtual void AddPoint(const RV3Vector& p) = 0;
    // Replaces the points with the list's.
    virtual void SetPoints(const std::vector<RV3Vector>& points) = 0;
    // Stores p at i mod count; the polygon must not be empty.
    virtual RV3Vector& SetPoint(uint32_t i, const RV3Vector& p) = 0;
    // Removes the point at position; later points move down.
    virtual void RemovePoint(uint32_t position) = 0;
    // Removes every point.
    virtual void Clear() = 0;

    // Appends the points of other in order; answers their number.
    virtual uint32_t AppendPoints(const RV3Poly& other);
    // Smallest vertex-to-vertex distance to other; the average over all pairs
    // divided by this polygon's count goes to average when given; 1e10 when empty.
    virtual float MinDistanceToPoly(const RV3Poly& other, float* average) const;
    // Smallest distance from p to a vertex; 1e10 when empty.
    virtual float MinDistanceToPoint(const RV3Vector& p) const;
    // As MinDistanceToPoly with squared distances.
    virtual float MinDistanceSqToPoly(const RV3Poly& other, float* average) const;
    // As MinDistanceToPoint, squared.
    virtual float MinDistanceSqToPoint(const RV3Vector& p) const;
    // The rectangle around the points; all 0 when empty.
    virtual RV3Bounds2D GetBounds() const;
    // Appends the convex hull, counter-clockwise from the lowest point (at
    // most 100 points).
    virtual void ConvexHull(std::vector<RV3Vector>& out) const;
    // Removes points that lie within tolerance of the line through their
    // neighbours; nothing below 4 points.
    virtual void Simplify(float tolerance);
    // True when the segment a-b touches the polygon.
    virtual bool IntersectsSegment(const RV3Vector& a, const RV3Vector& b) const;
    // True when the polygon overlaps the ring of the given points.
    virtual bool IntersectsPoly(const std::vector<RV3Vector>& points) const;
    virtual bool IntersectsPoly(const RV3Vector* points, uint32_t count) const;
    // As IntersectsSegment, with the hit nearest to a.
    virtual bool IntersectSegment(const RV3Vector& a, const RV3Vector& b, RV3Vector* hit) const;
    // True when p lies inside.
    virtual bool Contains(const RV3Vector& p) const;

    // Unit vector along unit(p - prev) + unit(p - next) at point i: out of
    // the polygon at a convex corner of a counter-clockwise ring.
    RV3Vector VertexBisector(uint32_t i);
    // The normalised sum of the perpendiculars of the two edges at point i,
    // turned away from the line joining its neighbours (as the bisector);
    // at a straight point the edges' right-hand normal. (0, 0) when both
    // edges have no length.
    RV3Vector GetVertexNormal(uint32_t i);
    // Moves every point outward (counter-clockwise ring) by distance along
    // its corner's bisector; nothing below 3 points.
    void Offset(float distance);
    // The grid cells of size cell covered by the polygon, row by row; fewer
    // than 3 points raise RV3Exception.
    void Scanline(float cell, std::vector<RV3ScanSpan>& spans) const;
    // Path-data callback that collects the points a path passes through into
    // *polygon (an RV3DynamicPoly made when it is null); every M, L, C (and
    // relative m, l, c) with two values adds one point.
    static bool ParsePathCommand(char command, RV3Vector& point, const float* values, int count,
                                 std::unique_ptr<RV3Poly>* polygon);

private:
    // The vertex-to-vertex minimum, squared or not, with the optional average.
    float MinVertexDistance(const RV3Poly& other, float* average, bool squared) const;
};
