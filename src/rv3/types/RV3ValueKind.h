#pragma once
// The kinds of value that cross component borders as a (pointer, kind) pair:
// expression variables, configuration values and configuration attributes.
// ParseTypedXMLValue converts between them. The codes are stored in data and
// passed as plain integers, so the enumeration is unscoped with fixed values.

#include <cstdint>

enum RV3ValueKind : int32_t {
    RV3ValueInt        = 0,   // int32_t
    RV3ValueUInt       = 1,   // uint32_t
    RV3ValueShort      = 2,   // int16_t
    RV3ValueFloat      = 3,   // float
    RV3ValueBool       = 4,   // bool (one byte, 0 or 1)
    RV3ValueString     = 5,   // std::string holding UTF-8
    RV3ValueWideString = 6,   // std::wstring holding UTF-16 code units
    RV3ValueVector2D   = 7,   // float[2]
    RV3ValueVector3D   = 8,   // float[3]
    RV3ValueVector4D   = 9,   // float[4]
    RV3ValueReserved10 = 10,  // no conversion from or to it exists
    RV3ValueReserved11 = 11,  // no conversion from or to it exists
    RV3ValueXMLTree    = 12,  // RV3XMLTree as destination, any RV3XMLElement as source
    RV3ValueKindCount  = 13
};
