/*
 * Keeps a picture as one array of rows, top row first and without padding, and gives pixel access
 * that tolerates co-ordinates outside it. Surface lends the same memory to the drawing routines,
 * so it must be taken again after a Resize.
 */
#include "ui/Canvas.h"

#include <algorithm>

#include "platform/gfx9/Gfx9Types.h"

namespace ui {

void Canvas::Resize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    // Clears every pixel even when the size stays the same, so a canvas can be reused without
    // traces of its last picture.
    pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
}

RV3LockedSurface Canvas::Surface() {
    RV3LockedSurface surface;
    surface.width = width_;
    surface.height = height_;
    surface.pitch = static_cast<int32_t>(width_ * 4);
    surface.format = gfx9::D3DFMT_A8R8G8B8;
    surface.bits = pixels_.empty() ? nullptr : reinterpret_cast<uint8_t*>(pixels_.data());
    return surface;
}

RV3LockedSurface Canvas::Surface() const { return const_cast<Canvas*>(this)->Surface(); }

uint32_t Canvas::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(width_) || y >= static_cast<int32_t>(height_)) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
}

void Canvas::SetPixel(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(width_) || y >= static_cast<int32_t>(height_)) return;
    pixels_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] = argb;
}

// Right and bottom are exclusive: on a canvas 16 wide, {-5, 0, 20, 10} fills columns 0 to 15.
void Canvas::Fill(const Rect& rect, uint32_t argb) {
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = std::min(rect.right, static_cast<int32_t>(width_));
    const int32_t bottom = std::min(rect.bottom, static_cast<int32_t>(height_));
    for (int32_t y = top; y < bottom; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left, std::max(0, right - left), argb);
}

}  // namespace ui
