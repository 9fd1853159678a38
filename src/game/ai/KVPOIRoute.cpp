/*
 * Finds the way between two points of interest, either as a quick estimate or as a full path.
 * CalcRoute answers at once, with a straight line for mode 1 or a best-first search over the path
 * regions for mode 2. CalcMovePath asks the region graph for a path and is called again until that
 * search has finished. Both return 1 for a usable route, 0 for a search still running and 2
 * otherwise. They share the state, the end points and the counted path request, and drop them when
 * an end has moved too far from where it was.
 */
#include "game/ai/KVPOIRoute.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIRegion.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVPOIRouteScratch.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"

namespace {

float RouteDistance(const RV3Vector& a, const RV3Vector& b) { return std::sqrt(a.DistanceSquared(b)); }

RV3Vector Towards(const RV3Vector& from, const RV3Vector& to) {
    const float d = RouteDistance(from, to);
    // Two equal points give the zero vector instead of a division by zero; IsUnit then tells it
    // apart from a real direction.
    return d > 0.0f ? RV3Vector((to.x - from.x) / d, (to.y - from.y) / d) : RV3Vector();
}

// Allows for rounding, with lengths of about 0.99 to 1.01 passing. A zero vector fails, which is
// how the callers recognise a direction not worked out yet.
bool IsUnit(const RV3Vector& v) {
    const float squared = v.x * v.x + v.y * v.y;
    return squared >= 0.98f && squared <= 1.02f;
}

const KVCity* LiveCity(const KVAIPointOfInterest& poi) {
    // Null both for a point whose object is gone and for an object of another kind, so callers can
    // go on with the plain position.
    if (!poi.HasObject() || !poi.object->IsKindOf(KVWorldObject::kTypeCity)) return nullptr;
    return dynamic_cast<const KVCity*>(poi.object.Get());
}

const KVEntityBuilding* LiveBuilding(const KVAIPointOfInterest& poi) {
    if (!poi.HasObject() || !poi.object->IsKindOf(KVWorldObject::kTypeBuilding)) return nullptr;
    return dynamic_cast<const KVEntityBuilding*>(poi.object.Get());
}

// The city's way in or out nearest the point on the side asked for; the point given when it has none.
RV3Vector Entrance(const KVCity& city, const RV3Vector& near, bool water, const RV3Vector& otherwise) {
    RV3Vector position, direction;
    int32_t exit = 0;
    return city.FindEntrancePoint(near, position, direction, exit, water, false) ? position : otherwise;
}

// Walks the segment region to region for land movement; a world without a map blocks nothing.
bool LandSegmentBlocked(const KVWorldContext& world, const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint) {
    const KVPathRegionGraph* graph = world.Ground().GetPathRegionGraph();
    const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
    return host && host->IsSegmentBlocked(from, to, hint, KVPathRegion::kMoverLand);
}

// A point on a region's edge, moved a hair into the region: the walk of a segment finds its first
// region by containment, which a point on the border between two regions may fail for either.
RV3Vector Inside(const RV3Vector& onEdge, const KVPathRegion& region) {
    const RV3Vector toward = Towards(onEdge, region.GetCentre());
    return RV3Vector(onEdge.x + toward.x * 1e-3f, onEdge.y + toward.y * 1e-3f);
}

}  // namespace

// The start node carries kNoEdge, which must not be below the region's edge count for this test to
// work.
bool KVPOIRouteNode::HasEntryEdge() const { return entryEdge < region->GetCount(); }

KVPOIRoute::KVPOIRoute(const KVPOIRoute& other)
    : from(other.from), to(other.to), state(other.state), start(other.start), end(other.end), water(other.water),
      length(other.length), cost(other.cost), startDirection(other.startDirection), endDirection(other.endDirection),
      pathRequest(other.pathRequest) {
    // Each copy lets the search go when it is dropped, so each holds its own count.
    if (pathRequest) pathRequest->AddReference();
}

KVPOIRoute& KVPOIRoute::operator=(const KVPOIRoute& other) {
    if (this == &other) return *this;
    // The new request is counted before the old one is let go, so the count of a request both
    // routes share does not dip in between.
    if (other.pathRequest) other.pathRequest->AddReference();
    ReleaseRequest();
    from = other.from;
    to = other.to;
    state = other.state;
    start = other.start;
    end = other.end;
    water = other.water;
    length = other.length;
    cost = other.cost;
    startDirection = other.startDirection;
    endDirection = other.endDirection;
    pathRequest = other.pathRequest;
    return *this;
}

