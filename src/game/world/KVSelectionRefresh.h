#pragma once
// The process-wide selection refresh mask. Objects never touch the game
// scene's panels: a change that concerns the selection sets bits here, and
// the game scene's think reads and clears them. It outlives every scene and
// session (an object may change before any scene exists).

#include <cstdint>

class KVSelectionRefresh {
public:
    static constexpr uint32_t kRefreshAll         = 0xFF;
    static constexpr uint32_t kRefreshPortraits   = 0x02;
    static constexpr uint32_t kRefreshStatusIcons = 0x08;

    static uint32_t GetMask() { return s_mask; }
    static void SetMask(uint32_t mask) { s_mask = mask; }
    static void AddBits(uint32_t bits) { s_mask |= bits; }

private:
    static inline uint32_t s_mask = 0;
};
