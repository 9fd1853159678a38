/*
 * Implements the polygons of the navigation map and the edges that link them. An edge stores its
 * region, its index and the neighbour across it, and reads its end points from the region, so its
 * cached length and direction must be updated whenever the outline changes. Links are plain
 * pointers held separately on both sides; the walks round a vertex hop between regions by looking
 * up the neighbour's edge that leads back. Regions also keep lists of brigades and cargo piles,
 * and changes to the brigade list stamp the visit time taken from the graph's host.
 */
#include "game/nav/KVPathRegion.h"

#include <algorithm>
#include <cmath>

#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegionGraph.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

// A fan round one vertex never holds more regions than this; a walk that
// runs longer is going round links that do not close.
constexpr uint32_t kMaxFanSteps = 256;

// A hit of a line on an edge's line counts when it lies on the edge segment.
bool OnEdgeSegment(const KVPathRegionEdge& edge, const RV3Vector& hit) {
    // The direction has unit length, so this is a distance in map units; the slack lets a hit at a
    // corner count despite rounding.
    const float along = edge.Project(hit);
    constexpr float kSlack = 1e-4f;
    return along >= -kSlack && along <= edge.length + kSlack;
}

// The walk round a vertex of the vertex test, from the edge that starts there.
bool VertexTouchesOther(const KVPathRegionEdge* first, bool wantWater) {
    const uint32_t wanted = wantWater ? KVPathRegion::kWater : KVPathRegion::kLand;
    // Each turn crosses an edge, tests the region reached and goes on with that region's edge
    // starting at the same vertex. In a closed fan the last region tested is the one the walk
    // began in, after which the edge is first again. A missing neighbour or back link counts as
    // touching.
    const KVPathRegionEdge* edge = first;
    for (uint32_t step = 0; step < kMaxFanSteps; ++step) {
        const KVPathRegion* reached = edge->neighbour;
        if (!reached) return true;
        if (reached->GetTerrainClass() == 0 || reached->IsBlocked() || !(reached->GetFlags() & wanted)) return true;
        edge = edge->TurnAroundStart();
        if (!edge) return true;
        if (edge == first) return false;
    }
    return false;
}

}  // namespace

void KVPathRegionEdge::Update() {
    const RV3Vector d = GetEndPoint() - GetStartPoint();
    length = Length(d);
    direction = length > 0.0f ? d / length : RV3Vector(0.0f, 0.0f);
}

uint32_t KVPathRegionEdge::GetStart() const { return static_cast<uint32_t>(index) % region->GetCount(); }
uint32_t KVPathRegionEdge::GetEnd() const { return (static_cast<uint32_t>(index) + 1) % region->GetCount(); }
const RV3Vector& KVPathRegionEdge::GetStartPoint() const { return region->GetPoint(GetStart()); }
const RV3Vector& KVPathRegionEdge::GetEndPoint() const { return region->GetPoint(GetEnd()); }

RV3Vector KVPathRegionEdge::GetMidpoint() const { return (GetStartPoint() + GetEndPoint()) * 0.5f; }

// The crossing field is a fraction of the edge: 0.25 on an edge of length 8 lies 2 units from the
// start.
RV3Vector KVPathRegionEdge::GetCrossingPoint() const { return GetStartPoint() + direction * (crossing * length); }

float KVPathRegionEdge::Project(const RV3Vector& point) const { return Dot(direction, point - GetStartPoint()); }

RV3Vector KVPathRegionEdge::GetClosestPoint(const RV3Vector& p, float margin) const {
    const RV3Vector& start = GetStartPoint();
    RV3Vector closest;
    DistanceToSegment(p, start, GetEndPoint(), &closest);
    if (!(margin > 0.0f)) return closest;
    const float d = Length(closest - start);
    if (d >= margin && length - d >= margin) return closest;
    // A margin over half the edge shrinks to the half, so the clamp range cannot turn inside out.
    // On length 10 with margin 2, d = 1 moves to 2; on length 3 the same margin gives the
    // midpoint, 1.5.
    const float m = std::min(margin, length * 0.5f);
    return start + direction * std::max(m, std::min(d, length - m));
}

RV3Vector KVPathRegionEdge::GetSegmentCrossing(const RV3Vector& a, const RV3Vector& b, float margin) const {
    RV3Vector hit;
    // A miss yields the midpoint, so the result alone does not tell a caller whether the segment
    // crossed the edge.
    if (!SegmentIntersect(a, b, GetStartPoint(), GetEndPoint(), &hit)) return GetMidpoint();
    // A crossing near the ends would put a path against a corner: keep it the
    // margin inside, as far as the edge allows.
    const float d = Project(hit);
    return GetStartPoint() + direction * std::min(std::max(d, margin), length - margin);
}

