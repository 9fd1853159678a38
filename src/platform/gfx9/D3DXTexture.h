#pragma once
// The D3DX texture functions the engine calls: the facts of an image file,
// 2D, cube and volume textures made from image files in memory, an image
// file loaded into a surface, and a texture saved as a PNG file in memory.
// Files may be DDS (our own reader), PNG or TGA (and BMP or JPG, which the
// same decoder reads). Everything is CPU work done through the device's and
// the resources' public calls, so it serves every backend alike.
//
// Results: D3D_OK; D3DERR_INVALIDCALL for missing or contradictory
// arguments; D3DXERR_INVALIDDATA for bytes that are no image this layer
// reads; E_OUTOFMEMORY for an image too large to hold; otherwise the code
// of the device call that failed.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"

namespace gfx9 {

class D3DXBuffer;
// Palettes do not exist here: palette arguments are ignored (callers pass null).
struct PALETTEENTRY;

// Sizes, depths and level counts: "as the file has it" (sizes), or "the
// whole chain" (levels). D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE mean the
// same for sizes; D3DX_FROM_FILE takes the file's level count.
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;

// Filters, in the low bits of a filter argument; the flag bits above them
// (mirroring, dithering, sRGB) are accepted and have no effect.
// D3DX_DEFAULT is the triangle filter for images and the box filter for
// mip levels.
constexpr uint32_t D3DX_FILTER_NONE = 1;
constexpr uint32_t D3DX_FILTER_POINT = 2;
constexpr uint32_t D3DX_FILTER_LINEAR = 3;
constexpr uint32_t D3DX_FILTER_TRIANGLE = 4;
constexpr uint32_t D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

// What an image file holds. PNG, TGA, BMP and JPG files are one 2D level in
// the format their channels call for: A8R8G8B8 (colour and alpha),
// X8R8G8B8 (colour), A8L8 (grey and alpha) or L8 (grey).
struct D3DXIMAGE_INFO {
    uint32_t Width;
    uint32_t Height;
    uint32_t Depth;
    uint32_t MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;  // D3DRTYPE_TEXTURE, _CUBETEXTURE or _VOLUMETEXTURE
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// The facts of an image file in memory.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info);

// A managed 2D texture of the file's size and format with a whole mip chain.
HRESULT D3DXCreateTextureFromFileInMemory(Device* device, const void* data, uint32_t size, Texture** texture);

// A 2D texture of the size, level count, usage, format (D3DFMT_UNKNOWN: the
// file's) and pool asked for. Levels the file holds at the right size are
// taken as they are (a size that is the file's halved n times starts at its
// level n); a new size is resampled with `filter`; missing levels are made
// with `mipFilter`. A non-zero colour key turns pixels of that A8R8G8B8
// colour transparent black. A cube or volume file gives its first face or
// slice. srcInfo, when not null, receives the file's facts.
HRESULT D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette, Texture** texture);

// As above for a volume texture (a 2D file gives a volume of depth 1).
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                                  uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t usage,
                                                  D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                                  uint32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                  PALETTEENTRY* palette, VolumeTexture** texture);

// As above for a cube texture of edge `size`; the file must hold a cube map.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t dataSize, uint32_t size,
                                                uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                                uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                CubeTexture** texture);

// Loads the source rectangle of an image file (null: all of its first level)
// into the destination rectangle of a surface (null: all of it), scaled with
// `filter` and converted to the surface's format. With D3DX_FILTER_NONE
// nothing is scaled: the image lands at the rectangle's top-left corner and
// the rest of the rectangle becomes transparent black.
HRESULT D3DXLoadSurfaceFromFileInMemory(Surface* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                        const void* data, uint32_t size, const RECT* srcRect, uint32_t filter,
                                        D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);

// As above with the file read from disk by name (the platform file system
// resolves "\" and letter case), not through the engine's file manager.
HRESULT D3DXLoadSurfaceFromFileA(Surface* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                 const char* srcFile, const RECT* srcRect, uint32_t filter, D3DCOLOR colorKey,
                                 D3DXIMAGE_INFO* srcInfo);

// Encodes level 0 of a texture (the first face of a cube, the first slice
// of a volume) as a file in a new buffer. Only D3DXIFF_PNG is written
// (E_NOTIMPL otherwise); formats with alpha keep it, others are saved as
// RGB.
HRESULT D3DXSaveTextureToFileInMemory(D3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT format, BaseTexture* source,
                                      const PALETTEENTRY* sourcePalette);

}  // namespace gfx9
