#include "platform/Keyboard.h"

namespace plat {

namespace {

// Left and right modifier keys share one virtual key, as key messages carry
// them; the scan code and extended flag tell them apart.
constexpr KeyRow kKeys[] = {
    {  4, {0x41, 0x1E, false}},  // A
    {  5, {0x42, 0x30, false}},  // B
    {  6, {0x43, 0x2E, false}},  // C
    {  7, {0x44, 0x20, false}},  // D
    {  8, {0x45, 0x12, false}},  // E
    {  9, {0x46, 0x21, false}},  // F
    { 10, {0x47, 0x22, false}},  // G
    { 11, {0x48, 0x23, false}},  // H
    { 12, {0x49, 0x17, false}},  // I
    { 13, {0x4A, 0x24, false}},  // J
    { 14, {0x4B, 0x25, false}},  // K
    { 15, {0x4C, 0x26, false}},  // L
    { 16, {0x4D, 0x32, false}},  // M
    { 17, {0x4E, 0x31, false}},  // N
    { 18, {0x4F, 0x18, false}},  // O
    { 19, {0x50, 0x19, false}},  // P
    { 20, {0x51, 0x10, false}},  // Q
    { 21, {0x52, 0x13, false}},  // R
    { 22, {0x53, 0x1F, false}},  // S
    { 23, {0x54, 0x14, false}},  // T
    { 24, {0x55, 0x16, false}},  // U
    { 25, {0x56, 0x2F, false}},  // V
    { 26, {0x57, 0x11, false}},  // W
    { 27, {0x58, 0x2D, false}},  // X
    { 28, {0x59, 0x15, false}},  // Y
    { 29, {0x5A, 0x2C, false}},  // Z
    { 30, {0x31, 0x02, false}},  // 1
    { 31, {0x32, 0x03, false}},  // 2
    { 32, {0x33, 0x04, false}},  // 3
    { 33, {0x34, 0x05, false}},  // 4
    { 34, {0x35, 0x06, false}},  // 5
    { 35, {0x36, 0x07, false}},  // 6
    { 36, {0x37, 0x08, false}},  // 7
    { 37, {0x38, 0x09, false}},  // 8
    { 38, {0x39, 0x0A, false}},  // 9
    { 39, {0x30, 0x0B, false}},  // 0
    { 58, {0x70, 0x3B, false}},  // F1
    { 59, {0x71, 0x3C, false}},  // F2
    { 60, {0x72, 0x3D, false}},  // F3
    { 61, {0x73, 0x3E, false}},  // F4
    { 62, {0x74, 0x3F, false}},  // F5
    { 63, {0x75, 0x40, false}},  // F6
    { 64, {0x76, 0x41, false}},  // F7
    { 65, {0x77, 0x42, false}},  // F8
    { 66, {0x78, 0x43, false}},  // F9
    { 67, {0x79, 0x44, false}},  // F10
    { 68, {0x7A, 0x57, false}},  // F11
    { 69, {0x7B, 0x58, false}},  // F12
    { 41, {0x1B, 0x01, false}},  // Escape
    { 45, {0xBD, 0x0C, false}},  // -
    { 46, {0xBB, 0x0D, false}},  // =
    { 42, {0x08, 0x0E, false}},  // Backspace
    { 43, {0x09, 0x0F, false}},  // Tab
    { 47, {0xDB, 0x1A, false}},  // [
    { 48, {0xDD, 0x1B, false}},  // ]
    { 40, {0x0D, 0x1C, false}},  // Return
    {224, {0x11, 0x1D, false}},  // Left Ctrl
    { 51, {0xBA, 0x27, false}},  // ;
    { 52, {0xDE, 0x28, false}},  // '
    { 53, {0xC0, 0x29, false}},  // `
    {225, {0x10, 0x2A, false}},  // Left Shift
    { 49, {0xDC, 0x2B, false}},  // Backslash
    { 54, {0xBC, 0x33, false}},  // ,
    { 55, {0xBE, 0x34, false}},  // .
    { 56, {0xBF, 0x35, false}},  // /
    {229, {0x10, 0x36, false}},  // Right Shift
    { 85, {0x6A, 0x37, false}},  // Keypad *
    {226, {0x12, 0x38, false}},  // Left Alt
    { 44, {0x20, 0x39, false}},  // Space
    { 57, {0x14, 0x3A, false}},  // CapsLock
    { 83, {0x90, 0x45, true }},  // Numlock
    { 71, {0x91, 0x46, false}},  // ScrollLock
    { 95, {0x67, 0x47, false}},  // Keypad 7
    { 96, {0x68, 0x48, false}},  // Keypad 8
    { 97, {0x69, 0x49, false}},  // Keypad 9
    { 86, {0x6D, 0x4A, false}},  // Keypad -
    { 92, {0x64, 0x4B, false}},  // Keypad 4
    { 93, {0x65, 0x4C, false}},  // Keypad 5
    { 94, {0x66, 0x4D, false}},  // Keypad 6
    { 87, {0x6B, 0x4E, false}},  // Keypad +
    { 89, {0x61, 0x4F, false}},  // Keypad 1
    { 90, {0x62, 0x50, false}},  // Keypad 2
    { 91, {0x63, 0x51, false}},  // Keypad 3
    { 98, {0x60, 0x52, false}},  // Keypad 0
    { 99, {0x6E, 0x53, false}},  // Keypad .
    { 88, {0x0D, 0x1C, true }},  // Keypad Enter
    {228, {0x11, 0x1D, true }},  // Right Ctrl
    { 84, {0x6F, 0x35, true }},  // Keypad /
    {230, {0x12, 0x38, true }},  // Right Alt
    { 72, {0x13, 0x45, false}},  // Pause
    { 74, {0x24, 0x47, true }},  // Home
    { 82, {0x26, 0x48, true }},  // Up
    { 75, {0x21, 0x49, true }},  // PageUp
    { 80, {0x25, 0x4B, true }},  // Left
    { 79, {0x27, 0x4D, true }},  // Right
    { 77, {0x23, 0x4F, true }},  // End
    { 81, {0x28, 0x50, true }},  // Down
    { 78, {0x22, 0x51, true }},  // PageDown
    { 73, {0x2D, 0x52, true }},  // Insert
    { 76, {0x2E, 0x53, true }},  // Delete
};

// Where the key messages' shared modifier code hides which side was pressed.
struct SidedModifier {
    uint32_t dik;
    uint32_t virtualKey;
};
constexpr SidedModifier kSidedModifiers[] = {
    {0x2A, VK_LSHIFT}, {0x36, VK_RSHIFT}, {0x1D, VK_LCONTROL},
    {0x9D, VK_RCONTROL}, {0x38, VK_LMENU}, {0xB8, VK_RMENU},
};

}  // namespace

std::span<const KeyRow> KeyboardTable() { return kKeys; }

uint32_t MapVirtualKey(uint32_t code, uint32_t mapType) {
    if (mapType != MAPVK_VSC_TO_VK_EX) return 0;
    for (const SidedModifier& m : kSidedModifiers)
        if (m.dik == code) return m.virtualKey;
    for (const KeyRow& row : kKeys)
        if (DikOf(row.codes) == code) return row.codes.virtualKey;
    return 0;
}

}  // namespace plat