KVPOIRoute::~KVPOIRoute() { ReleaseRequest(); }

void KVPOIRoute::ReleaseRequest() {
    if (pathRequest) pathRequest->ReleaseReference();
    // Cleared so that a second release, such as the destructor's, does nothing.
    pathRequest = nullptr;
}

int KVPOIRoute::CalcRoute(KVWorldContext& world, int mode) {
    if (mode == 3) RV3_THROW(RV3Exception, "Cannot call calc move path with calcroute function.", "KVPOIRoute");
    if (!from.IsValid() || !to.IsValid()) return 2;
    KVAIPointOfInterest& source = *from;
    KVAIPointOfInterest& target = *to;
    RV3Vector goalPoint = target.position;
    if (const KVCity* city = LiveCity(target)) goalPoint = Entrance(*city, start, water, goalPoint);
    // A kept route holds only while both ends stay near the points it was made for. When either
    // has moved too far the state goes back to kNone and the path request is released, so the code
    // below starts afresh.
    if (state != kNone && (source.position.DistanceSquared(start) > kStaleDistanceSquared ||
                           goalPoint.DistanceSquared(end) > kStaleDistanceSquared)) {
        state = kNone;
        start = end = RV3Vector();
        ReleaseRequest();
    }
    end = goalPoint;

    // A failed path is not tried again here while its ends stay in place.
    if (state == kPathFailed) return 2;
    // A region route already found answers a request for a straight line too.
    if (state == kRegionRoute && (mode == 1 || mode == 2)) return 1;
    // A path asked for by CalcMovePath goes before either estimate: its cost is the real length
    // along the segments, and its direction is that of the first one.
    if (state == kPathReady && pathRequest) {
        if (pathRequest->state != KVPathSearch::kFinished) return 0;
        if (!pathRequest->Succeeded() || !pathRequest->segments) return 2;
        cost = pathRequest->segments->LengthToEnd();
        pathRequest->segments->DirectionAtDistance(0.0f, startDirection);
        return 1;
    }

    if (mode == 1) {
        if (state == kStraight) return 1;
        // The straight line runs between the points' own positions and takes no account of what
        // lies between.
        start = source.position;
        end = target.position;
        length = RouteDistance(start, end);
        startDirection = endDirection = Towards(start, end);
        state = kStraight;
        return 1;
    }
    if (mode != 2) return 2;

    start = source.position;
    end = target.position;
    length = RouteDistance(start, end);
    startDirection = endDirection = Towards(start, end);
    // Farther apart than the reach, no search is made; the straight distance serves as the cost.
    if (length > kRegionRouteReach) {
        cost = length;
        return 2;
    }
    if (!LandSegmentBlocked(world, start, end, source.region)) {
        state = kRegionRoute;
        cost = length;
        return 2;
    }
    // The search spreads from the source's region and cannot begin without one.
    if (!source.region) return 2;

    // Best first over the path regions, at most the reach along the search.
    cost = kRegionRouteReach;
    const KVPathRegionGraph* graph = world.Ground().GetPathRegionGraph();
    const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
    const auto blocked = [&](const RV3Vector& from, KVPathRegion* hint) {
        return host && host->IsSegmentBlocked(from, end, hint, KVPathRegion::kMoverLand);
    };
    // A point of no goal has no AI to lend it tables; its search makes its own.
    KVPOIRouteScratch own;
    KVPOIRouteScratch& search = source.goal ? source.goal->AI().RouteScratch() : own;
    std::vector<KVPOIRouteNode>& nodes = search.nodes;
    std::vector<uint32_t>& open = search.open;
    // The session's tables are shared by the searches of all its goals and still hold the last
    // one's nodes, so they are cleared first. No other search may use them until this one returns.
    nodes.clear();
    open.clear();
    search.closed.Clear();
    search.blockedEdges.Clear();
    // The open list's order: the least estimate first, of equal ones the one made first.
    const auto later = [&nodes](uint32_t a, uint32_t b) {
        return nodes[a].estimate > nodes[b].estimate || (!(nodes[b].estimate > nodes[a].estimate) && a > b);
    };
    // The start node has no parent and no entry edge; distances out of it are measured from the
    // start point itself.
    nodes.push_back({source.region, 0.0f, 0.0f, KVAIRegion::kNoEdge, -1, RV3Vector()});
    open.push_back(0);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const uint32_t index = open.back();
        open.pop_back();
        // Copied, not referenced: adding neighbours below can move the node array while this node
        // is still in use.
        const KVPOIRouteNode r = nodes[index];
        // A region is closed when it is taken out, not when it is filed, so it can wait in the
        // open list more than once through different neighbours.
        search.closed.Insert(r.region);
        const bool entered = r.HasEntryEdge();
        const uint32_t edges = r.region->GetCount();
        for (uint32_t i = 0; i < edges; ++i) {
            const KVPathRegionEdge& edge = *r.region->GetEdge(i);
            KVPathRegion* n = edge.neighbour;
            if (!n) continue;
            // The target's region is exempt from the land and city test, so that a target inside a
            // city can be reached. Other regions must be land and not city to be passed through.
            const bool isGoalRegion = n == target.region;
            if (!isGoalRegion && ((n->GetFlags() & KVPathRegion::kCity) || !(n->GetFlags() & KVPathRegion::kLand)))
                continue;
            if (i == r.entryEdge || search.closed.Contains(n)) continue;
            const RV3Vector m = edge.GetMidpoint();
            // The search ends at the target's region, or earlier, at the first edge from which the
            // straight line to the end is free. The midpoint is moved into the neighbour so that
            // the walk starts in the region given as its hint. Edges already found blocked are not
            // walked again.
            if (isGoalRegion || (!search.blockedEdges.Contains(&edge) && !blocked(Inside(m, *n), n))) {
                cost = RouteDistance(end, m) + (entered ? r.distance : RouteDistance(m, start));
                if (r.parent < 0) {
                    startDirection = Towards(start, m);
                } else {
                    // The first region after the start on the chain, entered from the start region.
                    int32_t first = static_cast<int32_t>(index);
                    while (nodes[first].parent >= 0 && nodes[nodes[first].parent].parent >= 0) first = nodes[first].parent;
                    if (nodes[first].parent < 0 || !nodes[first].HasEntryEdge())
                        RV3_THROW(RV3Exception, "Error finding path from plan point to object of interest.",
                                  "KVPOIRoute");
                    // If node 8 was entered from node 3 and node 3 from the start node 0, the walk
                    // back from 8 stops at 3. The route then sets off towards the edge by which 3
                    // was entered.
                    startDirection = Towards(start, nodes[first].entryMidpoint);
                }
                endDirection = startDirection;
                state = kRegionRoute;
                return 1;
            }
            search.blockedEdges.Insert(&edge);
            // The distance runs from edge midpoint to edge midpoint. With 30 from the start to the
            // first midpoint and 40 on to the next, g is 70; if 50 remain in a straight line to
            // the end, the estimate is 120.
            const float g = entered ? r.distance + RouteDistance(m, r.entryMidpoint) : RouteDistance(m, start);
            // This bounds the search: a neighbour at or beyond the reach is not filed.
            if (!(g < kRegionRouteReach)) continue;
            // The same border seen from the neighbour. Its index lets the neighbour's turn skip
            // the way back, and its midpoint is where the next leg is measured from.
            const KVPathRegionEdge* back = n->FindEdgeTo(r.region);
            KVPOIRouteNode record{n, g, g + RouteDistance(m, end),
                              back ? static_cast<uint32_t>(back->index) : KVAIRegion::kNoEdge,
                              static_cast<int32_t>(index), RV3Vector()};
            if (record.HasEntryEdge()) record.entryMidpoint = n->GetEdge(record.entryEdge)->GetMidpoint();
            // The node must be stored before its index goes on the heap, as the ordering reads
            // estimates out of the node array.
            nodes.push_back(record);
            open.push_back(static_cast<uint32_t>(nodes.size() - 1));
            std::push_heap(open.begin(), open.end(), later);
        }
    }
    // The state is left as it was, so the next mode 2 call searches again.
    return 2;
}

