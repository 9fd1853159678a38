#pragma once
// Decoding of the block-compressed formats DXT1, DXT3 and DXT5 (BC1 to BC3)
// into 8-bit pixels in the memory order of D3DFMT_A8R8G8B8 (B, G, R, A).
//
// A block covers 4x4 pixels; pixel n of a block is (x, y) = (n % 4, n / 4),
// row 0 at the top. Multi-byte fields are little-endian.
//
//   Colour block, 8 bytes (the whole of a DXT1 block, the second half of a
//   DXT3 or DXT5 block):
//     0  uint16  colour 0, R5G6B5
//     2  uint16  colour 1, R5G6B5
//     4  uint32  a 2-bit palette index per pixel, pixel n in bits 2n..2n+1
//   The palette is colour 0, colour 1 and two more entries:
//     - four-colour mode: 2/3 c0 + 1/3 c1, then 1/3 c0 + 2/3 c1. DXT3 and
//       DXT5 always use it; DXT1 uses it when colour 0 > colour 1 as
//       16-bit numbers;
//     - three-colour mode (DXT1 with colour 0 <= colour 1): (c0 + c1) / 2,
//       then transparent black.
//
//   DXT3 alpha, the first 8 bytes: a 4-bit alpha per pixel, pixel n in bits
//   4n..4n+3 of the 64-bit word.
//
//   DXT5 alpha, the first 8 bytes:
//     0  uint8   alpha 0
//     1  uint8   alpha 1
//     2  48 bits a 3-bit index per pixel, pixel n in bits 3n..3n+2
//   Alpha palette: a0, a1, then six steps between them when a0 > a1
//   ((7 - i) a0 + i a1) / 7 for i = 1..6; otherwise four steps
//   ((5 - i) a0 + i a1) / 5 for i = 1..4, then 0 and 255.
//
// Interpolated values are rounded to the nearest integer; 5- and 6-bit
// channels widen to 8 bits by repeating their high bits.

#include <cstdint>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

// Pixels in one block.
constexpr uint32_t kBcBlockPixels = 16;

// True for DXT1, DXT3 and DXT5.
bool IsBcFormat(D3DFORMAT format);
// Bytes of one block: 8 for DXT1, 16 for DXT3 and DXT5, 0 for other formats.
uint32_t BcBlockBytes(D3DFORMAT format);
// Decodes one block of a BC format into 16 pixels of 4 bytes (B, G, R, A),
// row by row.
void DecodeBcBlock(D3DFORMAT format, const uint8_t* block, uint8_t* bgra);

}  // namespace gfx9
