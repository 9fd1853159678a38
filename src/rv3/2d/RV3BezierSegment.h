#pragma once
// A cubic Bezier span from its start point to its end point with two control
// points; path data ("C" and "c") makes them. Its length is the chord and the
// curve parameter is local distance / length, so local distance 0 is the
// start point and the length the end point.

#include <memory>

#include "rv3/2d/RV3PathSegment.h"

class RV3BezierSegment : public RV3PathSegment {
public:
    RV3BezierSegment() = default;

    // (start point, first control, end point, second control); the length
    // becomes the chord. Start distance and neighbours stay.
    void SetControlPoints(const RV3Vector& start, const RV3Vector& firstControl, const RV3Vector& end,
                          const RV3Vector& secondControl);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    // Does nothing.
    void SetEndFrom(const RV3PathSegment& other) override;
    // Lowers the length, which is also the parameter's divisor: the whole
    // curve is squeezed into the shorter length.
    void Truncate(float d) override;
    // Does nothing.
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;

    const RV3Vector& GetFirstControl() const { return m_firstControl; }
    const RV3Vector& GetSecondControl() const { return m_secondControl; }

private:
    // The polynomial coefficients a t^3 + b t^2 + c t + start.
    void Coefficients(RV3Vector& a, RV3Vector& b, RV3Vector& c) const;
    // The curve parameter at local distance d.
    float ParameterAt(float d) const;

    RV3Vector m_firstControl;
    RV3Vector m_secondControl;
};