bool KVPathRegionEdge::IsShoreToLand() const {
    return region->GetTerrainClass() == 3 && neighbour && neighbour->GetTerrainClass() == 1;
}

bool KVPathRegionEdge::IsLandToShore() const {
    return region->GetTerrainClass() == 1 && neighbour && neighbour->GetTerrainClass() == 3;
}

KVPathRegionEdge* KVPathRegionEdge::GetReverse() const { return neighbour ? neighbour->FindEdgeTo(region) : nullptr; }

// With all outlines wound the same way, the reverse edge ends where this one starts, so the edge
// after it in the neighbour leaves from that same vertex.
KVPathRegionEdge* KVPathRegionEdge::TurnAroundStart() const {
    const KVPathRegionEdge* reverse = GetReverse();
    return reverse ? neighbour->GetEdge(static_cast<uint32_t>(reverse->index) + 1) : nullptr;
}

// Pivots round this edge's start vertex: the result belongs to the region across the previous edge
// and leads back into this one. Adding count before subtracting 1 keeps index 0 from wrapping
// below zero; with 4 edges it gives 3.
KVPathRegionEdge* KVPathRegionEdge::NextAcrossPrevious() const {
    const uint32_t count = region->GetCount();
    const KVPathRegion* behind = region->GetEdge(static_cast<uint32_t>(index) + count - 1)->neighbour;
    return behind ? behind->FindEdgeTo(region) : nullptr;
}

KVPathRegionEdge* KVPathRegionEdge::NextAcrossNext() const {
    const KVPathRegion* behind = region->GetEdge(static_cast<uint32_t>(index) + 1)->neighbour;
    return behind ? behind->FindEdgeTo(region) : nullptr;
}

// Pivots round the end vertex, where each edge found leads back to the region just left. A
// land-to-shore edge therefore marks the step from shore onto land, and its reverse is returned,
// an edge of the shore region. Null means that the fan is open or came round without such a step.
KVPathRegionEdge* KVPathRegionEdge::FindShoreForward() const {
    const KVPathRegionEdge* edge = this;
    for (uint32_t step = 0; step < kMaxFanSteps; ++step) {
        edge = edge->NextAcrossNext();
        if (!edge || edge == this) return nullptr;
        if (edge->IsLandToShore()) return edge->GetReverse();
    }
    return nullptr;
}

KVPathRegionEdge* KVPathRegionEdge::FindShoreBackward() const {
    const KVPathRegionEdge* edge = this;
    for (uint32_t step = 0; step < kMaxFanSteps; ++step) {
        edge = edge->NextAcrossPrevious();
        if (!edge || edge == this) return nullptr;
        if (edge->IsLandToShore()) return edge->GetReverse();
    }
    return nullptr;
}

bool KVPathRegionEdge::StartTouchesOther(bool wantWater, bool) const { return VertexTouchesOther(this, wantWater); }

// The next edge starts at this one's end, so the walk round a start vertex serves here too.
bool KVPathRegionEdge::EndTouchesOther(bool wantWater, bool) const {
    return VertexTouchesOther(region->GetEdge(static_cast<uint32_t>(index) + 1), wantWater);
}

KVPathRegion::KVPathRegion(KVPathRegionGraph* graph, int32_t id) : m_id(id), m_graph(graph) {}

KVPathRegion::~KVPathRegion() = default;

// Destroys the old edges together with their links, so pointers to them become invalid. Points are
// stored first because Update reads them through the region.
void KVPathRegion::SetOutline(const std::vector<RV3Vector>& points) {
    m_points = points;
    m_edges.clear();
    m_edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        m_edges.push_back(std::make_unique<KVPathRegionEdge>(this, static_cast<int32_t>(i)));
    for (const auto& edge : m_edges) edge->Update();
}

// Takes ownership of edges that may come from other regions and rebinds them here. Edge i must run
// from point i to the next point. Neighbour links stay as passed, so links pointing back from
// other regions are the caller's to set.
void KVPathRegion::ReplaceOutline(std::vector<RV3Vector> points,
                                  std::vector<std::unique_ptr<KVPathRegionEdge>> edges) {
    m_points = std::move(points);
    m_edges = std::move(edges);
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        KVPathRegionEdge& edge = *m_edges[i];
        edge.region = this;
        edge.index = static_cast<int32_t>(i);
        edge.Update();
    }
}

// A map's forest can join thousands of regions, so the fill keeps its own
// stack rather than recursing once per region.
void KVPathRegion::AssignZone(int32_t zone) {
    // Zone 0 means not yet reached, so the zone passed in must not be 0: the fill marks a region
    // before stacking it, and that mark keeps it from being stacked twice.
    if (m_zone != 0) return;
    m_zone = zone;
    std::vector<KVPathRegion*> pending{this};
    while (!pending.empty()) {
        KVPathRegion* region = pending.back();
        pending.pop_back();
        for (const auto& edge : region->m_edges) {
            KVPathRegion* next = edge->neighbour;
            if (!next || next->m_zone != 0 || !(next->m_flags & kForest)) continue;
            next->m_zone = zone;
            pending.push_back(next);
        }
    }
}

