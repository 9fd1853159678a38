/*
 * Keeps a navigation polygon's points and edges in step and answers point, neighbour and culling
 * questions from them. SetOutline makes the edges without neighbours, so they have to be linked
 * before FindEdgeTo or AssignZone can reach another region.
 */
#include "game/map/KVPathRegion.h"

#include "rv3/2d/RV3Geometry2D.h"

KVPathRegion::~KVPathRegion() = default;

void KVPathRegion::SetOutline(const std::vector<RV3Vector>& points) {
    m_points = points;
    m_edges.clear();
    m_edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        m_edges.push_back(std::make_unique<KVPathRegionEdge>(this, static_cast<int32_t>(i)));
}

// A map's forest can join thousands of regions, so the fill keeps its own
// stack rather than recursing once per region.
void KVPathRegion::AssignZone(int32_t zone) {
    // A region that already has a zone ends the call, even where unnumbered forest adjoins it.
    if (m_zone != 0) return;
    m_zone = zone;
    std::vector<KVPathRegion*> pending{this};
    while (!pending.empty()) {
        KVPathRegion* region = pending.back();
        pending.pop_back();
        for (const auto& edge : region->m_edges) {
            KVPathRegion* next = edge->neighbour;
            if (!next || next->m_zone != 0 || !(next->m_flags & kForest)) continue;
            // Numbered when pushed rather than when popped, so a region reached over two edges is
            // stacked once and rings of regions end. This needs a zone other than 0.
            next->m_zone = zone;
            pending.push_back(next);
        }
    }
}

bool KVPathRegion::Contains(const RV3Vector& p) const { return PointInPoly(p, m_points.data(), GetCount()); }

KVPathRegionEdge* KVPathRegion::FindEdgeTo(const KVPathRegion* region) const {
    for (const auto& edge : m_edges)
        if (edge->neighbour == region) return edge.get();
    return nullptr;
}

bool KVPathRegion::IsOutsidePlanes(const RV3Vector3D* lines, uint32_t count) const {
    for (uint32_t l = 0; l < count; ++l) {
        // One line with all points behind it is enough: for (1, 0, -5), points at x = 2 and x = 4
        // give -3 and -1, so the region is outside. A point exactly on the line counts as in
        // front.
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
