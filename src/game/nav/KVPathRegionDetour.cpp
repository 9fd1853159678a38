/*
 * Gathers the regions round a forest on a route and cuts or joins region outlines.
 * NeedsForestDetour judges a region from the search's portals and zones, while CollectForestGroup
 * fills a piece by walking round the vertices whose fan closes. MergeAcross and SplitAlong move
 * edge objects from one region to another, and Relink redirects the outside regions whose
 * neighbour changes by this. The fan walks step through an edge and its counterpart in the next
 * region, so they depend on links being kept on both sides.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"

namespace {

// No fan round one vertex holds more regions than this.
constexpr uint32_t kMaxFanRegions = 256;

bool IsForest(const KVPathRegion& region) { return (region.GetFlags() & KVPathRegion::kForest) != 0; }

// A search without graph or host counts as not avoiding forests, so forest regions of any zone
// qualify in the two methods that ask.
bool SearchAvoidsForests(const KVPathSearch& search) {
    const KVNavigationHost* host = search.graph ? search.graph->GetHost() : nullptr;
    return host && host->AvoidsForestPaths();
}

// The outer neighbour's edge back along a -> b (which led to `from`) leads
// to `to` now; other edges of it that border `from` stay as they are.
void Relink(KVPathRegion* outer, const KVPathRegion* from, KVPathRegion* to, const RV3Vector& a, const RV3Vector& b) {
    if (!outer) return;
    for (uint32_t k = 0; k < outer->GetCount(); ++k) {
        KVPathRegionEdge* edge = outer->GetEdge(k);
        // The shared side runs from b to a in the outer region, opposite to the caller's
        // direction. Comparing the ends as well as the neighbour finds the right edge when two
        // regions share several sides.
        if (edge->neighbour == from && edge->GetStartPoint() == b && edge->GetEndPoint() == a) {
            edge->neighbour = to;
            return;
        }
    }
}

}  // namespace

bool KVPathRegion::NeedsForestDetour(const KVPathSearch& search) const {
    if (m_flags & kCity) return false;
    // Tested before the zones: a forest region on a route with portals qualifies whatever the host
    // says about avoiding forests.
    if (IsForest(*this) && !search.portals.empty()) return true;
    if (search.portals.empty()) return false;
    const bool avoid = SearchAvoidsForests(search);
    if (avoid && search.startZone == 0) return false;
    for (const auto& edge : m_edges) {
        const KVPathRegion* n = edge->neighbour;
        // While forests are avoided, a forest neighbour counts only if it lies in the start's or
        // the goal's zone.
        if (n && IsForest(*n) && (!avoid || n->m_zone == search.startZone || n->m_zone == search.goalZone))
            return true;
    }
    return false;
}

// The walk is bounded by two steps beyond the route's own regions, so its
// recursion stays shallow.
void KVPathRegion::CollectForestGroup(const KVPathSearch& search, KVDetourPiece& piece, int32_t depth) {
    // A route region restarts the count. From one at depth 0, a neighbour off the route enters at
    // depth 1 and is added, and that one's neighbour arrives at 2 and is turned away unless it is
    // on the route itself.
    if (search.IsPortalRegion(this))
        depth = 0;
    else if (depth >= 2)
        return;
    // Added before the recursion, so that the HasRegion test below keeps the walk from coming back
    // here.
    piece.regions.push_back(this);

    std::vector<KVPathRegion*> met;
    for (uint32_t i = 0; i < GetCount(); ++i) {
        // Only vertices fully surrounded by this region's terrain class are used. Walking their
        // fan also meets regions that touch this one at a corner without sharing an edge.
        if (!FanReturns(i, this, nullptr)) continue;
        const KVPathRegionEdge* edge = GetEdge(i);
        for (uint32_t step = 0; step < kMaxFanRegions && edge && edge->neighbour && edge->neighbour != this; ++step) {
            if (std::find(met.begin(), met.end(), edge->neighbour) == met.end()) met.push_back(edge->neighbour);
            edge = edge->TurnAroundStart();
        }
    }
    const bool avoid = SearchAvoidsForests(search);
    const bool forest = IsForest(*this);
    for (KVPathRegion* c : met) {
        if (c->m_flags & kCity) continue;
        const bool cForest = IsForest(*c);
        // With forests avoided, a forest region takes in its open surroundings, forest of its own
        // zone and route regions; an open region takes in only forest of the start or goal zone.
        const bool follow = (forest && !cForest) || !avoid ||
                            (cForest && (c->m_zone == search.startZone || c->m_zone == search.goalZone)) ||
                            (forest && cForest && c->m_zone == m_zone) || (forest && search.IsPortalRegion(c));
        // HasRegion is asked just before each call, because an earlier recursion of this loop may
        // have added c already.
        if (follow && !piece.HasRegion(c)) c->CollectForestGroup(search, piece, depth + 1);
    }
}

// The piece is checked at every step round the vertex: a vertex that any
// region outside the group touches lies on the group's border.
bool KVPathRegion::FanReturns(uint32_t edgeIndex, const KVPathRegion* target, const KVDetourPiece* piece) const {
    const KVPathRegion* region = this;
    uint32_t index = edgeIndex;
    for (uint32_t step = 0; step < kMaxFanRegions; ++step) {
        const KVPathRegion* n = region->GetEdge(index)->neighbour;
        if (!n) return false;
        // The target is accepted before the piece and terrain tests, so it need not pass either.
        if (n == target) return true;
        if ((piece && !piece->HasRegion(n)) || n->GetTerrainClass() != region->GetTerrainClass()) return false;
        const KVPathRegionEdge* back = n->FindEdgeTo(region);
        if (!back) return false;
        // The edge back ends at the vertex being circled, so the one after it starts there. In a
        // triangle with back index 2 this gives 3, which GetEdge wraps to edge 0.
        index = static_cast<uint32_t>(back->index) + 1;
        region = n;
    }
    return false;
}

void KVPathRegion::MergeAcross(uint32_t edgeIndex, KVPathRegion& neighbour) {
    const uint32_t n = GetCount();
    const uint32_t i = edgeIndex % n;
    const KVPathRegionEdge* back = neighbour.FindEdgeTo(this);
    // Nothing has been changed yet, so a missing link back leaves both regions as they were.
    if (!back) return;
    const uint32_t m = neighbour.GetCount();
    const uint32_t r = static_cast<uint32_t>(back->index);

    std::vector<RV3Vector> points;
    std::vector<std::unique_ptr<KVPathRegionEdge>> edges;
    points.reserve(n + m - 2);
    edges.reserve(n + m - 2);
    for (uint32_t k = 0; k < i; ++k) {
        points.push_back(m_points[k]);
        edges.push_back(std::move(m_edges[k]));
    }
    // Starts one past the shared edge, at the neighbour's copy of point i, and leaves out its
    // point r, which is this region's point i + 1. Two triangles with i = 1 and r = 0 give p0, q1,
    // q2, p2: 3 + 3 - 2 = 4 points.
    for (uint32_t k = 1; k < m; ++k) {
        const uint32_t at = (r + k) % m;
        points.push_back(neighbour.m_points[at]);
        // Must come before the move below, which empties the slot the outer neighbour is read
        // from.
        Relink(neighbour.m_edges[at]->neighbour, &neighbour, this, neighbour.m_points[at],
               neighbour.m_points[(at + 1) % m]);
        edges.push_back(std::move(neighbour.m_edges[at]));
    }
    for (uint32_t k = i + 1; k < n; ++k) {
        points.push_back(m_points[k]);
        edges.push_back(std::move(m_edges[k]));
    }
    // The neighbour keeps only its edge back here.
    std::vector<std::unique_ptr<KVPathRegionEdge>> kept;
    kept.push_back(std::move(neighbour.m_edges[r]));
    neighbour.m_edges = std::move(kept);
    neighbour.m_edges[0]->neighbour = nullptr;
    neighbour.m_points = {neighbour.m_points[r]};
    neighbour.m_edges[0]->index = 0;

    ReplaceOutline(std::move(points), std::move(edges));
    UpdateAreaAndCentre();
    // A result spanning two zones belongs to neither, so it stops counting as forest.
    if (m_zone != neighbour.m_zone) {
        m_flags &= ~kForest;
        m_zone = 0;
    }
}

std::unique_ptr<KVPathRegion> KVPathRegion::SplitAlong(uint32_t a, uint32_t b) {
    const uint32_t n = GetCount();
    const uint32_t i = std::min(a, b) % n, j = std::max(a, b) % n;
    // The halves get n - j + i + 1 and j - i + 1 points, both ends of the diagonal included. For n
    // = 6, i = 1, j = 4 that is 4 and 4; adjacent or equal indices leave fewer than 3 and are
    // refused before any edge moves.
    if (n - j + i + 1 < 3 || j - i + 1 < 3) return nullptr;

    auto half = std::make_unique<KVPathRegion>(m_graph, m_id);
    std::vector<RV3Vector> outerPoints;
    std::vector<std::unique_ptr<KVPathRegionEdge>> outerEdges;
    for (uint32_t k = j; k < n + i; ++k) {
        outerPoints.push_back(m_points[k % n]);
        // Only this half's outside neighbours need redirecting; those of the inner half keep
        // pointing at this region.
        Relink(m_edges[k % n]->neighbour, this, half.get(), m_points[k % n], m_points[(k + 1) % n]);
        outerEdges.push_back(std::move(m_edges[k % n]));
    }
    outerPoints.push_back(m_points[i]);
    // Closes the half from point i to point j; its counterpart below runs from j to i, which links
    // the halves both ways.
    outerEdges.push_back(std::make_unique<KVPathRegionEdge>(half.get(), 0, this));

    std::vector<RV3Vector> innerPoints;
    std::vector<std::unique_ptr<KVPathRegionEdge>> innerEdges;
    for (uint32_t k = i; k < j; ++k) {
        innerPoints.push_back(m_points[k]);
        innerEdges.push_back(std::move(m_edges[k]));
    }
    innerPoints.push_back(m_points[j]);
    innerEdges.push_back(std::make_unique<KVPathRegionEdge>(this, 0, half.get()));

    half->ReplaceOutline(std::move(outerPoints), std::move(outerEdges));
    ReplaceOutline(std::move(innerPoints), std::move(innerEdges));
    half->UpdateAreaAndCentre();
    UpdateAreaAndCentre();
    return half;
}
