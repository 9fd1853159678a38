/*
 * Reads DDS files in two steps: ReadDdsInfo checks the header and works out format, shape, level
 * count and faces, and ReadDdsPixels then copies the pixel bytes into a MemImage. The second step
 * relies on the first having accepted the same bytes, since the check that all levels are present
 * is made there. Header fields are picked out by byte offset, and the pixel format is found by
 * matching a FourCC or the bit masks against tables. Refusals go through RefuseImageFile with a
 * text giving the reason, and the caller's DdsInfo is written only on success.
 */
#include "platform/gfx9/DdsReader.h"

#include <cstring>
#include <string>
#include <utility>

namespace gfx9 {

namespace {

constexpr uint32_t kMagic = MAKEFOURCC('D', 'D', 'S', ' ');
// 4 bytes of magic plus the 124-byte header; the pixels start right after.
constexpr std::size_t kHeaderBytes = 128;  // magic and header
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Header fields, as offsets from the start of the file.
constexpr std::size_t kOffHeaderSize = 4;
// These count the 4 magic bytes, so each is 4 more than the field's place within the header
// structure itself.
constexpr std::size_t kOffHeight = 12;
constexpr std::size_t kOffWidth = 16;
constexpr std::size_t kOffDepth = 24;
constexpr std::size_t kOffMipCount = 28;
constexpr std::size_t kOffPfSize = 76;
constexpr std::size_t kOffPfFlags = 80;
constexpr std::size_t kOffFourCC = 84;
constexpr std::size_t kOffBitCount = 88;
constexpr std::size_t kOffRedMask = 92;
constexpr std::size_t kOffGreenMask = 96;
constexpr std::size_t kOffBlueMask = 100;
constexpr std::size_t kOffAlphaMask = 104;
constexpr std::size_t kOffCaps2 = 112;

constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;

constexpr uint32_t kCaps2Cube = 0x200;
// Six neighbouring bits, one for each face, from 0x400 up to 0x8000.
constexpr uint32_t kCaps2CubeFaces = 0xFC00;
constexpr uint32_t kCaps2FirstFace = 0x400;
constexpr uint32_t kCaps2Volume = 0x200000;

constexpr uint32_t kCubeFaces = 6;
// Larger sides are refused: no device takes them, and the size arithmetic
// below stays far from overflow.
constexpr uint32_t kMaxSide = 1u << 16;

struct FourCCRow {
    uint32_t fourCC;
    D3DFORMAT format;
};

// A FourCC that is not in this table makes the format unknown, and the file is refused.
constexpr FourCCRow kFourCCs[] = {
    {MAKEFOURCC('D', 'X', 'T', '1'), D3DFMT_DXT1},
    {MAKEFOURCC('D', 'X', 'T', '3'), D3DFMT_DXT3},
    {MAKEFOURCC('D', 'X', 'T', '5'), D3DFMT_DXT5},
};

// An uncompressed layout: the pixel-format flag that names its kind, bits
// per pixel and the four masks (alpha counted only where the file says it
// has alpha).
struct MaskRow {
    uint32_t kind;
    uint32_t bits;
    uint32_t red, green, blue, alpha;
    D3DFORMAT format;
};

// Kind, bit count and masks must all agree, so a layout with red and blue swapped matches no row.
// Pairs such as A8R8G8B8 and X8R8G8B8 differ in the alpha mask alone. A new row also needs a
// format that FindFormatInfo knows, or ReadDdsInfo still refuses it.
constexpr MaskRow kMasks[] = {
    {kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {kPfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {kPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {kPfRgb, 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {kPfRgb, 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {kPfRgb, 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
    {kPfLuminance, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {kPfLuminance, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {kPfAlpha, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
};

// Puts the little-endian value together byte by byte, so neither the host's byte order nor the
// alignment of data matters. The caller must make sure that 4 bytes exist at offset.
uint32_t Read32(const uint8_t* data, std::size_t offset) {
    const uint8_t* p = data + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

D3DFORMAT PixelFormat(const uint8_t* data) {
    const uint32_t flags = Read32(data, kOffPfFlags);
    // The FourCC flag takes precedence: once it is set, the bit count and masks are not looked at.
    if (flags & kPfFourCC) {
        const uint32_t fourCC = Read32(data, kOffFourCC);
        for (const FourCCRow& row : kFourCCs)
            if (row.fourCC == fourCC) return row.format;
        return D3DFMT_UNKNOWN;
    }
    // If a file sets more than one of these kind flags, the combined value equals no row's kind
    // and the format is unknown.
    const uint32_t kind = flags & (kPfRgb | kPfLuminance | kPfAlpha);
    const uint32_t bits = Read32(data, kOffBitCount);
    const uint32_t red = Read32(data, kOffRedMask), green = Read32(data, kOffGreenMask);
    const uint32_t blue = Read32(data, kOffBlueMask);
    // The alpha mask counts only when a flag vouches for it. A 32-bit file with mask 0xFF000000
    // but neither alpha flag is read as X8R8G8B8.
    const uint32_t alpha = flags & (kPfAlphaPixels | kPfAlpha) ? Read32(data, kOffAlphaMask) : 0;
    for (const MaskRow& row : kMasks) {
        // Colour masks mean nothing in an alpha-only layout.
        const bool colourMatches = row.kind == kPfAlpha || (row.red == red && row.green == green && row.blue == blue);
        if (row.kind == kind && row.bits == bits && colourMatches && row.alpha == alpha) return row.format;
    }
    return D3DFMT_UNKNOWN;
}

// Bytes of one level of one face, in 64 bits.
uint64_t LevelBytes(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t depth) {
    // Sides are rounded up to whole blocks, so small mip levels still take a full one. A 10x10
    // DXT1 level has (10 + 3) / 4 = 3 blocks each way at 8 bytes: a row pitch of 24 and 72 bytes
    // in all. A 1x1 level takes 8.
    const uint64_t rowPitch = uint64_t{(width + info.blockSize - 1) / info.blockSize} * info.blockBytes;
    const uint64_t rows = (height + info.blockSize - 1) / info.blockSize;
    return rowPitch * rows * depth;
}

std::string SizeText(uint32_t width, uint32_t height, uint32_t depth) {
    return std::to_string(width) + "x" + std::to_string(height) + (depth > 1 ? "x" + std::to_string(depth) : "");
}

uint32_t CountBits(uint32_t v) {
    uint32_t n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per bit: 0x3F gives 6.
    for (; v; v &= v - 1) ++n;
    return n;
}

}  // namespace

bool LooksLikeDds(const uint8_t* data, std::size_t size) {
    // The size is tested before the read, so shorter or null input simply answers false.
    return data && size >= 4 && Read32(data, 0) == kMagic;
}

HRESULT ReadDdsInfo(const uint8_t* data, std::size_t size, DdsInfo* info, std::string* why) {
    if (!data || !info) return D3DERR_INVALIDCALL;
    if (!LooksLikeDds(data, size)) return RefuseImageFile(why, "the file does not begin with \"DDS \"");
    // From here on all header offsets can be read without further size checks, and size -
    // kHeaderBytes can't wrap below zero.
    if (size < kHeaderBytes)
        return RefuseImageFile(why, "the file holds " + std::to_string(size) + " bytes, less than a DDS header");
    if (Read32(data, kOffHeaderSize) != kHeaderSize || Read32(data, kOffPfSize) != kPixelFormatSize)
        return RefuseImageFile(why, "the header does not give the sizes 124 and 32 of a DDS header and its pixel format");

    // Filled in privately and copied out at the end. For a plain 2D file, depth, faces and
    // faceMask keep the values DdsInfo starts with.
    DdsInfo out;
    out.format = PixelFormat(data);
    const FormatInfo* format = FindFormatInfo(out.format);
    if (out.format == D3DFMT_UNKNOWN || !format)
        return RefuseImageFile(why, "the pixel format is not DXT1, DXT3, DXT5 or one of the uncompressed layouts read here");

    out.width = Read32(data, kOffWidth);
    out.height = Read32(data, kOffHeight);
    const uint32_t caps2 = Read32(data, kOffCaps2);
    const bool cube = caps2 & kCaps2Cube;
    const bool volume = caps2 & kCaps2Volume;
    if (cube && volume) return RefuseImageFile(why, "the file says it is both a cube map and a volume");
    if (volume) {
        out.type = D3DRTYPE_VOLUMETEXTURE;
        // The depth field is read only for volumes, and a 0 there counts as one slice.
        out.depth = Read32(data, kOffDepth) ? Read32(data, kOffDepth) : 1;
    } else if (cube) {
        out.type = D3DRTYPE_CUBETEXTURE;
        out.faces = kCubeFaces;
        // Dividing by the first face's bit moves the six flags down to bits 0 to 5: 0xFC00 becomes
        // 0x3F, and 0x0C00 becomes 3, the first two faces.
        out.faceMask = (caps2 & kCaps2CubeFaces) / kCaps2FirstFace;
        if (out.faceMask == 0) return RefuseImageFile(why, "the cube map holds no face");
        if (out.width != out.height)
            return RefuseImageFile(why, "the cube map's faces are " + SizeText(out.width, out.height, 1) + ", not square");
    }
    // Must come before the level and byte counts below, which rely on sides between 1 and 65536.
    if (out.width == 0 || out.height == 0 || out.width > kMaxSide || out.height > kMaxSide || out.depth > kMaxSide)
        return RefuseImageFile(why, "the size " + SizeText(out.width, out.height, out.depth) +
                               " has a side of 0 or more than " + std::to_string(kMaxSide));

    const uint32_t levels = Read32(data, kOffMipCount);
    // A mip count of 0 means that the file has just its main level.
    out.levels = levels ? levels : 1;
    const uint32_t fullChain = FullMipCount(out.width, out.height, out.depth);
    if (out.levels > fullChain)
        return RefuseImageFile(why, std::to_string(out.levels) + " mip levels, more than the " + std::to_string(fullChain) +
                               " of a " + SizeText(out.width, out.height, out.depth) + " image");

    // Sums one face's levels. At most 17 levels, each held under 4 GB, and six faces stay far
    // inside 64 bits.
    uint64_t faceBytes = 0;
    for (uint32_t level = 0; level < out.levels; ++level) {
        const uint64_t bytes = LevelBytes(*format, MipExtent(out.width, level), MipExtent(out.height, level),
                                          MipExtent(out.depth, level));
        if (bytes > UINT32_MAX) return RefuseImageFile(why, "a level holds more than 4 GB");
        faceBytes += bytes;
    }
    // Only faces that are present take up space in the file, so the mask is counted here instead
    // of using out.faces.
    const uint64_t needed = faceBytes * CountBits(out.faceMask);
    // Too few bytes is an error, but extra bytes after the last level are accepted and ignored.
    if (needed > size - kHeaderBytes)
        return RefuseImageFile(why, "the pixels end early: " + std::to_string(size - kHeaderBytes) + " bytes of the " +
                               std::to_string(needed) + " that every level needs");

    *info = out;
    return D3D_OK;
}

MemImage ReadDdsPixels(const uint8_t* data, std::size_t size, const DdsInfo& info) {
    // Room is made for all of a cube's faces, including those the file leaves out.
    MemImage image(info.format, info.width, info.height, info.depth, info.levels, info.faces);
    std::size_t at = kHeaderBytes;
    for (uint32_t face = 0; face < info.faces; ++face) {
        // An absent face takes no file bytes, so at stays where it is. With faces 0 and 2 present,
        // face 2's data follows face 0's last level directly, and face 1 keeps what MemImage gave
        // it.
        if (!(info.faceMask & (1u << face))) continue;
        for (uint32_t level = 0; level < info.levels; ++level) {
            // The file holds each face's levels back to back, largest first, with no padding, so
            // the image's own level size is also the distance to the next one.
            const std::size_t bytes = image.LevelBytes(level);
            if (at + bytes > size) return image;  // ReadDdsInfo has ruled this out
            std::memcpy(image.Data(face, level), data + at, bytes);
            at += bytes;
        }
    }
    return image;
}

}  // namespace gfx9
