/*
 * Hands out table rows by slot number, the last freed first, growing the table only when none is
 * free.
 */
#include "game/world/KVBrigadeFacts.h"

uint32_t KVBrigadeFacts::Acquire() {
    if (m_free.empty()) {
        m_rows.emplace_back();
        return static_cast<uint32_t>(m_rows.size() - 1);
    }
    const uint32_t slot = m_free.back();
    m_free.pop_back();
    // Carried across the reset, which would put it back to 0 and could revive stale holders.
    const uint32_t generation = m_rows[slot].generation;
    m_rows[slot] = KVBrigadeFactRow{};
    m_rows[slot].generation = generation;
    return slot;
}

void KVBrigadeFacts::Release(uint32_t slot) {
    if (slot >= m_rows.size()) return;
    ++m_rows[slot].generation;
    m_free.push_back(slot);
}
