/*
 * Implements a straight segment whose length and unit direction are derived from its two end
 * points. The methods that move an end finish with UpdateFromPoints, because the distance queries
 * rely on those derived values. The file methods store the direction itself next to a type byte.
 */
#include "rv3/2d/RV3LineSegment.h"

#include "rv3/2d/RV3VectorOps.h"
#include "rv3/files/RV3File.h"

using namespace rv3geom;

void RV3LineSegment::SetPoints(float startX, float startY, float endX, float endY) {
    m_start = RV3Vector(startX, startY);
    m_end   = RV3Vector(endX, endY);
    UpdateFromPoints();
}

// Must run after each change to m_start or m_end. A zero length gets direction (0, 0) instead of a
// division by zero.
void RV3LineSegment::UpdateFromPoints() {
    const RV3Vector span = m_end - m_start;
    m_length             = Length(span);
    m_direction          = m_length != 0.0f ? span / m_length : RV3Vector();
}

RV3PathSegment::RV3PathSegmentType RV3LineSegment::GetSegmentType() const { return Line; }

std::unique_ptr<RV3PathSegment> RV3LineSegment::Clone() const { return std::make_unique<RV3LineSegment>(*this); }

void RV3LineSegment::SetEndFrom(const RV3PathSegment& other) {
    m_end = other.GetEnd();
    UpdateFromPoints();
}

void RV3LineSegment::Truncate(float d) {
    // PointAt reads the old m_end and length while m_end is also its output; the new point is
    // computed in full before it is assigned. The length is updated only afterwards.
    PointAt(d, m_end);
    UpdateFromPoints();
}

int RV3LineSegment::TryExtend(const RV3Vector& p) {
    const RV3Vector step = p - m_end;
    const float distance = Length(step);
    if (distance == 0.0f) return 0;
    // Accepts bends of up to about 8 degrees. From a line (0, 0) to (10, 0), point (20, 1) has
    // cosine 0.995 and extends it, while (20, 2) has 0.981 and is refused. A zero-length line has
    // direction (0, 0), so it can't be extended.
    if (!(Dot(m_direction, step / distance) > 0.99f)) return 0;
    m_end = p;
    UpdateFromPoints();
    return 1;
}

void RV3LineSegment::SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) {
    // The coordinates are passed by value, so first or last may be this very line.
    SetPoints(first.GetStart().x, first.GetStart().y, last.GetEnd().x, last.GetEnd().y);
}

void RV3LineSegment::PointAt(float d, RV3Vector& out) const {
    // A zero-length line has no course to walk: every distance is its start.
    if (m_length == 0.0f) {
        out = m_start;
        return;
    }
    out = m_start + (m_end - m_start) * (d / m_length);
}

void RV3LineSegment::DirectionAt(float, RV3Vector& out) const { out = m_direction; }

float RV3LineSegment::ClosestPoint(const RV3Vector& p, float& localDistance, RV3Vector* closest) const {
    // The distance along the line to the foot of p. On a zero-length line it is 0, which selects
    // the start point below.
    const float c = Dot(m_direction, p - m_start);
    RV3Vector foot;
    if (c <= 0.0f) {
        localDistance = 0.0f;
        foot          = m_start;
    } else if (c >= m_length) {
        localDistance = m_length;
        foot          = m_end;
    } else {
        localDistance = c;
        foot          = m_start + m_direction * c;
    }
    if (closest) *closest = foot;
    return LengthSq(p - foot);
}

bool RV3LineSegment::IsCurved() const { return false; }

// One type byte and two 4-byte floats, 9 in all; must stay in step with WriteOwnFields.
int RV3LineSegment::OwnFieldBytes() const { return 1 + 2 * 4; }

void RV3LineSegment::WriteOwnFields(RV3File& file) const {
    file.WriteUInt8(Line);
    file.WriteFloat(m_direction.x);
    file.WriteFloat(m_direction.y);
}

// Starts at the direction, so the type byte that WriteOwnFields puts first must already have been
// consumed.
void RV3LineSegment::ReadOwnFields(RV3File& file) {
    m_direction.x = file.ReadFloat();
    m_direction.y = file.ReadFloat();
}
