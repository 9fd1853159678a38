#include "rv3/2d/RV3SplineSegment.h"

#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3SplineSegment::SetControlPoints(const RV3Vector& before, const RV3Vector& start, const RV3Vector& end,
                                        const RV3Vector& after) {
    SetEnds(start, end);
    m_before = before;
    m_after  = after;
}

RV3PathSegment::RV3PathSegmentType RV3SplineSegment::GetSegmentType() const { return Spline; }

std::unique_ptr<RV3PathSegment> RV3SplineSegment::Clone() const { return std::make_unique<RV3SplineSegment>(*this); }

void RV3SplineSegment::PointAt(float d, RV3Vector& out) const {
    const gfx9::D3DXVECTOR2 p0(m_before.x, m_before.y), p1(m_start.x, m_start.y), p2(m_end.x, m_end.y),
        p3(m_after.x, m_after.y);
    gfx9::D3DXVECTOR2 point;
    gfx9::D3DXVec2CatmullRom(&point, &p0, &p1, &p2, &p3, ParameterAt(d));
    out = RV3Vector(point.x, point.y);
}

void RV3SplineSegment::DirectionAt(float d, RV3Vector& out) const {
    const float s         = ParameterAt(d);
    const RV3Vector& p0   = m_before;
    const RV3Vector& p1   = m_start;
    const RV3Vector& p2   = m_end;
    const RV3Vector& p3   = m_after;
    const RV3Vector slope = (p2 - p0) * 0.5f + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * s +
                            (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (s * s * 1.5f);
    out = Unit(slope);
}
