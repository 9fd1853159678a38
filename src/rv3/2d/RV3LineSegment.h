#pragma once
// The straight path segment: the kind that paths are mostly made of, and the
// only one that can grow towards a new waypoint.

#include <memory>

#include "rv3/2d/RV3PathSegment.h"

class RV3LineSegment : public RV3PathSegment {
public:
    RV3LineSegment() = default;

    // Sets both points; length and direction follow. A zero length keeps the
    // direction (0, 0).
    void SetPoints(float startX, float startY, float endX, float endY);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    void SetEndFrom(const RV3PathSegment& other) override;
    // A d beyond the length lengthens the line along its direction.
    void Truncate(float d) override;
    // Moves the end to p when p lies straight ahead (cosine above 0.99).
    int TryExtend(const RV3Vector& p) override;
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;
    // Extrapolates along the line outside 0 ... length.
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;
    float ClosestPoint(const RV3Vector& p, float& localDistance, RV3Vector* closest) const override;
    bool IsCurved() const override;

    const RV3Vector& GetDirection() const { return m_direction; }

protected:
    int OwnFieldBytes() const override;
    void WriteOwnFields(RV3File& file) const override;
    void ReadOwnFields(RV3File& file) override;

private:
    template <class T>
    friend class RV3BoundSerializer;

    // Length and direction from the two points.
    void UpdateFromPoints();

    RV3Vector m_direction;  // unit vector from start to end; (0, 0) while the length is 0
};
