#include "game/ai/KVPOIRoute.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIRegion.h"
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
    return d > 0.0f ? RV3Vector((to.x - from.x) / d, (to.y - from.y) / d) : RV3Vector();
}

bool IsUnit(const RV3Vector& v) {
    const float squared = v.x * v.x + v.y * v.y;
    return squared >= 0.98f && squared <= 1.02f;
}

const KVCity* LiveCity(const KVAIPointOfInterest& poi) {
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

// One region of a route's search: its cost so far along edge midpoints, that cost with the
// straight rest to the goal point, the edge it was entered through (with that edge's midpoint)
// and the record it was reached from.
struct SearchNode {
    KVPathRegion* region;
    float         distance;
    float         estimate;
    uint32_t      entryEdge;
    int32_t       parent;  // an index into the search's records; -1 for the start
    RV3Vector     entryMidpoint;

    bool HasEntryEdge() const { return entryEdge < region->GetCount(); }
};

// Addresses a search has seen (regions taken off its open list, edges whose way to the goal point
// is blocked): open addressing in a table kept between searches, cleared by generation.
class AddressSet {
public:
    void Clear() {
        if (++m_generation == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_generation = 1;
        }
        m_count = 0;
    }
    bool Contains(const void* address) const {
        if (m_keys.empty()) return false;
        for (std::size_t i = Slot(address);; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_stamps[i] != m_generation) return false;
            if (m_keys[i] == address) return true;
        }
    }
    void Insert(const void* address) {
        if ((m_count + 1) * 2 > m_keys.size()) Grow();
        for (std::size_t i = Slot(address);; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_stamps[i] != m_generation) {
                m_stamps[i] = m_generation;
                m_keys[i] = address;
                ++m_count;
                return;
            }
            if (m_keys[i] == address) return;
        }
    }

private:
    std::size_t Slot(const void* address) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (m_keys.size() - 1);
    }
    void Grow() {
        std::vector<const void*> keys;
        keys.reserve(m_count);
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_stamps[i] == m_generation) keys.push_back(m_keys[i]);
        const std::size_t size = m_keys.empty() ? 256 : m_keys.size() * 2;
        m_keys.assign(size, nullptr);
        m_stamps.assign(size, 0u);
        m_generation = 1;
        m_count = 0;
        for (const void* key : keys) Insert(key);
    }

    std::vector<const void*> m_keys;
    std::vector<uint32_t>    m_stamps;
    uint32_t                 m_generation = 1;
    std::size_t              m_count = 0;
};

// A search's records, its open list (a heap of record indices: the least estimate first, the
// earlier of two equal ones first) and its examined regions, kept between searches so that a
// search allocates nothing once they have grown.
struct RouteSearch {
    std::vector<SearchNode> nodes;
    std::vector<uint32_t>   open;
    AddressSet              closed;
    // Each edge whose way on is blocked, so that a region examined twice walks none of them again.
    AddressSet              blockedEdges;
};

RouteSearch& Scratch() {
    thread_local RouteSearch search;
    return search;
}

}  // namespace

KVPOIRoute::KVPOIRoute(const KVPOIRoute& other)
    : from(other.from), to(other.to), state(other.state), start(other.start), end(other.end), water(other.water),
      length(other.length), cost(other.cost), startDirection(other.startDirection), endDirection(other.endDirection),
      pathRequest(other.pathRequest) {
    // Each copy lets the search go when it is dropped, so each holds its own count.
    if (pathRequest) pathRequest->AddReference();
}

KVPOIRoute& KVPOIRoute::operator=(const KVPOIRoute& other) {
    if (this == &other) return *this;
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
    pathRequest = nullptr;
}

