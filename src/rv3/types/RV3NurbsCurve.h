#pragma once
// A NURBS curve over control points of type T (RV3Vector for map curves,
// RV3Vector3D for camera paths): the shared curve fields and the points.

#include <vector>

#include "rv3/types/RV3NurbsCurveBase.h"

template <class T>
class RV3NurbsCurve : public RV3NurbsCurveBase {
public:
    // No control points; the base's construction values.
    RV3NurbsCurve() = default;

    std::vector<T> points;
};
