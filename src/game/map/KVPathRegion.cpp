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

bool KVPathRegion::Contains(const RV3Vector& p) const { return PointInPoly(p, m_points.data(), GetCount()); }

KVPathRegionEdge* KVPathRegion::FindEdgeTo(const KVPathRegion* region) const {
    for (const auto& edge : m_edges)
        if (edge->neighbour == region) return edge.get();
    return nullptr;
}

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
