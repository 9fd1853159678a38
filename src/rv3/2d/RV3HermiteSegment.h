#pragma once
// A cubic Hermite span from its start point to its end point with a tangent
// at each end. Its length is the chord, so local distance 0 is the start
// point and the length the end point.

#include <memory>

#include "rv3/2d/RV3ChordSpanSegment.h"

class RV3HermiteSegment : public RV3ChordSpanSegment {
public:
    RV3HermiteSegment() = default;

    // (start point, start tangent, end point, end tangent); length and
    // parameter length become the chord. Start distance and neighbours stay.
    void SetControlPoints(const RV3Vector& start, const RV3Vector& startTangent, const RV3Vector& end,
                          const RV3Vector& endTangent);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;

    const RV3Vector& GetStartTangent() const { return m_startTangent; }
    const RV3Vector& GetEndTangent() const { return m_endTangent; }

private:
    RV3Vector m_startTangent;
    RV3Vector m_endTangent;
};
