#pragma once
// One segment of a path in space, and the chain operations over such paths.
// Loft meshes (city walls) sweep their profile along a chain of them. As with
// 2D paths, each segment owns the next one and keeps a plain back link, and
// chain walks are loops.

#include <memory>

#include "rv3/core/RV3Vector3D.h"

class RV3PathSegment3D {
public:
    RV3PathSegment3D() = default;
    RV3PathSegment3D& operator=(const RV3PathSegment3D&) = delete;
    // Releases the tail behind this segment as well.
    virtual ~RV3PathSegment3D();

    // A copy of this segment's geometry and start distance, without neighbours.
    virtual std::unique_ptr<RV3PathSegment3D> Clone() const = 0;
    // Releases every segment behind this one.
    virtual void DeleteNext();
    // Makes this segment end where other ends.
    virtual void SetEndFrom(const RV3PathSegment3D& other) = 0;
    // Shortens the segment to end at local distance d.
    virtual void Truncate(float d) = 0;
    // Links s behind the last segment of the chain (its start distance
    // following on); answers the segment s now follows.
    virtual RV3PathSegment3D* AppendAtEnd(std::unique_ptr<RV3PathSegment3D> s);
    // Makes this one segment span from the start of first to the end of last.
    virtual void SetFromEnds(const RV3PathSegment3D& first, const RV3PathSegment3D& last) = 0;
    // The point at local distance d.
    virtual void PointAt(float d, RV3Vector3D& out) const = 0;
    // The direction at local distance d.
    virtual void DirectionAt(float d, RV3Vector3D& out) const = 0;
    // The normal at local distance d.
    virtual void NormalAt(float d, RV3Vector3D& out) const = 0;

    // This segment's length plus the lengths of all segments behind it.
    float LengthToEnd() const;
    // Segments from this one to the end, this one included.
    int Count() const;
    // The last segment of the chain.
    RV3PathSegment3D* GetLast();
    // Steps from this segment to s; the steps to the last segment when s is
    // not in the chain.
    int IndexOf(const RV3PathSegment3D* s) const;
    // The first segment with start distance <= d <= start distance + length, or null.
    const RV3PathSegment3D* FindAtDistance(float d) const;
    // The point at chain distance d; false past the end.
    bool PointAtDistance(float d, RV3Vector3D& out) const;

    const RV3Vector3D& GetStart() const { return m_start; }
    const RV3Vector3D& GetEnd() const { return m_end; }
    float GetLength() const { return m_length; }
    float GetStartDistance() const { return m_startDistance; }
    RV3PathSegment3D* GetNext() const { return m_next.get(); }
    RV3PathSegment3D* GetPrev() const { return m_prev; }

protected:
    // Copies geometry and start distance; the copy has no neighbours.
    RV3PathSegment3D(const RV3PathSegment3D& other);

    RV3Vector3D m_start;
    RV3Vector3D m_end;
    float       m_length        = 1.0f;
    float       m_startDistance = 0.0f;

private:
    RV3PathSegment3D*                 m_prev = nullptr;  // back link, not owned
    std::unique_ptr<RV3PathSegment3D> m_next;
};
