/*
 * Links path segments into a chain and answers questions about it by path distance. A lookup finds
 * the segment for the distance, subtracts that segment's start distance and hands the local
 * distance to the geometry methods of its kind. This works only while start distances run on from
 * segment to segment: AttachNext shifts them to keep it so, while the binary reader takes them as
 * stored. Ownership runs forward through m_next and back links are plain pointers, so relinking
 * has to set both.
 */
#include "rv3/2d/RV3PathSegment.h"

#include <algorithm>
#include <cmath>

#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3BezierSegment.h"
#include "rv3/2d/RV3CurveSegment.h"
#include "rv3/2d/RV3HermiteSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3SplineSegment.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"

using namespace rv3geom;

namespace {

constexpr int kBaseFieldBytes = 6 * 4;
constexpr uint8_t kEndByte    = RV3PathSegment::End;

// The binary readers answer fixed values once the data runs out, so every
// record checks that its bytes are there before it reads them.
void RequireBytes(RV3File& file, int count) {
    const int64_t remaining = static_cast<int64_t>(file.GetSize()) - file.Tell();
    if (remaining < count) RV3_THROW(RV3Exception, std::string("Unexpected end of data when loading path."), "2d\\RV3PathSegment");
}

std::unique_ptr<RV3PathSegment> CreateForReading(uint8_t kind) {
    std::unique_ptr<RV3PathSegment> segment = RV3PathSegment::CreateByType(kind);
    if (!segment)
        RV3_THROW(RV3Exception, FormatWString(L"Invalid path segment type found when loading path: %d.", int(kind)),
                  "2d\\RV3PathSegment");
    return segment;
}

}  // namespace

RV3PathSegment::RV3PathSegment(const RV3PathSegment& other)
    : m_start(other.m_start), m_end(other.m_end), m_length(other.m_length), m_startDistance(other.m_startDistance) {}

RV3PathSegment::~RV3PathSegment() { DeleteNext(); }

int RV3PathSegment::TryExtend(const RV3Vector&) { return 0; }

void RV3PathSegment::NormalAt(float d, RV3Vector& out) const {
    RV3Vector t;
    DirectionAt(d, t);
    out = Left(t);
}

// Exactly the value GetClosestDistance starts from, so its strict comparison passes this segment
// over and the unwritten outputs are not used.
float RV3PathSegment::ClosestPoint(const RV3Vector&, float&, RV3Vector*) const { return kNoDistance; }

bool RV3PathSegment::IsCurved() const { return true; }

float RV3PathSegment::LimitSpeed(float, float, float r, float, float) const { return r; }

float RV3PathSegment::MaxSpeedAhead(float from, float to, float speed, float turnRate, float acceleration) const {
    // Each segment's limit depends on the limits of everything further on:
    // find the last segment that takes part, then fold back along the links.
    const RV3PathSegment* last = this;
    // Goes on through segments that end before from or start at or before to, and so stops on the
    // first one starting past to, or on the last. With spans 0-10, 10-20 and 20-30, from 5 and to
    // 12, it stops on the third, whose LimitSpeed is then asked as well.
    for (;;) {
        const bool behind   = from > last->m_startDistance + last->m_length;
        const bool inWindow = last->m_startDistance <= to;
        if (!(behind || inWindow) || !last->m_next) break;
        last = last->m_next.get();
    }
    float r = speed;
    for (const RV3PathSegment* g = last;; g = g->m_prev) {
        r = g->LimitSpeed(from, to, r, turnRate, acceleration);
        if (g == this) break;
    }
    return r;
}

void RV3PathSegment::Link(std::unique_ptr<RV3PathSegment> next) {
    next->m_prev = this;
    m_next       = std::move(next);
}

// The inserted chain's start distances are taken as relative to its own beginning. Behind a
// segment that starts at 3 and is 2 long, a chain of length 4 starting at 0 moves to 5, and the
// old next segment moves from 5 to 9.
RV3PathSegment* RV3PathSegment::AttachNext(std::unique_ptr<RV3PathSegment> chain) {
    RV3PathSegment* s = chain.get();
    const float a     = m_startDistance + m_length;
    s->m_startDistance += a;
    if (s->m_next) s->m_next->ShiftStartDistances(a);

    // Moved out first, since Link below assigns m_next and would otherwise release the old tail.
    std::unique_ptr<RV3PathSegment> oldNext = std::move(m_next);
    RV3PathSegment* last                    = s->GetLast();
    if (oldNext) {
        // Measured before the old tail is hung on, or its length would be counted too.
        const float inserted = s->LengthToEnd();
        oldNext->ShiftStartDistances(inserted);
        oldNext->m_prev = last;
        last->m_next    = std::move(oldNext);
    }
    Link(std::move(chain));
    return last;
}

