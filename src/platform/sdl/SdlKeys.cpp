#include "platform/sdl/SdlKeys.h"

#include <SDL.h>

namespace plat {

// SDL numbers keys by their USB usage, which the keyboard table is keyed by.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_KP_PERIOD == 99 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

bool KeyCodesOf(int sdlScancode, KeyCodes& out) {
    for (const KeyRow& row : KeyboardTable())
        if (row.usage == sdlScancode) {
            out = row.codes;
            return true;
        }
    return false;
}

}  // namespace plat
