#pragma once
// The 128-bit identifier record the engine shares with its file formats and
// saved games, laid out like the Windows GUID the data was designed around.

#include <cstdint>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    bool operator==(const GUID&) const = default;
};
