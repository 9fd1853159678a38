#pragma once
// What the AI reads of a brigade when it weighs the hostile strength near a place, kept by the
// brigades in one dense table of the world: a count over many brigades then reads one small row
// each instead of following every brigade through several of its cache lines. A brigade holds a
// slot while it is in the world and writes its row whenever one of these facts changes; a slot
// freed is reused, under a new generation, so that whoever kept the old slot can tell it is no
// longer that brigade's. Nothing of it is saved: brigades write their rows as they are made and
// as they are read from a saved game. The type is named, not copied: a type's own values are
// the type's, shared by all its brigades.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class KVBrigadeType;

struct alignas(32) KVBrigadeFactRow {
    enum Flag : uint8_t { kDummy = 1, kContained = 2 };

    // Bumped as the slot is freed.
    uint32_t generation = 0;
    // The faction it counts for now (its captor's while captured).
    int32_t  faction = 0;
    uint32_t units = 0;
    float    morale = 0.0f;
    // The brigade's captive state, as its own enumeration numbers it.
    int32_t  captive = 0;
    uint8_t  flags = 0;
    const KVBrigadeType* type = nullptr;  // not owned

    bool Has(Flag flag) const { return (flags & flag) != 0; }

    // A brigade's own threat by a table of threat per man and class (classes at and past count
    // have none): its men at its class's rate, a shaken brigade counting for less, down to a
    // tenth of its men at morale 0.1 and below. The brigade's own count and the AI's read of a
    // row both come here, so that the two agree to the bit.
    static float OwnThreat(const float* table, size_t threatClass, size_t classCount, uint32_t units, float morale) {
        float threat = threatClass < classCount ? table[threatClass] * static_cast<float>(units) : 0.0f;
        morale = std::max(morale, 0.0f);
        if (morale < 0.75f) threat *= std::max(morale - 0.1f, 0.0f) / 0.65f + 0.1f;
        return threat;
    }
};

class KVBrigadeFacts {
public:
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // A slot for a brigade joining the world, its row at its start; a freed one first.
    uint32_t Acquire();
    // The slot goes back to be reused; whoever kept it with its old generation sees it gone.
    void Release(uint32_t slot);
    KVBrigadeFactRow& Row(uint32_t slot) { return m_rows[slot]; }
    // The row while the slot still belongs to the brigade that held it under that generation;
    // else null.
    const KVBrigadeFactRow* Live(uint32_t slot, uint32_t generation) const {
        if (slot >= m_rows.size()) return nullptr;
        const KVBrigadeFactRow& row = m_rows[slot];
        return row.generation == generation ? &row : nullptr;
    }
    // Where the slot's row lies, for a prefetch (a stale slot's is harmless); null past the end.
    const void* RowAddress(uint32_t slot) const { return slot < m_rows.size() ? &m_rows[slot] : nullptr; }
    // The slots in use.
    size_t CountHeld() const { return m_rows.size() - m_free.size(); }

private:
    std::vector<KVBrigadeFactRow> m_rows;
    std::vector<uint32_t>         m_free;
};
