/*
 * Turns a result code into its name, else hex digits.
 */
#include "platform/gfx9/ErrorString.h"

#include <cstdio>

namespace gfx9 {

std::string DXGetErrorString(HRESULT hr) {
    if (const char* name = ResultCodeName(hr)) return name;
    // "0x8876086D" needs 11 bytes with its terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(hr));
    return hex;
}

}  // namespace gfx9
