#pragma once
// What gfxdemo's off-screen pictures share: an OpenGL device without a
// window and the pixels of its back buffer.

#include <memory>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfxdemo {

// A device of that size with a depth buffer, or none.
gfx9::Ref<gfx9::Device> MakeOffscreenDevice(gfx9::Direct3D& d3d, unsigned width, unsigned height);
// What the device's back buffer holds, or null when it cannot be read.
std::unique_ptr<gfx9::ImageBgra> BackBufferPixels(gfx9::Device& device);

}  // namespace gfxdemo
