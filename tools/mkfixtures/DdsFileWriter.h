#pragma once
// Writes .dds files in the layout DdsReader (src/platform/gfx9/DdsReader.h)
// describes: the 128-byte header, then every face and level of an image.
// Only the formats that reader takes can be written.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx9/MemResource.h"

namespace mkfixtures {

enum class DdsKind { Texture, Cube, Volume };

// The whole file for `image`; empty when its format has no DDS layout here.
std::vector<uint8_t> EncodeDds(const gfx9::MemImage& image, DdsKind kind);

}  // namespace mkfixtures
