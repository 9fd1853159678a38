#pragma once
// A Catmull-Rom span from its start point to its end point, shaped by the
// point before the start and the point after the end. Its length is the
// chord, so local distance 0 is the start point and the length the end point.

#include <memory>

#include "rv3/2d/RV3PathSegment.h"

class RV3SplineSegment : public RV3PathSegment {
public:
    RV3SplineSegment() = default;

    // The four points in Catmull-Rom order; length and parameter length
    // become the chord. Start distance and neighbours stay.
    void SetControlPoints(const RV3Vector& before, const RV3Vector& start, const RV3Vector& end,
                          const RV3Vector& after);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    // Does nothing.
    void SetEndFrom(const RV3PathSegment& other) override;
    // Lowers the length only; the end point stays.
    void Truncate(float d) override;
    // Does nothing.
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;

    const RV3Vector& GetPointBefore() const { return m_before; }
    const RV3Vector& GetPointAfter() const { return m_after; }

private:
    // The curve parameter at local distance d.
    float ParameterAt(float d) const;

    RV3Vector m_before;
    RV3Vector m_after;
    float     m_parameterLength = 0.0f;
};