bool KVPathRegion::Contains(const RV3Vector& p) const { return PointInPoly(p, m_points.data(), GetCount()); }

bool KVPathRegion::IsBlocked() const { return GetTerrainClass() == 0 || (m_flags & kBlocked); }

KVPathRegionEdge* KVPathRegion::FindEdgeTo(const KVPathRegion* region) const {
    for (const auto& edge : m_edges)
        if (edge->neighbour == region) return edge.get();
    return nullptr;
}

KVPathRegionEdge* KVPathRegion::FindCrossedEdge(const RV3Vector& a, const RV3Vector& b, RV3Vector& crossing) const {
    for (const auto& edge : m_edges)
        if (SegmentIntersect(a, b, edge->GetStartPoint(), edge->GetEndPoint(), &crossing)) return edge.get();
    return nullptr;
}

// Meant for a point outside the region: from inside a convex outline the segment to the centre
// crosses nothing and the result is null. It uses the stored centre, which setting an outline does
// not refresh.
KVPathRegionEdge* KVPathRegion::FindExitEdge(const RV3Vector& point) const {
    RV3Vector crossing;
    return FindCrossedEdge(point, m_centre, crossing);
}

bool KVPathRegion::FindLineCrossings(const RV3Vector& point, const RV3Vector& direction, KVPathRegionEdge*& first,
                                     RV3Vector& firstPoint, KVPathRegionEdge*& second,
                                     RV3Vector& secondPoint) const {
    // The line is endless both ways, and the two hits come in outline order, not in order along
    // the direction. With a single hit, first is set although the result is false. A line through
    // a corner can hit both edges there, giving two equal points.
    first = second = nullptr;
    for (const auto& edge : m_edges) {
        RV3Vector hit;
        if (!LineIntersect(point, direction, edge->GetStartPoint(), edge->direction, &hit)) continue;
        if (!OnEdgeSegment(*edge, hit)) continue;
        if (!first) {
            first = edge.get();
            firstPoint = hit;
        } else {
            second = edge.get();
            secondPoint = hit;
            return true;
        }
    }
    return false;
}

KVPathRegionEdge* KVPathRegion::FindRayExit(const RV3Vector& point, const RV3Vector& direction, RV3Vector* hit) const {
    for (const auto& edge : m_edges) {
        RV3Vector at;
        if (!LineIntersect(point, direction, edge->GetStartPoint(), edge->direction, &at)) continue;
        // Just the sign matters, so the direction need not have unit length. Hits behind the point
        // are dropped, as is the edge the point itself lies on, where the product is 0.
        if (Dot(at - point, direction) > 0.0f && OnEdgeSegment(*edge, at)) {
            if (hit) *hit = at;
            return edge.get();
        }
    }
    return nullptr;
}

float KVPathRegion::DistanceToOutline(const RV3Vector& point, RV3Vector& closest) const {
    return DistanceToPoly(point, m_points.data(), GetCount(), &closest);
}

// A point is behind a line when x * p.x + y * p.y + z is negative. For (1, 0, -5), points with
// first coordinates 1 to 4 give -4 to -1, so the region is outside; one at 5 gives 0 and keeps it.
// False does not prove an overlap, since the points may be behind different lines.
bool KVPathRegion::IsOutsidePlanes(const RV3Vector3D* lines, uint32_t count) const {
    for (uint32_t l = 0; l < count; ++l) {
        bool allBehind = true;
        for (const RV3Vector& p : m_points)
            if (lines[l].x * p.x + lines[l].y * p.y + lines[l].z >= 0.0f) {
                allBehind = false;
                break;
            }
        if (allBehind) return true;
    }
    return false;
}

// The former neighbour detaches only its links back here, so a mutual pair
// is undone in two steps and never recurses further.
void KVPathRegion::DetachNeighbours(const KVPathRegion* region) {
    // Holds each former neighbour once, even when several edges were shared, because the second
    // loop already clears all its links back.
    std::vector<KVPathRegion*> former;
    for (const auto& edge : m_edges) {
        if (!edge->neighbour || (region && edge->neighbour != region)) continue;
        if (std::find(former.begin(), former.end(), edge->neighbour) == former.end()) former.push_back(edge->neighbour);
        edge->neighbour = nullptr;
    }
    for (KVPathRegion* other : former)
        for (const auto& edge : other->m_edges)
            if (edge->neighbour == this) edge->neighbour = nullptr;
}

