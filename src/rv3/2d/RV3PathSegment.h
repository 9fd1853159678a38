#pragma once
// One segment of a 2D path in map coordinates, and the chain operations that
// walk a path made of segments laid end to end. Every segment knows where it
// starts and ends, its length and the path distance at which it begins, so a
// point of the path is found from the distance travelled alone.
//
// A chain is reached through its head, which the holder owns
// (std::unique_ptr<RV3PathSegment>); each segment owns the next one and keeps
// a plain back link to the previous one. Chain walks are loops, never
// recursion, so chains of any length are safe.
//
// Binary chain form (entrance paths of the binary map file), little-endian:
//
//   record  := kind:u8  own fields  startX startY endX endY length startDistance (6 x f32)
//   chain   := record* 0xFF
//
//   kind 0 line:  own fields = directionX directionY (2 x f32)          33 bytes per record
//   kind 2 arc:   own fields = centreX centreY radius startAngle endAngle (5 x f32)
//                              clockwise:i8 invertedY:i8 (true when not 0)  47 bytes per record
//   kinds 1, 3, 4, 5: no own fields (their curve data has no binary form)   25 bytes per record
//
// The start distances are taken as stored. Only lines and arcs can be
// written; the other kinds would lose their shape.

#include <cstdint>
#include <memory>

#include "rv3/core/RV3Vector.h"

class RV3File;
template <class T>
class RV3BoundSerializer;

class RV3PathSegment {
public:
    // The segment kinds; the value of a kind is its byte in the binary form.
    enum RV3PathSegmentType : int32_t {
        Line    = 0,
        Curve   = 1,
        Arc     = 2,
        Spline  = 3,
        Hermite = 4,
        Bezier  = 5,
        End     = 255,  // not a kind: ends a chain in the binary form
    };

    RV3PathSegment() = default;
    RV3PathSegment& operator=(const RV3PathSegment&) = delete;
    // Releases the tail behind this segment as well.
    virtual ~RV3PathSegment();

