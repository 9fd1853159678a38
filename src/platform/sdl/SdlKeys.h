#pragma once
// The keyboard as Windows key messages carry it: for each SDL scan code the
// virtual-key code (wParam) and the set-1 scan code with its extended flag
// (lParam bits 16-24). Keys the table lacks produce no key message.

#include "platform/Keyboard.h"

namespace plat {

// The codes of SDL scan code `sdlScancode`; false when the key is not mapped.
bool KeyCodesOf(int sdlScancode, KeyCodes& out);

}  // namespace plat
