/*
 * Arranges units in a box of rows, optionally staggered. The type holds the limits and does the
 * arithmetic between columns, rows and unit count; the formation turns a grid into positions.
 * Every change of columns or rows ends in ArrangeGrid, while a stretch in mode 1 keeps the units
 * per row and alters the spacing alone. m_rowUnits, the number of units in each row from the
 * front, is what later resizing starts from, so it has to match the positions.
 */
#include "game/brigades/KVFormationBox.h"

#include <algorithm>
#include "game/world/KVSavedFields.h"
#include <cmath>
#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"

KVEntityFormationBoxType::KVEntityFormationBoxType(RV3EntityHost* app, RV3ConfigNode* definition)
    : KVEntityFormationType(app, definition) {
    if (!definition) return;
    int32_t minRows = static_cast<int32_t>(m_minRows);
    if (ReadKey(*definition, "minrows", "%d", &minRows)) m_minRows = static_cast<uint32_t>(minRows);
    ReadKey(*definition, "staggered", "%b", &m_staggered);
    ReadKey(*definition, "centerformation", "%b", &m_centerFormation);
    std::string shape;
    if (ReadKey(*definition, "shape", "%s", &shape)) {
        // Lowers ASCII letters so the shape matches in any case. Any word other than column or
        // square means a line; a missing key keeps the default.
        std::transform(shape.begin(), shape.end(), shape.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
        if (shape == "column") m_shape = Shape::Column;
        else if (shape == "square") m_shape = Shape::Square;
        else m_shape = Shape::Line;
    }
}

std::unique_ptr<RV3EntityBase> KVEntityFormationBoxType::CreateInstance() {
    return std::make_unique<KVEntityFormationBox>(this);
}

std::unique_ptr<KVEntityFormation> KVEntityFormationBoxType::CreateFormation(uint32_t n) {
    std::unique_ptr<KVEntityFormation> formation = NewFormation();
    if (!formation) return nullptr;
    // The count has to be set first, because ArrangeByShape works from it.
    formation->SetCount(n);
    static_cast<KVEntityFormationBox&>(*formation).ArrangeByShape();
    return formation;
}

uint32_t KVEntityFormationBoxType::BoxCapacity(uint32_t cols, uint32_t rows) const {
    if (cols == 0 || rows == 0) return 0;
    // A staggered box alternates full rows with rows one unit shorter: 5 columns and 3 rows hold 5
    // * 2 + 4 * 1 = 14 units, against 15 unstaggered. The 64-bit sum is capped rather than
    // wrapped.
    const uint64_t capacity = (m_staggered && cols > 1 && rows > 1)
                                  ? uint64_t{cols} * ((rows + 1) / 2) + uint64_t{cols - 1} * (rows / 2)
                                  : uint64_t{cols} * rows;
    return static_cast<uint32_t>(std::min<uint64_t>(capacity, UINT32_MAX));
}

uint32_t KVEntityFormationBoxType::ColumnsFor(uint32_t rows, uint32_t n) const {
    if (n <= rows) return 1;
    const uint32_t cols = FormationCount(std::ceil(static_cast<float>(n) / static_cast<float>(rows)));
    // The short rows can leave the plain quotient too small: 21 units in 3 rows give 7 columns,
    // which hold 20 when staggered, so 8 are used. One more column adds a unit to each row, which
    // is enough.
    return (m_staggered && BoxCapacity(cols, rows) < n) ? cols + 1 : cols;
}

uint32_t KVEntityFormationBoxType::RowsFor(uint32_t cols, uint32_t n) const {
    if (n <= cols) return 1;
    if (!m_staggered) return FormationCount(std::ceil(static_cast<float>(n) / static_cast<float>(cols)));
    // Counts whole pairs of a full and a short row, then adds one or two rows for the rest. With 5
    // columns a pair holds 9: 20 units fill 4 rows with 18 and need a fifth, while 25 leave 7,
    // more than a row holds, and need six.
    const uint32_t k =
        2 * FormationCount(std::floor(static_cast<float>(n) / static_cast<float>(2 * uint64_t{cols} - 1)));
    const uint32_t d = BoxCapacity(cols, k);
    if (d >= n) return k;
    return n - d > cols ? k + 2 : k + 1;
}

KVEntityFormationBox::KVEntityFormationBox(KVEntityFormationBoxType* type) : KVEntityFormation(type) {}

void KVEntityFormationBox::CopyFrom(const KVEntityFormation& other) {
    KVEntityFormation::CopyFrom(other);
    // The cast is unchecked, here and in IsEqual: the other formation has to be a box as well.
    m_rowUnits = static_cast<const KVEntityFormationBox&>(other).m_rowUnits;
}

bool KVEntityFormationBox::IsEqual(const KVEntityFormation& other) const {
    return KVEntityFormation::IsEqual(other) && m_rowUnits == static_cast<const KVEntityFormationBox&>(other).m_rowUnits;
}

float KVEntityFormationBox::GetMaxWidth() const {
    // The widest box is the shallowest one at the loosest spacing: 20 units in at least 3 rows
    // with spacing 1.5 give 7 * 1.5 = 10.5. A minimum of 0 rows counts as 1 to avoid dividing by
    // zero.
    const float rows = static_cast<float>(std::max<uint32_t>(BoxType().GetMinRows(), 1));
    return BoxType().GetMaxColSpacing() * std::ceil(static_cast<float>(m_count) / rows);
}

float KVEntityFormationBox::GetMinWidth() const {
    // Keeps the present front row and closes it up to the tightest spacing, so this is the limit
    // for mode 1, not for a change of columns.
    return static_cast<float>(GetFrontRowUnits()) * BoxType().GetMinColSpacing();
}

uint32_t KVEntityFormationBox::GetMaxColumns() const { return BoxType().ColumnsFor(BoxType().GetMinRows(), m_count); }

// The minimum number of rows serves as the minimum number of columns too; ChangeWidth keeps to the
// same bound.
uint32_t KVEntityFormationBox::GetMaxRows() const { return BoxType().RowsFor(BoxType().GetMinRows(), m_count); }

void KVEntityFormationBox::AddRow(uint32_t units, float y, uint32_t row) {
    const RV3Vector ahead(0.0f, 1.0f);
    // Positions go from the middle outwards. An odd row has a unit on the centre line and an even
    // one straddles it: 4 units at spacing 2 stand at 1, -1, 3, -3. Rows differing by one unit are
    // therefore half a column apart, which produces the stagger.
    if (units % 2 == 1) {
        AddPosition(RV3Vector(0.0f, y), ahead, row);
        for (uint32_t k = 1; k <= (units - 1) / 2; ++k) {
            AddPosition(RV3Vector(static_cast<float>(k) * m_colspace, y), ahead, row);
            AddPosition(RV3Vector(-static_cast<float>(k) * m_colspace, y), ahead, row);
        }
    } else {
        for (uint32_t k = 0; k < units / 2; ++k) {
            const float x = (static_cast<float>(k) + 0.5f) * m_colspace;
            AddPosition(RV3Vector(x, y), ahead, row);
            AddPosition(RV3Vector(-x, y), ahead, row);
        }
    }
}

void KVEntityFormationBox::CentreIfAsked() {
    if (!BoxType().IsCentered()) return;
    // Needs the final m_length. Three rows 2 apart lie at -1, -3, -5 and move to 2, 0, -2, with
    // the front offset at -3.
    for (FormationPos& place : m_positions) place.offset.y += m_length * 0.5f;
    m_frontOffset = -m_length * 0.5f;
}

void KVEntityFormationBox::ArrangeGrid(uint32_t cols, uint32_t rows) {
    const KVEntityFormationBoxType& type = BoxType();
    if (cols == 0 || rows == 0)
        RV3_THROW(RV3Exception,
                  FormatString("Error arrange units in box formation. Num cols (%d) and num rows (%d) must be greater "
                               "than zero.",
                               static_cast<int>(cols), static_cast<int>(rows)),
                  "KVFormationBox");
    const uint32_t total = m_count;
    // Both checks run before the layout is cleared, so a refused grid leaves the positions as they
    // were on entry.
    if (type.BoxCapacity(cols, rows) < total)
        RV3_THROW(RV3Exception,
                  FormatString("Error arranging units in box formation. Num cols (%d) and num rows (%d) cannot fit "
                               "num units (%d). (%s)",
                               static_cast<int>(cols), static_cast<int>(rows), static_cast<int>(total),
                               type.IsStaggered() ? "staggered" : ""),
                  "KVFormationBox");
    uint32_t base = cols;
    int64_t  extra = 0;
    // When full rows would use fewer rows than asked, the rows are made one shorter and the front
    // ones get the surplus. For 9 units in 3 columns and 4 rows, base is 2 and extra is 1, giving
    // 3, 2, 2, 2 instead of 3, 3, 3.
    if (type.RowsFor(cols, total) < rows) {
        base = cols - 1;
        extra = std::max<int64_t>(0, int64_t{total} - type.BoxCapacity(cols - 1, rows));
    }
    ClearLayout();
    float y = -m_rowspace * 0.5f;
    m_rowUnits.clear();
    m_rowUnits.reserve(10);
    bool     isShort = false;
    uint32_t remaining = total;
    while (remaining > 0) {
        uint32_t n = isShort && base > 0 ? base - 1 : base;
        if (extra > 0) {
            ++n;
            --extra;
        }
        // The last row takes what remains. The minimum of 1 keeps the loop moving when the base
        // count comes to 0.
        n = std::max<uint32_t>(std::min(n, remaining), 1);
        m_rowUnits.push_back(n);
        AddRow(n, y, static_cast<uint32_t>(m_rowUnits.size() - 1));
        m_width = std::max(m_width, static_cast<float>(n) * m_colspace);
        remaining -= n;
        y -= m_rowspace;
        if (type.IsStaggered()) isShort = !isShort;
    }
    m_length = static_cast<float>(m_rowUnits.size()) * m_rowspace;
    CentreIfAsked();
    m_targetWidth = m_width;
}

void KVEntityFormationBox::ArrangeByShape() {
    const KVEntityFormationBoxType& type = BoxType();
    const uint32_t n = m_count;
    switch (type.GetShape()) {
    case KVEntityFormationBoxType::Shape::Column:
        // A column uses the minimum number of rows as its number of columns and grows in depth.
        ArrangeGrid(type.GetMinRows(), type.RowsFor(type.GetMinRows(), n));
        break;
    case KVEntityFormationBoxType::Shape::Square: {
        // 20 units give a side of 5, and unstaggered they fill 4 rows. The minimum of 1 keeps an
        // empty formation from being refused by ArrangeGrid.
        const uint32_t side = std::max<uint32_t>(FormationCount(std::ceil(std::sqrt(static_cast<float>(n)))), 1);
        ArrangeGrid(side, type.RowsFor(side, n));
        break;
    }
    default: ArrangeGrid(type.ColumnsFor(type.GetMinRows(), n), type.GetMinRows()); break;
    }
}

void KVEntityFormationBox::Arrange(float targetWidth, int32_t mode) {
    // Built over a copy of the layout, which comes back whole when a check fails.
    const std::vector<FormationPos> places = m_positions;
    const std::vector<uint32_t>     rows = m_rowUnits;
    const float width = m_width, length = m_length, front = m_frontOffset, target = m_targetWidth;
    const float colspace = m_colspace, rowspace = m_rowspace;
    try {
        ArrangeToWidth(targetWidth, mode);
    } catch (...) {
        m_positions = places;
        m_rowUnits = rows;
        m_width = width;
        m_length = length;
        m_frontOffset = front;
        m_targetWidth = target;
        m_colspace = colspace;
        m_rowspace = rowspace;
        throw;
    }
}

void KVEntityFormationBox::ArrangeToWidth(float targetWidth, int32_t mode) {
    const KVEntityFormationBoxType& type = BoxType();
    ClearLayout();
    // Mode 1 needs the rows of an earlier layout, which ClearLayout leaves in m_rowUnits; without
    // them it falls back to choosing a grid.
    if (mode != 1 || m_rowUnits.empty()) {
        if (targetWidth > 0.0f) {
            uint32_t cols = std::max<uint32_t>(FormationCount(targetWidth / m_colspace), 1);
            // More columns than the minimum depth calls for would leave the box too shallow, so a
            // generous width is not used up.
            cols = std::min(cols, type.ColumnsFor(type.GetMinRows(), m_count));
            ArrangeGrid(cols, type.RowsFor(cols, m_count));
        } else {
            ArrangeGrid(type.ColumnsFor(type.GetMinRows(), m_count), type.GetMinRows());
        }
    } else {
        // A width of 12 over 6 front units asks for a spacing of 2. The type's limits can override
        // that, so the final width is computed again from the clamped value.
        m_colspace = targetWidth / static_cast<float>(m_rowUnits.front());
        m_colspace = std::min(std::max(m_colspace, type.GetMinColSpacing()), type.GetMaxColSpacing());
        m_rowspace = m_colspace * type.GetRowSpaceRatio();
        for (std::size_t i = 0; i < m_rowUnits.size(); ++i)
            AddRow(m_rowUnits[i], -m_rowspace * 0.5f - static_cast<float>(i) * m_rowspace, static_cast<uint32_t>(i));
        m_length = static_cast<float>(m_rowUnits.size()) * m_rowspace;
        m_width = static_cast<float>(m_rowUnits.front()) * m_colspace;
        CentreIfAsked();
    }
    // A negative target means no particular width, and whatever came out is accepted.
    const float wanted = targetWidth < 0.0f ? m_width : targetWidth;
    m_targetWidth = wanted;
    // Coming out too wide is an error when the wish lay above the absolute minimum: with a minimum
    // of 4, asking for 5 and getting 6 throws, while asking for 3 is let through. The 0.02 absorbs
    // rounding.
    if (wanted + 0.02f < m_width && GetAbsMinWidth() + 0.02f < wanted)
        RV3_THROW(RV3Exception,
                  FormatString("Error resizing box formation. Width exceeds max. (Mode: %d, RowUnits: %d, Width: %.2f, "
                               "Target Width: %.2f, AbsMinWidth: %.2f, NumPositions: %d",
                               mode, static_cast<int>(GetFrontRowUnits()), static_cast<double>(m_width),
                               static_cast<double>(wanted), static_cast<double>(GetAbsMinWidth()),
                               static_cast<int>(m_count)),
                  "KVFormationBox");
}

void KVEntityFormationBox::SetUnitCount(uint32_t n) {
    const KVEntityFormationBoxType& type = BoxType();
    const uint32_t old = m_count;
    // Growth by more than a fifth starts again from the type's shape: 20 to 25 does, 20 to 23 does
    // not. Smaller growth and losses keep the present proportions.
    if (old == 0 || m_rowUnits.empty() || static_cast<float>(n) / static_cast<float>(old) > 1.2f) {
        m_count = n;
        ArrangeByShape();
        return;
    }
    m_count = n;
    const uint32_t rows = static_cast<uint32_t>(m_rowUnits.size());
    // A box wider than deep keeps its rows and changes its columns: 7 by 3 reduced to 12 units
    // becomes 4 by 3. Otherwise the columns stay and the depth changes.
    if (m_rowUnits.front() > rows) {
        const uint32_t r = std::max<uint32_t>(rows, 1);
        ArrangeGrid(type.ColumnsFor(r, n), r);
    } else {
        const uint32_t c = std::max<uint32_t>(m_rowUnits.front(), 1);
        ArrangeGrid(c, type.RowsFor(c, n));
    }
}

void KVEntityFormationBox::ChangeDepth(int32_t delta) {
    const int64_t rows = static_cast<int64_t>(m_rowUnits.size());
    // Signed 64-bit arithmetic lets a large negative delta go below zero without wrapping. The
    // minimum is applied last, so it wins when few units make the maximum smaller.
    int64_t r = rows + delta;
    r = std::min<int64_t>(r, GetMaxRows());
    r = std::max<int64_t>(r, BoxType().GetMinRows());
    if (r != rows) ArrangeGrid(BoxType().ColumnsFor(static_cast<uint32_t>(r), m_count), static_cast<uint32_t>(r));
}

void KVEntityFormationBox::ChangeWidth(int32_t delta) {
    const int64_t front = GetFrontRowUnits();
    int64_t c = front + delta;
    c = std::min<int64_t>(c, GetMaxColumns());
    c = std::max<int64_t>(c, BoxType().GetMinRows());
    if (c != front) ArrangeGrid(static_cast<uint32_t>(c), BoxType().RowsFor(static_cast<uint32_t>(c), m_count));
}

void KVEntityFormationBox::VisitClassFields(KVSavedFields& fields) {
    // Saved because SetUnitCount and mode 1 carry on from the row counts after loading.
    VisitFormationCounts(fields, m_rowUnits, L"rowunits");
}