bool KVPathRegion::CanMergeAcross(uint32_t edgeIndex) const {
    const KVPathRegion* n = GetEdge(edgeIndex)->neighbour;
    if (!n || (m_flags & kCity)) return false;
    const KVPathRegionEdge* r = n->FindEdgeTo(this);
    // The two must share at least one flag, and the XOR rejects a pair of which just one has
    // kEndOnly.
    if (!r || (n->m_flags & kCity) || !(n->m_flags & m_flags) || ((n->m_flags ^ m_flags) & kEndOnly)) return false;
    // A second shared edge would end up inside the merged outline.
    for (const auto& edge : n->m_edges)
        if (edge.get() != r && edge->neighbour == this) return false;
    const uint32_t nc = n->GetCount();
    const uint32_t ri = static_cast<uint32_t>(r->index);
    // The shared edge runs the other way in n, so t follows this edge's start and s precedes its
    // end. A merged outline would pass from the previous point through the start to t, and from s
    // through the end to the point after it.
    const RV3Vector& s = n->GetPoint(ri + nc - 1);
    const RV3Vector& t = n->GetPoint(ri + 2);
    const uint32_t count = GetCount();
    const bool convexAtStart = IsLeftOrOn(GetPoint(edgeIndex + count - 1), GetPoint(edgeIndex), t);
    const bool convexAtEnd = !IsLeftOrOn(GetPoint(edgeIndex + 2), GetPoint(edgeIndex + 1), s);
    return convexAtStart && convexAtEnd;
}

// TimeSinceVisit subtracts this stamp from the current day: touched on day 12.5, a region reports
// 2.5 on day 15.
void KVPathRegion::Touch() {
    const KVNavigationHost* host = m_graph ? m_graph->GetHost() : nullptr;
    if (host) m_visitTime = host->GetCalendarDay();
}

float KVPathRegion::TimeSinceVisit() const {
    const KVNavigationHost* host = m_graph ? m_graph->GetHost() : nullptr;
    return (host ? host->GetCalendarDay() : 0.0f) - m_visitTime;
}

// Duplicates are not filtered, and a reference that resolves to nothing is still stored. Callbacks
// run last, so they find the brigade already listed and the visit time renewed.
void KVPathRegion::AddBrigade(const ObjectRef& brigade) {
    m_brigades.push_back(brigade);
    Touch();
    KVRegionOccupant* object = brigade.Get();
    if (!object) return;
    for (auto it = m_brigadeCallbacks.begin(); it.IsValid(); ++it)
        if (it->callback) it->callback(it->first, it->second, *object);
}

// Removes all entries with this ID and, on the way, any whose object is gone; either kind renews
// the visit time.
void KVPathRegion::RemoveBrigade(uint32_t brigadeId) {
    for (auto it = m_brigades.begin(); it != m_brigades.end();) {
        const KVRegionOccupant* object = it->Get();
        if (!object || object->GetOccupantId() == brigadeId) {
            it = m_brigades.erase(it);
            Touch();
        } else {
            ++it;
        }
    }
}

void KVPathRegion::RemoveBrigades(const std::unordered_set<uint32_t>& brigadeIds) {
    const auto gone = [&](const ObjectRef& ref) {
        const KVRegionOccupant* object = ref.Get();
        return !object || brigadeIds.count(object->GetOccupantId()) != 0;
    };
    const auto kept = std::remove_if(m_brigades.begin(), m_brigades.end(), gone);
    // Nothing removed means no new visit time.
    if (kept == m_brigades.end()) return;
    m_brigades.erase(kept, m_brigades.end());
    Touch();
}

// Also drops piles whose object is gone, but unlike the brigade removals leaves the visit time
// alone.
void KVPathRegion::RemoveCargoPile(uint32_t objectId) {
    std::erase_if(m_cargoPiles, [objectId](const ObjectRef& pile) {
        const KVRegionOccupant* object = pile.Get();
        return !object || object->GetOccupantId() == objectId;
    });
}

RV3PtrList<KVPathRegion::BrigadeCallbackInfo>::TrackedLink* KVPathRegion::AddBrigadeCallback(
    const BrigadeCallbackInfo& info) {
    return m_brigadeCallbacks.PushBack(new BrigadeCallbackInfo(info));
}

void KVPathRegion::RemoveBrigadeCallback(const RV3PtrListIterTypes::tracked_iterator<BrigadeCallbackInfo>& callback) {
    m_brigadeCallbacks.Erase(callback);
}

int32_t KVPathRegion::FindVertex(const RV3Vector& p) const {
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i] == p) return static_cast<int32_t>(i);
    return -1;
}

// To be called after the outline changes, as neither SetOutline nor ReplaceOutline does it;
// FindExitEdge depends on the centre.
void KVPathRegion::UpdateAreaAndCentre() {
    m_area = PolyArea(m_points);
    m_centre = PolyCentroid(m_points);
}
