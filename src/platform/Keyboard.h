#pragma once
// The keyboard the engine knows: each key's USB usage (the number SDL calls
// its scan code), its DirectInput key number (DIK_*, the number controls
// files bind), and the virtual-key code, set-1 scan code and extended flag
// its key messages carry. One table serves the window messages, the input
// devices and the scan-code translation, so all three agree.

#include <cstdint>
#include <span>

namespace plat {

struct KeyCodes {
    uint8_t virtualKey;
    uint8_t scanCode;
    bool    extended;
};

struct KeyRow {
    uint16_t usage;  // USB HID keyboard usage
    uint8_t  dik;    // DirectInput key number
    KeyCodes codes;  // what its key messages carry
};

// Every key, in no particular order.
std::span<const KeyRow> KeyboardTable();

// MapVirtualKey's translation from a scan code to a virtual key that tells
// left and right Shift, Ctrl and Alt apart.
inline constexpr uint32_t MAPVK_VSC_TO_VK_EX = 3;

inline constexpr uint32_t VK_LSHIFT   = 0xA0;
inline constexpr uint32_t VK_RSHIFT   = 0xA1;
inline constexpr uint32_t VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3;
inline constexpr uint32_t VK_LMENU    = 0xA4;
inline constexpr uint32_t VK_RMENU    = 0xA5;

// The virtual key of DirectInput key number `code` for MAPVK_VSC_TO_VK_EX; 0
// for an unknown key or another mapping type.
uint32_t MapVirtualKey(uint32_t code, uint32_t mapType);

}  // namespace plat
