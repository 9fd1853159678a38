#include <cmath>
#include <memory>

#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

std::unique_ptr<RV3PathSegment> NewLine(const RV3Vector& a, const RV3Vector& b) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(a.x, a.y, b.x, b.y);
    return line;
}

void AppendToChain(std::unique_ptr<RV3PathSegment>& head, std::unique_ptr<RV3PathSegment> segment) {
    if (!head)
        head = std::move(segment);
    else
        head->GetLast()->AttachNext(std::move(segment));
}

}  // namespace

std::unique_ptr<RV3ArcSegment> MakeCornerArc(const RV3Vector& p, const RV3Vector& back, const RV3Vector& ahead,
                                             float r, float cosine) {
    const float angle = std::acos(cosine);
    const float half = angle * 0.5f;
    const RV3Vector w = Unit(back + ahead);
    const RV3Vector centre = p + w * (r / std::cos(half));
    const float radius = std::sin(half) * r / std::cos(half);
    auto arc = std::make_unique<RV3ArcSegment>();
    arc->SetFromCentre(centre, radius, p + back * r, p + ahead * r, true);
    return arc;
}

void AppendPathSegmentSmoothed(std::unique_ptr<RV3PathSegment>& head, std::unique_ptr<RV3PathSegment> line) {
    if (!line) return;
    if (!head) {
        head = std::move(line);
        return;
    }
    RV3PathSegment* last = head->GetLast();
    RV3Vector p;
    head->GetEndPoint(p);
    const RV3Vector lastStart = last->GetStart();
    const RV3Vector lineEnd = line->GetEnd();
    // Rebuilding an arc as a line from its start would cut the corner it
    // rounded off the route: only a last line is re-cut.
    if (std::fabs(Cross2D(lastStart, p, lineEnd)) < 0.1f || last->GetSegmentType() != RV3PathSegment::Line) {
        last->AttachNext(std::move(line));
        return;
    }
    const RV3Vector back = lastStart - p;
    const RV3Vector ahead = lineEnd - last->GetEnd();
    const float r = std::min(std::min(Length(back), Length(ahead)), 1.0f);
    const RV3Vector u1 = Unit(back), u2 = Unit(ahead);
    const RV3Vector a = p + u1 * r, b = p + u2 * r;
    const float c = Dot(u1, u2);
    if (std::fabs(c) > 0.999f) {
        last->AttachNext(std::move(line));
        return;
    }

    std::unique_ptr<RV3PathSegment> tail = line->DetachNext();
    if (tail) tail->ShiftStartDistances(-tail->GetStartDistance());
    line.reset();
    if (RV3PathSegment* before = last->GetPrev())
        before->DeleteNext();
    else
        head.reset();

    if (!(a == lastStart)) AppendToChain(head, NewLine(lastStart, a));
    AppendToChain(head, MakeCornerArc(p, u1, u2, r, c));
    if (!(b == lineEnd)) AppendToChain(head, NewLine(b, lineEnd));
    if (tail) AppendToChain(head, std::move(tail));
}
