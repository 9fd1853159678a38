#pragma once
// The straight 3D path segment, the one kind loft paths are made of.

#include <memory>

#include "rv3/3d/RV3PathSegment3D.h"

class RV3LineSegment3D : public RV3PathSegment3D {
public:
    RV3LineSegment3D() = default;

    // Sets both points; length and direction follow. Coinciding points give
    // length 0 and direction (0, 0, 0).
    void SetPoints(float startX, float startY, float startZ, float endX, float endY, float endZ);

    std::unique_ptr<RV3PathSegment3D> Clone() const override;
    void SetEndFrom(const RV3PathSegment3D& other) override;
    void Truncate(float d) override;
    void SetFromEnds(const RV3PathSegment3D& first, const RV3PathSegment3D& last) override;
    // start + (end - start) * d / length; the start for a zero-length line.
    void PointAt(float d, RV3Vector3D& out) const override;
    // The stored direction, whatever d.
    void DirectionAt(float d, RV3Vector3D& out) const override;
    // (-direction.y, direction.x, direction.z).
    void NormalAt(float d, RV3Vector3D& out) const override;

    const RV3Vector3D& GetDirection() const { return m_direction; }

private:
    // Length and direction from the two points.
    void UpdateFromPoints();

    RV3Vector3D m_direction;  // unit vector from start to end
};
