#pragma once
// The wedge formation: rows widening from a narrow front, filled from their
// outer ends inwards; an open wedge keeps only the outer two units on each
// side of a row. Keys of its type (entity class "formationwedge") beside
// the shared ones:
//   "startwidth"  columns of the front row                        1
//   "staggered"   each row one column wider instead of two        false
//   "open"        at most 4 units a row                           false

#include <cstdint>
#include <memory>
#include <vector>

#include "game/brigades/KVFormations.h"

class KVEntityFormationWedgeType : public KVEntityFormationType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FWDG");

    KVEntityFormationWedgeType(RV3EntityHost* app, RV3ConfigNode* definition);

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityFormationType::IsA(classId); }

    uint32_t GetStartWidth() const { return m_startWidth; }
    bool IsStaggered() const { return m_staggered; }
    bool IsOpen() const { return m_open; }

protected:
    uint32_t m_startWidth = 1;
    bool     m_staggered  = false;
    bool     m_open       = false;
};

class KVEntityFormationWedge : public KVEntityFormation {
public:
    explicit KVEntityFormationWedge(KVEntityFormationWedgeType* type);

    bool IsEqual(const KVEntityFormation& other) const override;
    float GetMinWidth() const override;
    float GetHalfWidth() const override;
    void Arrange(float targetWidth, int32_t mode) override;

    uint32_t GetMaxCols() const { return m_maxCols; }
    const std::vector<uint32_t>& GetRowUnits() const { return m_rowUnits; }

protected:
    void CopyFrom(const KVEntityFormation& other) override;
    void VisitClassFields(KVSavedFields& fields) override;

private:
    const KVEntityFormationWedgeType& WedgeType() const { return *static_cast<KVEntityFormationWedgeType*>(m_type); }
    // A row nominally `columns` wide holding `units`, outer places first.
    void AddRow(uint32_t columns, uint32_t units, float y, uint32_t row);

    uint32_t              m_maxCols = 0;
    std::vector<uint32_t> m_rowUnits;
};
