#pragma once
// The selection refresh mask. Objects never touch the game scene's panels:
// a change that concerns the selection sets bits in the mask of the
// selection that shows it, and the game scene's think reads and clears them.
// The selection owns its mask (KVSelection), so each session starts with
// none and a change in one game never reaches another.

#include <cstdint>

class KVWorldObject;

class KVSelectionRefresh {
public:
    static constexpr uint32_t kRefreshAll         = 0xFF;
    static constexpr uint32_t kRefreshPortraits   = 0x02;
    static constexpr uint32_t kRefreshStatusIcons = 0x08;

    uint32_t GetMask() const { return m_mask; }
    void SetMask(uint32_t mask) { m_mask = mask; }
    void AddBits(uint32_t bits) { m_mask |= bits; }

private:
    uint32_t m_mask = 0;
};

// Adds the bits to the mask of the object's session; an object no session
// holds shows in no panel, so its change is dropped.
void RefreshSelection(const KVWorldObject& object, uint32_t bits);
// The mask of the object's session, 0 while no session holds it.
uint32_t SelectionRefreshMask(const KVWorldObject& object);
