#include "game/map/KVMapRegion.h"

#include "rv3/types/RV3BoundSerializer.h"

template class RV3BoundSerializerBase<KVMapRegion>;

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

// Map files give region IDs as unsigned numbers, and saved games write them so.
void RV3BoundSerializer<KVMapRegion>::WriteXML(RV3XMLTree& tree) {
    uint32_t id = static_cast<uint32_t>(m_value->m_id);
    MakeBoundSerializer(&id).WriteElementNotify(L"id", tree);
    MakeBoundSerializer(&m_value->m_discovered, false).WriteElementNotify(L"discovered", tree);
}

void RV3BoundSerializer<KVMapRegion>::ReadXML(const RV3XMLTree& tree) {
    uint32_t id = static_cast<uint32_t>(m_value->m_id);
    if (MakeBoundSerializer(&id).ReadElementNotify(L"id", tree)) m_value->m_id = static_cast<int32_t>(id);
    MakeBoundSerializer(&m_value->m_discovered, false).ReadElementNotify(L"discovered", tree);
}
