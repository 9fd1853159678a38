/*
 * Hands out the units of a square of cells one per call, finishing a cell's ring before stepping
 * on along the spiral. Position, patch and last unit carry over between calls, so one object
 * serves one walk.
 */
#include "game/world/KVUnitCellSpiral.h"

#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldPatch.h"

KVUnitCellSpiral::KVUnitCellSpiral(KVWorldPatch* patch, uint32_t cell, uint32_t n)
    : m_n(n),
      m_column(n ? static_cast<int32_t>(cell % n) : 0),
      m_row(n ? static_cast<int32_t>(cell / n) : 0),
      m_patch(patch) {}

KVEntityUnit* KVUnitCellSpiral::CurrentHead() const {
    if (!m_patch) return nullptr;
    return m_patch->GetUnitInCell(static_cast<uint32_t>(m_row) * m_n + static_cast<uint32_t>(m_column));
}

// Handles one axis per call: with n 16, column 16 becomes column 0 of the east neighbour.
void KVUnitCellSpiral::CrossPatchBorder() {
    const int32_t n = static_cast<int32_t>(m_n);
    KVWorldPatch* KVWorldPatch::*side = nullptr;
    if (m_column < 0) {
        m_column = n - 1;
        side = &KVWorldPatch::west;
    } else if (m_column >= n) {
        m_column = 0;
        side = &KVWorldPatch::east;
    } else if (m_row < 0) {
        m_row = n - 1;
        side = &KVWorldPatch::north;
    } else if (m_row >= n) {
        m_row = 0;
        side = &KVWorldPatch::south;
    }
    // Once null, the patch stays null, so the remaining steps find no units.
    if (side && m_patch) m_patch = m_patch->*side;
}

KVEntityUnit* KVUnitCellSpiral::Next(uint32_t side) {
    if (m_n != KVWorldPatch::kUnitCellsPerSide || m_leg.steps >= side) return nullptr;
    if (KVEntityUnit* head = CurrentHead()) {
        KVEntityUnit* next = m_lastUnit ? m_lastUnit->cellNext : head;
        // The ring is done when the link is null or leads back to the head; a lone unit is thus
        // returned once.
        if (next && (next != head || !m_lastUnit)) return m_lastUnit = next;
    }
    for (;;) {
        m_leg.Step(m_column, m_row);
        m_lastUnit = nullptr;
        // The cell just stepped into lies outside the square.
        if (m_leg.steps >= side) return nullptr;
        m_leg.TurnIfDue();
        CrossPatchBorder();
        if (KVEntityUnit* head = CurrentHead()) return m_lastUnit = head;
    }
}