    // The kind of this segment.
    virtual RV3PathSegmentType GetSegmentType() const = 0;
    // A copy of this segment's geometry and start distance, without neighbours.
    virtual std::unique_ptr<RV3PathSegment> Clone() const = 0;
    // Makes this segment end where other ends.
    virtual void SetEndFrom(const RV3PathSegment& other) = 0;
    // Shortens the segment to end at local distance d.
    virtual void Truncate(float d) = 0;
    // Grows the segment to reach p; 1 when it did, 0 when it cannot.
    virtual int TryExtend(const RV3Vector& p);
    // Makes this one segment span from the start of first to the end of last.
    virtual void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) = 0;
    // The point at local distance d.
    virtual void PointAt(float d, RV3Vector& out) const = 0;
    // The unit tangent in the direction of travel at local distance d.
    virtual void DirectionAt(float d, RV3Vector& out) const = 0;
    // The lefthand normal (-t.y, t.x) of the tangent at local distance d.
    virtual void NormalAt(float d, RV3Vector& out) const;
    // Squared distance from p to this segment, with the local distance and
    // point of the closest place; kinds without an answer give 9.0e9 and
    // write nothing, so they are never the closest.
    virtual float ClosestPoint(const RV3Vector& p, float& localDistance, RV3Vector* closest) const;
    // True for every kind but the line.
    virtual bool IsCurved() const;

    // These work on the chain, called on one of its segments.

    // The speed an object at path distance `from` may keep so that it can
    // still obey the speed limit of every segment overlapping from ... to.
    float MaxSpeedAhead(float from, float to, float speed, float turnRate, float acceleration) const;
    // Inserts the chain directly behind this segment, shifting the start
    // distances of both; answers the last segment of the inserted chain.
    RV3PathSegment* AttachNext(std::unique_ptr<RV3PathSegment> chain);
    // Adds d to the start distance of this segment and all behind it.
    void ShiftStartDistances(float d);
    // Releases every segment behind this one.
    void DeleteNext();
    // Unhooks the segments behind this one and hands them over.
    std::unique_ptr<RV3PathSegment> DetachNext();
    // The last segment of the chain from this one.
    RV3PathSegment* GetLast();
    const RV3PathSegment* GetLast() const;
    // This segment's length plus the lengths of all segments behind it.
    float LengthToEnd() const;
    // The end point of the last segment.
    void GetEndPoint(RV3Vector& out) const;
    // The direction at the end of the last segment.
    void GetEndDirection(RV3Vector& out) const;
    // The point at path distance d; false, out untouched, when no segment covers d.
    bool GetPointAtDistance(float d, RV3Vector& out) const;
    // The direction at path distance d; false past the end.
    bool DirectionAtDistance(float d, RV3Vector& out) const;
    // The lefthand normal at path distance d; false, out untouched, when no segment covers d.
    bool GetSideAtDistance(float d, RV3Vector& out) const;
    // The point at path distance d, continued straight along the end tangents
    // before the start and past the end.
    void PositionAtDistance(float d, RV3Vector& out) const;
    // The direction at path distance d, clamped to the segment found.
    void SampleAtDistance(float d, RV3Vector& out) const;
    // The lefthand normal at path distance d, clamped to the segment found
    // (the normal beside SampleAtDistance's direction).
    void NormalAtDistance(float d, RV3Vector& out) const;
    // PointAt inside 0 ... length, continued along the end tangents outside.
    void PointAtExtended(float d, RV3Vector& out) const;
    // DirectionAt of d clamped to 0 ... length.
    void DirectionClamped(float d, RV3Vector& out) const;
    // Ends the chain at path distance d (called on the head).
    void CutAtDistance(float d);
    // The closest point of the whole chain to p: squared distance, path
    // distance and point; 9.0e9 with nothing written when no segment answers.
    float GetClosestDistance(const RV3Vector& p, float& pathDistance, RV3Vector* closest) const;
    // A new segment of the given kind as constructed; null for any other value.
    static std::unique_ptr<RV3PathSegment> CreateByType(int type);

    // Writes this segment, its tail and the end byte. A chain holding a kind
    // other than line or arc raises RV3Exception before anything is written.
    void Write(RV3File& file) const;
    // Reads this segment's fields (its kind byte already read) and the tail
    // that follows. Running out of data or an unknown kind raises RV3Exception.
    void Read(RV3File& file);
    // Reads a chain from its first kind byte; null for the empty chain.
    static std::unique_ptr<RV3PathSegment> ReadChain(RV3File& file);

    const RV3Vector& GetStart() const { return m_start; }
    const RV3Vector& GetEnd() const { return m_end; }
    float GetLength() const { return m_length; }
    float GetStartDistance() const { return m_startDistance; }
    // One step along the chain: the next segment (null after the last) when
    // this one ends at or before path distance d, else this one.
    RV3PathSegment* NextIfPast(float d);
    RV3PathSegment* GetNext() const { return m_next.get(); }
    RV3PathSegment* GetPrev() const { return m_prev; }

    // The squared distance that no real answer reaches (the float 8999999488).
    static constexpr float kNoDistance = 9.0e9f;

protected:
    // Copies geometry and start distance; the copy has no neighbours.
    RV3PathSegment(const RV3PathSegment& other);

    // The speed limit this segment itself sets, given r, the limit of
    // everything further on; the base sets none.
    virtual float LimitSpeed(float from, float to, float r, float turnRate, float acceleration) const;
    // Bytes of the kind byte and own fields in the binary form; 0 for kinds
    // that have no binary form.
    virtual int OwnFieldBytes() const;
    // Writes the kind byte and own fields.
    virtual void WriteOwnFields(RV3File& file) const;
    // Reads the own fields.
    virtual void ReadOwnFields(RV3File& file);

    RV3Vector m_start;
    RV3Vector m_end;
    float     m_length        = 0.0f;
    float     m_startDistance = 0.0f;

private:
    template <class T>
    friend class RV3BoundSerializer;

    void WriteBaseFields(RV3File& file) const;
    void ReadBaseFields(RV3File& file);
    // Links next behind this segment (it must have no next yet).
    void Link(std::unique_ptr<RV3PathSegment> next);

    RV3PathSegment*                 m_prev = nullptr;  // back link, not owned
    std::unique_ptr<RV3PathSegment> m_next;
};

class RV3ArcSegment;

// The arc rounding the corner at p whose legs leave along the unit vectors
// back and ahead, touching them at distance r from p; cosine is back . ahead.
std::unique_ptr<RV3ArcSegment> MakeCornerArc(const RV3Vector& p, const RV3Vector& back, const RV3Vector& ahead,
                                             float r, float cosine);
// Appends the line behind the chain (which it becomes when empty) and rounds
// the corner between the chain's last segment and the line with an arc of
// tangent length at most 1. A last line is replaced by a line to the arc; a
// last arc stays whole and the line is attached behind it.
void AppendPathSegmentSmoothed(std::unique_ptr<RV3PathSegment>& head, std::unique_ptr<RV3PathSegment> line);
