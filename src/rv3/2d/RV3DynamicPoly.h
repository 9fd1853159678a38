#pragma once
// A polygon over a growable list of points.

#include <cstdint>
#include <vector>

#include "rv3/2d/RV3Poly.h"

class RV3DynamicPoly : public RV3Poly {
public:
    RV3DynamicPoly() = default;
    ~RV3DynamicPoly() override;

    uint32_t GetCount() const override;
    RV3Vector& GetPoint(uint32_t i) override;
    const RV3Vector* GetPoints() const override;
    // Inserts before position, or appends when position is not below the count.
    void InsertPoint(uint32_t position, const RV3Vector& p) override;
    void AddPoint(const RV3Vector& p) override;
    void SetPoints(const std::vector<RV3Vector>& points) override;
    RV3Vector& SetPoint(uint32_t i, const RV3Vector& p) override;
    // Does nothing for a position not below the count.
    void RemovePoint(uint32_t position) override;
    void Clear() override;

    // The points as a list.
    const std::vector<RV3Vector>& GetList() const { return m_points; }

private:
    std::vector<RV3Vector> m_points;
};
