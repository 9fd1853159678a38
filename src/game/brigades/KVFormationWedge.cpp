/*
 * Builds a wedge row by row from the front, each row one or two columns wider than the last, and
 * records how many units each row holds. A fresh layout decides those counts, while mode 1 keeps
 * them and only changes the spacing. Both paths place their rows through AddRow, so m_rowUnits and
 * m_maxCols must survive between calls, and clones and saved games carry them too.
 */
#include "game/brigades/KVFormationWedge.h"

#include <algorithm>
#include "game/world/KVSavedFields.h"
#include <cmath>

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3BoundSerializer.h"

KVEntityFormationWedgeType::KVEntityFormationWedgeType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityFormationType(app, definition) {
    if (!definition) return;
    // ReadKey writes "%d" through an int32_t pointer, so the unsigned member is filled by way of a
    // signed local.
    int32_t startWidth = static_cast<int32_t>(m_startWidth);
    if (ReadKey(*definition, "startwidth", "%d", &startWidth)) m_startWidth = static_cast<uint32_t>(startWidth);
    ReadKey(*definition, "staggered", "%b", &m_staggered);
    ReadKey(*definition, "open", "%b", &m_open);
}

std::unique_ptr<RV3EntityBase> KVEntityFormationWedgeType::CreateInstance() {
    return std::make_unique<KVEntityFormationWedge>(this);
}

KVEntityFormationWedge::KVEntityFormationWedge(KVEntityFormationWedgeType* type) : KVEntityFormation(type) {}

void KVEntityFormationWedge::CopyFrom(const KVEntityFormation& other) {
    KVEntityFormation::CopyFrom(other);
    const auto& wedge = static_cast<const KVEntityFormationWedge&>(other);
    m_maxCols = wedge.m_maxCols;
    m_rowUnits = wedge.m_rowUnits;
}

bool KVEntityFormationWedge::IsEqual(const KVEntityFormation& other) const {
    const auto& wedge = static_cast<const KVEntityFormationWedge&>(other);
    return KVEntityFormation::IsEqual(other) && m_maxCols == wedge.m_maxCols && m_rowUnits == wedge.m_rowUnits;
}

float KVEntityFormationWedge::GetMinWidth() const {
    return WedgeType().GetMinColSpacing() * static_cast<float>(m_maxCols);
}

// Based on the least spacing, like GetMinWidth, so it stays the same when mode 1 stretches the
// columns.
float KVEntityFormationWedge::GetHalfWidth() const {
    return static_cast<float>(m_maxCols) * 0.5f * WedgeType().GetMinColSpacing();
}

void KVEntityFormationWedge::AddRow(uint32_t columns, uint32_t units, float y, uint32_t row) {
    const RV3Vector ahead(0.0f, 1.0f);
    uint32_t placed = 0;
    auto add = [&](float x) {
        if (placed >= units) return;
        AddPosition(RV3Vector(x, y), ahead, row);
        ++placed;
    };
    // Outer places first, so a short row leaves its middle empty.
    for (uint32_t o = columns / 2; o >= 1 && placed < units; --o) {
        // Odd rows have whole offsets and a middle place, even rows half offsets: 5 columns give
        // 2, 1 and 0, 4 columns give 1.5 and 0.5. Four units in 7 columns stand at plus and minus
        // 3 and 2.
        const float offset = columns % 2 == 1 ? static_cast<float>(o) : static_cast<float>(o) - 0.5f;
        add(offset * m_colspace);
        add(-offset * m_colspace);
    }
    if (columns % 2 == 1) add(0.0f);
}

void KVEntityFormationWedge::Arrange(float targetWidth, int32_t mode) {
    const KVEntityFormationWedgeType& type = WedgeType();
    const uint32_t widening = type.IsStaggered() ? 1 : 2;
    ClearLayout();
    // Mode 1 needs an earlier layout, since it reuses the row counts and divides by m_maxCols;
    // without one the wedge is laid out afresh.
    if (mode == 1 && !m_rowUnits.empty()) {
        float cs = targetWidth / static_cast<float>(m_maxCols);
        // A width of 12 over 5 columns asks for a spacing of 2.4, which is then held within the
        // type's limits, so the resulting width can differ from the target.
        cs = std::min(std::max(cs, type.GetMinColSpacing()), type.GetMaxColSpacing());
        m_colspace = cs;
        m_rowspace = cs * type.GetRowSpaceRatio();
        uint32_t columns = type.GetStartWidth();
        float    y = -m_rowspace / 2.0f;
        for (std::size_t i = 0; i < m_rowUnits.size(); ++i) {
            AddRow(columns, m_rowUnits[i], y, static_cast<uint32_t>(i));
            columns = std::min(columns + widening, m_maxCols);
            y -= m_rowspace;
        }
    } else {
        m_rowUnits.clear();
        m_rowUnits.reserve(10);
        m_maxCols = 0;
        uint32_t remaining = m_count;
        uint32_t rowWidth = type.GetStartWidth();
        float    y = -m_rowspace / 2.0f;
        // Ten units from a start width of 1, without a width limit, fill rows of 1, 3 and 5. The
        // last unit gets a row of 7 nominal columns and stands at its outer end, so m_maxCols is
        // 7.
        while (remaining > 0) {
            uint32_t columns = rowWidth;
            // A target of zero or less sets no limit; otherwise at least one column remains,
            // however narrow the target.
            if (targetWidth > 0.0f)
                columns = std::min(rowWidth, std::max<uint32_t>(FormationCount(std::floor(targetWidth / m_colspace)), 1));
            uint32_t units = type.IsOpen() ? std::min<uint32_t>(columns, 4) : columns;
            units = std::min(units, remaining);
            if (units <= 1) units = 1;
            remaining -= units;
            m_maxCols = std::max(m_maxCols, columns);
            m_rowUnits.push_back(units);
            AddRow(columns, units, y, static_cast<uint32_t>(m_rowUnits.size() - 1));
            rowWidth += widening;
            y -= m_rowspace;
        }
    }
    // Rows start half a row spacing behind y = 0, so the length covers a full spacing for each
    // row.
    m_length = static_cast<float>(m_rowUnits.size()) * m_rowspace;
    m_width = m_colspace * static_cast<float>(m_maxCols);
    m_targetWidth = targetWidth >= 0.0f ? targetWidth : m_width;
}

void KVEntityFormationWedge::VisitClassFields(KVSavedFields& fields) {
    VisitFormationCounts(fields, m_rowUnits, L"rowunits");
    fields.Field(L"maxcols", m_maxCols, 0u);
}
