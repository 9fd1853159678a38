#pragma once
// A free range of a shared buffer: bytes for vertex buffers, indices for
// index buffers.

#include <cstdint>

struct RV3SharedFreeBlock {
    uint32_t offset = 0;
    uint32_t size = 0;

    bool operator==(const RV3SharedFreeBlock&) const = default;
};
