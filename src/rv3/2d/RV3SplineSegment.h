#pragma once
// A Catmull-Rom span from its start point to its end point, shaped by the
// point before the start and the point after the end. Its length is the
// chord, so local distance 0 is the start point and the length the end point.

#include <memory>

#include "rv3/2d/RV3ChordSpanSegment.h"

class RV3SplineSegment : public RV3ChordSpanSegment {
public:
    RV3SplineSegment() = default;

    // The four points in Catmull-Rom order; length and parameter length
    // become the chord. Start distance and neighbours stay.
    void SetControlPoints(const RV3Vector& before, const RV3Vector& start, const RV3Vector& end,
                          const RV3Vector& after);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;

    const RV3Vector& GetPointBefore() const { return m_before; }
    const RV3Vector& GetPointAfter() const { return m_after; }

private:
    RV3Vector m_before;
    RV3Vector m_after;
};
