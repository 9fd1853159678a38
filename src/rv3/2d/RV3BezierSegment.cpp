/*
 * Evaluates a cubic curve from its two ends and two control points, rebuilding the polynomial's
 * coefficients on each query. PointAt and DirectionAt map the local distance to a parameter
 * through ParameterAt, then use the polynomial or its derivative.
 */
#include "rv3/2d/RV3BezierSegment.h"

#include <algorithm>

#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3BezierSegment::SetControlPoints(const RV3Vector& start, const RV3Vector& firstControl, const RV3Vector& end,
                                        const RV3Vector& secondControl) {
    m_start         = start;
    m_firstControl  = firstControl;
    m_end           = end;
    m_secondControl = secondControl;
    m_length        = Length(end - start);
}

RV3PathSegment::RV3PathSegmentType RV3BezierSegment::GetSegmentType() const { return Bezier; }

std::unique_ptr<RV3PathSegment> RV3BezierSegment::Clone() const { return std::make_unique<RV3BezierSegment>(*this); }

void RV3BezierSegment::SetEndFrom(const RV3PathSegment&) {}

void RV3BezierSegment::Truncate(float d) { m_length = std::min(m_length, d); }

void RV3BezierSegment::SetFromEnds(const RV3PathSegment&, const RV3PathSegment&) {}

void RV3BezierSegment::Coefficients(RV3Vector& a, RV3Vector& b, RV3Vector& c) const {
    c = (m_firstControl - m_start) * 3.0f;
    b = (m_secondControl - m_firstControl) * 3.0f - c;
    a = m_end - m_start - c - b;
}

float RV3BezierSegment::ParameterAt(float d) const {
    // A span whose ends coincide (a closed loop, or one never set) has no
    // chord to measure along; it stays at its start.
    return m_length != 0.0f ? d / m_length : 0.0f;
}

void RV3BezierSegment::PointAt(float d, RV3Vector& out) const {
    RV3Vector a, b, c;
    Coefficients(a, b, c);
    const float t = ParameterAt(d);
    out           = a * (t * t * t) + b * (t * t) + c * t + m_start;
}

void RV3BezierSegment::DirectionAt(float d, RV3Vector& out) const {
    RV3Vector a, b, c;
    Coefficients(a, b, c);
    const float t = ParameterAt(d);
    // The derivative's length varies with t, so it is scaled to a pure direction.
    out           = Unit(a * (3.0f * t * t) + b * (2.0f * t) + c);
}
