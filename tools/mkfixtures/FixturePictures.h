#pragma once
// The pictures the image fixtures hold. Each is simple enough that a test
// can say what any pixel must be, and lopsided enough that a flip, a swap
// of channels or of faces shows.

#include <cstdint>

#include "platform/gfx9/ImageBgra.h"

namespace mkfixtures {

// Four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right; alpha 255 except 128 in the white quadrant; a black square
// over x in [w/8, w/4), y in [h/8, h/4).
gfx9::ImageBgra Quadrants(uint32_t width, uint32_t height);
// One colour per 4x4 block, the blocks numbered row by row taking
// kFaceColours in turn: block compression keeps every pixel exactly.
gfx9::ImageBgra BlockColours(uint32_t width, uint32_t height);
// Grey rising from 0 at the left by 16 per column (width 16 reaches 240).
gfx9::ImageBgra GreyRamp(uint32_t width, uint32_t height);
// One colour everywhere (alpha in the top byte of the word).
gfx9::ImageBgra Solid(uint32_t width, uint32_t height, uint32_t depth, gfx9::D3DCOLOR colour);
// Colours of the six cube faces (+X, -X, +Y, -Y, +Z, -Z) and of the slices
// of the volume fixture, in order.
extern const gfx9::D3DCOLOR kFaceColours[6];
extern const gfx9::D3DCOLOR kSliceColours[4];

}  // namespace mkfixtures
