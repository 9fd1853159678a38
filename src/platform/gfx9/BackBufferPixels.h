#pragma once
// What a device's back buffer holds: the last frame drawn, which a headless
// program and the demo write out as pictures.

#include <memory>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/ImageBgra.h"

namespace gfx9 {

// The back buffer's pixels, or null when it cannot be read.
std::unique_ptr<ImageBgra> ReadBackBufferPixels(Device& device);

}  // namespace gfx9
