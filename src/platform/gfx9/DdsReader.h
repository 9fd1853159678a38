#pragma once
// Reader of DirectDraw Surface (.dds) files: 2D textures, cube maps and
// volume textures with their mip levels, in DXT1, DXT3, DXT5 or one of the
// uncompressed layouts listed below.
//
// Layout (all fields little-endian 32-bit unless noted):
//   offset  size  field
//      0      4   magic "DDS " (0x20534444)
//      4      4   header size, 124
//      8      4   flags (not relied on: writers set them carelessly)
//     12      4   height
//     16      4   width
//     20      4   pitch or linear size (not needed: sizes follow from the format)
//     24      4   depth of a volume (0 counts as 1)
//     28      4   mip level count (0 counts as 1)
//     32     44   reserved
//     76     32   pixel format:
//                   +0  size, 32
//                   +4  flags: 0x1 alpha channel present, 0x2 alpha only,
//                       0x4 four-character code, 0x40 RGB, 0x20000 luminance
//                   +8  four-character code ("DXT1", "DXT3", "DXT5")
//                   +12 bits per pixel
//                   +16 red (or luminance) mask, +20 green mask, +24 blue mask
//                   +28 alpha mask
//    108      4   caps
//    112      4   caps2: 0x200 cube map, with one bit per face present:
//                 0x400 +X, 0x800 -X, 0x1000 +Y, 0x2000 -Y, 0x4000 +Z,
//                 0x8000 -Z; 0x200000 volume
//    116     12   caps3, caps4, reserved
//    128          pixel data: for each face present (in the order above; one
//                 face for 2D and volume textures), for each mip level from
//                 the largest: the level's slices, each slice its rows top to
//                 bottom with no padding (DXT: rows of 4x4 blocks, 8 or 16
//                 bytes each). Level n is max(1, side >> n) on every side.
//
// Uncompressed layouts, by flags, bits per pixel and masks (red, green,
// blue, alpha):
//   RGB 32  FF0000 FF00 FF FF000000 -> A8R8G8B8 (no alpha mask: X8R8G8B8)
//   RGB 24  FF0000 FF00 FF          -> R8G8B8
//   RGB 16  F800 7E0 1F             -> R5G6B5
//   RGB 16  7C00 3E0 1F 8000        -> A1R5G5B5 (no alpha mask: X1R5G5B5)
//   RGB 16  F00 F0 F F000           -> A4R4G4B4 (no alpha mask: X4R4G4B4)
//   RGB  8  E0 1C 3                 -> R3G3B2
//   luminance 8 FF                  -> L8; luminance 16 FF, alpha FF00 -> A8L8
//   alpha only 8, alpha FF          -> A8
// Anything else (the DX10 extension, DXT2, DXT4, float formats) is refused.
// A cube map lacking faces is read with the missing faces black.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/gfx9/Gfx9Types.h"
#include "platform/gfx9/MemResource.h"

namespace gfx9 {

// What the header of a .dds file says.
struct DdsInfo {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;  // texture, cube texture or volume texture
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t levels = 1;
    uint32_t faces = 1;     // 6 for a cube map
    uint32_t faceMask = 1;  // bit f set: face f is stored in the file
};

// Refuses an image file as D3DX does (D3DXERR_INVALIDDATA), saying why when
// the caller asked.
inline HRESULT RefuseImageFile(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return D3DXERR_INVALIDDATA;
}

// The magic a .dds file starts with.
bool LooksLikeDds(const uint8_t* data, std::size_t size);
// Reads and checks the header of a whole file in memory, including that the
// file holds every level it announces. D3DXERR_INVALIDDATA when it does not
// hold a DDS image this reader takes, with the reason in `why` when given.
HRESULT ReadDdsInfo(const uint8_t* data, std::size_t size, DdsInfo* info, std::string* why = nullptr);
// The pixels of a file whose header ReadDdsInfo accepted, in the file's
// format and shape.
MemImage ReadDdsPixels(const uint8_t* data, std::size_t size, const DdsInfo& info);

}  // namespace gfx9
