/*
 * Fixes a circular arc's angles, turning side and length, then answers for points, directions, the
 * nearest point and a speed limit along it. Queries turn a local distance into an angle with
 * AngleAt and an angle into a point with PointAtAngle. SetFromCentre keeps the end angle not above
 * the start on a clockwise arc and not below it otherwise, so plain comparisons can tell what lies
 * on the arc. Flipped y negates the sine, which also swaps the clockwise side.
 */
#include "rv3/2d/RV3ArcSegment.h"

#include <cmath>

#include "rv3/2d/RV3VectorOps.h"
#include "rv3/files/RV3File.h"

using namespace rv3geom;

namespace {

constexpr float kTwoPi = RV3ArcSegment::kTwoPi;

// Steps angle by whole turns until it no longer lies above limit. Angles read
// from saved games may be far from a turn apart, so past a few turns the
// remaining steps are taken at once instead of one by one.
float TurnDownTo(float angle, float limit) {
    for (int i = 0; i < 8 && angle > limit; ++i) angle -= kTwoPi;
    if (angle > limit) angle -= kTwoPi * std::ceil((angle - limit) / kTwoPi);
    return angle;
}

// The mirror of TurnDownTo: steps angle up until it no longer lies below limit.
float TurnUpTo(float angle, float limit) {
    for (int i = 0; i < 8 && angle < limit; ++i) angle += kTwoPi;
    if (angle < limit) angle += kTwoPi * std::ceil((limit - angle) / kTwoPi);
    return angle;
}

}  // namespace

void RV3ArcSegment::SetFromCentre(const RV3Vector& centre, float radius, const RV3Vector& start, const RV3Vector& end,
                                  bool invertedY) {
    m_start     = start;
    m_end       = end;
    m_radius    = radius;
    m_centre    = centre;
    m_invertedY = invertedY;

    // The sign of a cross product of u and v gives the turning side: from (1, 0) to (0, 1) around
    // the origin it is 0 * 0 - 1 * 1 = -1, so counter-clockwise.
    const RV3Vector u = Unit(start - centre);
    const RV3Vector v = Unit(end - centre);
    // Collinear points count as clockwise.
    m_clockwise = v.x * u.y - v.y * u.x >= 0.0f;
    if (invertedY) m_clockwise = !m_clockwise;

    if (invertedY) {
        m_startAngle = std::atan2(centre.y - start.y, start.x - centre.x);
        m_endAngle   = std::atan2(centre.y - end.y, end.x - centre.x);
    } else {
        m_startAngle = std::atan2(u.y, u.x);
        m_endAngle   = std::atan2(v.y, v.x);
    }
    // atan2 stays within half a turn of 0, so the end angle may land on the wrong side of the
    // start. Clockwise from -3 to 3, it drops to 3 - 6.283 = -3.283, a turn of 0.283.
    if (m_clockwise)
        m_endAngle = TurnDownTo(m_endAngle, m_startAngle);
    else
        m_endAngle = TurnUpTo(m_endAngle, m_startAngle);
    m_length = std::fabs(m_endAngle - m_startAngle) * radius;
}

// The length comes straight from the angle difference, so endAngle must not lie below startAngle.
// Angles 0 and kTwoPi at radius 10 give a full circle of length 62.8.
void RV3ArcSegment::SetFromAngles(const RV3Vector& centre, float radius, float startAngle, float endAngle,
                                  bool invertedY) {
    m_centre        = centre;
    m_radius        = radius;
    m_startAngle    = startAngle;
    m_endAngle      = endAngle;
    m_invertedY     = invertedY;
    m_clockwise     = false;
    m_start         = centre + RV3Vector(std::cos(startAngle), std::sin(startAngle)) * radius;
    m_end           = centre + RV3Vector(std::cos(endAngle), std::sin(endAngle)) * radius;
    m_startDistance = 0.0f;
    m_length        = radius * (endAngle - startAngle);
}

RV3PathSegment::RV3PathSegmentType RV3ArcSegment::GetSegmentType() const { return Arc; }

std::unique_ptr<RV3PathSegment> RV3ArcSegment::Clone() const { return std::make_unique<RV3ArcSegment>(*this); }

void RV3ArcSegment::SetEndFrom(const RV3PathSegment&) {}

void RV3ArcSegment::Truncate(float d) {
    m_length = std::fmin(m_length, d);
    PointAt(m_length, m_end);
}

void RV3ArcSegment::SetFromEnds(const RV3PathSegment&, const RV3PathSegment&) {}

