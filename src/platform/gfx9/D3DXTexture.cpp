// Image facts and textures made from image files in memory.

#include "platform/gfx9/D3DXTexture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gfx9/D3DXTextureFilter.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfx9 {

namespace {

// The shape and format of the texture to make.
struct Target {
    D3DRESOURCETYPE type;
    uint32_t width, height, depth;
    // Settle fills this with the count to ask for; CreateFromFile then overwrites it with what the
    // made texture reports, so that BuildPixels and Upload only touch levels that exist.
    uint32_t levels;
    uint32_t faces;
    D3DFORMAT format;
    ImageFilter filter;
    // Handed to HalfSize for each mip level that has to be made; true when the mip filter is point
    // or none.
    bool pointMips;
    // Zero means no key, which also leaves BuildPixels free to copy the file's bytes unchanged.
    D3DCOLOR colorKey;
};

// What the caller asked for, before the file is known.
struct Request {
    D3DRESOURCETYPE type;
    // Raw caller values: zero and the D3DX_ markers may still stand here until Settle replaces
    // them with real sizes.
    uint32_t width, height, depth;
    uint32_t mipLevels;
    D3DFORMAT format;
    uint32_t filter, mipFilter;
    D3DCOLOR colorKey;
};

// File formats that textures are not made in, and what is made instead
// when the caller leaves the format to the file (as D3DX picks a format
// devices offer).
struct FormatSubstitute {
    D3DFORMAT file, texture;
};
// Used only when the request's format is D3DFMT_UNKNOWN; a caller who names D3DFMT_R8G8B8 outright
// does not get it swapped. A substituted format differs from the file's, so such a file goes
// through decoding and encoding instead of the plain copy.
constexpr FormatSubstitute kSubstitutes[] = {{D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}};

D3DFORMAT TextureFormatFor(D3DFORMAT fileFormat) {
    for (const FormatSubstitute& s : kSubstitutes)
        if (s.file == fileFormat) return s.texture;
    return fileFormat;
}

// True for each value that leaves a size to the file. Zero counts too, so a texture can't be asked
// for with a side of 0.
bool FromFile(uint32_t value) {
    return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE;
}

// The result never exceeds the full chain of the texture's own size, which may be smaller than the
// file's. A file with 9 levels (256x256) made into a 64x64 texture with D3DX_FROM_FILE gives
// min(9, 7) = 7; an asked count of 20 gives 7 as well, and 3 stays 3.
uint32_t LevelCount(uint32_t asked, uint32_t fileLevels, uint32_t fullChain) {
    if (asked == 0 || asked == D3DX_DEFAULT) return fullChain;
    if (asked == D3DX_FROM_FILE) return std::min(fileLevels, fullChain);
    return std::min(asked, fullChain);
}

// The depth "as the file has it" for a volume of the target's width and
// height: that of the file's level of this size, so that a volume asked
// for at a reduced size keeps its proportions.
uint32_t FileDepth(const D3DXIMAGE_INFO& info, const Target& t) {
    // For a 64x64x16 file with a whole chain and a volume asked for at 16x16, level 2 matches and
    // the depth is 4. Both width and height must match, so t.width and t.height have to be settled
    // before this is called.
    for (uint32_t level = 0; level < info.MipLevels; ++level)
        if (MipExtent(info.Width, level) == t.width && MipExtent(info.Height, level) == t.height)
            return MipExtent(info.Depth, level);
    // No level has this width and height, so the file's full depth is kept and only the other two
    // sides are resampled.
    return info.Depth;
}

// Settles the texture to make from the request and the decoded file.
HRESULT Settle(const Request& request, const ImageFile& file, Target* target) {
    const D3DXIMAGE_INFO& info = file.Info();
    // A cube needs six faces, which only a cube file can give. The reverse is allowed for 2D
    // textures, which take one face, but not for volumes.
    if (request.type == D3DRTYPE_CUBETEXTURE && info.ResourceType != D3DRTYPE_CUBETEXTURE) return D3DXERR_INVALIDDATA;
    if (request.type == D3DRTYPE_VOLUMETEXTURE && info.ResourceType == D3DRTYPE_CUBETEXTURE)
        return D3DXERR_INVALIDDATA;

    Target t{};
    t.type = request.type;
    if (!D3DXImageFilter(request.filter, ImageFilter::Linear, &t.filter)) return D3DERR_INVALIDCALL;
    ImageFilter mipFilter{};
    // The mip filter is checked even when no level will have to be made, so a bad word fails the
    // call whatever the file holds.
    if (!D3DXImageFilter(request.mipFilter, ImageFilter::Box, &mipFilter)) return D3DERR_INVALIDCALL;
    t.pointMips = mipFilter == ImageFilter::Point || mipFilter == ImageFilter::None;
    t.colorKey = request.colorKey;

    // The order from here on matters: FileDepth reads the width and height settled here, and the
    // level count needs all three final sides.
    t.width = FromFile(request.width) ? info.Width : request.width;
    t.height = FromFile(request.height) ? info.Height : request.height;
    t.depth = 1;
    t.faces = 1;
    if (request.type == D3DRTYPE_VOLUMETEXTURE) t.depth = FromFile(request.depth) ? FileDepth(info, t) : request.depth;
    if (request.type == D3DRTYPE_CUBETEXTURE) {
        // A cube's edge comes from the width alone; the height is overwritten so that faces stay
        // square for the level count and the pixel image.
        t.height = t.width;
        t.faces = 6;
    }
    t.levels = LevelCount(request.mipLevels, info.MipLevels, FullMipCount(t.width, t.height, t.depth));
    // An explicit format is kept as asked, and the pixels are converted to it if the file's
    // differs.
    t.format = request.format == D3DFMT_UNKNOWN ? TextureFormatFor(info.Format) : request.format;
    // BuildPixels may have to encode into this format, so one without a converter is refused
    // before any texture is created.
    if (!CanConvertPixels(t.format)) return D3DERR_INVALIDCALL;
    *target = t;
    return D3D_OK;
}

// The first level of the file whose size is the texture's top size, or the
// file's level count when none is.
uint32_t MatchingLevel(const MemImage& source, const Target& t) {
    // Depth is compared only for volumes: a 2D texture made from a volume file uses one slice, so
    // the file's depth must not spoil the match.
    const bool volume = t.type == D3DRTYPE_VOLUMETEXTURE;
    for (uint32_t level = 0; level < source.Levels(); ++level)
        if (source.Width(level) == t.width && source.Height(level) == t.height &&
            (!volume || source.Depth(level) == t.depth))
            return level;
    // One past the last level: BuildPixels adds its own level index to this, so no level then
    // counts as held by the file and the top one is resampled.
    return source.Levels();
}

// One level of the file as pixels, the colour key applied.
ImageBgra KeyedLevel(const ImageFile& file, uint32_t face, uint32_t level, uint32_t slices, const Target& t) {
    ImageBgra pixels = file.DecodeLevel(face, level, slices);
    // The key is applied to the file's own pixels, before any resizing or halving. Afterwards,
    // filtering would have mixed the key colour with its neighbours and an exact match would miss
    // those edges.
    if (t.colorKey) pixels.ApplyColorKey(t.colorKey);
    return pixels;
}

// The pixels of every face and level of the texture. Levels the file holds
// at the right size are copied (or converted); the top level is otherwise
// resampled from the file's first, and the rest made from the level above.
MemImage BuildPixels(const ImageFile& file, const Target& t) {
    MemImage image(t.format, t.width, t.height, t.depth, t.levels, t.faces);
    const MemImage& source = file.Pixels();
    // Texture level n corresponds to file level first + n. For a 256x256 file with 3 levels and a
    // 64x64 texture, first is 2: level 0 comes from file level 2, and levels 1 to 6 are made by
    // halving.
    const uint32_t first = MatchingLevel(source, t);
    // A colour key forces the decoding path even when the formats agree, because the key works on
    // decoded pixels.
    const bool copyAsIs = t.format == source.Format() && t.colorKey == 0;
    // Textures other than volumes take just the first slice of a volume file, so their decoding
    // stops after one.
    const uint32_t slices = t.type == D3DRTYPE_VOLUMETEXTURE ? UINT32_MAX : 1;

    for (uint32_t face = 0; face < t.faces; ++face) {
        // A single-faced texture made from a cube file reads face 0; when the face counts agree,
        // each face reads its own counterpart.
        const uint32_t sourceFace = t.faces == source.Faces() ? face : 0;
        // The decoded level just before the current one, kept to avoid decoding it again for the
        // next halving. It is declared inside the face loop so that no face builds its mips from
        // another face's pixels.
        std::optional<ImageBgra> above;
        for (uint32_t level = 0; level < t.levels; ++level) {
            const uint32_t sourceLevel = first + level;
            if (sourceLevel < source.Levels() && copyAsIs) {
                // Same format and size: the level's first bytes are the
                // whole level, or its first slice for a 2D texture.
                std::memcpy(image.Data(face, level), source.Data(sourceFace, sourceLevel), image.LevelBytes(level));
                // The copied level was never decoded, so there are no pixels to keep. If the next
                // level must be made, it is decoded from the finished image instead.
                above.reset();
                continue;
            }
            // The cases are tried in order: a level the file holds, then a top level of a new size
            // resampled from file level 0, then a halving of the level above. The last of these
            // starts from the kept pixels where there are some, which spares a lossy trip through
            // a compressed format; only after a plain copy is the level above read back from the
            // image.
            ImageBgra pixels = sourceLevel < source.Levels() ? KeyedLevel(file, sourceFace, sourceLevel, slices, t)
                               : level == 0 ? KeyedLevel(file, sourceFace, 0, slices, t)
                                                  .Resized(t.width, t.height, t.depth, t.filter)
                               : above      ? above->HalfSize(t.pointMips)
                                            : DecodeLevel(image, face, level - 1, slices).HalfSize(t.pointMips);
            // Encoding must come before the move, which empties pixels.
            EncodeLevel(pixels, image, face, level);
            above = std::move(pixels);
        }
    }
    return image;
}

// Copies fromPitch bytes per row, so each target row must have room for that many. The two pitches
// are stepped separately because a locked resource may pad its rows: with 400-byte source rows and
// a locked pitch of 512, row 2 goes from offset 800 to offset 1024.
void CopyRows(const uint8_t* from, uint32_t fromPitch, uint8_t* to, int32_t toPitch, uint32_t rows) {
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(to + static_cast<std::ptrdiff_t>(row) * toPitch, from + static_cast<std::size_t>(row) * fromPitch,
                    fromPitch);
}

// Counts rows as the format stores them rather than pixel lines, since a block-compressed row
// covers several lines.
uint32_t RowCount(const MemImage& image, uint32_t level) { return FormatRowCount(image.Info(), image.Height(level)); }

// Levels are locked one at a time and unlocked before the next. An error part-way leaves earlier
// levels filled, which does no harm because CreateFromFile then withholds the texture.
HRESULT Upload(Texture& texture, const MemImage& image) {
    for (uint32_t level = 0; level < image.Levels(); ++level) {
        D3DLOCKED_RECT locked{};
        if (HRESULT hr = texture.LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
        CopyRows(image.Data(0, level), image.RowPitch(level), static_cast<uint8_t*>(locked.pBits), locked.Pitch,
                 RowCount(image, level));
        if (HRESULT hr = texture.UnlockRect(level); FAILED(hr)) return hr;
    }
    return D3D_OK;
}

HRESULT Upload(CubeTexture& texture, const MemImage& image) {
    for (uint32_t face = 0; face < image.Faces(); ++face)
        for (uint32_t level = 0; level < image.Levels(); ++level) {
            // The cube face values run from 0 to 5, positive X first, so the image's face index
            // converts directly.
            const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
            D3DLOCKED_RECT locked{};
            if (HRESULT hr = texture.LockRect(cubeFace, level, &locked, nullptr, 0); FAILED(hr)) return hr;
            CopyRows(image.Data(face, level), image.RowPitch(level), static_cast<uint8_t*>(locked.pBits),
                     locked.Pitch, RowCount(image, level));
            if (HRESULT hr = texture.UnlockRect(cubeFace, level); FAILED(hr)) return hr;
        }
    return D3D_OK;
}

HRESULT Upload(VolumeTexture& texture, const MemImage& image) {
    for (uint32_t level = 0; level < image.Levels(); ++level) {
        D3DLOCKED_BOX locked{};
        if (HRESULT hr = texture.LockBox(level, &locked, nullptr, 0); FAILED(hr)) return hr;
        // Rows and slices each have their own pitch on both sides, so each slice's start is worked
        // out afresh instead of running on from the last row copied.
        for (uint32_t z = 0; z < image.Depth(level); ++z)
            CopyRows(image.Data(0, level) + static_cast<std::size_t>(z) * image.SlicePitch(level),
                     image.RowPitch(level),
                     static_cast<uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(z) * locked.SlicePitch,
                     locked.RowPitch, RowCount(image, level));
        if (HRESULT hr = texture.UnlockBox(level); FAILED(hr)) return hr;
    }
    return D3D_OK;
}

// The three overloads differ in the type of out, which is how the CreateFromFile template picks
// the right device call for its texture kind.
HRESULT CreateResource(Device& device, const Target& t, uint32_t usage, D3DPOOL pool, Texture** out) {
    return device.CreateTexture(t.width, t.height, t.levels, usage, t.format, pool, out);
}

HRESULT CreateResource(Device& device, const Target& t, uint32_t usage, D3DPOOL pool, CubeTexture** out) {
    // One edge is enough, as Settle has made width and height equal.
    return device.CreateCubeTexture(t.width, t.levels, usage, t.format, pool, out);
}

HRESULT CreateResource(Device& device, const Target& t, uint32_t usage, D3DPOOL pool, VolumeTexture** out) {
    return device.CreateVolumeTexture(t.width, t.height, t.depth, t.levels, usage, t.format, pool, out);
}

// Decodes the file, makes the texture and fills every level of it; the
// caller gets the texture only when all of that succeeded.
template <class TextureKind>
HRESULT CreateFromFile(Device* device, const void* data, uint32_t size, const Request& request, uint32_t usage,
                       D3DPOOL pool, D3DXIMAGE_INFO* srcInfo, TextureKind** texture) {
    // Checked before anything is written, so srcInfo and the texture pointer are left untouched by
    // a call with missing arguments.
    if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
    return D3DXGuarded([&]() -> HRESULT {
        std::optional<ImageFile> file;
        if (HRESULT hr = ImageFile::Decode(static_cast<const uint8_t*>(data), size, &file); FAILED(hr)) return hr;
        // Filled as soon as the file is decoded, so the caller has the file's facts even if a
        // later step fails.
        if (srcInfo) *srcInfo = file->Info();
        Target target{};
        if (HRESULT hr = Settle(request, *file, &target); FAILED(hr)) return hr;
        // Holds the new texture until Detach passes it to the caller; the error returns in between
        // leave the caller's pointer unwritten.
        Ref<TextureKind> made;
        if (HRESULT hr = CreateResource(*device, target, usage, pool, made.Receive()); FAILED(hr)) return hr;
        // The device may hold fewer levels than asked (its own limits).
        target.levels = made->GetLevelCount();
        // The pixels are built only after creation because their level count must equal the
        // texture's: Upload locks one texture level for each image level.
        if (HRESULT hr = Upload(*made, BuildPixels(*file, target)); FAILED(hr)) return hr;
        *texture = made.Detach();
        return D3D_OK;
    });
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info) {
    if (!data || size == 0 || !info) return D3DERR_INVALIDCALL;
    return D3DXGuarded([&] { return ImageFile::ReadInfo(static_cast<const uint8_t*>(data), size, info); });
}

HRESULT D3DXCreateTextureFromFileInMemory(Device* device, const void* data, uint32_t size, Texture** texture) {
    // The defaults lead to the file's size, a full mip chain, the file's format after
    // substitution, linear resampling and box-filtered mips, with the zero colour key switching
    // keying off.
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, Texture** texture) {
    // The depth of 1 is only a filler, since Settle reads the requested depth for volumes alone.
    const Request request{D3DRTYPE_TEXTURE, width, height, 1, mipLevels, format, filter, mipFilter, colorKey};
    return CreateFromFile(device, data, size, request, usage, pool, srcInfo, texture);
}

HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                                  uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t usage,
                                                  D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                                  uint32_t mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                  PALETTEENTRY*, VolumeTexture** texture) {
    const Request request{D3DRTYPE_VOLUMETEXTURE, width, height, depth, mipLevels, format, filter, mipFilter,
                          colorKey};
    return CreateFromFile(device, data, size, request, usage, pool, srcInfo, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t dataSize, uint32_t size,
                                                uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                                uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, CubeTexture** texture) {
    // The edge is given as both width and height, while dataSize is the file's byte count; in the
    // sibling functions it is size that means the byte count.
    const Request request{D3DRTYPE_CUBETEXTURE, size, size, 1, mipLevels, format, filter, mipFilter, colorKey};
    return CreateFromFile(device, data, dataSize, request, usage, pool, srcInfo, texture);
}

}  // namespace gfx9
