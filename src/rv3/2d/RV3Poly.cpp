#include "rv3/2d/RV3Poly.h"

#include <algorithm>
#include <cmath>

#include "rv3/2d/RV3DynamicPoly.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

using namespace rv3geom;

namespace {

constexpr float kNoVertexDistance = 1e10f;
constexpr size_t kMaxHullPoints   = 100;

// A cell index; coordinates too far out for 32 bits stop at its ends.
int32_t CellIndex(float coordinate, float cell) {
    return static_cast<int32_t>(std::clamp(std::floor(coordinate / cell), -2147483648.0f, 2147483520.0f));
}

}  // namespace

RV3Poly::~RV3Poly() = default;

RV3Vector& RV3Poly::GetNext(uint32_t i) { return GetPoint((i + 1) % GetCount()); }

RV3Vector& RV3Poly::GetPrev(uint32_t i) { return GetPoint((GetCount() + i - 1) % GetCount()); }

float RV3Poly::GetArea() const { return PolyArea(GetPoints(), GetCount()); }

RV3Vector RV3Poly::GetCentroid() const { return PolyCentroid(GetPoints(), GetCount()); }

float RV3Poly::DistanceTo(const RV3Vector& p, RV3Vector* closest) const {
    return DistanceToPoly(p, GetPoints(), GetCount(), closest);
}

uint32_t RV3Poly::AppendPoints(const RV3Poly& other) {
    const uint32_t count = other.GetCount();
    const RV3Vector* points = other.GetPoints();
    for (uint32_t i = 0; i < count; ++i) AddPoint(points[i]);
    return count;
}

float RV3Poly::MinVertexDistance(const RV3Poly& other, float* average, bool squared) const {
    const uint32_t count      = GetCount();
    const uint32_t otherCount = other.GetCount();
    if (count == 0) return kNoVertexDistance;
    const RV3Vector* mine   = GetPoints();
    const RV3Vector* theirs = other.GetPoints();
    float best = kNoVertexDistance;
    float sum  = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t j = 0; j < otherCount; ++j) {
            const float d2 = mine[i].DistanceSquared(theirs[j]);
            const float d  = squared ? d2 : std::sqrt(d2);
            best           = std::min(best, d);
            sum += d;
        }
    }
    if (average) *average = sum / static_cast<float>(count);
    return best;
}

float RV3Poly::MinDistanceToPoly(const RV3Poly& other, float* average) const {
    return MinVertexDistance(other, average, false);
}

float RV3Poly::MinDistanceSqToPoly(const RV3Poly& other, float* average) const {
    return MinVertexDistance(other, average, true);
}

float RV3Poly::MinDistanceSqToPoint(const RV3Vector& p) const {
    const uint32_t count = GetCount();
    const RV3Vector* points = GetPoints();
    float best = kNoVertexDistance;
    for (uint32_t i = 0; i < count; ++i) best = std::min(best, points[i].DistanceSquared(p));
    return best;
}

float RV3Poly::MinDistanceToPoint(const RV3Vector& p) const {
    const uint32_t count = GetCount();
    const RV3Vector* points = GetPoints();
    float best = kNoVertexDistance;
    for (uint32_t i = 0; i < count; ++i) best = std::min(best, points[i].Distance(p));
    return best;
}

RV3Bounds2D RV3Poly::GetBounds() const {
    const uint32_t count = GetCount();
    if (count == 0) return {};
    const RV3Vector* points = GetPoints();
    RV3Bounds2D bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (uint32_t i = 1; i < count; ++i) {
        bounds.minX = std::min(bounds.minX, points[i].x);
        bounds.minY = std::min(bounds.minY, points[i].y);
        bounds.maxX = std::max(bounds.maxX, points[i].x);
        bounds.maxY = std::max(bounds.maxY, points[i].y);
    }
    return bounds;
}

void RV3Poly::ConvexHull(std::vector<RV3Vector>& out) const {
    const uint32_t count    = GetCount();
    const RV3Vector* points = GetPoints();
    if (count == 0) return;

    // Gift wrapping from the lowest point (the first of equals).
    RV3Vector start(0.0f, kNoVertexDistance);
    for (uint32_t i = 0; i < count; ++i)
        if (points[i].y < start.y) start = points[i];
    const size_t first = out.size();
    out.push_back(start);

    RV3Vector current = start;
    do {
        bool wrapped = false;
        for (uint32_t r = 0; r < count && !wrapped; ++r) {
            const RV3Vector& candidate = points[r];
            if (candidate == current) continue;
            bool anyLeft = false, anyRight = false;
            for (uint32_t e = 0; e < count && !anyRight; ++e) {
                const RV3Vector& other = points[e];
                if (other == current || other == candidate) continue;
                const float turn = Cross2D(current, candidate, other);
                anyRight         = turn < 0.0f;
                anyLeft          = anyLeft || turn > 0.0f;
            }
            if (anyRight || !anyLeft) continue;
            if (!(candidate == out[first])) out.push_back(candidate);
            current = candidate;
            wrapped = true;
        }
        // No candidate (all points on one line): the hull cannot be walked further.
        if (!wrapped) break;
    } while (!(current == out[first]) && out.size() - first < kMaxHullPoints);
}

