#pragma once
// Encoding of 4x4 pixel blocks into DXT1, DXT3 and DXT5 (the layouts are
// described in BcDecoder.h). Used where a block-compressed texture must be
// made at a size or with mip levels its file does not hold.

#include <cstdint>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

// Encodes 16 pixels of 4 bytes (B, G, R, A), row by row, into one block of
// DXT1, DXT3 or DXT5. A DXT1 block with any pixel whose alpha is below 128
// uses three-colour mode, those pixels becoming transparent black.
void EncodeBcBlock(D3DFORMAT format, const uint8_t* bgra, uint8_t* block);

}  // namespace gfx9
