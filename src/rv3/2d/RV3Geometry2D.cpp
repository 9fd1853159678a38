/*
 * Answers questions about 2D lines, segments and closed point rings, and fills rings with sample
 * points. The ring functions walk edges from Previous(i) to point i, so edge 0 closes the ring.
 * The vector overloads forward to the pointer versions, and the larger tests are built from
 * PointInPoly, SegmentIntersect and the segment distance. FillPolyGrid and ScatterInPoly share one
 * row walker that pairs up the crossings found by PolyRowCrossings. Nothing is kept between calls
 * except the state of the random sequence that ScatterInPoly draws from.
 */
#include "rv3/2d/RV3Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/CrtRand.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

// An x extent below this counts as vertical, because the slope dy / dx would divide by almost
// nothing.
constexpr float kVerticalEpsilon = 0.00001f;
constexpr float kClampEpsilon    = 0.01f;
// Starting value of the nearest-edge search in DistanceToPoly, and its result when no edge
// replaces it.
constexpr float kNoPolyDistance  = 9e10f;
constexpr float kHighest         = 1e10f;

bool Within(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Divides by the x extent, so callers sort out vertical lines first.
float Slope(const RV3Vector& a, const RV3Vector& b) { return (b.y - a.y) / (b.x - a.x); }

RV3Vector Midpoint(const RV3Vector& a, const RV3Vector& b) { return (a + b) * 0.5f; }

// The point before point i of a ring.
const RV3Vector& Previous(const RV3Vector* points, uint32_t count, uint32_t i) {
    // i is unsigned, so i - 1 at 0 would wrap to a huge index; the ring's last point is taken
    // instead. count must be at least 1.
    return points[i == 0 ? count - 1 : i - 1];
}

// Guards the row walk, which ends at the first row without crossings. An edge reaching up to
// infinity, or one starting at a NaN y, would cross row after row and the walk would not end.
bool AllFinite(const std::vector<RV3Vector>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const RV3Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Calls visit(x0, x1, y) for every inside span of every grid row, rows stepY
// apart from the lowest point up, spans taken in pairs of crossings.
template <class Visit>
void ForEachRowSpan(const std::vector<RV3Vector>& points, float stepY, Visit&& visit) {
    // Written as a negated comparison so that a NaN step is turned away together with zero and
    // negative ones.
    if (points.size() < 3 || !(stepY > 0.0f) || !AllFinite(points)) return;
    float lowest = kHighest;
    for (const RV3Vector& p : points) lowest = std::min(lowest, p.y);
    for (uint64_t row = 0;; ++row) {
        // Multiplying the row number, rather than adding stepY again and again, keeps rounding
        // errors from piling up.
        const float y = lowest + static_cast<float>(row) * stepY;
        std::vector<float> crossings = PolyRowCrossings(points, y);
        // A closed ring has crossings at every height between its lowest and highest point, so an
        // empty row means the walk has passed the top, or that the ring is flat.
        if (crossings.empty()) return;
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            if (crossings[i] <= crossings[i + 1]) visit(crossings[i], crossings[i + 1], y);
    }
}

// A jitter offset: scale * (rand() % 200 - 100) / 100.
float Jitter(float scale) { return scale * static_cast<float>(plat::crt::rand() % 200 - 100) / 100.0f; }

}  // namespace

std::vector<float> PolyRowCrossings(const std::vector<RV3Vector>& points, float y) {
    std::vector<float> crossings;
    const uint32_t count = static_cast<uint32_t>(points.size());
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector& q = Previous(points.data(), count, i);
        const RV3Vector& r = points[i];
        // A horizontal edge has no single crossing; its neighbours supply the x values at its two
        // ends.
        if (q.y == r.y) continue;
        // Both ends of an edge count, so a peak shared by two sloped edges is found twice and
        // forms a span of zero width.
        if (std::min(q.y, r.y) > y || std::max(q.y, r.y) < y) continue;
        float x;
        if (q.x == r.x) {
            x = r.x;
        } else {
            const float m = (r.y - q.y) / (r.x - q.x);
            // Solves y = m * x + k for x, with k = r.y - r.x * m. m is not 0 in exact terms
            // because horizontal edges were skipped above.
            x             = (y - (r.y - r.x * m)) / m;
        }
        // Inserting after equal values keeps the list sorted without a final sort and leaves ties
        // in edge order.
        crossings.insert(std::upper_bound(crossings.begin(), crossings.end(), x), x);
    }
    return crossings;
}

