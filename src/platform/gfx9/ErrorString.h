#pragma once
// The text the engine puts into its messages for a gfx9 result code.

#include <string>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

// The code's name ("D3DERR_INVALIDCALL") for every code the layer can
// answer; any other value as eight hexadecimal digits ("0x8876086D").
std::string DXGetErrorString(HRESULT hr);

}  // namespace gfx9