// The first call files a request and returns 0; later calls poll it until it returns 1 or 2. Cost
// and start direction are filled in once the search has succeeded.
int KVPOIRoute::CalcMovePath(KVWorldContext& world, float spacing) {
    if (!from.IsValid() || !to.IsValid()) return 2;
    KVAIPointOfInterest& source = *from;
    KVAIPointOfInterest& target = *to;
    // Both points stand for the same object, so there is nothing to search. The cost is 0, and the
    // fixed direction is a unit vector so that it passes for a valid one.
    if (source.HasObject() && target.HasObject() && source.object.Get() == target.object.Get()) {
        state = kPathReady;
        cost = 0.0f;
        startDirection = RV3Vector(0.0f, 1.0f);
        start = end = source.position;
        ReleaseRequest();
        return 1;
    }
    RV3Vector s = source.position, t = target.position;
    // The source is settled before the target: a target city's entrance is chosen nearest to where
    // the route really leaves, not to the middle of the source.
    if (const KVCity* city = LiveCity(source)) s = Entrance(*city, t, water, s);
    else if (const KVEntityBuilding* building = LiveBuilding(source)) s = building->GetExit();
    if (const KVCity* city = LiveCity(target)) t = Entrance(*city, s, water, t);
    else if (const KVEntityBuilding* building = LiveBuilding(target)) t = building->GetExit();

    bool ask = !pathRequest;
    // The state is kNone while a search this method asked for is running, so ends that move
    // meanwhile do not cut it short. Once the path is ready or has failed, a moved end drops it
    // and a new one is asked for in the same call.
    if (state != kNone && (start.DistanceSquared(s) > kStaleDistanceSquared || end.DistanceSquared(t) > kStaleDistanceSquared)) {
        state = kNone;
        startDirection = endDirection = RV3Vector();
        cost = 0.0f;
        start = end = RV3Vector();
        ReleaseRequest();
        ask = true;
    }
    if (!ask) {
        if (pathRequest->state != KVPathSearch::kFinished) {
            state = kNone;
        } else if (!pathRequest->Succeeded()) {
            state = kPathFailed;
        } else {
            // Done once per path: afterwards the cost is positive and the direction a unit vector,
            // and later calls skip the work.
            if (!(cost > 0.0f && IsUnit(startDirection))) {
                if (pathRequest->segments) {
                    cost = pathRequest->segments->LengthToEnd();
                    RV3Vector ahead;
                    // The direction aims at a point a little way along the path, capped at its
                    // end: a path of length 2 is sampled at 2, a longer one at 3.
                    pathRequest->segments->GetPointAtDistance(std::min(3.0f, cost), ahead);
                    startDirection = Towards(start, ahead);
                } else {
                    // A path that succeeded without segments is costed by its straight distance
                    // and sets off towards the nearest point of its first portal, or towards the
                    // end if it crosses none.
                    cost = RouteDistance(start, end);
                    const RV3Vector toward = pathRequest->portals.empty()
                                                 ? end
                                                 : pathRequest->portals.front()->GetClosestPoint(start, 0.0f);
                    startDirection = Towards(start, toward);
                }
            }
            state = kPathReady;
        }
        return state == kPathFailed ? 2 : state == kPathReady ? 1 : 0;
    }

    start = s;
    end = t;
    ReleaseRequest();
    KVPathRegionGraph* graph = world.Ground().GetPathRegionGraph();
    // Without a region graph the route fails at once. No request is kept, so a later call tries
    // again.
    if (!graph) {
        state = kPathFailed;
        return 2;
    }
    const KVAIGoal* goal = source.goal;
    // For goal 4 and points 12 and 15 the name reads "AI Route (4, 12-15)"; a point without a goal
    // gives 0 in the goal's place.
    const std::string name = "AI Route (" + std::to_string(goal ? goal->GetId() : 0) + ", " + std::to_string(source.id) +
                             "-" + std::to_string(target.id) + ")";
    pathRequest = graph->RequestPath(start, end, water, spacing, true, true, true, nullptr, name);
    state = kNone;
    // The request is not looked at in this call, so even a search that finishes at once is
    // reported by the next.
    return 0;
}

// Filled in on demand from a finished path and then kept. Until the request has succeeded with
// segments, the stored direction is returned as it is, which may be the zero vector.
RV3Vector KVPOIRoute::GetEndDirection() {
    if (!IsUnit(endDirection) && pathRequest && pathRequest->Succeeded() && pathRequest->segments)
        pathRequest->segments->GetEndDirection(endDirection);
    return endDirection;
}
