#pragma once
// What gfxdemo's pictures share: an OpenGL device without a window, the
// pixels of its back buffer, writing a picture out, and a scratch folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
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

// A folder of the run, removed however the run ends. Its name holds the process ID, which the
// system hands out again: what a killed run of the same ID left there is removed first, so that
// no file of it is taken for this run's (or keeps this run's from being written).
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(std::filesystem::path folder) : path(std::move(folder)) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace gfxdemo
