#pragma once
// One vertex of the strategy map's coloured geometry (the object layer's
// icons, the trade routes' prepared quads and the control mesh): position,
// packed ARGB colour and one texture pair, 24 bytes in vertex format 0x142.

#include <cstdint>

struct KVMapObjectVertex {
    float    x;
    float    y;
    float    z;
    uint32_t colour;
    float    u;
    float    v;
};
static_assert(sizeof(KVMapObjectVertex) == 24);
