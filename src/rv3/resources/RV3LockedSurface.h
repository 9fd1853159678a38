#pragma once
// A locked image as the lock operations of dynamic textures and surfaces
// describe it, for the software drawing routines. A plain value that owns
// nothing; it is valid until the matching unlock.

#include <cstdint>

struct RV3LockedSurface {
    uint32_t width = 0;       // pixels per row of the locked region
    uint32_t height = 0;      // rows of the locked region
    int32_t  pitch = 0;       // bytes from one row's start to the next's
    uint32_t format = 0;      // D3DFORMAT of the pixels
    uint8_t* bits = nullptr;  // row 0, pixel 0 of the region
};
