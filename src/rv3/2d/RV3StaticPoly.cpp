#include "rv3/2d/RV3StaticPoly.h"

#include <algorithm>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr uint32_t kGrowth = 5;

}  // namespace

RV3StaticPoly::RV3StaticPoly(uint32_t count) : m_count(count), m_capacity(count) {
    if (count > 0) m_points = std::make_unique<RV3Vector[]>(count);
}

RV3StaticPoly::RV3StaticPoly(std::unique_ptr<RV3Vector[]> points, uint32_t count)
    : m_points(std::move(points)), m_count(count), m_capacity(count) {}

RV3StaticPoly::~RV3StaticPoly() = default;

uint32_t RV3StaticPoly::GetCount() const { return m_count; }

RV3Vector& RV3StaticPoly::GetPoint(uint32_t i) { return m_points[i]; }

const RV3Vector* RV3StaticPoly::GetPoints() const { return m_points.get(); }

void RV3StaticPoly::GrowWhenFull() {
    if (m_count < m_capacity) return;
    auto grown = std::make_unique<RV3Vector[]>(m_capacity + kGrowth);
    std::copy(m_points.get(), m_points.get() + m_count, grown.get());
    m_points = std::move(grown);
    m_capacity += kGrowth;
}

void RV3StaticPoly::InsertPoint(uint32_t position, const RV3Vector& p) {
    if (position > m_count)
        RV3_THROW(RV3Exception,
                  FormatString("Invalid position given when inserting point into a poly. (Pos: %d, Size: %d)",
                               int(position), int(m_count)),
                  "2d\\RV3Poly");
    GrowWhenFull();
    std::copy_backward(m_points.get() + position, m_points.get() + m_count, m_points.get() + m_count + 1);
    m_points[position] = p;
    ++m_count;
}

void RV3StaticPoly::AddPoint(const RV3Vector& p) {
    GrowWhenFull();
    m_points[m_count++] = p;
}

void RV3StaticPoly::SetPoints(const std::vector<RV3Vector>& points) {
    m_count = std::min(static_cast<uint32_t>(points.size()), m_capacity);
    std::copy(points.begin(), points.begin() + m_count, m_points.get());
}

RV3Vector& RV3StaticPoly::SetPoint(uint32_t i, const RV3Vector& p) { return m_points[i % m_count] = p; }

void RV3StaticPoly::RemovePoint(uint32_t position) {
    if (position >= m_count)
        RV3_THROW(RV3Exception,
                  FormatString("Invalid position given to remove point from poly. (Pos: %d, Size: %d)",
                               int(position), int(m_count)),
                  "2d\\RV3Poly");
    std::copy(m_points.get() + position + 1, m_points.get() + m_count, m_points.get() + position);
    --m_count;
}

void RV3StaticPoly::Clear() {
    m_points.reset();
    m_count    = 0;
    m_capacity = 0;
}
