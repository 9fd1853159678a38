/*
 * Plans a path of turn, straight line and turn between two points with headings, then finds points
 * and headings along it. Build runs MakePlan for each combination of sides and stores the shortest
 * plan, whose three lengths add up to the segment's length. Evaluate walks those parts in order,
 * so PointAt and DirectionAt need a plan built first. SetEndFrom and SetFromEnds take headings
 * from other segments and go through Build as well. Angles grow counter-clockwise, so a right turn
 * runs down them.
 */
#include "rv3/2d/RV3CurveSegment.h"

#include <algorithm>
#include <cmath>

#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

constexpr float  kTwoPi       = 6.2831855f;
// This is kTwoPi widened to double, so the fmod calls below take off the same turn that the float
// steps add.
constexpr double kTwoPiDouble = 6.2831854820251465;
constexpr float  kHalfPi      = 1.5707964f;
constexpr float  kPi          = 3.1415927f;
constexpr float  kNoPlan      = 1.0e10f;

// A heading exactly along an axis is tilted slightly off it, which keeps the
// four candidates apart; the result is not renormalised.
RV3Vector NudgeOffAxis(RV3Vector d) {
    if (d.y == 0.0f) return {d.x * 0.99f, 0.017f};
    if (d.x == 0.0f) return {0.017f, d.y * 0.99f};
    return d;
}

// The centre of the turning circle on the given side of a heading.
RV3Vector TurnCentre(const RV3Vector& point, const RV3Vector& heading, bool right, float r) {
    // The heading turned by a quarter points to the centre: for heading (1, 0) the right centre
    // lies at (0, -r) from the point and the left one at (0, r).
    return right ? point + RV3Vector(heading.y, -heading.x) * r : point + RV3Vector(-heading.y, heading.x) * r;
}

// The angles of the straight part do not change under whole turns, but a
// long loop of them is avoided the same way as on arcs.
float AddTurnsUntilNotBelow(float angle, float limit) {
    for (int i = 0; i < 8 && angle < limit; ++i) angle += kTwoPi;
    if (angle < limit) angle += kTwoPi * std::ceil((limit - angle) / kTwoPi);
    return angle;
}

RV3CurvePlan MakePlan(const RV3Vector& p0, const RV3Vector& d0, const RV3Vector& p1, const RV3Vector& d1, float r,
                      bool firstRight, bool secondRight) {
    RV3CurvePlan plan;
    plan.firstCentre       = TurnCentre(p0, d0, firstRight, r);
    plan.secondCentre      = TurnCentre(p1, d1, secondRight, r);
    const RV3Vector delta  = plan.secondCentre - plan.firstCentre;
    const float dist       = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float phi        = std::atan2(delta.y, delta.x);
    plan.startAngle        = std::atan2(p0.y - plan.firstCentre.y, p0.x - plan.firstCentre.x);
    plan.endAngle          = std::atan2(p1.y - plan.secondCentre.y, p1.x - plan.secondCentre.x);
    // With r 1 and centres 4 apart, mixed sides give an offset of acos(0.5), about 1.047: the
    // angle at a centre between the other centre and the tangent point.
    const bool sameSides   = firstRight == secondRight;
    // Mixed sides need the circles at least 2r apart; closer, the offset is
    // not a number and the candidate never wins.
    const float offset     = sameSides ? kHalfPi : std::acos(2.0f * r / dist);

    float swept;
    // On a left turn the heading is a quarter turn ahead of the angle, so with equal sides it
    // leaves at phi - pi/2 to face along phi; a right turn mirrors this. The angle at the upper
    // end of the sweep is the one raised, which keeps swept from being negative.
    if (!firstRight) {
        plan.exitAngle = AddTurnsUntilNotBelow(phi - offset, plan.startAngle);
        swept          = plan.exitAngle - plan.startAngle;
    } else {
        plan.exitAngle  = phi + offset;
        plan.startAngle = AddTurnsUntilNotBelow(plan.startAngle, plan.exitAngle);
        swept           = plan.startAngle - plan.exitAngle;
    }
    plan.firstArcLength = r * static_cast<float>(std::fmod(static_cast<double>(swept), kTwoPiDouble));

    // Seen from the second centre, the first one lies half a turn from phi.
    const float psi = phi + kPi;
    if (!secondRight) {
        plan.entryAngle = psi + offset;
        plan.endAngle   = AddTurnsUntilNotBelow(plan.endAngle, plan.entryAngle);
        swept           = plan.endAngle - plan.entryAngle;
    } else {
        plan.entryAngle = AddTurnsUntilNotBelow(psi - offset, plan.endAngle);
        swept           = plan.entryAngle - plan.endAngle;
    }
    // The sweep can exceed a full turn: entry angle 4 and end angle -3 give 7, which fmod cuts to
    // about 0.717, so no extra loop is walked.
    plan.secondArcLength = r * static_cast<float>(std::fmod(static_cast<double>(swept), kTwoPiDouble));

    if (sameSides) {
        // A same-side tangent runs parallel to the line between the centres and has its length.
        // Coinciding centres leave a zero direction, which Evaluate does not use because the line
        // has length 0.
        plan.lineDirection = dist != 0.0f ? delta / dist : delta;
        plan.lineLength    = dist;
    } else {
        const RV3Vector t1 = plan.firstCentre + RV3Vector(std::cos(plan.exitAngle), std::sin(plan.exitAngle)) * r;
        const RV3Vector t2 = plan.secondCentre + RV3Vector(std::cos(plan.entryAngle), std::sin(plan.entryAngle)) * r;
        plan.lineLength    = Length(t2 - t1);
        plan.lineDirection = (t2 - t1) / plan.lineLength;
    }
    return plan;
}

}  // namespace