// The value is twice the signed area of triangle a, b, p. For a (0, 0), b (2, 0), p (1, 1) it is 1
// * 2 - 0 * 1 = 2, so p is on the left.
float Cross2D(const RV3Vector& a, const RV3Vector& b, const RV3Vector& p) {
    return (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
}

bool IsLeftOrOn(const RV3Vector& a, const RV3Vector& b, const RV3Vector& p) { return Cross2D(a, b, p) >= 0.0f; }

bool PointInPoly(const RV3Vector& p, const RV3Vector* points, uint32_t count) {
    if (count < 3) return false;
    bool inside = false;
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector& q = Previous(points, count, i);
        const RV3Vector& r = points[i];
        // Leaves out the lower end and includes the upper one, so a vertex between a rising pair
        // of edges is counted once. A horizontal edge can't satisfy either half, which also keeps
        // q.y - r.y below from being zero.
        const bool spans   = (p.y > r.y && p.y <= q.y) || (p.y > q.y && p.y <= r.y);
        // Toggles for each edge strictly to the left of p. In a square from 0 to 2, point (1, 1)
        // passes the edge at x = 0 but not the one at x = 2: one toggle, inside.
        if (spans && p.x > r.x + (p.y - r.y) / (q.y - r.y) * (q.x - r.x)) inside = !inside;
    }
    return inside;
}

bool PointInPoly(const RV3Vector& p, const std::vector<RV3Vector>& points) {
    return PointInPoly(p, points.data(), static_cast<uint32_t>(points.size()));
}

bool LineIntersect(const RV3Vector& p1, const RV3Vector& d1, const RV3Vector& p2, const RV3Vector& d2, RV3Vector* out) {
    const bool vertical1 = std::fabs(d1.x) < kVerticalEpsilon;
    const bool vertical2 = std::fabs(d2.x) < kVerticalEpsilon;
    if (vertical1 && vertical2) return false;
    float x, y;
    if (!vertical1 && !vertical2) {
        // For unit directions the dot product is the cosine of the angle between them, so lines
        // within about 2.6 degrees of parallel are refused, whichever way they point. Directions
        // that are not unit length would shift that limit.
        if (std::fabs(d1.x * d2.x + d1.y * d2.y) > 0.999f) return false;
        const float m1 = d1.y / d1.x;
        const float m2 = d2.y / d2.x;
        const float k1 = p1.y - m1 * p1.x;
        // Equates the two lines y = m * x + k. Through (0, 0) with slope 1 and (0, 2) with slope
        // -1: x = (2 - 0) / (1 + 1) = 1, then y = 0 + 1 * 1 = 1.
        x              = ((p2.y - m2 * p2.x) - k1) / (m1 - m2);
        y              = k1 + m1 * x;
    } else {
        // Exactly one line is vertical here. It fixes x, and the other line, whose d.x is large
        // enough to divide by, gives y.
        const RV3Vector& onVertical = vertical1 ? p1 : p2;
        const RV3Vector& q          = vertical1 ? p2 : p1;
        const RV3Vector& d          = vertical1 ? d2 : d1;
        x                           = onVertical.x;
        y                           = ((x - q.x) / d.x) * d.y + q.y;
    }
    if (out) *out = RV3Vector(x, y);
    return true;
}

bool SegmentIntersect(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2,
                      RV3Vector* out) {
    const bool verticalA = std::fabs(a2.x - a1.x) < kVerticalEpsilon;
    const bool verticalB = std::fabs(b2.x - b1.x) < kVerticalEpsilon;
    if (verticalA && verticalB) return false;
    if (!verticalA && !verticalB) {
        const float mA = Slope(a1, a2);
        const float mB = Slope(b1, b2);
        if (mA == mB) return false;
        const float kA = a1.y - mA * a1.x;
        const float x  = ((b1.y - mB * b1.x) - kA) / (mA - mB);
        const float y  = kA + mA * x;
        // Written before the range test, so a caller must check the return value before taking out
        // as a real crossing. Parallel segments return earlier and leave out untouched.
        if (out) *out = RV3Vector(x, y);
        // Testing x is enough: the point lies on both lines and neither is vertical, so an x
        // within a segment's range puts y within it too.
        return Within(x, b1.x, b2.x) && Within(x, a1.x, a2.x);
    }
    // One segment vertical: the other one's line at its x.
    const RV3Vector& v1 = verticalB ? b1 : a1;
    const RV3Vector& v2 = verticalB ? b2 : a2;
    const RV3Vector& s1 = verticalB ? a1 : b1;
    const RV3Vector& s2 = verticalB ? a2 : b2;
    const float x       = v2.x;
    // Leaves out untouched when the upright segment stands beside the other one; a miss in y
    // further down still writes it.
    if (!Within(x, s1.x, s2.x)) return false;
    const float m = Slope(s1, s2);
    const float y = (s1.y - m * s1.x) + m * x;
    if (out) *out = RV3Vector(x, y);
    return Within(y, v1.y, v2.y);
}

