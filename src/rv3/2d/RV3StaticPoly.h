#pragma once
// A polygon over a plain array with a separate capacity; it can adopt an
// array it is given. A full array grows by 5 points at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/2d/RV3Poly.h"

class RV3StaticPoly : public RV3Poly {
public:
    // No points, no array.
    RV3StaticPoly() = default;
    // count points at (0, 0).
    explicit RV3StaticPoly(uint32_t count);
    // Adopts an array of count points.
    RV3StaticPoly(std::unique_ptr<RV3Vector[]> points, uint32_t count);
    ~RV3StaticPoly() override;

    uint32_t GetCount() const override;
    RV3Vector& GetPoint(uint32_t i) override;
    const RV3Vector* GetPoints() const override;
    // A position above the count raises RV3Exception.
    void InsertPoint(uint32_t position, const RV3Vector& p) override;
    void AddPoint(const RV3Vector& p) override;
    // Copies as many points as the capacity holds; never grows.
    void SetPoints(const std::vector<RV3Vector>& points) override;
    RV3Vector& SetPoint(uint32_t i, const RV3Vector& p) override;
    // A position not below the count raises RV3Exception.
    void RemovePoint(uint32_t position) override;
    // Frees the array.
    void Clear() override;

    // Moves every edge outward by margin (inward for a negative one), each
    // corner to where its two moved edges meet; a ring of either turning
    // sense grows. Nothing below 3 points.
    void Grow(float margin);

    // The number of points the array holds.
    uint32_t GetCapacity() const { return m_capacity; }

private:
    // Makes room for one more point.
    void GrowWhenFull();

    std::unique_ptr<RV3Vector[]> m_points;
    uint32_t                     m_count    = 0;
    uint32_t                     m_capacity = 0;
};
