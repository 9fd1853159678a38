#pragma once
// A device context of the launcher's dialog framework: a 32-bit picture in
// memory (A8R8G8B8, in memory blue, green, red, alpha) that a window draws
// into, with the engine's software drawing doing the pixel work. A control
// draws into a canvas of its own size; the dialog copies it to its place.

#include <cstdint>
#include <vector>

#include "rv3/resources/RV3LockedSurface.h"
#include "ui/Messages.h"

namespace ui {

class Canvas {
public:
    Canvas() = default;
    // A width * height picture, every pixel 0 (transparent black).
    Canvas(uint32_t width, uint32_t height) { Resize(width, height); }

    void Resize(uint32_t width, uint32_t height);
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // The pixels as the drawing routines take them.
    RV3LockedSurface Surface();
    RV3LockedSurface Surface() const;
    // 0xAARRGGBB of (x, y); 0 outside.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t argb);
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    std::vector<uint32_t>& Pixels() { return pixels_; }

    // Fills the rectangle (clipped) with an opaque colour.
    void Fill(const Rect& rect, uint32_t argb);

private:
    uint32_t              width_ = 0;
    uint32_t              height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace ui