// The result lies on line a, between a1 and a2, even when the lines meet far away. For a from (0,
// 0) to (4, 0) and an upright b at x = 6 the lines meet at (6, 0), which is clamped to (4, 0).
RV3Vector ClampedLineIntersect(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2) {
    const bool verticalA = std::fabs(a2.x - a1.x) < kClampEpsilon;
    const bool verticalB = std::fabs(b1.x - b2.x) < kClampEpsilon;
    RV3Vector crossing;
    if (verticalA && verticalB) {
        // Two upright lines are parallel as well.
        return Midpoint(a1, a2);
    } else if (verticalA) {
        crossing.x = a2.x;
        crossing.y = b1.y + Slope(b1, b2) * (crossing.x - b1.x);
    } else if (verticalB) {
        crossing.x = b1.x;
        crossing.y = a1.y + Slope(a1, a2) * (crossing.x - a1.x);
    } else {
        const float mA = Slope(a1, a2);
        const float mB = Slope(b1, b2);
        if (mA == mB) return Midpoint(a1, a2);
        const float kA = a1.y - mA * a1.x;
        const float kB = b1.y - mB * b1.x;
        crossing.x     = (kB - kA) / (mA - mB);
        crossing.y     = kA + mA * crossing.x;
    }

    // Clamps along the axis on which segment a is longer. On the shorter axis its ends may
    // coincide, and a comparison there would say nothing about the position along it.
    const bool alongY = std::fabs(a2.y - a1.y) > std::fabs(a2.x - a1.x);
    const auto axis   = [alongY](const RV3Vector& v) { return alongY ? v.y : v.x; };
    // Orders the ends by the chosen axis, so segment a may run in either direction.
    const RV3Vector& low  = axis(a1) <= axis(a2) ? a1 : a2;
    const RV3Vector& high = axis(a1) <= axis(a2) ? a2 : a1;
    if (axis(crossing) < axis(low)) return low;
    if (axis(crossing) > axis(high)) return high;
    return crossing;
}

bool SegmentIntersectsPoly(const RV3Vector& a, const RV3Vector& b, const RV3Vector* points, uint32_t count,
                           RV3Vector* out) {
    if (count < 3) return false;
    if (PointInPoly(a, points, count)) {
        if (out) *out = a;
        return true;
    }
    // Without out any contact will do, so the test for b comes first as a shortcut and the loop
    // stops at the first crossed edge.
    if (!out) {
        if (PointInPoly(b, points, count)) return true;
        for (uint32_t i = 0; i < count; ++i)
            if (SegmentIntersect(a, b, Previous(points, count, i), points[i], nullptr)) return true;
        return false;
    }
    // With out, all edges must be looked at, since the first crossing in ring order need not be
    // the one nearest to a. Squared distances are enough to compare.
    bool hit   = false;
    float best = std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < count; ++i) {
        RV3Vector crossing;
        if (!SegmentIntersect(a, b, Previous(points, count, i), points[i], &crossing)) continue;
        const float d = LengthSq(crossing - a);
        if (!hit || d < best) {
            best = d;
            *out = crossing;
        }
        hit = true;
    }
    return hit;
}

bool SegmentIntersectsPoly(const RV3Vector& a, const RV3Vector& b, const std::vector<RV3Vector>& points,
                           RV3Vector* out) {
    return SegmentIntersectsPoly(a, b, points.data(), static_cast<uint32_t>(points.size()), out);
}

bool PolysIntersect(const RV3Vector* a, uint32_t countA, const RV3Vector* b, uint32_t countB) {
    if (countA < 3 || countB < 3) return false;
    for (uint32_t i = 0; i < countA; ++i) {
        const RV3Vector& prev = Previous(a, countA, i);
        if (PointInPoly(prev, b, countB) || PointInPoly(a[i], b, countB)) return true;
        for (uint32_t j = 0; j < countB; ++j)
            if (SegmentIntersect(prev, a[i], Previous(b, countB, j), b[j], nullptr)) return true;
    }
    // No edges cross and no point of a lies in b, so what remains is b lying wholly inside a. One
    // point of b outside a rules that out.
    for (uint32_t j = 0; j < countB; ++j)
        if (!PointInPoly(b[j], a, countA)) return false;
    return true;
}

