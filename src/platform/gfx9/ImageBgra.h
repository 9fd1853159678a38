#pragma once
// A working image of 8-bit pixels in the memory order of D3DFMT_A8R8G8B8
// (B, G, R, A): rows top to bottom with no padding, slices of a volume one
// after another. Images are resized and mip levels made in this form.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

// How an image is brought to another size.
enum class ImageFilter {
    None,    // no scaling: copied to the top-left corner, the rest transparent black
    Point,   // nearest source pixel
    Linear,  // triangle (bilinear) filter
    Box,     // box filter
};

class ImageBgra {
public:
    // A transparent black image; throws std::bad_alloc when its size cannot be held.
    ImageBgra(uint32_t width, uint32_t height, uint32_t depth = 1);

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Depth() const { return depth_; }
    // Bytes of one row and of one slice.
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t SliceBytes() const { return RowBytes() * height_; }
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    // First byte of slice z.
    uint8_t* Slice(uint32_t z) { return pixels_.data() + SliceBytes() * z; }
    const uint8_t* Slice(uint32_t z) const { return pixels_.data() + SliceBytes() * z; }
    // The pixel (x, y, z) as a colour word (alpha in the top byte).
    D3DCOLOR At(uint32_t x, uint32_t y, uint32_t z = 0) const;

    // A copy at another size. Slices are resized one by one; a change of
    // depth takes the nearest source slice.
    ImageBgra Resized(uint32_t width, uint32_t height, uint32_t depth, ImageFilter filter) const;
    // The next mip level: each side halved (never below 1), each pixel the
    // mean of the up to 2x2x2 pixels it covers, or the first of them with
    // the point filter.
    ImageBgra HalfSize(bool point) const;
    // Pixels whose colour word equals `key` become transparent black.
    void ApplyColorKey(D3DCOLOR key);

private:
    uint32_t width_, height_, depth_;
    std::vector<uint8_t> pixels_;
};

}  // namespace gfx9
