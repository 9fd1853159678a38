#pragma once
// The box formation: straight rows, front row first, each centred on the
// formation's axis. The only layout a brigade can make deeper or wider by
// whole rows and units per row. Keys of its type (entity class
// "formationbox") beside the shared ones:
//   "minrows"          rows of a fresh line, units per row of a fresh column,
//                      and the least of either when reshaping          2
//   "staggered"        alternate rows hold one unit fewer                false
//   "shape"            "line", "column" or "square" (case ignored)       line
//   "centerformation"  centre the box on the brigade's position          false

#include <cstdint>
#include <memory>
#include <vector>

#include "game/brigades/KVFormations.h"

class KVEntityFormationBoxType : public KVEntityFormationType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("FBOX");
    enum class Shape : int32_t { Line = 0, Column = 1, Square = 2 };

    KVEntityFormationBoxType(RV3EntityHost* app, RV3ConfigNode* definition);

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityFormationType::IsA(classId); }
    // A new box for n units laid out by the type's shape.
    std::unique_ptr<KVEntityFormation> CreateFormation(uint32_t n) override;

    uint32_t GetMinRows() const { return m_minRows; }
    bool IsStaggered() const { return m_staggered; }
    Shape GetShape() const { return m_shape; }
    bool IsCentered() const { return m_centerFormation; }

    // Places in a box of that many columns and rows.
    uint32_t BoxCapacity(uint32_t cols, uint32_t rows) const;
    // Columns n units need in that many rows.
    uint32_t ColumnsFor(uint32_t rows, uint32_t n) const;
    // Rows n units need at that many columns.
    uint32_t RowsFor(uint32_t cols, uint32_t n) const;

protected:
    uint32_t m_minRows         = 2;
    bool     m_staggered       = false;
    Shape    m_shape           = Shape::Line;
    bool     m_centerFormation = false;
};

class KVEntityFormationBox : public KVEntityFormation {
public:
    explicit KVEntityFormationBox(KVEntityFormationBoxType* type);

    bool IsEqual(const KVEntityFormation& other) const override;
    float GetMaxWidth() const override;
    float GetMinWidth() const override;
    float GetHalfWidth() const override { return m_width * 0.5f; }
    // Fits the box to a width. A failed check leaves the formation as it was.
    void Arrange(float targetWidth, int32_t mode) override;
    void SetUnitCount(uint32_t n) override;
    bool CanResize() const override { return true; }
    void ChangeDepth(int32_t delta) override;
    void ChangeWidth(int32_t delta) override;

    // Lays the units out in that many columns and rows; raises, changing
    // nothing, when the box is empty or too small.
    void ArrangeGrid(uint32_t cols, uint32_t rows);
    // The fresh layout of the type's shape.
    void ArrangeByShape();
    uint32_t GetMaxColumns() const;
    uint32_t GetMaxRows() const;
    uint32_t GetFrontRowUnits() const { return m_rowUnits.empty() ? 0 : m_rowUnits.front(); }
    const std::vector<uint32_t>& GetRowUnits() const { return m_rowUnits; }

protected:
    void CopyFrom(const KVEntityFormation& other) override;
    void VisitClassFields(KVSavedFields& fields) override;

private:
    const KVEntityFormationBoxType& BoxType() const { return *static_cast<KVEntityFormationBoxType*>(m_type); }
    void AddRow(uint32_t units, float y, uint32_t row);
    void CentreIfAsked();
    void ArrangeToWidth(float targetWidth, int32_t mode);

    std::vector<uint32_t> m_rowUnits;
};