void RV3PathSegment::ShiftStartDistances(float d) {
    for (RV3PathSegment* g = this; g; g = g->GetNext()) g->m_startDistance += d;
}

void RV3PathSegment::DeleteNext() {
    // Unlinked one at a time so that releasing a long tail never recurses.
    std::unique_ptr<RV3PathSegment> doomed = std::move(m_next);
    while (doomed) {
        std::unique_ptr<RV3PathSegment> after = std::move(doomed->m_next);
        doomed = std::move(after);
    }
}

// The detached segments keep the start distances they had, so giving them to AttachNext later adds
// the new offset on top of the old one.
std::unique_ptr<RV3PathSegment> RV3PathSegment::DetachNext() {
    std::unique_ptr<RV3PathSegment> next = std::move(m_next);
    if (next) next->m_prev = nullptr;
    return next;
}

RV3PathSegment* RV3PathSegment::GetLast() {
    RV3PathSegment* g = this;
    while (g->m_next) g = g->m_next.get();
    return g;
}

const RV3PathSegment* RV3PathSegment::GetLast() const { return const_cast<RV3PathSegment*>(this)->GetLast(); }

float RV3PathSegment::LengthToEnd() const {
    float total = 0.0f;
    for (const RV3PathSegment* g = this; g; g = g->GetNext()) total += g->m_length;
    return total;
}

void RV3PathSegment::GetEndPoint(RV3Vector& out) const {
    const RV3PathSegment* last = GetLast();
    last->PointAt(last->m_length, out);
}

void RV3PathSegment::GetEndDirection(RV3Vector& out) const {
    const RV3PathSegment* last = GetLast();
    last->DirectionAt(last->m_length, out);
}

namespace {

// The first segment from first on whose span holds path distance d; null past every span.
const RV3PathSegment* SegmentCovering(const RV3PathSegment* first, float d) {
    // Both ends of a span count, so a joint belongs to the earlier segment: with spans 0-4 and
    // 4-9, distance 4 is found at the end of the first. A distance before the first segment, or in
    // a gap that rounding leaves between two spans, gives null.
    for (const RV3PathSegment* g = first; g; g = g->GetNext())
        if (g->GetStartDistance() <= d && d <= g->GetStartDistance() + g->GetLength()) return g;
    return nullptr;
}

}  // namespace

bool RV3PathSegment::GetPointAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = SegmentCovering(this, d);
    if (g) g->PointAt(d - g->m_startDistance, out);
    return g != nullptr;
}

bool RV3PathSegment::DirectionAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = SegmentCovering(this, d);
    if (g) g->DirectionAt(d - g->m_startDistance, out);
    return g != nullptr;
}

bool RV3PathSegment::GetSideAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = SegmentCovering(this, d);
    if (g) g->NormalAt(d - g->m_startDistance, out);
    return g != nullptr;
}

// A d before the start stays with this segment and one past the end with the last. If the last
// segment starts at 6 and is 4 long, 12 becomes local distance 6 and the point lies 2 beyond the
// end.
void RV3PathSegment::PositionAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = this;
    while (g->m_next && d > g->m_startDistance + g->m_length) g = g->m_next.get();
    g->PointAtExtended(d - g->m_startDistance, out);
}

void RV3PathSegment::SampleAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = this;
    while (g->m_next && d > g->m_startDistance + g->m_length) g = g->m_next.get();
    g->DirectionClamped(d - g->m_startDistance, out);
}

void RV3PathSegment::NormalAtDistance(float d, RV3Vector& out) const {
    const RV3PathSegment* g = this;
    while (g->m_next && d > g->m_startDistance + g->m_length) g = g->m_next.get();
    // std::clamp needs an upper bound that is not below the lower one; the inner max provides it
    // for a negative length, which stored data could hold.
    g->NormalAt(std::clamp(d - g->m_startDistance, 0.0f, std::max(g->m_length, 0.0f)), out);
}

void RV3PathSegment::PointAtExtended(float d, RV3Vector& out) const {
    RV3Vector tangent;
    if (d < 0.0f) {
        DirectionAt(0.0f, tangent);
        out = m_start + tangent * d;
    } else if (d > m_length) {
        DirectionAt(m_length, tangent);
        out = m_end + tangent * (d - m_length);
    } else {
        PointAt(d, out);
    }
}

void RV3PathSegment::DirectionClamped(float d, RV3Vector& out) const {
    DirectionAt(std::clamp(d, 0.0f, std::max(m_length, 0.0f)), out);
}