void RV3Poly::Simplify(float tolerance) {
    const uint32_t count = GetCount();
    if (count < 4) return;
    const std::vector<RV3Vector> ring(GetPoints(), GetPoints() + count);
    std::vector<bool> keep(count, true);
    RV3Vector previous = ring[count - 1];
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector& next = ring[(i + 1) % count];
        if (std::fabs(Cross2D(previous, next, ring[i])) <= tolerance)
            keep[i] = false;
        else
            previous = ring[i];
    }
    for (uint32_t i = count; i-- > 0;)
        if (!keep[i]) RemovePoint(i);
}

bool RV3Poly::IntersectsSegment(const RV3Vector& a, const RV3Vector& b) const {
    return SegmentIntersectsPoly(a, b, GetPoints(), GetCount(), nullptr);
}

bool RV3Poly::IntersectsPoly(const std::vector<RV3Vector>& points) const {
    return PolysIntersect(GetPoints(), GetCount(), points.data(), static_cast<uint32_t>(points.size()));
}

bool RV3Poly::IntersectsPoly(const RV3Vector* points, uint32_t count) const {
    return PolysIntersect(GetPoints(), GetCount(), points, count);
}

bool RV3Poly::IntersectSegment(const RV3Vector& a, const RV3Vector& b, RV3Vector* hit) const {
    return SegmentIntersectsPoly(a, b, GetPoints(), GetCount(), hit);
}

bool RV3Poly::Contains(const RV3Vector& p) const { return PointInPoly(p, GetPoints(), GetCount()); }

RV3Vector RV3Poly::VertexBisector(uint32_t i) {
    const RV3Vector p = GetPoint(i);
    return Unit(Unit(p - GetPrev(i)) + Unit(p - GetNext(i)));
}

RV3Vector RV3Poly::GetVertexNormal(uint32_t i) {
    const RV3Vector p = GetPoint(i), prev = GetPrev(i), next = GetNext(i);
    const RV3Vector in = Unit(RV3Vector(p.y - prev.y, -(p.x - prev.x)));
    const RV3Vector out = Unit(RV3Vector(next.y - p.y, -(next.x - p.x)));
    const RV3Vector normal = Unit(in + out);
    // Right-hand normals point away from the chord only where the ring turns
    // right of it; a point left of the chord takes the other side.
    return Cross2D(prev, next, p) > 0.0f ? RV3Vector(-normal.x, -normal.y) : normal;
}

void RV3Poly::Offset(float distance) {
    const uint32_t count = GetCount();
    if (count < 3) return;
    std::vector<RV3Vector> moved(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector p    = GetPoint(i);
        const RV3Vector prev = GetPrev(i);
        const RV3Vector next = GetNext(i);
        // Edge normals pointing out of a counter-clockwise ring; a zero-length
        // edge contributes none.
        const RV3Vector in  = Unit(RV3Vector(-(prev.y - p.y), prev.x - p.x));
        const RV3Vector out = Unit(RV3Vector(next.y - p.y, -(next.x - p.x)));
        moved[i]            = p + Unit(in + out) * distance;
    }
    for (uint32_t i = 0; i < count; ++i) SetPoint(i, moved[i]);
}

void RV3Poly::Scanline(float cell, std::vector<RV3ScanSpan>& spans) const {
    const uint32_t count = GetCount();
    if (count < 3) RV3_THROW(RV3Exception, std::string("Cannot scanline a poly with less than 3 points."), "2d\\RV3Poly");
    const std::vector<RV3Vector> ring(GetPoints(), GetPoints() + count);
    const bool finite = std::all_of(ring.begin(), ring.end(),
                                    [](const RV3Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (!(cell > 0.0f) || !finite) return;

    float lowest = kNoVertexDistance;
    for (const RV3Vector& p : ring) lowest = std::min(lowest, p.y);
    for (int64_t row = static_cast<int64_t>(std::ceil(lowest / cell));; ++row) {
        const float y = (static_cast<float>(row) + 0.5f) * cell;
        const std::vector<float> crossings = PolyRowCrossings(ring, y);
        if (crossings.empty()) return;
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            spans.push_back({static_cast<int32_t>(row), CellIndex(crossings[i], cell), CellIndex(crossings[i + 1], cell)});
    }
}

bool RV3Poly::ParsePathCommand(char command, RV3Vector& point, const float* values, int count,
                               std::unique_ptr<RV3Poly>* polygon) {
    if (!polygon) return false;
    if (!*polygon) *polygon = std::make_unique<RV3DynamicPoly>();
    if (count != 2) return false;
    const RV3Vector step(values[0], values[1]);
    switch (command) {
        case 'M':
        case 'L':
        case 'C': point = step; break;
        case 'm':
        case 'l':
        case 'c': point = RV3Vector(point.x + step.x, point.y + step.y); break;
        default: return false;
    }
    (*polygon)->AddPoint(point);
    return true;
}
