/*
 * Hands out cells one at a time, moving its own column and row along a spiral leg and changing
 * patch whenever they leave the current one. The grid position is kept apart from the patch
 * pointer, so the walk goes on where no patch exists.
 */
#include "game/world/KVPatchCellSpiral.h"

#include <algorithm>

#include "game/world/KVPatchCellRef.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldPatch.h"

KVPatchCellSpiral::KVPatchCellSpiral(const KVWorldGround& ground, float x, float z, uint32_t n) : m_ground(&ground), m_n(n) {
    if (n == 0) return;
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    ground.GetPatchCell(x, z, column, row, cell, n);
    m_gridX = static_cast<int32_t>(column);
    m_gridZ = static_cast<int32_t>(row);
    // A point on a patch's far border is counted to the patch's last cell.
    m_column = std::min(cell % static_cast<int32_t>(n), static_cast<int32_t>(n) - 1);
    m_row = std::min(cell / static_cast<int32_t>(n), static_cast<int32_t>(n) - 1);
    m_patch = ground.GetWorldPatch(column, row);
}

void KVPatchCellSpiral::CrossPatchBorder() {
    const int32_t n = static_cast<int32_t>(m_n);
    // With n = 8, column -1 becomes column 7 of the patch one grid step west. One call handles a
    // single border.
    if (m_column < 0) {
        m_column = n - 1;
        --m_gridX;
    } else if (m_column >= n) {
        m_column = 0;
        ++m_gridX;
    } else if (m_row < 0) {
        m_row = n - 1;
        --m_gridZ;
    } else if (m_row >= n) {
        m_row = 0;
        ++m_gridZ;
    } else {
        return;
    }
    // Negative positions must be caught before the casts, which would turn them into huge unsigned
    // numbers.
    const bool onGrid = m_gridX >= 0 && m_gridZ >= 0;
    m_patch = onGrid ? m_ground->GetWorldPatch(static_cast<uint32_t>(m_gridX), static_cast<uint32_t>(m_gridZ)) : nullptr;
}

bool KVPatchCellSpiral::Next(uint32_t maxLeg, KVPatchCellRef* out) {
    if (m_leg.steps > maxLeg || m_n == 0) return false;
    out->patch = m_patch;
    out->index = static_cast<uint32_t>(m_row) * m_n + static_cast<uint32_t>(m_column);
    out->n = m_n;
    // The walk advances even when the cell just written is off the map, so a caller can carry on
    // after that false.
    m_leg.Step(m_column, m_row);
    m_leg.TurnIfDue();
    CrossPatchBorder();
    return out->patch != nullptr;
}
