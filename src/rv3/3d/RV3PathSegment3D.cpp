/*
 * Chains segments through an owning forward link and a plain back link, and answers lengths,
 * counts and distance lookups by walking forward from the segment asked. Start distances are
 * stored when a segment is appended, so a later change of one segment's length does not shift
 * those behind it.
 */
#include "rv3/3d/RV3PathSegment3D.h"

RV3PathSegment3D::RV3PathSegment3D(const RV3PathSegment3D& other)
    : m_start(other.m_start), m_end(other.m_end), m_length(other.m_length), m_startDistance(other.m_startDistance) {}

RV3PathSegment3D::~RV3PathSegment3D() { DeleteNext(); }

void RV3PathSegment3D::DeleteNext() {
    // Unlinked one at a time so that releasing a long tail never recurses.
    std::unique_ptr<RV3PathSegment3D> doomed = std::move(m_next);
    while (doomed) {
        // The tail is taken out before the segment is released, so its destructor finds no next
        // segment and the nesting stays one deep.
        std::unique_ptr<RV3PathSegment3D> after = std::move(doomed->m_next);
        doomed = std::move(after);
    }
}

// Takes the last segment before linking, and writes s before ownership moves away. Behind a
// segment that starts at 10 with length 5, s starts at 15.
RV3PathSegment3D* RV3PathSegment3D::AppendAtEnd(std::unique_ptr<RV3PathSegment3D> s) {
    RV3PathSegment3D* last = GetLast();
    s->m_prev          = last;
    s->m_startDistance = last->m_startDistance + last->m_length;
    last->m_next       = std::move(s);
    return last;
}

float RV3PathSegment3D::LengthToEnd() const {
    float total = 0.0f;
    for (const RV3PathSegment3D* g = this; g; g = g->GetNext()) total += g->m_length;
    return total;
}

int RV3PathSegment3D::Count() const {
    int count = 0;
    for (const RV3PathSegment3D* g = this; g; g = g->GetNext()) ++count;
    return count;
}

RV3PathSegment3D* RV3PathSegment3D::GetLast() {
    RV3PathSegment3D* g = this;
    while (g->m_next) g = g->m_next.get();
    return g;
}

int RV3PathSegment3D::IndexOf(const RV3PathSegment3D* s) const {
    int steps = 0;
    for (const RV3PathSegment3D* g = this; g != s && g->m_next; g = g->m_next.get()) ++steps;
    return steps;
}

// Both ends count as inside, so a shared joint belongs to the earlier segment: with stretches
// 0..10 and 10..15, d = 10 finds the first.
const RV3PathSegment3D* RV3PathSegment3D::FindAtDistance(float d) const {
    for (const RV3PathSegment3D* g = this; g; g = g->GetNext())
        if (g->m_startDistance <= d && d <= g->m_startDistance + g->m_length) return g;
    return nullptr;
}

bool RV3PathSegment3D::PointAtDistance(float d, RV3Vector3D& out) const {
    const RV3PathSegment3D* g = FindAtDistance(d);
    if (!g) return false;
    g->PointAt(d - g->m_startDistance, out);
    return true;
}
