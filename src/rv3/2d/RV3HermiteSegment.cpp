/*
 * Evaluates a cubic Hermite curve and its unit direction at a local distance. Both queries first
 * turn the distance into the curve parameter with ParameterAt, so equal steps in distance are not
 * in general equal steps along the curve.
 */
#include "rv3/2d/RV3HermiteSegment.h"

#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3HermiteSegment::SetControlPoints(const RV3Vector& start, const RV3Vector& startTangent, const RV3Vector& end,
                                         const RV3Vector& endTangent) {
    SetEnds(start, end);
    m_startTangent = startTangent;
    m_endTangent   = endTangent;
}

RV3PathSegment::RV3PathSegmentType RV3HermiteSegment::GetSegmentType() const { return Hermite; }

std::unique_ptr<RV3PathSegment> RV3HermiteSegment::Clone() const {
    return std::make_unique<RV3HermiteSegment>(*this);
}

void RV3HermiteSegment::PointAt(float d, RV3Vector& out) const {
    const gfx9::D3DXVECTOR2 p1(m_start.x, m_start.y), t1(m_startTangent.x, m_startTangent.y), p2(m_end.x, m_end.y),
        t2(m_endTangent.x, m_endTangent.y);
    gfx9::D3DXVECTOR2 point;
    gfx9::D3DXVec2Hermite(&point, &p1, &t1, &p2, &t2, ParameterAt(d));
    out = RV3Vector(point.x, point.y);
}

void RV3HermiteSegment::DirectionAt(float d, RV3Vector& out) const {
    const float s         = ParameterAt(d);
    const RV3Vector& p1   = m_start;
    const RV3Vector& t1   = m_startTangent;
    const RV3Vector& p2   = m_end;
    const RV3Vector& t2   = m_endTangent;
    // The derivative of the Hermite polynomial, grouped by powers of s. It must match the basis
    // used in PointAt: at s = 0 it leaves t1, and at s = 1 the terms add up to t2.
    const RV3Vector slope = (p1 * 6.0f + t1 * 3.0f - p2 * 6.0f + t2 * 3.0f) * (s * s) +
                            (p2 * 6.0f - p1 * 6.0f - t1 * 4.0f - t2 * 2.0f) * s + t1;
    out = Unit(slope);
}