float RV3ArcSegment::AngleAt(float d) const {
    // A circle of radius 0 has one point, whatever the distance.
    const float turned = m_radius != 0.0f ? d / m_radius : 0.0f;
    return m_clockwise ? m_startAngle - turned : m_startAngle + turned;
}

RV3Vector RV3ArcSegment::PointAtAngle(float a) const {
    const float sine = m_invertedY ? -std::sin(a) : std::sin(a);
    return {m_centre.x + m_radius * std::cos(a), m_centre.y + m_radius * sine};
}

void RV3ArcSegment::PointAt(float d, RV3Vector& out) const { out = PointAtAngle(AngleAt(d)); }

void RV3ArcSegment::DirectionAt(float d, RV3Vector& out) const {
    const float a = AngleAt(d);
    // The derivative of the point by angle, already of unit length; a clockwise arc negates it
    // because its angle falls with distance.
    RV3Vector tangent(-std::sin(a), m_invertedY ? -std::cos(a) : std::cos(a));
    out = m_clockwise ? -tangent : tangent;
}

float RV3ArcSegment::ClosestPoint(const RV3Vector& p, float& localDistance, RV3Vector* closest) const {
    const float dy    = p.y - m_centre.y;
    float theta       = std::atan2(m_invertedY ? -dy : dy, p.x - m_centre.x);
    bool onArc        = false;
    bool endIsNearer  = false;
    if (m_clockwise) {
        theta = TurnDownTo(theta, m_startAngle);
        if (theta > m_endAngle) {
            onArc         = true;
            localDistance = m_radius * (m_startAngle - theta);
        } else {
            endIsNearer = kTwoPi - (m_startAngle - theta) > m_endAngle - theta;
        }
    } else {
        theta = TurnUpTo(theta, m_startAngle);
        if (theta < m_endAngle) {
            onArc         = true;
            localDistance = m_radius * (theta - m_startAngle);
        } else {
            // Off the arc, the angle left to reach the start again is weighed against the angle
            // past the end. On an arc from 0 to 1.571, theta 3 compares 3.283 with 1.429 and takes
            // the end; theta 5 compares 1.283 with 3.429 and takes the start.
            endIsNearer = kTwoPi - (theta - m_startAngle) > theta - m_endAngle;
        }
    }

    RV3Vector foot;
    if (onArc) {
        foot = PointAtAngle(theta);
    } else if (endIsNearer) {
        localDistance = m_length;
        foot          = m_end;
    } else {
        localDistance = 0.0f;
        foot          = m_start;
    }
    if (closest) *closest = foot;
    return LengthSq(p - foot);
}

float RV3ArcSegment::LimitSpeed(float from, float to, float r, float turnRate, float acceleration) const {
    const float endDistance = m_startDistance + m_length;
    if (!(from < endDistance && m_startDistance < to)) return r;
    const float v = m_radius * turnRate;
    if (r < v) return r;
    const float s = m_startDistance - from;  // distance left until the arc begins
    // Acceleration has to be negative, as the quotient is the braking distance from r to v. With v
    // 10, r 30 and acceleration -5 it is -800 / -10 = 80; if the arc is only 50 ahead, the root
    // below allows about 24.5.
    if ((v * v - r * r) / (2.0f * acceleration) <= s) return r;
    // Inside the arc s is negative, and the root below would fall under v or be not a number.
    if (from > m_startDistance) return v;
    return std::sqrt(v * v - 2.0f * acceleration * s);
}

int RV3ArcSegment::OwnFieldBytes() const { return 1 + 5 * 4 + 2; }

// Field order and widths must match ReadOwnFields and the 23 bytes of OwnFieldBytes. The type byte
// written first is not read there, so it has to be consumed before that call.
void RV3ArcSegment::WriteOwnFields(RV3File& file) const {
    file.WriteUInt8(Arc);
    file.WriteFloat(m_centre.x);
    file.WriteFloat(m_centre.y);
    file.WriteFloat(m_radius);
    file.WriteFloat(m_startAngle);
    file.WriteFloat(m_endAngle);
    file.WriteInt8(m_clockwise ? 1 : 0);
    file.WriteInt8(m_invertedY ? 1 : 0);
}

void RV3ArcSegment::ReadOwnFields(RV3File& file) {
    m_centre.x   = file.ReadFloat();
    m_centre.y   = file.ReadFloat();
    m_radius     = file.ReadFloat();
    m_startAngle = file.ReadFloat();
    m_endAngle   = file.ReadFloat();
    m_clockwise  = file.ReadInt8() != 0;
    m_invertedY  = file.ReadInt8() != 0;
}
