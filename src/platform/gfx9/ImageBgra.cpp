#include "platform/gfx9/ImageBgra.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// stb's resizer checks its own sums with asserts, and some fail for sizes it
// otherwise handles (21 rows made 16 trips one); an assert ends the program.
// Its code is compiled here, private to this file, with those checks raising
// instead, so a resize it gives up on can be done another way. The one block
// it allocates per resize is kept track of, so that giving up frees it.
struct ResizeAbandoned {};

struct ResizeMemory {
    void* block = nullptr;
};

void* ResizeAllocate(std::size_t size, void* context) {
    auto* memory = static_cast<ResizeMemory*>(context);
    memory->block = std::malloc(size);
    return memory->block;
}

void ResizeFree(void* block, void* context) {
    std::free(block);
    static_cast<ResizeMemory*>(context)->block = nullptr;
}

}  // namespace

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#define STBIR_ASSERT(condition) ((condition) ? (void)0 : throw ResizeAbandoned{})
#define STBIR_MALLOC(size, context) ResizeAllocate(size, context)
#define STBIR_FREE(block, context) ResizeFree(block, context)
#include <stb_image_resize.h>

namespace gfx9 {

namespace {

// Sides above this are refused outright: stb's resizer counts in int, and
// no texture the layer can make comes near it.
constexpr uint32_t kMaxSide = 1u << 16;
// Images above this many bytes are refused as out of memory.
constexpr uint64_t kMaxBytes = uint64_t{1} << 32;

std::size_t CheckedBytes(uint32_t width, uint32_t height, uint32_t depth) {
    if (width > kMaxSide || height > kMaxSide || depth > kMaxSide) throw std::bad_alloc();
    const uint64_t bytes = uint64_t{width} * height * depth * 4;
    if (bytes > kMaxBytes || bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    return static_cast<std::size_t>(bytes);
}

// The source index whose centre is nearest the centre of target index i.
uint32_t NearestIndex(uint32_t i, uint32_t target, uint32_t source) {
    return static_cast<uint32_t>(std::min<uint64_t>((uint64_t{2} * i + 1) * source / (uint64_t{2} * target), source - 1));
}

void CopyCorner(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* dest, uint32_t dw, uint32_t dh) {
    const uint32_t w = std::min(sw, dw), h = std::min(sh, dh);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(dest + static_cast<std::size_t>(y) * dw * 4, source + static_cast<std::size_t>(y) * sw * 4, w * 4);
}

void PointSample(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* dest, uint32_t dw, uint32_t dh) {
    for (uint32_t y = 0; y < dh; ++y) {
        const uint8_t* row = source + static_cast<std::size_t>(NearestIndex(y, dh, sh)) * sw * 4;
        for (uint32_t x = 0; x < dw; ++x)
            std::memcpy(dest + (static_cast<std::size_t>(y) * dw + x) * 4, row + NearestIndex(x, dw, sw) * 4, 4);
    }
}

void Filtered(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* dest, uint32_t dw, uint32_t dh,
              stbir_filter filter) {
    // Channels are filtered independently, as the D3DX filters do: colour
    // under transparent pixels keeps its value instead of being weighted away.
    ResizeMemory memory;
    try {
        stbir_resize_uint8_generic(source, static_cast<int>(sw), static_cast<int>(sh), static_cast<int>(sw * 4), dest,
                                   static_cast<int>(dw), static_cast<int>(dh), static_cast<int>(dw * 4), 4,
                                   STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter, STBIR_COLORSPACE_LINEAR,
                                   &memory);
    } catch (const ResizeAbandoned&) {
        std::free(memory.block);
        PointSample(source, sw, sh, dest, dw, dh);
    }
}

}  // namespace

ImageBgra::ImageBgra(uint32_t width, uint32_t height, uint32_t depth)
    : width_(std::max(width, 1u)), height_(std::max(height, 1u)), depth_(std::max(depth, 1u)) {
    pixels_.assign(CheckedBytes(width_, height_, depth_), 0);
}

D3DCOLOR ImageBgra::At(uint32_t x, uint32_t y, uint32_t z) const {
    const uint8_t* px = Slice(z) + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return D3DCOLOR_ARGB(px[3], px[2], px[1], px[0]);
}

ImageBgra ImageBgra::Resized(uint32_t width, uint32_t height, uint32_t depth, ImageFilter filter) const {
    ImageBgra out(width, height, depth);
    for (uint32_t z = 0; z < out.depth_; ++z) {
        const uint32_t sourceZ = filter == ImageFilter::None ? z : NearestIndex(z, out.depth_, depth_);
        if (sourceZ >= depth_) continue;
        const uint8_t* from = Slice(sourceZ);
        uint8_t* to = out.Slice(z);
        if (width_ == out.width_ && height_ == out.height_) {
            std::memcpy(to, from, SliceBytes());
            continue;
        }
        switch (filter) {
        case ImageFilter::None:
            CopyCorner(from, width_, height_, to, out.width_, out.height_);
            break;
        case ImageFilter::Point:
            PointSample(from, width_, height_, to, out.width_, out.height_);
            break;
        case ImageFilter::Linear:
            Filtered(from, width_, height_, to, out.width_, out.height_, STBIR_FILTER_TRIANGLE);
            break;
        case ImageFilter::Box:
            Filtered(from, width_, height_, to, out.width_, out.height_, STBIR_FILTER_BOX);
            break;
        }
    }
    return out;
}

ImageBgra ImageBgra::HalfSize(bool point) const {
    ImageBgra out(std::max(width_ / 2, 1u), std::max(height_ / 2, 1u), std::max(depth_ / 2, 1u));
    // A side that does not shrink (already 1) takes one pixel along it.
    const uint32_t spanX = width_ > 1 && !point ? 2 : 1;
    const uint32_t spanY = height_ > 1 && !point ? 2 : 1;
    const uint32_t spanZ = depth_ > 1 && !point ? 2 : 1;
    const uint32_t count = spanX * spanY * spanZ;
    for (uint32_t z = 0; z < out.depth_; ++z)
        for (uint32_t y = 0; y < out.height_; ++y)
            for (uint32_t x = 0; x < out.width_; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (uint32_t dz = 0; dz < spanZ; ++dz)
                    for (uint32_t dy = 0; dy < spanY; ++dy)
                        for (uint32_t dx = 0; dx < spanX; ++dx) {
                            const uint32_t sx = std::min(x * 2 + dx, width_ - 1);
                            const uint32_t sy = std::min(y * 2 + dy, height_ - 1);
                            const uint32_t sz = std::min(z * 2 + dz, depth_ - 1);
                            const uint8_t* px = Slice(sz) + (static_cast<std::size_t>(sy) * width_ + sx) * 4;
                            for (uint32_t c = 0; c < 4; ++c) sum[c] += px[c];
                        }
                uint8_t* to = out.Slice(z) + (static_cast<std::size_t>(y) * out.width_ + x) * 4;
                for (uint32_t c = 0; c < 4; ++c) to[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
            }
    return out;
}

void ImageBgra::ApplyColorKey(D3DCOLOR key) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        const uint8_t* px = &pixels_[i];
        if (D3DCOLOR_ARGB(px[3], px[2], px[1], px[0]) == key) std::memset(&pixels_[i], 0, 4);
    }
}

}  // namespace gfx9
