#pragma once
// The in-game interface scene. Objects never touch its panels: a change that
// concerns the selection sets bits of the process-wide selection refresh
// mask, which the scene's think reads and clears.

#include <cstdint>

class KVEntityGameScene {
public:
    static constexpr uint32_t kRefreshAll         = 0xFF;
    static constexpr uint32_t kRefreshPortraits   = 0x02;
    static constexpr uint32_t kRefreshStatusIcons = 0x08;

    static uint32_t GetSelectionRefreshMask() { return s_selectionRefreshMask; }
    static void SetSelectionRefreshMask(uint32_t mask) { s_selectionRefreshMask = mask; }
    static void AddSelectionRefreshBits(uint32_t bits) { s_selectionRefreshMask |= bits; }

private:
    static inline uint32_t s_selectionRefreshMask = 0;
};