void RV3PathSegment::CutAtDistance(float d) {
    RV3PathSegment* c = this;
    while (d > c->m_startDistance + c->m_length) {
        RV3PathSegment* n = c->GetNext();
        // A d past the end of the whole chain leaves the chain unchanged.
        if (!n) return;
        // A cut that would leave a stub shorter than 0.5 of the next segment
        // ends the chain at the end of this one instead.
        if (d < n->m_startDistance + n->m_length && d - n->m_startDistance < 0.5f) {
            // With the next segment starting at 10 and 5 long, a cut at 10.3 ends the chain at 10,
            // while one at 10.5 truncates that segment to 0.5.
            c->DeleteNext();
            return;
        }
        c = n;
    }
    c->Truncate(d - c->m_startDistance);
    c->DeleteNext();
}

float RV3PathSegment::GetClosestDistance(const RV3Vector& p, float& pathDistance, RV3Vector* closest) const {
    float best = kNoDistance;
    for (const RV3PathSegment* g = this; g; g = g->GetNext()) {
        float local = 0.0f;
        RV3Vector point;
        const float q = g->ClosestPoint(p, local, &point);
        // Strictly less, so of equally close segments the first one wins. The outputs are written
        // only here, from locals, so a losing segment cannot spoil them.
        if (q < best) {
            best = q;
            if (closest) *closest = point;
            pathDistance = g->m_startDistance + local;
        }
    }
    return best;
}

std::unique_ptr<RV3PathSegment> RV3PathSegment::CreateByType(int type) {
    switch (type) {
        case Line: return std::make_unique<RV3LineSegment>();
        case Curve: return std::make_unique<RV3CurveSegment>();
        case Arc: return std::make_unique<RV3ArcSegment>();
        case Spline: return std::make_unique<RV3SplineSegment>();
        case Hermite: return std::make_unique<RV3HermiteSegment>();
        case Bezier: return std::make_unique<RV3BezierSegment>();
        default: return nullptr;
    }
}

// 0 marks a kind as not writable: Write refuses it, while Read accepts it and takes just the base
// fields.
int RV3PathSegment::OwnFieldBytes() const { return 0; }

void RV3PathSegment::WriteOwnFields(RV3File&) const {}

void RV3PathSegment::ReadOwnFields(RV3File&) {}

void RV3PathSegment::WriteBaseFields(RV3File& file) const {
    file.WriteFloat(m_start.x);
    file.WriteFloat(m_start.y);
    file.WriteFloat(m_end.x);
    file.WriteFloat(m_end.y);
    file.WriteFloat(m_length);
    file.WriteFloat(m_startDistance);
}

void RV3PathSegment::ReadBaseFields(RV3File& file) {
    m_start.x       = file.ReadFloat();
    m_start.y       = file.ReadFloat();
    m_end.x         = file.ReadFloat();
    m_end.y         = file.ReadFloat();
    m_length        = file.ReadFloat();
    m_startDistance = file.ReadFloat();
}

void RV3PathSegment::Write(RV3File& file) const {
    for (const RV3PathSegment* g = this; g; g = g->GetNext()) {
        if (g->OwnFieldBytes() == 0)
            RV3_THROW(RV3Exception,
                      FormatWString(L"Path segment type %d cannot be stored in the binary path form.",
                                    int(g->GetSegmentType())),
                      "2d\\RV3PathSegment");
    }
    for (const RV3PathSegment* g = this; g; g = g->GetNext()) {
        g->WriteOwnFields(file);
        g->WriteBaseFields(file);
    }
    file.WriteUInt8(kEndByte);
}

void RV3PathSegment::Read(RV3File& file) {
    RV3PathSegment* g = this;
    for (;;) {
        // The kind byte was read before the segment was made.
        const int ownBytes = std::max(g->OwnFieldBytes() - 1, 0);
        // The extra byte is the next record's kind or the end byte. A line needs 8 + 24 + 1 = 33
        // bytes here; for a kind without own fields the subtraction above gives -1, raised to 0,
        // which leaves 25.
        RequireBytes(file, ownBytes + kBaseFieldBytes + 1);
        g->ReadOwnFields(file);
        g->ReadBaseFields(file);
        const uint8_t kind = file.ReadUInt8();
        if (kind == kEndByte) return;
        // Link and not AttachNext, since the stored start distances are already path distances and
        // must not be shifted again.
        g->Link(CreateForReading(kind));
        g = g->GetNext();
    }
}

std::unique_ptr<RV3PathSegment> RV3PathSegment::ReadChain(RV3File& file) {
    RequireBytes(file, 1);
    const uint8_t kind = file.ReadUInt8();
    if (kind == kEndByte) return nullptr;
    std::unique_ptr<RV3PathSegment> head = CreateForReading(kind);
    head->Read(file);
    return head;
}

// Steps at most one segment, and at a joint moves on where SegmentCovering stays: a segment from 4
// to 10 asked with 10 answers the next one.
RV3PathSegment* RV3PathSegment::NextIfPast(float d) {
    return m_startDistance + m_length <= d ? m_next.get() : this;
}
