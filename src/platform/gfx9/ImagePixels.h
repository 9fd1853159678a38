#pragma once
// Conversion between the colour formats the gfx9 layer holds and 8-bit
// pixels in the memory order of D3DFMT_A8R8G8B8 (B, G, R, A): the common
// ground on which images change format, size or file type.
//
// Narrow channels widen by repeating their high bits (5 bits: v << 3 | v >> 2);
// wide channels narrow by rounding. Formats without alpha read as opaque;
// formats without colour (A8) read as black; luminance (L8, A8L8) reads into
// all three colour channels and is written as the Rec. 601 weighted sum.

#include <cstdint>

#include "platform/gfx9/Gfx9Types.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/MemResource.h"

namespace gfx9 {

// True for the formats below, block-compressed ones included; false for
// depth formats and formats the layer does not hold.
bool CanConvertPixels(D3DFORMAT format);
// True when the format keeps an alpha channel.
bool FormatHasAlpha(D3DFORMAT format);

// Decodes a width x height region into tight B, G, R, A pixels. `source`
// is the region's first row (of pixels, or of 4x4 blocks for DXT formats,
// whose region then starts on a block), rows `pitch` bytes apart.
void DecodePixels(D3DFORMAT format, const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* bgra);
// Encodes tight B, G, R, A pixels into a region laid out as above. Blocks
// that the region covers only in part are filled out with the region's
// edge pixels, so the region must start on a block.
void EncodePixels(D3DFORMAT format, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* dest,
                  uint32_t pitch);

// One level of one face of an image as B, G, R, A pixels, at most
// `maxSlices` slices deep (the image's format must be convertible).
ImageBgra DecodeLevel(const MemImage& image, uint32_t face, uint32_t level, uint32_t maxSlices);
// Writes pixels of the level's size (and at most its depth) into one level
// of one face of an image, in the image's format.
void EncodeLevel(const ImageBgra& pixels, MemImage& image, uint32_t face, uint32_t level);

}  // namespace gfx9
