// Image files loaded into surfaces.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <streambuf>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/D3DXTextureFilter.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/gfx9/ImagePixels.h"

namespace gfx9 {

namespace {

// A rectangle inside width x height, not empty; null stands for all of it.
std::optional<RECT> Inside(const RECT* rect, uint32_t width, uint32_t height) {
    // A null rectangle is returned without the emptiness check, so the result is only as non-empty
    // as the given width and height.
    if (!rect) return RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    // With left and top not negative and right and bottom greater than them, all four are known to
    // be non-negative, which the unsigned casts on the next test depend on.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom) return std::nullopt;
    // A rectangle that sticks out is refused, not clipped: 60 to 70 across a 64-pixel width fails
    // because 70 > 64.
    if (static_cast<uint32_t>(rect->right) > width || static_cast<uint32_t>(rect->bottom) > height) return std::nullopt;
    return *rect;
}

uint32_t RectWidth(const RECT& r) { return static_cast<uint32_t>(r.right - r.left); }
uint32_t RectHeight(const RECT& r) { return static_cast<uint32_t>(r.bottom - r.top); }

// Copies a w x h block of pixels between images at the given corners.
void Blit(const ImageBgra& from, uint32_t fromX, uint32_t fromY, ImageBgra& to, uint32_t toX, uint32_t toY,
          uint32_t width, uint32_t height) {
    // Pixels are 4 bytes each and rows have no padding. Nothing is checked here, so callers must
    // pass a block that lies inside both images; Inside and the sizes chosen in LoadSurface and
    // Store see to that.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(to.Data() + (static_cast<std::size_t>(toY + y) * to.Width() + toX) * 4,
                    from.Data() + (static_cast<std::size_t>(fromY + y) * from.Width() + fromX) * 4, width * 4);
}

// The rectangle widened outwards to whole blocks of the format (clipped to
// the surface), which is what a block-compressed surface can be locked by.
RECT BlockAligned(const RECT& r, uint32_t blockSize, uint32_t width, uint32_t height) {
    const auto bs = static_cast<int32_t>(blockSize);
    // Rounds up to the next multiple of the block size, then clips, because a surface's last block
    // may reach past its edge. With 4-pixel blocks on a 10-wide surface, 5 to 9 becomes 4 to 10: 5
    // - 1 = 4 on the left, and 9 rounds to 12 and is cut to 10. A block size of 1 changes nothing.
    auto up = [bs](int32_t v, uint32_t limit) { return std::min((v + bs - 1) / bs * bs, static_cast<int32_t>(limit)); };
    return RECT{r.left - r.left % bs, r.top - r.top % bs, up(r.right, width), up(r.bottom, height)};
}

// Writes pixels the size of `rect` into that rectangle of the surface.
HRESULT Store(Surface& surface, const D3DSURFACE_DESC& desc, const RECT& rect, const ImageBgra& pixels) {
    const FormatInfo* info = FindFormatInfo(desc.Format);
    const RECT lockRect = BlockAligned(rect, info->blockSize, desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    // No lock flags are given, since the partial-block case below reads the surface's present
    // contents as well as writing them.
    if (HRESULT hr = surface.LockRect(&locked, &lockRect, 0); FAILED(hr)) return hr;
    auto* bits = static_cast<uint8_t*>(locked.pBits);
    const auto pitch = static_cast<uint32_t>(locked.Pitch);
    // Formats with 1-pixel blocks always land here as exact; only block-compressed ones can need
    // the wider rectangle.
    const bool exact = lockRect.left == rect.left && lockRect.top == rect.top && lockRect.right == rect.right &&
                       lockRect.bottom == rect.bottom;
    if (exact) {
        EncodePixels(desc.Format, pixels.Data(), pixels.Width(), pixels.Height(), bits, pitch);
    } else {
        // Blocks the rectangle covers in part keep their other pixels.
        ImageBgra blocks(RectWidth(lockRect), RectHeight(lockRect));
        DecodePixels(desc.Format, bits, pitch, blocks.Width(), blocks.Height(), blocks.Data());
        // The new pixels go in at the rectangle's offset within the widened one; for a left edge
        // of 5 widened to 4, that is column 1.
        Blit(pixels, 0, 0, blocks, static_cast<uint32_t>(rect.left - lockRect.left),
             static_cast<uint32_t>(rect.top - lockRect.top), pixels.Width(), pixels.Height());
        EncodePixels(desc.Format, blocks.Data(), blocks.Width(), blocks.Height(), bits, pitch);
    }
    // The unlock's result is the function's result, so a failure to finish the write is reported.
    return surface.UnlockRect();
}

HRESULT LoadSurface(Surface* dest, const RECT* destRect, const uint8_t* data, std::size_t size, const RECT* srcRect,
                    uint32_t filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    // The surface, format, filter and target rectangle are all checked before the file is decoded,
    // so bad arguments cost no decoding.
    if (!dest || !data || size == 0) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (HRESULT hr = dest->GetDesc(&desc); FAILED(hr)) return hr;
    ImageFilter imageFilter{};
    if (!CanConvertPixels(desc.Format) || !D3DXImageFilter(filter, ImageFilter::Linear, &imageFilter))
        return D3DERR_INVALIDCALL;
    const std::optional<RECT> to = Inside(destRect, desc.Width, desc.Height);
    if (!to) return D3DERR_INVALIDCALL;

    std::optional<ImageFile> file;
    if (HRESULT hr = ImageFile::Decode(data, size, &file); FAILED(hr)) return hr;
    if (srcInfo) *srcInfo = file->Info();
    // Face 0, level 0 and a single slice: cube, volume and mipmapped files all come down to one 2D
    // picture.
    const ImageBgra whole = file->DecodeLevel(0, 0, 1);
    const std::optional<RECT> from = Inside(srcRect, whole.Width(), whole.Height());
    if (!from) return D3DERR_INVALIDCALL;

    // The source rectangle is cut out before scaling, so that pixels outside it can't be filtered
    // into its edges.
    ImageBgra source(RectWidth(*from), RectHeight(*from));
    Blit(whole, static_cast<uint32_t>(from->left), static_cast<uint32_t>(from->top), source, 0, 0, source.Width(),
         source.Height());
    // Must come before the scaling, which would blend the key colour into its neighbours and keep
    // it from matching.
    if (colorKey) source.ApplyColorKey(colorKey);
    // Scaling to the target rectangle's size is what gives Store pixels of exactly the size it
    // requires.
    return Store(*dest, desc, *to, source.Resized(RectWidth(*to), RectHeight(*to), 1, imageFilter));
}

}  // namespace

HRESULT D3DXLoadSurfaceFromFileInMemory(Surface* dest, const PALETTEENTRY*, const RECT* destRect, const void* data,
                                        uint32_t size, const RECT* srcRect, uint32_t filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo) {
    return D3DXGuarded([&] {
        return LoadSurface(dest, destRect, static_cast<const uint8_t*>(data), size, srcRect, filter, colorKey, srcInfo);
    });
}

HRESULT D3DXLoadSurfaceFromFileA(Surface* dest, const PALETTEENTRY*, const RECT* destRect, const char* srcFile,
                                 const RECT* srcRect, uint32_t filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    // LoadSurface checks dest as well, but testing it here avoids reading a file for nothing.
    if (!dest || !srcFile) return D3DERR_INVALIDCALL;
    return D3DXGuarded([&]() -> HRESULT {
        std::unique_ptr<std::streambuf> in = plat::fs::Current().OpenRead(srcFile);
        if (!in) return D3DERR_NOTFOUND;
        // Stream buffer iterators read raw bytes up to the end with no whitespace skipping, which
        // binary data needs.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in.get()), std::istreambuf_iterator<char>()};
        // Caught here because LoadSurface would treat zero bytes as a bad argument; an empty file
        // is bad data instead.
        if (bytes.empty()) return D3DXERR_INVALIDDATA;
        return LoadSurface(dest, destRect, bytes.data(), bytes.size(), srcRect, filter, colorKey, srcInfo);
    });
}

}  // namespace gfx9
