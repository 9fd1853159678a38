#pragma once
// Names and numbers of keys and buttons: the Windows virtual-key names the
// controls file and the binding texts use, the translation of DirectInput
// key numbers into virtual keys, hat positions as direction buttons, and the
// index of a device object in the program's data format. All stateless.

#include <cstdint>
#include <set>
#include <string>

// The virtual-key code of a name such as "VK_SPACE" (case-sensitive, no
// trimming), the character's own code for "VK_" and one character; 0 when the
// text names no key.
int32_t VKeyFromName(const std::string& name);

// The name written for a virtual-key code; empty when the code has none
// (letters, digits, the sided modifiers, mouse buttons ...).
std::string VKeyToName(uint32_t code);

// The virtual key of a DirectInput key number, with left and right Shift,
// Ctrl and Alt folded into one code each; 0 when no key has the number.
uint16_t ScancodeToVKey(uint32_t scanCode);

// The index of the device object at `dataOffset` in the data format's order
// (axes, hats, then buttons from `buttonStart` on).
uint32_t GetObjectIndex(uint32_t buttonStart, uint32_t dataOffset);

// Inserts the directions a hat position stands for (0 up, 1 right, 2 down,
// 3 left); positions between the eight named ones give none.
void PovToDirections(uint32_t position, std::set<uint32_t>& directions);
