#pragma once
// What gfxdemo's off-screen pictures share: an OpenGL device without a
// window and the pixels of its back buffer.

#include <memory>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"

class RV3Display;

namespace gfxdemo {

// Starts the display and gives it a device of that size with a depth buffer,
// which the display holds. Null, with the reason on standard error, when
// either cannot be had.
gfx9::Device* AttachOffscreenDevice(RV3Display& display, unsigned width, unsigned height);
// What the device's back buffer holds, or null when it cannot be read.
std::unique_ptr<gfx9::ImageBgra> BackBufferPixels(gfx9::Device& device);

}  // namespace gfxdemo
