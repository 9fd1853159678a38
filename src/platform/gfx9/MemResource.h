#pragma once
// The CPU copy every gfx9 resource keeps, whatever the backend: MemImage for
// surfaces and textures (levels, cube faces or volume slices, each with a
// tight pitch) and MemBuffer for vertex and index buffers. The null backend
// uses nothing else; the real one mirrors it into its own objects. Also the
// size facts of the pixel formats the layer can hold.
//
// Layout of one level of one face: rows top to bottom, each row RowPitch
// bytes with no padding; compressed (DXT) formats store rows of 4x4 blocks,
// 8 bytes (DXT1) or 16 bytes (DXT3, DXT5) per block, so a level of width w
// has ceil(w / 4) blocks per row and ceil(h / 4) block rows. Volume slices
// follow each other, SlicePitch bytes apart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

struct FormatInfo {
    uint32_t blockBytes;  // bytes of one pixel, or of one block
    uint32_t blockSize;   // 1 for pixel formats, 4 for block-compressed ones
    bool depth;           // a depth-stencil format
};

// Size facts of a format, or null for one the layer cannot hold.
const FormatInfo* FindFormatInfo(D3DFORMAT format);
// Bytes of one row (of pixels or of blocks) of a level `width` wide.
uint32_t FormatRowPitch(const FormatInfo& info, uint32_t width);
// Rows (of pixels or of blocks) of a level `height` high.
uint32_t FormatRowCount(const FormatInfo& info, uint32_t height);
// Levels of a full mip chain of that size, down to 1x1x1.
uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth = 1);
// One side of a mip level: the level-0 side halved per level, at least 1.
inline uint32_t MipExtent(uint32_t extent, uint32_t level) {
    const uint32_t v = level < 32 ? extent >> level : 0;
    return v ? v : 1;
}
// Writes a colour in a format's memory layout (bytes of one pixel); false for
// formats without a plain colour layout (compressed, depth, unknown).
bool EncodeColor(D3DFORMAT format, D3DCOLOR color, uint8_t* pixel);

// A box in level-0 pixels; right, bottom and back are exclusive.
struct Box {
    uint32_t left = 0, top = 0, front = 0;
    uint32_t right = 0, bottom = 0, back = 0;

    bool Empty() const { return left >= right || top >= bottom || front >= back; }
    // The smallest box holding both (an empty side yields the other).
    Box Union(const Box& other) const;
};

class MemImage {
public:
    // A 2D image (depth 1, one face), a cube (6 faces) or a volume (depth > 1);
    // levels 0 means the full chain. The format must be one FindFormatInfo knows.
    MemImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t faces);

    D3DFORMAT Format() const { return format_; }
    const FormatInfo& Info() const { return info_; }
    uint32_t Levels() const { return levels_; }
    uint32_t Faces() const { return faces_; }
    uint32_t Width(uint32_t level = 0) const { return MipExtent(width_, level); }
    uint32_t Height(uint32_t level = 0) const { return MipExtent(height_, level); }
    uint32_t Depth(uint32_t level = 0) const { return MipExtent(depth_, level); }
    uint32_t RowPitch(uint32_t level) const;
    uint32_t SlicePitch(uint32_t level) const;
    std::size_t LevelBytes(uint32_t level) const;

    // First byte of a level of a face. A fill of the whole level that nobody
    // has looked at yet is written here first (see FillRect).
    uint8_t* Data(uint32_t face, uint32_t level);
    const uint8_t* Data(uint32_t face, uint32_t level) const;
    // Byte offset of pixel (x, y, z) in a level; for block formats x and y
    // are rounded down to their block.
    std::size_t Offset(uint32_t level, uint32_t x, uint32_t y, uint32_t z) const;

    // Gives the level new memory filled with `fill`, so that what a caller
    // kept from an earlier lock is neither reused nor seen again.
    void Discard(uint32_t face, uint32_t level, uint8_t fill = 0xCD);
    // Fills a rectangle of a level with one pixel value (pixel formats only).
    // A fill of the whole level is only noted: it is written when the level's
    // bytes are next asked for, so a target cleared every frame and never
    // read back (a shadow map on the null device) costs no memory traffic.
    void FillRect(uint32_t face, uint32_t level, const RECT& rect, const uint8_t* pixel);
    // True while a whole-level fill of that level waits to be written.
    bool HasPendingFill(uint32_t face, uint32_t level) const { return pending_[face * levels_ + level].bytes != 0; }

    // Dirty regions, one per face, in level-0 pixels, as Direct3D 9 keeps
    // them for UpdateTexture.
    void MarkAllDirty();
    void AddDirty(uint32_t face, const Box& level0Box);
    bool IsDirty(uint32_t face) const { return !dirty_[face].Empty(); }
    const Box& Dirty(uint32_t face) const { return dirty_[face]; }
    void ClearDirty();
    // The level-0 box that a box of `level` covers.
    Box ToLevel0(uint32_t level, const Box& box) const;

    // True when `other` has the same format, sizes, levels and faces.
    bool SameShape(const MemImage& other) const;
    // Copies, for every face and level, the part of `source` (same shape)
    // under that face's level-0 box.
    void CopyRegionFrom(const MemImage& source, uint32_t face, const Box& level0Box);

private:
    // The pixel a whole level is to be filled with; no bytes: none waits.
    struct PendingFill {
        uint32_t bytes = 0;
        uint8_t  pixel[16] = {};
    };

    std::vector<uint8_t>& Level(uint32_t face, uint32_t level) const { return data_[face * levels_ + level]; }
    // Writes the level's waiting fill, if any.
    void Settle(uint32_t face, uint32_t level) const;
    // Writes the pixel over the rectangle (already clipped to the level) of every slice.
    void WriteFill(uint32_t face, uint32_t level, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const uint8_t* pixel, std::size_t pixelBytes) const;

    D3DFORMAT format_;
    FormatInfo info_;
    uint32_t width_, height_, depth_;
    uint32_t levels_;
    uint32_t faces_;
    // Mutable: reading a level through the const accessor writes its waiting fill first.
    mutable std::vector<std::vector<uint8_t>> data_;  // face-major, then level
    mutable std::vector<PendingFill> pending_;        // face-major, then level
    std::vector<Box> dirty_;                  // one per face
};

class MemBuffer {
public:
    explicit MemBuffer(uint32_t size) : data_(size, 0) {}

    uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
    uint8_t* Data() { return data_.data(); }
    const uint8_t* Data() const { return data_.data(); }
    // Gives the buffer new memory filled with `fill` (see MemImage::Discard).
    void Discard(uint8_t fill = 0xCD);

private:
    std::vector<uint8_t> data_;
};

}  // namespace gfx9
