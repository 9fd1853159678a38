/*
 * Turns a chain of portals into a route of linked lines and corner arcs. Tighten slides the
 * crossing on each portal towards the straight line between its neighbours and returns how far the
 * crossings moved. BuildSegments then reads those crossings, without changing them, and feeds them
 * to a ChainBuilder that rounds every corner it keeps. Both work on the same start, goal and
 * portals.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

// A portal no longer than this has no direction to slide its crossing along.
constexpr float kDegeneratePortal = 1e-6f;

struct RoutePoint {
    RV3Vector point;
    float     limit = 0.0f;  // how far a corner here may reach: the distance to the portal's nearer end
};

class ChainBuilder {
public:
    void Line(const RV3Vector& a, const RV3Vector& b) {
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(a.x, a.y, b.x, b.y);
        Add(std::move(line));
    }
    void Add(std::unique_ptr<RV3PathSegment> segment) {
        if (!head)
            head = std::move(segment);
        else
            head->GetLast()->AttachNext(std::move(segment));
    }
    // Rounds the corner at p1 between p0 and p2; answers where the route
    // goes on from. The last corner reaches all the way to the goal and
    // makes no arc of radius 0.
    RV3Vector Corner(const RV3Vector& p0, const RoutePoint& p1, const RV3Vector& p2, bool last) {
        // With p0 (0,0), p1 (10,0), p2 (10,8) and limit 3, back is 10 long and ahead 4, so r is 3:
        // a line to (7,0), then an arc ending at (10,3).
        const RV3Vector back = p0 - p1.point;
        // Taking only half the leg ahead leaves the other half for the next corner, so their arcs
        // can't overlap.
        const RV3Vector ahead = last ? p2 - p1.point : (p2 - p1.point) * 0.5f;
        const float r = std::min({Length(back), Length(ahead), p1.limit});
        const RV3Vector u1 = Unit(back), u2 = Unit(ahead);
        const RV3Vector a = p1.point + u1 * r, b = p1.point + u2 * r;
        const float c = Dot(u1, u2);
        // Near -1 the route runs almost straight on, within about 2.6 degrees, and one line does
        // for both legs.
        if (std::fabs(c) <= 0.999f) {
            if (!(a == p0)) Line(p0, a);
            auto arc = MakeCornerArc(p1.point, u1, u2, r, c);
            if (!last || arc->GetRadius() > 0.0f) Add(std::move(arc));
        } else {
            Line(p0, b);
        }
        return b;
    }

    std::unique_ptr<RV3PathSegment> head;
};

}  // namespace

float KVPathSearch::Tighten() {
    RV3Vector prev = start;
    float total = 0.0f;
    for (std::size_t i = 0; i < portals.size(); ++i) {
        KVPathRegionEdge& e = *portals[i];
        // prev has already moved in this pass while next has not, so a change travels towards the
        // goal within one call.
        const RV3Vector next = i + 1 < portals.size() ? portals[i + 1]->GetCrossingPoint() : goal;
        const RV3Vector cp = e.GetCrossingPoint();
        // A degenerate portal would divide by its zero length below.
        if (!(e.length > kDegeneratePortal)) {
            e.crossing = 0.5f;
            prev = e.GetCrossingPoint();
            continue;
        }
        // Already in line with its neighbours: the crossing stays, adds nothing to the total and
        // is not held to the margins below.
        if (std::fabs(Cross2D(prev, next, cp)) <= 0.01f) {
            prev = cp;
            continue;
        }
        const RV3Vector& s = e.GetStartPoint();
        const RV3Vector hit = ClampedLineIntersect(s, e.GetEndPoint(), prev, next);
        const bool alongX = std::fabs(e.direction.x) > std::fabs(e.direction.y);
        // Dividing by the larger direction component keeps a portal parallel to an axis from
        // dividing by zero.
        const float u = alongX ? (hit.x - s.x) / e.direction.x / e.length : (hit.y - s.y) / e.direction.y / e.length;
        const float q = 0.25f / e.length;
        // Keeps 0.25 units from either end; a portal shorter than 0.5 gets its middle.
        const float t2 = std::clamp(u, std::min(0.5f, q), std::max(0.5f, 1.0f - q));
        const float m = (radius * 0.5f + 0.25f) / e.length;
        const float target = std::clamp(t2, std::min(0.5f, m), std::max(0.5f, 1.0f - m));
        // The pull towards the wider margin is at most a quarter of the distance from prev. With
        // length 4, radius 2, u 0 and distance 2, t2 is 0.0625, target 0.3125 and step 0.125,
        // giving 0.1875.
        const float step = 0.25f * prev.Distance(hit) / e.length;
        const float moved = std::min(step, std::fabs(target - t2));
        const float updated = target > t2 ? t2 + moved : t2 - moved;
        total += std::fabs(updated - e.crossing) * e.length;
        e.crossing = updated;
        prev = e.GetCrossingPoint();
    }
    return total;
}

std::unique_ptr<RV3PathSegment> KVPathSearch::BuildSegments() const {
    if (portals.empty() && start == goal) return nullptr;
    ChainBuilder chain;
    std::vector<RoutePoint> points{{start, 0.0f}};
    for (const KVPathRegionEdge* portal : portals) {
        const RV3Vector cp = portal->GetCrossingPoint();
        // Crossings within 0.1 of the last kept point are dropped, so the leg between two kept
        // points has a direction.
        if (!(cp.DistanceSquared(points.back().point) > 0.01f)) continue;
        const float t = portal->crossing;
        points.push_back({cp, std::min(t, 1.0f - t) * portal->length});
        if (points.size() == 3) {
            const RV3Vector b = chain.Corner(points[0].point, points[1], points[2].point, false);
            // The arc's end becomes the start of the next leg; its limit is not read in that
            // place.
            points = {{b, 0.0f}, points[2]};
        }
    }
    RV3Vector current = points[0].point;
    if (points.size() == 2) current = chain.Corner(points[0].point, points[1], goal, true);
    if (!(current == goal)) chain.Line(current, goal);
    return std::move(chain.head);
}
