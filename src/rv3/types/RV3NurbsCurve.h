#pragma once
// A NURBS curve over control points of type T (RV3Vector for map curves,
// RV3Vector3D for camera paths): the shared curve fields and the points.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3NurbsCurveBase.h"

namespace rv3nurbs {

inline void AddScaled(RV3Vector& sum, const RV3Vector& p, float f) {
    sum.x += p.x * f;
    sum.y += p.y * f;
}
inline void AddScaled(RV3Vector3D& sum, const RV3Vector3D& p, float f) {
    sum.x += p.x * f;
    sum.y += p.y * f;
    sum.z += p.z * f;
}

}  // namespace rv3nurbs

template <class T>
class RV3NurbsCurve : public RV3NurbsCurveBase {
public:
    // No control points; the base's construction values.
    RV3NurbsCurve() = default;

    // The spans a table of the curve walks: the points less the degree, or
    // for bezier curves whole segments of `degree` points after the first
    // point; 0 when there are too few points for one.
    uint32_t GetSpanCount() const {
        const auto count = static_cast<uint32_t>(points.size());
        if (type == Bezier) return degree == 0 || count < 2 ? 0 : (count - 2) / degree * degree;
        return count > degree ? count - degree : 0;
    }

    // The rational B-spline point at u in [0, 1]. Uniform and endpoint curves
    // map u onto the knots from knot(degree) to knot(point count); a bezier
    // curve picks the segment of degree + 1 points that u falls in (the point
    // of index 0 is never used). Only the bases that can be other than 0 at
    // u are evaluated, all in one table, so a point costs about degree squared
    // whatever the number of control points.
    T PointAt(float u) const {
        T point{};
        const auto count = static_cast<uint32_t>(points.size());
        if (count == 0 || weights.size() < count) return point;
        uint32_t first = 0, last = count, n = 0;
        float x = 0.0f;
        if (type == Bezier) {
            const uint32_t spans = GetSpanCount();
            if (spans == 0) return point;
            const float along = u * static_cast<float>(spans);
            // At u = 1 this is the segment after the last, whose first point ends the curve.
            const uint32_t segment = static_cast<uint32_t>(along > 0.0f ? along : 0.0f) / degree;
            n = segment * degree + 1;
            first = n;
            last = n + degree + 1 < count ? n + degree + 1 : count;
            x = (along - static_cast<float>(segment * degree)) / static_cast<float>(degree);
        } else {
            const float low = static_cast<float>(Knot(degree, 0));
            const float high = static_cast<float>(Knot(count, 0));
            x = low + u * (high - low);
        }
        uint32_t low = 0, high = 0;
        if (first >= last || !NonZeroRange(first, last, degree, x, n, low, high)) return T{};
        thread_local std::vector<float> bases;
        Bases(low, high, degree, x, n, bases);
        float sum = 0.0f;
        for (uint32_t i = low; i <= high; ++i) {
            const float weighted = weights[i] * bases[i - low];
            if (weighted == 0.0f) continue;
            rv3nurbs::AddScaled(point, points[i], weighted);
            sum += weighted;
        }
        if (sum == 0.0f) return T{};
        rv3nurbs::AddScaled(point, point, 1.0f / sum - 1.0f);
        return point;
    }

    std::vector<T> points;
};
