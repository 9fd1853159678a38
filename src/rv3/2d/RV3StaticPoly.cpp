#include "rv3/2d/RV3StaticPoly.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

void RV3StaticPoly::Grow(float margin) {
    if (m_count < 3) return;
    // Right-hand edge normals point out of a counter-clockwise ring.
    const float side = GetArea() < 0.0f ? -1.0f : 1.0f;
    auto normalOf = [side](const RV3Vector& from, const RV3Vector& to) {
        RV3Vector n(to.y - from.y, -(to.x - from.x));
        const float length = std::sqrt(n.x * n.x + n.y * n.y);
        return length > 0.0f ? RV3Vector(side * n.x / length, side * n.y / length) : RV3Vector(0.0f, 0.0f);
    };
    std::vector<RV3Vector> moved(m_count);
    for (uint32_t i = 0; i < m_count; ++i) {
        const RV3Vector& p = m_points[i];
        const RV3Vector a = normalOf(GetPrev(i), p), b = normalOf(p, GetNext(i));
        const float     meet = 1.0f + a.x * b.x + a.y * b.y;
        // Edges that fold back on each other meet nowhere: the corner moves along one of them.
        moved[i] = meet > 1e-4f ? RV3Vector(p.x + (a.x + b.x) * margin / meet, p.y + (a.y + b.y) * margin / meet)
                                : RV3Vector(p.x + a.x * margin, p.y + a.y * margin);
    }
    for (uint32_t i = 0; i < m_count; ++i) m_points[i] = moved[i];
}

void RV3StaticPoly::Clear() {
    m_points.reset();
    m_count    = 0;
    m_capacity = 0;
}
