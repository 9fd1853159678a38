#pragma once
// Checking and completing present parameters the way Direct3D 9 does: a
// windowed 0x0 back buffer takes the window's client size, an unknown
// windowed back-buffer format the desktop's, a back-buffer count of 0 means 1.

#include <string>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9::null {

// Fills in `params`; answers an empty text, or why the parameters are invalid.
std::string CompletePresentParameters(D3DPRESENT_PARAMETERS& params);

}  // namespace gfx9::null
