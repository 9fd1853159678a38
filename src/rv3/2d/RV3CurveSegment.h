#pragma once
// The turn-straight-turn path segment: the shortest way from a point and
// heading to another point and heading made of an arc of a fixed radius, a
// straight part and a second arc of the same radius (the Dubins family with a
// straight middle). Build tries the four combinations of turning sides and
// keeps the shortest.

#include <cstdint>
#include <memory>

#include "rv3/2d/RV3PathSegment.h"

// One turn-straight-turn candidate.
struct RV3CurvePlan {
    RV3Vector firstCentre;          // centre of the first turn's circle
    RV3Vector secondCentre;         // centre of the second turn's circle
    float     startAngle      = 0;  // the start point on the first circle
    float     exitAngle       = 0;  // where the straight part leaves the first circle
    float     entryAngle      = 0;  // where the straight part meets the second circle
    float     endAngle        = 0;  // the end point on the second circle
    float     firstArcLength  = 0;
    float     secondArcLength = 0;
    RV3Vector lineDirection;        // unit direction of the straight part
    float     lineLength      = 0;
};

class RV3CurveSegment : public RV3PathSegment {
public:
    // Plan indices: 2 * first side + second side, left 0 and right 1.
    enum PlanIndex : uint32_t { LeftLeft = 0, LeftRight = 1, RightLeft = 2, RightRight = 3 };

    RV3CurveSegment() = default;

    // Chooses the shortest plan from start (heading startDirection) to end
    // (heading endDirection) with turns of the given radius. A heading along
    // an axis is nudged off it first. Start distance and neighbours stay.
    void Build(const RV3Vector& start, const RV3Vector& startDirection, const RV3Vector& end,
               const RV3Vector& endDirection, float radius);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    // Rebuilds towards other's end and end heading, keeping the start.
    void SetEndFrom(const RV3PathSegment& other) override;
    // Sets the length only.
    void Truncate(float d) override;
    // Builds from first's start and heading to last's end and heading.
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;

    const RV3CurvePlan& GetPlan() const { return m_plan; }
    uint32_t GetPlanIndex() const { return m_planIndex; }
    float GetRadius() const { return m_radius; }
    const RV3Vector& GetStartDirection() const { return m_startDirection; }
    const RV3Vector& GetEndDirection() const { return m_endDirection; }

private:
    // The radius Build uses between two points: a fifth of their distance, at most 1000.
    static float RadiusBetween(const RV3Vector& a, const RV3Vector& b);
    // The point and heading at local distance d.
    void Evaluate(float d, RV3Vector* point, RV3Vector* direction) const;

    RV3Vector    m_startDirection;
    RV3Vector    m_endDirection;
    float        m_radius = 0.0f;
    RV3CurvePlan m_plan;
    uint32_t     m_planIndex = LeftLeft;
};
