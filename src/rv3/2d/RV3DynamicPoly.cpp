/*
 * Keeps a polygon's points in one vector that can grow and shrink. Adding or removing points can
 * move the storage, so references from GetPoint and the pointer from GetPoints must be fetched
 * again afterwards.
 */
#include "rv3/2d/RV3DynamicPoly.h"

RV3DynamicPoly::~RV3DynamicPoly() = default;

uint32_t RV3DynamicPoly::GetCount() const { return static_cast<uint32_t>(m_points.size()); }

RV3Vector& RV3DynamicPoly::GetPoint(uint32_t i) { return m_points[i]; }

const RV3Vector* RV3DynamicPoly::GetPoints() const { return m_points.data(); }

void RV3DynamicPoly::InsertPoint(uint32_t position, const RV3Vector& p) {
    if (position < m_points.size())
        m_points.insert(m_points.begin() + position, p);
    else
        m_points.push_back(p);
}

void RV3DynamicPoly::AddPoint(const RV3Vector& p) { m_points.push_back(p); }

void RV3DynamicPoly::SetPoints(const std::vector<RV3Vector>& points) { m_points = points; }

// Wraps i round the ring: with 5 points, index 7 writes point 2. The list must not be empty.
RV3Vector& RV3DynamicPoly::SetPoint(uint32_t i, const RV3Vector& p) { return m_points[i % m_points.size()] = p; }

void RV3DynamicPoly::RemovePoint(uint32_t position) {
    if (position < m_points.size()) m_points.erase(m_points.begin() + position);
}

void RV3DynamicPoly::Clear() { m_points.clear(); }
