/*
 * Keeps images in system memory as one byte vector per face and level, together with the size
 * arithmetic for plain and block-compressed formats. A fill that covers a whole level is just
 * noted and is written when Data next asks for that level's bytes, so code that touches the
 * storage must settle or drop the note first. Each face also has one dirty box in level-0 pixels,
 * which grows by union until it is cleared. CopyRegionFrom carries such a box through the whole
 * mip chain of two images of the same shape.
 */
#include "platform/gfx9/MemResource.h"

#include <algorithm>
#include <cstring>

namespace gfx9 {

namespace {

struct FormatRow {
    D3DFORMAT format;
    FormatInfo info;
};

// Each entry gives the bytes per block, the block's side in pixels and whether it is a depth
// format. Plain formats count as 1x1 blocks, so the same arithmetic serves them and the 4x4 DXT
// formats.
constexpr FormatRow kFormats[] = {
    {D3DFMT_R8G8B8, {3, 1, false}},   {D3DFMT_A8R8G8B8, {4, 1, false}}, {D3DFMT_X8R8G8B8, {4, 1, false}},
    {D3DFMT_R5G6B5, {2, 1, false}},   {D3DFMT_X1R5G5B5, {2, 1, false}}, {D3DFMT_A1R5G5B5, {2, 1, false}},
    {D3DFMT_A4R4G4B4, {2, 1, false}}, {D3DFMT_R3G3B2, {1, 1, false}},   {D3DFMT_A8, {1, 1, false}},
    {D3DFMT_X4R4G4B4, {2, 1, false}}, {D3DFMT_L8, {1, 1, false}},       {D3DFMT_A8L8, {2, 1, false}},
    {D3DFMT_D24S8, {4, 1, true}},     {D3DFMT_D16, {2, 1, true}},       {D3DFMT_DXT1, {8, 4, false}},
    {D3DFMT_DXT3, {16, 4, false}},    {D3DFMT_DXT5, {16, 4, false}},
};

// The divisor must not be 0, and value + divisor - 1 must fit in 32 bits. CeilDiv(5, 4) is 8 / 4 =
// 2.
uint32_t CeilDiv(uint32_t value, uint32_t divisor) { return (value + divisor - 1) / divisor; }

// The part of a level that a level-0 box covers, widened to whole blocks.
Box LevelBox(const MemImage& image, uint32_t level, const Box& level0) {
    // The cap keeps the shift below the width of the type; shifting a 32-bit value by 32 is
    // undefined.
    const uint32_t scale = 1u << std::min<uint32_t>(level, 31);
    const uint32_t w = image.Width(level), h = image.Height(level), d = image.Depth(level);
    const uint32_t bs = image.Info().blockSize;
    Box box;
    // Near edges round down and far edges round up, so pixels covered in part are included: 3 to 6
    // in level 0 becomes 1 to 3 in level 1.
    box.left = std::min(level0.left / scale, w);
    box.top = std::min(level0.top / scale, h);
    box.front = std::min(level0.front / scale, d);
    box.right = std::min(std::max(CeilDiv(level0.right, scale), box.left + 1), w);
    box.bottom = std::min(std::max(CeilDiv(level0.bottom, scale), box.top + 1), h);
    box.back = std::min(std::max(CeilDiv(level0.back, scale), box.front + 1), d);
    // The right and bottom edges may end up beyond the level's pixel size, since its last block is
    // stored whole: a 2x2 DXT1 level gives 0 to 4. Front and back stay as they are because blocks
    // are one slice deep.
    box.left -= box.left % bs;
    box.top -= box.top % bs;
    box.right = std::min(CeilDiv(box.right, bs) * bs, CeilDiv(w, bs) * bs);
    box.bottom = std::min(CeilDiv(box.bottom, bs) * bs, CeilDiv(h, bs) * bs);
    return box;
}

}  // namespace

// The pointer leads into a constant table and stays valid for the whole run; an unknown format
// gives null.
const FormatInfo* FindFormatInfo(D3DFORMAT format) {
    for (const FormatRow& row : kFormats)
        if (row.format == format) return &row.info;
    return nullptr;
}

// Rows are tight, with no rounding to 4 bytes: 3 pixels of R8G8B8 take 9 bytes, and 5 pixels of
// DXT1 take 2 blocks, 16 bytes.
uint32_t FormatRowPitch(const FormatInfo& info, uint32_t width) {
    return CeilDiv(width, info.blockSize) * info.blockBytes;
}

uint32_t FormatRowCount(const FormatInfo& info, uint32_t height) { return CeilDiv(height, info.blockSize); }

// Counts halvings of the largest side down to 1: 256x64 gives 9 levels, 5x5 gives 3 (5, 2, 1).
// Sizes of zero count as 1.
uint32_t FullMipCount(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Channels are cut to their high bits, not rounded as EncodePixels does: 7 in 5 bits is 0 here and
// 1 there. Formats that are not listed, such as L8, DXT and depth formats, return false with
// `pixel` untouched.
bool EncodeColor(D3DFORMAT format, D3DCOLOR color, uint8_t* pixel) {
    const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    auto put16 = [pixel](uint32_t v) {
        pixel[0] = static_cast<uint8_t>(v);
        pixel[1] = static_cast<uint8_t>(v >> 8);
    };
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        pixel[0] = static_cast<uint8_t>(b);
        pixel[1] = static_cast<uint8_t>(g);
        pixel[2] = static_cast<uint8_t>(r);
        pixel[3] = static_cast<uint8_t>(a);
        return true;
    case D3DFMT_R8G8B8:
        pixel[0] = static_cast<uint8_t>(b);
        pixel[1] = static_cast<uint8_t>(g);
        pixel[2] = static_cast<uint8_t>(r);
        return true;
    case D3DFMT_R5G6B5:
        put16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha is kept, set from 128 upwards; X1R5G5B5 gets it too, in its unused bit.
        put16(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        put16(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        return true;
    case D3DFMT_R3G3B2:
        pixel[0] = static_cast<uint8_t>(((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6));
        return true;
    case D3DFMT_A8:
        pixel[0] = static_cast<uint8_t>(a);
        return true;
    default:
        return false;
    }
}

// Gives the bounding box, gaps included: 0 to 2 joined with 8 to 10 is 0 to 10. Empty boxes are
// sorted out first, as their zero coordinates would drag the near edges to 0.
Box Box::Union(const Box& other) const {
    if (other.Empty()) return *this;
    if (Empty()) return other;
    return Box{std::min(left, other.left),   std::min(top, other.top),       std::min(front, other.front),
               std::max(right, other.right), std::max(bottom, other.bottom), std::max(back, other.back)};
}

// Zero sizes and face counts are raised to 1. A format missing from the table is laid out as 4
// bytes per pixel, so the size arithmetic still works.
MemImage::MemImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   uint32_t faces)
    : format_(format),
      info_(FindFormatInfo(format) ? *FindFormatInfo(format) : FormatInfo{4, 1, false}),
      width_(std::max(width, 1u)),
      height_(std::max(height, 1u)),
      depth_(std::max(depth, 1u)),
      faces_(std::max(faces, 1u)) {
    const uint32_t full = FullMipCount(width_, height_, depth_);
    // Zero asks for the full chain, and a larger count is cut to it, so no level follows the 1x1x1
    // one.
    levels_ = levels == 0 ? full : std::min(levels, full);
    data_.resize(static_cast<std::size_t>(faces_) * levels_);
    // Runs parallel to the level data, indexed by face * levels_ + level; a byte count of 0 means
    // that no fill waits.
    pending_.resize(data_.size());
    for (uint32_t face = 0; face < faces_; ++face)
        for (uint32_t level = 0; level < levels_; ++level) Level(face, level).assign(LevelBytes(level), 0);
    dirty_.resize(faces_);
    MarkAllDirty();
}

uint32_t MemImage::RowPitch(uint32_t level) const { return FormatRowPitch(info_, Width(level)); }

uint32_t MemImage::SlicePitch(uint32_t level) const {
    return RowPitch(level) * FormatRowCount(info_, Height(level));
}

std::size_t MemImage::LevelBytes(uint32_t level) const {
    // Widened before the multiplication, so a deep volume's total is computed in size_t.
    return static_cast<std::size_t>(SlicePitch(level)) * Depth(level);
}

// A pointer from an earlier call does not show a whole-level fill made since; ask again to have it
// written. Discard ends the life of such pointers.
uint8_t* MemImage::Data(uint32_t face, uint32_t level) {
    Settle(face, level);
    return Level(face, level).data();
}

const uint8_t* MemImage::Data(uint32_t face, uint32_t level) const {
    Settle(face, level);
    return Level(face, level).data();
}

// Writes out the waiting fill, if there is one. This also happens under the const Data, so even a
// read can change the stored bytes.
void MemImage::Settle(uint32_t face, uint32_t level) const {
    PendingFill& fill = pending_[face * levels_ + level];
    if (fill.bytes == 0) return;
    const uint32_t bytes = fill.bytes;
    fill.bytes = 0;
    WriteFill(face, level, 0, 0, static_cast<int32_t>(Width(level)), static_cast<int32_t>(Height(level)), fill.pixel,
              bytes);
}

// x and y are pixels and are rounded down to their block. In an 8-wide DXT1 level, (5, 4) gives 1
// * 16 + 1 * 8 = 24.
std::size_t MemImage::Offset(uint32_t level, uint32_t x, uint32_t y, uint32_t z) const {
    return static_cast<std::size_t>(z) * SlicePitch(level) +
           static_cast<std::size_t>(y / info_.blockSize) * RowPitch(level) +
           static_cast<std::size_t>(x / info_.blockSize) * info_.blockBytes;
}

void MemImage::Discard(uint32_t face, uint32_t level, uint8_t fill) {
    // The fresh block is made before the old one is freed, so it cannot
    // come back at the address a caller may still hold.
    std::vector<uint8_t> fresh(LevelBytes(level), fill);
    Level(face, level).swap(fresh);
    // A fill noted before the discard must be forgotten, or the next Data call would write it over
    // the fresh bytes.
    pending_[face * levels_ + level].bytes = 0;
}

// Fills the rectangle in each slice of the level; block-compressed formats are ignored. The
// rectangle is clamped, so -5 to 10 in a level 8 wide becomes 0 to 8, and one wholly outside does
// nothing.
void MemImage::FillRect(uint32_t face, uint32_t level, const RECT& rect, const uint8_t* pixel) {
    if (info_.blockSize != 1) return;
    const int32_t w = static_cast<int32_t>(Width(level)), h = static_cast<int32_t>(Height(level));
    const int32_t left = std::clamp(rect.left, 0, w), right = std::clamp(rect.right, 0, w);
    const int32_t top = std::clamp(rect.top, 0, h), bottom = std::clamp(rect.bottom, 0, h);
    if (left >= right || top >= bottom) return;
    const std::size_t pixelBytes = info_.blockBytes;
    if (left == 0 && top == 0 && right == w && bottom == h && pixelBytes <= sizeof(PendingFill::pixel)) {
        // Whatever waited is covered; the level's bytes are written when next asked for.
        PendingFill& fill = pending_[face * levels_ + level];
        fill.bytes = static_cast<uint32_t>(pixelBytes);
        std::memcpy(fill.pixel, pixel, pixelBytes);
        return;
    }
    // An earlier whole-level fill goes in first; left waiting, it would later cover this
    // rectangle.
    Settle(face, level);
    WriteFill(face, level, left, top, right, bottom, pixel, pixelBytes);
}

void MemImage::WriteFill(uint32_t face, uint32_t level, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const uint8_t* pixel, std::size_t pixelBytes) const {
    // One row is built by doubling copies of the pixel and the others are copied from it.
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * pixelBytes;
    uint8_t* base = Level(face, level).data();
    for (uint32_t z = 0; z < Depth(level); ++z) {
        uint8_t* first = base + Offset(level, static_cast<uint32_t>(left), static_cast<uint32_t>(top), z);
        std::memcpy(first, pixel, pixelBytes);
        // `done` bytes are finished and serve as the source. Five 4-byte pixels grow 4, 8, 16, 20.
        // The count never exceeds `done`, so source and target do not overlap, as memcpy requires.
        for (std::size_t done = pixelBytes; done < rowBytes;) {
            const std::size_t count = std::min(done, rowBytes - done);
            std::memcpy(first + done, first, count);
            done += count;
        }
        for (int32_t y = top + 1; y < bottom; ++y)
            std::memcpy(base + Offset(level, static_cast<uint32_t>(left), static_cast<uint32_t>(y), z), first, rowBytes);
    }
}

void MemImage::MarkAllDirty() {
    for (Box& box : dirty_) box = Box{0, 0, 0, width_, height_, depth_};
}

// There is a single box per face, so after separate changes it may also cover pixels between them
// that did not change.
void MemImage::AddDirty(uint32_t face, const Box& level0Box) {
    Box clipped = level0Box;
    clipped.right = std::min(clipped.right, width_);
    clipped.bottom = std::min(clipped.bottom, height_);
    clipped.back = std::min(clipped.back, depth_);
    dirty_[face] = dirty_[face].Union(clipped);
}

void MemImage::ClearDirty() {
    for (Box& box : dirty_) box = Box{};
}

// Scaling is done in 64 bits so that large levels cannot wrap before the clamp. A 0 to 4 block box
// at level 2 of an 8-wide image scales to 16 and is cut to 8.
Box MemImage::ToLevel0(uint32_t level, const Box& box) const {
    const uint32_t shift = std::min<uint32_t>(level, 31);
    auto up = [shift](uint32_t v, uint32_t limit) {
        const uint64_t scaled = static_cast<uint64_t>(v) << shift;
        return static_cast<uint32_t>(std::min<uint64_t>(scaled, limit));
    };
    return Box{up(box.left, width_), up(box.top, height_),    up(box.front, depth_),
               up(box.right, width_), up(box.bottom, height_), up(box.back, depth_)};
}

bool MemImage::SameShape(const MemImage& other) const {
    return format_ == other.format_ && width_ == other.width_ && height_ == other.height_ &&
           depth_ == other.depth_ && levels_ == other.levels_ && faces_ == other.faces_;
}

// Images of different shape are left alone without a report. With equal shapes one offset is right
// for both sides. Dirty boxes are not changed on either.
void MemImage::CopyRegionFrom(const MemImage& source, uint32_t face, const Box& level0Box) {
    if (!SameShape(source) || level0Box.Empty()) return;
    for (uint32_t level = 0; level < levels_; ++level) {
        const Box box = LevelBox(*this, level, level0Box);
        if (box.Empty()) continue;
        // Both edges lie on block borders, so the difference of their pitches is the row's length:
        // DXT1 from 4 to 12 is 24 - 8 = 16 bytes.
        const std::size_t rowBytes = FormatRowPitch(info_, box.right) - FormatRowPitch(info_, box.left);
        const uint8_t* from = source.Data(face, level);
        // Settles the target's own waiting fill too, which would otherwise be written over the
        // copied region later.
        uint8_t* to = Data(face, level);
        for (uint32_t z = box.front; z < box.back; ++z)
            for (uint32_t y = box.top; y < box.bottom; y += info_.blockSize) {
                const std::size_t at = Offset(level, box.left, y, z);
                std::memcpy(to + at, from + at, rowBytes);
            }
    }
}

// The second vector exists before the first is freed, so the buffer moves to a new address;
// pointers into the old bytes are no longer valid afterwards.
void MemBuffer::Discard(uint8_t fill) {
    std::vector<uint8_t> fresh(data_.size(), fill);
    data_.swap(fresh);
}

}  // namespace gfx9