bool PolysIntersect(const std::vector<RV3Vector>& a, const std::vector<RV3Vector>& b) {
    return PolysIntersect(a.data(), static_cast<uint32_t>(a.size()), b.data(), static_cast<uint32_t>(b.size()));
}

// Half the sum of the cross products of neighbouring points. The square (0, 0), (2, 0), (2, 2),
// (0, 2) gives (0 + 4 + 4 + 0) / 2 = 4, and the reverse order gives -4.
float PolyArea(const RV3Vector* points, uint32_t count) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector& p = points[i];
        const RV3Vector& n = points[i + 1 == count ? 0 : i + 1];
        sum += p.x * n.y - n.x * p.y;
    }
    return sum * 0.5f;
}

float PolyArea(const std::vector<RV3Vector>& points) {
    return PolyArea(points.data(), static_cast<uint32_t>(points.size()));
}

RV3Vector PolyCentroid(const RV3Vector* points, uint32_t count) {
    if (count == 0) return {};
    // Working relative to the first point keeps the products small, so a small polygon far from
    // the origin loses less float precision.
    const RV3Vector& origin = points[0];
    float sumC = 0.0f, sumX = 0.0f, sumY = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector u = points[i] - origin;
        const RV3Vector v = points[i + 1 == count ? 0 : i + 1] - origin;
        const float c     = v.y * u.x - u.y * v.x;
        sumC += c;
        sumX += c * (u.x + v.x);
        sumY += c * (u.y + v.y);
    }
    // Six times the signed area. The sign of the ring's direction is in the sums as well and
    // cancels. For a square of side 2 at the origin sumC is 8 and both sums are 24, so the centre
    // is 24 / 24 = (1, 1).
    const float divisor = (sumC * 0.5f) * 6.0f;
    return origin + RV3Vector(sumX, sumY) / divisor;
}

RV3Vector PolyCentroid(const std::vector<RV3Vector>& points) {
    return PolyCentroid(points.data(), static_cast<uint32_t>(points.size()));
}

// Projects p on the unit direction and limits the foot to the segment. With p (3, 4) and a segment
// from (0, 0) to (10, 0), t is 3, the foot is (3, 0) and the result is 16. A zero-length segment
// skips the division and keeps a as the foot.
float DistanceSqToSegment(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b, RV3Vector* closest) {
    const float length = Length(b - a);
    RV3Vector foot     = a;
    if (length != 0.0f) {
        const RV3Vector u = (b - a) / length;
        const float t     = Dot(p - a, u);
        if (t >= length)
            foot = b;
        else if (t > 0.0f)
            foot = a + u * t;
    }
    if (closest) *closest = foot;
    return LengthSq(p - foot);
}

float DistanceToSegment(const RV3Vector& p, const RV3Vector& a, const RV3Vector& b, RV3Vector* closest) {
    return std::sqrt(DistanceSqToSegment(p, a, b, closest));
}

float DistanceToPoly(const RV3Vector& p, const RV3Vector* points, uint32_t count, RV3Vector* closest) {
    if (PointInPoly(p, points, count)) {
        if (closest) *closest = p;
        return 0.0f;
    }
    float best = kNoPolyDistance;
    // Works below 3 points too: a single point forms an edge with itself, and two points give the
    // same segment twice.
    for (uint32_t i = 0; i < count; ++i) {
        RV3Vector foot;
        const float d = DistanceToSegment(p, Previous(points, count, i), points[i], &foot);
        if (d < best) {
            best = d;
            if (closest) *closest = foot;
        }
    }
    return best;
}

float DistanceToPoly(const RV3Vector& p, const std::vector<RV3Vector>& points, RV3Vector* closest) {
    return DistanceToPoly(p, points.data(), static_cast<uint32_t>(points.size()), closest);
}

float SegmentDistance(const RV3Vector& a1, const RV3Vector& a2, const RV3Vector& b1, const RV3Vector& b2) {
    if (SegmentIntersect(a1, a2, b1, b2, nullptr)) return 0.0f;
    // Segments that don't cross are nearest at an end of one of them, so four end-to-segment
    // distances suffice. Collinear overlapping segments, which SegmentIntersect rejects, also come
    // out as 0 here. The root is taken once, after the minimum.
    const float d = std::min({DistanceSqToSegment(a1, b1, b2, nullptr), DistanceSqToSegment(a2, b1, b2, nullptr),
                              DistanceSqToSegment(b1, a1, a2, nullptr), DistanceSqToSegment(b2, a1, a2, nullptr)});
    return std::sqrt(d);
}

