#pragma once
// PNG encoding (through stb_image_write) of images held as B, G, R, A
// pixels; PNG stores R, G, B(, A), rows top to bottom.

#include <cstdint>
#include <vector>

#include "platform/gfx9/ImageBgra.h"

namespace gfx9 {

// The bytes of a PNG file holding the first slice of `image`: RGBA when
// `keepAlpha`, otherwise RGB. Empty when encoding fails.
std::vector<uint8_t> WritePng(const ImageBgra& image, bool keepAlpha);

}  // namespace gfx9
