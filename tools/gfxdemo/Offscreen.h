#pragma once
// What gfxdemo's pictures share: an OpenGL device without a window, the
// pixels of its back buffer, writing a picture out, and a scratch folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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
// Writes the bytes as the file at path, creating its folder when missing; a
// reader never sees half a picture: the bytes replace the file whole.
bool WritePicture(const std::string& path, const std::vector<uint8_t>& bytes);

// A folder of the run, removed however the run ends.
struct ScratchFolder {
    std::filesystem::path path;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace gfxdemo