bool IsConvexStrict(const std::vector<RV3Vector>& points) {
    const uint32_t count = static_cast<uint32_t>(points.size());
    if (count < 4) return false;
    // Collinear points pass, since a cross product of 0 is no right turn; a clockwise ring fails
    // at its first true corner.
    for (uint32_t i = 0; i < count; ++i)
        if (Cross2D(Previous(points.data(), count, i), points[i], points[(i + 1) % count]) < 0.0f) return false;
    return true;
}

bool IsConvex(const std::vector<RV3Vector>& points) {
    const uint32_t count = static_cast<uint32_t>(points.size());
    if (count == 3) return true;
    if (count < 3) return false;
    const auto turnsLeft = [&](uint32_t i) {
        return Cross2D(Previous(points.data(), count, i), points[i], points[(i + 1) % count]) >= 0.0f;
    };
    // The first corner sets the expected turn, so both ring directions are accepted. A straight
    // corner counts as left, so it fits a counter-clockwise ring but not a clockwise one.
    const bool first = turnsLeft(0);
    for (uint32_t i = 1; i < count; ++i)
        if (turnsLeft(i) != first) return false;
    return true;
}

// Both ends of a span are included: a square of side 2 with steps of 1 gives 3 rows of 3 points, 9
// in all, with outline points among them.
void FillPolyGrid(const std::vector<RV3Vector>& points, float stepX, float stepY, std::vector<RV3Vector>& out) {
    if (!(stepX > 0.0f)) return;
    ForEachRowSpan(points, stepY, [&](float x0, float x1, float y) {
        for (uint32_t i = 0;; ++i) {
            const float x = x0 + static_cast<float>(i) * stepX;
            if (!(x <= x1)) break;
            out.emplace_back(x, y);
        }
    });
}

void ScatterInPoly(const std::vector<RV3Vector>& points, float stepX, float stepY, float jitterX, float jitterY,
                   std::vector<RV3Vector>& out) {
    if (!(stepX > 0.0f)) return;
    ForEachRowSpan(points, stepY, [&](float x0, float x1, float y) {
        // Remainders 0 to 50 walk the span from its right end, the others from its left. The start
        // side gets a point exactly at the outline, before jitter, and any leftover gap falls on
        // the other side.
        const bool downward = plat::crt::rand() % 100 < 51;
        for (uint32_t i = 0;; ++i) {
            const float x = downward ? x1 - static_cast<float>(i) * stepX : x0 + static_cast<float>(i) * stepX;
            if (downward ? !(x >= x0) : !(x <= x1)) break;
            // Two separate statements fix the order of the draws, x before y. Both are taken even
            // for points that are then dropped, so changing this would shift the rest of the
            // random sequence.
            const float dx = Jitter(jitterX);
            const float dy = Jitter(jitterY);
            const RV3Vector moved(x + dx, y + dy);
            if (PointInPoly(moved, points)) out.push_back(moved);
        }
    });
}

float LineSlope(const RV3Vector& d) { return d.y / d.x; }

float LineIntercept(const RV3Vector& d, const RV3Vector& p) { return p.y - (d.y / d.x) * p.x; }

// The divisor is x1 - x2, so m is the negated slope and the line reads y = k - m * x. Points (0,
// 1) and (2, 5) give m = 4 / -2 = -2 and k = 1; at x = 2 that is 1 + 4 = 5.
void LineFromPoints(float x1, float y1, float x2, float y2, float& m, float& k) {
    m = (y2 - y1) / (x1 - x2);
    k = y1 + x1 * m;
}

RV3IntPoint ToIntPoint(const RV3Vector& p) {
    const auto truncate = [](float v) -> int32_t {
        // Converting NaN or an out-of-range float to an integer is undefined in C++, and clamp
        // would let NaN through, so it is handled first.
        if (std::isnan(v)) return 0;
        constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
        // The lower bound comes to exactly -2^31, which an int32_t can hold; 2^31 itself can't be
        // held, so the upper bound is one float step lower. The cast drops the fraction: -2.7
        // becomes -2.
        return static_cast<int32_t>(std::clamp(v, -kLimit - 128.0f, kLimit));
    };
    return {truncate(p.x), truncate(p.y)};
}
