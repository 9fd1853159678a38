/*
 * Keeps a line as two points plus a length and unit direction derived from them. SetPoints,
 * SetEndFrom, Truncate and SetFromEnds all finish in UpdateFromPoints, so the derived values match
 * the points again before any query reads them. None of them touches the start distance or the
 * neighbours in the chain.
 */
#include "rv3/3d/RV3LineSegment3D.h"

#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3LineSegment3D::SetPoints(float startX, float startY, float startZ, float endX, float endY, float endZ) {
    m_start = RV3Vector3D(startX, startY, startZ);
    m_end   = RV3Vector3D(endX, endY, endZ);
    UpdateFromPoints();
}

void RV3LineSegment3D::UpdateFromPoints() {
    const RV3Vector3D span = m_end - m_start;
    m_length               = Length(span);
    // Coinciding points have no direction; dividing by 0 would fill it with NaN.
    m_direction = m_length != 0.0f ? span / m_length : RV3Vector3D();
}

std::unique_ptr<RV3PathSegment3D> RV3LineSegment3D::Clone() const {
    return std::make_unique<RV3LineSegment3D>(*this);
}

void RV3LineSegment3D::SetEndFrom(const RV3PathSegment3D& other) {
    m_end = other.GetEnd();
    UpdateFromPoints();
}

// The new end is computed from the old end and length, so UpdateFromPoints must come second. With
// start (0,0,0), end (10,0,0) and d = 4, the ratio 0.4 puts the end at (4,0,0) and the length
// becomes 4.
void RV3LineSegment3D::Truncate(float d) {
    PointAt(d, m_end);
    UpdateFromPoints();
}

// The coordinates are passed on by value, so this segment may itself be first or last.
void RV3LineSegment3D::SetFromEnds(const RV3PathSegment3D& first, const RV3PathSegment3D& last) {
    const RV3Vector3D& a = first.GetStart();
    const RV3Vector3D& b = last.GetEnd();
    SetPoints(a.x, a.y, a.z, b.x, b.y, b.z);
}

void RV3LineSegment3D::PointAt(float d, RV3Vector3D& out) const {
    if (m_length == 0.0f) {
        out = m_start;
        return;
    }
    out = m_start + (m_end - m_start) * (d / m_length);
}

void RV3LineSegment3D::DirectionAt(float, RV3Vector3D& out) const { out = m_direction; }

// Turns x and y a quarter turn and keeps z: direction (0.6, 0.8, 0) gives (-0.8, 0.6, 0).
void RV3LineSegment3D::NormalAt(float, RV3Vector3D& out) const {
    out = RV3Vector3D(-m_direction.y, m_direction.x, m_direction.z);
}
