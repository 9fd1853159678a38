#pragma once
// The circular path segment: rounded corners of found paths and the full
// circles around cities. The point at angle a is
// centre + radius * (cos a, sin a), or (cos a, -sin a) with inverted y.

#include <memory>

#include "rv3/2d/RV3PathSegment.h"

class RV3ArcSegment : public RV3PathSegment {
public:
    RV3ArcSegment() = default;

    // The arc around centre that turns the short way from start to end.
    void SetFromCentre(const RV3Vector& centre, float radius, const RV3Vector& start, const RV3Vector& end,
                       bool invertedY);
    // The counter-clockwise arc between two angles, start distance 0; its
    // end points ignore the y flip.
    void SetFromAngles(const RV3Vector& centre, float radius, float startAngle, float endAngle, bool invertedY);

    RV3PathSegmentType GetSegmentType() const override;
    std::unique_ptr<RV3PathSegment> Clone() const override;
    // Does nothing: an arc keeps its circle.
    void SetEndFrom(const RV3PathSegment& other) override;
    void Truncate(float d) override;
    // Does nothing.
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;
    void PointAt(float d, RV3Vector& out) const override;
    void DirectionAt(float d, RV3Vector& out) const override;
    float ClosestPoint(const RV3Vector& p, float& localDistance, RV3Vector* closest) const override;

    const RV3Vector& GetCentre() const { return m_centre; }
    float GetRadius() const { return m_radius; }
    float GetStartAngle() const { return m_startAngle; }
    float GetEndAngle() const { return m_endAngle; }
    bool IsClockwise() const { return m_clockwise; }
    bool IsInvertedY() const { return m_invertedY; }

    // A full turn as the 32-bit float 6.2831855.
    static constexpr float kTwoPi = 6.2831855f;

protected:
    // An arc limits the speed to radius * turn rate, braking ahead of it.
    float LimitSpeed(float from, float to, float r, float turnRate, float acceleration) const override;
    int OwnFieldBytes() const override;
    void WriteOwnFields(RV3File& file) const override;
    void ReadOwnFields(RV3File& file) override;

private:
    template <class T>
    friend class RV3BoundSerializer;

    // The angle at local distance d.
    float AngleAt(float d) const;
    // The point of the circle at angle a.
    RV3Vector PointAtAngle(float a) const;

    RV3Vector m_centre;
    float     m_radius     = 0.0f;
    float     m_startAngle = 0.0f;
    float     m_endAngle   = 0.0f;  // within one turn of the start, on the side the arc turns to
    bool      m_clockwise  = false;  // the angle decreases along the arc
    bool      m_invertedY  = false;  // angles measured with the y axis flipped
};
