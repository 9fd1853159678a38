#include "game/map/KVMapRegion.h"

KVMapRegion::KVMapRegion() = default;
KVMapRegion::~KVMapRegion() = default;

void KVMapRegion::SetOutline(const std::vector<RV3Vector>& points) {
    m_outline.Clear();
    RV3Vector sum;
    for (const RV3Vector& p : points) {
        m_outline.AddPoint(p);
        sum.x += p.x;
        sum.y += p.y;
    }
    const float n = static_cast<float>(points.size());
    m_centre = points.empty() ? RV3Vector() : RV3Vector(sum.x / n, sum.y / n);
}