void RV3CurveSegment::Build(const RV3Vector& start, const RV3Vector& startDirection, const RV3Vector& end,
                            const RV3Vector& endDirection, float radius) {
    m_startDirection = NudgeOffAxis(startDirection);
    m_endDirection   = NudgeOffAxis(endDirection);
    m_start          = start;
    m_end            = end;
    m_radius         = radius;

    float best = kNoPlan;
    for (uint32_t index = LeftLeft; index <= RightRight; ++index) {
        const bool firstRight  = (index & 2) != 0;
        const bool secondRight = (index & 1) != 0;
        const RV3CurvePlan candidate =
            MakePlan(start, m_startDirection, end, m_endDirection, radius, firstRight, secondRight);
        const float total = candidate.firstArcLength + candidate.secondArcLength + candidate.lineLength;
        // The strict test keeps the lower index on a tie and rejects a total that is not a number.
        if (total < best) {
            best        = total;
            m_plan      = candidate;
            m_planIndex = index;
        }
    }
    m_length = m_plan.lineLength + m_plan.firstArcLength + m_plan.secondArcLength;
}

float RV3CurveSegment::RadiusBetween(const RV3Vector& a, const RV3Vector& b) {
    return std::min(Length(b - a) / 5.0f, 1000.0f);
}

RV3PathSegment::RV3PathSegmentType RV3CurveSegment::GetSegmentType() const { return Curve; }

std::unique_ptr<RV3PathSegment> RV3CurveSegment::Clone() const { return std::make_unique<RV3CurveSegment>(*this); }

void RV3CurveSegment::SetEndFrom(const RV3PathSegment& other) {
    m_end = other.GetEnd();
    RV3Vector endHeading;
    other.DirectionAt(other.GetLength(), endHeading);
    // Local copies, as Build takes references and overwrites these members. A stored heading such
    // as (0.99, 0.017) has no zero part, so it is not nudged again.
    const RV3Vector start        = m_start;
    const RV3Vector startHeading = m_startDirection;
    const RV3Vector end          = m_end;
    Build(start, startHeading, end, endHeading, RadiusBetween(start, end));
}

// This can raise the length as well as lower it. The plan is left alone, so the point at a given
// distance stays where it was.
void RV3CurveSegment::Truncate(float d) { m_length = d; }

void RV3CurveSegment::SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) {
    RV3Vector startHeading, endHeading;
    first.DirectionAt(0.0f, startHeading);
    last.DirectionAt(last.GetLength(), endHeading);
    const RV3Vector start = first.GetStart();
    const RV3Vector end   = last.GetEnd();
    Build(start, startHeading, end, endHeading, RadiusBetween(start, end));
}

// Either output may be null and is then skipped. A distance below 0 runs back around the first
// circle, and one past the plan's end carries on around the second.
void RV3CurveSegment::Evaluate(float d, RV3Vector* point, RV3Vector* direction) const {
    const bool firstClockwise  = (m_planIndex & 2) != 0;
    const bool secondClockwise = (m_planIndex & 1) != 0;
    // Turns of radius 0 have no length to walk; they stay at their point.
    const float r       = m_radius;
    const auto turned   = [r](float distance) { return r != 0.0f ? distance / r : 0.0f; };
    const auto onCircle = [&](const RV3Vector& centre, float theta, bool clockwise) {
        if (point) *point = centre + RV3Vector(std::cos(theta), std::sin(theta)) * r;
        if (direction) {
            const RV3Vector tangent(-std::sin(theta), std::cos(theta));
            *direction = clockwise ? -tangent : tangent;
        }
    };

    if (d < m_plan.firstArcLength) {
        const float theta = firstClockwise ? m_plan.startAngle - turned(d) : m_plan.startAngle + turned(d);
        onCircle(m_plan.firstCentre, theta, firstClockwise);
        return;
    }
    const float e = d - m_plan.firstArcLength;
    if (e < m_plan.lineLength) {
        if (point)
            *point = m_plan.firstCentre +
                     RV3Vector(std::cos(m_plan.exitAngle), std::sin(m_plan.exitAngle)) * r + m_plan.lineDirection * e;
        if (direction) *direction = m_plan.lineDirection;
        return;
    }
    // With a first arc of 3, a line of 10 and radius 4, d = 15 gives e = 12 and a turn of 2 / 4 =
    // 0.5 from the entry angle.
    const float b     = turned(e - m_plan.lineLength);
    const float theta = secondClockwise ? m_plan.entryAngle - b : m_plan.entryAngle + b;
    onCircle(m_plan.secondCentre, theta, secondClockwise);
}

void RV3CurveSegment::PointAt(float d, RV3Vector& out) const { Evaluate(d, &out, nullptr); }

void RV3CurveSegment::DirectionAt(float d, RV3Vector& out) const { Evaluate(d, nullptr, &out); }