int KVPOIRoute::CalcRoute(KVWorldContext& world, int mode) {
    if (mode == 3) RV3_THROW(RV3Exception, "Cannot call calc move path with calcroute function.", "KVPOIRoute");
    if (!from.IsValid() || !to.IsValid()) return 2;
    KVAIPointOfInterest& source = *from;
    KVAIPointOfInterest& target = *to;
    RV3Vector goalPoint = target.position;
    if (const KVCity* city = LiveCity(target)) goalPoint = Entrance(*city, start, water, goalPoint);
    if (state != kNone && (source.position.DistanceSquared(start) > kStaleDistanceSquared ||
                           goalPoint.DistanceSquared(end) > kStaleDistanceSquared)) {
        state = kNone;
        start = end = RV3Vector();
        ReleaseRequest();
    }
    end = goalPoint;

    if (state == kPathFailed) return 2;
    if (state == kRegionRoute && (mode == 1 || mode == 2)) return 1;
    if (state == kPathReady && pathRequest) {
        if (pathRequest->state != KVPathSearch::kFinished) return 0;
        if (!pathRequest->Succeeded() || !pathRequest->segments) return 2;
        cost = pathRequest->segments->LengthToEnd();
        pathRequest->segments->DirectionAtDistance(0.0f, startDirection);
        return 1;
    }

    if (mode == 1) {
        if (state == kStraight) return 1;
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
    if (length > kRegionRouteReach) {
        cost = length;
        return 2;
    }
    if (!LandSegmentBlocked(world, start, end, source.region)) {
        state = kRegionRoute;
        cost = length;
        return 2;
    }
    if (!source.region) return 2;

    // Best first over the path regions, at most the reach along the search.
    cost = kRegionRouteReach;
    const KVPathRegionGraph* graph = world.Ground().GetPathRegionGraph();
    const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
    const auto blocked = [&](const RV3Vector& from, KVPathRegion* hint) {
        return host && host->IsSegmentBlocked(from, end, hint, KVPathRegion::kMoverLand);
    };
    RouteSearch& search = Scratch();
    std::vector<SearchNode>& nodes = search.nodes;
    std::vector<uint32_t>& open = search.open;
    nodes.clear();
    open.clear();
    search.closed.Clear();
    search.blockedEdges.Clear();
    // The open list's order: the least estimate first, of equal ones the one made first.
    const auto later = [&nodes](uint32_t a, uint32_t b) {
        return nodes[a].estimate > nodes[b].estimate || (!(nodes[b].estimate > nodes[a].estimate) && a > b);
    };
    nodes.push_back({source.region, 0.0f, 0.0f, KVAIRegion::kNoEdge, -1, RV3Vector()});
    open.push_back(0);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const uint32_t index = open.back();
        open.pop_back();
        const SearchNode r = nodes[index];
        search.closed.Insert(r.region);
        const bool entered = r.HasEntryEdge();
        const uint32_t edges = r.region->GetCount();
        for (uint32_t i = 0; i < edges; ++i) {
            const KVPathRegionEdge& edge = *r.region->GetEdge(i);
            KVPathRegion* n = edge.neighbour;
            if (!n) continue;
            const bool isGoalRegion = n == target.region;
            if (!isGoalRegion && ((n->GetFlags() & KVPathRegion::kCity) || !(n->GetFlags() & KVPathRegion::kLand)))
                continue;
            if (i == r.entryEdge || search.closed.Contains(n)) continue;
            const RV3Vector m = edge.GetMidpoint();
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
                    startDirection = Towards(start, nodes[first].entryMidpoint);
                }
                endDirection = startDirection;
                state = kRegionRoute;
                return 1;
            }
            search.blockedEdges.Insert(&edge);
            const float g = entered ? r.distance + RouteDistance(m, r.entryMidpoint) : RouteDistance(m, start);
            if (!(g < kRegionRouteReach)) continue;
            const KVPathRegionEdge* back = n->FindEdgeTo(r.region);
            SearchNode record{n, g, g + RouteDistance(m, end),
                              back ? static_cast<uint32_t>(back->index) : KVAIRegion::kNoEdge,
                              static_cast<int32_t>(index), RV3Vector()};
            if (record.HasEntryEdge()) record.entryMidpoint = n->GetEdge(record.entryEdge)->GetMidpoint();
            nodes.push_back(record);
            open.push_back(static_cast<uint32_t>(nodes.size() - 1));
            std::push_heap(open.begin(), open.end(), later);
        }
    }
    return 2;
}

int KVPOIRoute::CalcMovePath(KVWorldContext& world, float spacing) {
    if (!from.IsValid() || !to.IsValid()) return 2;
    KVAIPointOfInterest& source = *from;
    KVAIPointOfInterest& target = *to;
    if (source.HasObject() && target.HasObject() && source.object.Get() == target.object.Get()) {
        state = kPathReady;
        cost = 0.0f;
        startDirection = RV3Vector(0.0f, 1.0f);
        start = end = source.position;
        ReleaseRequest();
        return 1;
    }
    RV3Vector s = source.position, t = target.position;
    if (const KVCity* city = LiveCity(source)) s = Entrance(*city, t, water, s);
    else if (const KVEntityBuilding* building = LiveBuilding(source)) s = building->GetExit();
    if (const KVCity* city = LiveCity(target)) t = Entrance(*city, s, water, t);
    else if (const KVEntityBuilding* building = LiveBuilding(target)) t = building->GetExit();

    bool ask = !pathRequest;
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
            if (!(cost > 0.0f && IsUnit(startDirection))) {
                if (pathRequest->segments) {
                    cost = pathRequest->segments->LengthToEnd();
                    RV3Vector ahead;
                    pathRequest->segments->GetPointAtDistance(std::min(3.0f, cost), ahead);
                    startDirection = Towards(start, ahead);
                } else {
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
    if (!graph) {
        state = kPathFailed;
        return 2;
    }
    const KVAIGoal* goal = source.goal;
    const std::string name = "AI Route (" + std::to_string(goal ? goal->GetId() : 0) + ", " + std::to_string(source.id) +
                             "-" + std::to_string(target.id) + ")";
    pathRequest = graph->RequestPath(start, end, water, spacing, true, true, true, nullptr, name);
    state = kNone;
    return 0;
}

RV3Vector KVPOIRoute::GetEndDirection() {
    if (!IsUnit(endDirection) && pathRequest && pathRequest->Succeeded() && pathRequest->segments)
        pathRequest->segments->GetEndDirection(endDirection);
    return endDirection;
}
