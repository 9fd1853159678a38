// Textures saved as image files in memory.

#include <cstring>
#include <optional>
#include <vector>

#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/D3DXTextureFilter.h"
#include "platform/gfx9/ImagePixels.h"
#include "platform/gfx9/PngWriter.h"

namespace gfx9 {

namespace {

// Decodes a level through a read-only lock. `lock` answers the lock's
// result and fills the first byte and the row pitch; `unlock` ends it.
template <class Lock, class Unlock>
HRESULT DecodeLocked(D3DFORMAT format, uint32_t width, uint32_t height, Lock lock, Unlock unlock,
                     std::optional<ImageBgra>* pixels) {
    if (!CanConvertPixels(format)) return D3DERR_INVALIDCALL;
    const void* bits = nullptr;
    int32_t pitch = 0;
    if (HRESULT hr = lock(&bits, &pitch); FAILED(hr)) return hr;
    pixels->emplace(width, height);
    DecodePixels(format, static_cast<const uint8_t*>(bits), static_cast<uint32_t>(pitch), width, height,
                 (*pixels)->Data());
    return unlock();
}

// Level 0 of a texture (the first face of a cube, the first slice of a
// volume) as pixels, with the texture's format.
HRESULT ReadTopLevel(BaseTexture& texture, D3DFORMAT* format, std::optional<ImageBgra>* pixels) {
    switch (texture.GetType()) {
    case D3DRTYPE_TEXTURE: {
        auto& t = static_cast<Texture&>(texture);
        D3DSURFACE_DESC desc{};
        if (HRESULT hr = t.GetLevelDesc(0, &desc); FAILED(hr)) return hr;
        *format = desc.Format;
        return DecodeLocked(
            desc.Format, desc.Width, desc.Height,
            [&](const void** bits, int32_t* pitch) {
                D3DLOCKED_RECT locked{};
                const HRESULT hr = t.LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
                *bits = locked.pBits, *pitch = locked.Pitch;
                return hr;
            },
            [&] { return t.UnlockRect(0); }, pixels);
    }
    case D3DRTYPE_CUBETEXTURE: {
        auto& t = static_cast<CubeTexture&>(texture);
        D3DSURFACE_DESC desc{};
        if (HRESULT hr = t.GetLevelDesc(0, &desc); FAILED(hr)) return hr;
        *format = desc.Format;
        return DecodeLocked(
            desc.Format, desc.Width, desc.Height,
            [&](const void** bits, int32_t* pitch) {
                D3DLOCKED_RECT locked{};
                const HRESULT hr = t.LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &locked, nullptr, D3DLOCK_READONLY);
                *bits = locked.pBits, *pitch = locked.Pitch;
                return hr;
            },
            [&] { return t.UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0); }, pixels);
    }
    case D3DRTYPE_VOLUMETEXTURE: {
        auto& t = static_cast<VolumeTexture&>(texture);
        D3DVOLUME_DESC desc{};
        if (HRESULT hr = t.GetLevelDesc(0, &desc); FAILED(hr)) return hr;
        *format = desc.Format;
        return DecodeLocked(
            desc.Format, desc.Width, desc.Height,
            [&](const void** bits, int32_t* pitch) {
                D3DLOCKED_BOX locked{};
                const HRESULT hr = t.LockBox(0, &locked, nullptr, D3DLOCK_READONLY);
                *bits = locked.pBits, *pitch = locked.RowPitch;
                return hr;
            },
            [&] { return t.UnlockBox(0); }, pixels);
    }
    default:
        return D3DERR_INVALIDCALL;
    }
}

}  // namespace

HRESULT D3DXSaveTextureToFileInMemory(D3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT format, BaseTexture* source,
                                      const PALETTEENTRY*) {
    if (!destBuffer || !source) return D3DERR_INVALIDCALL;
    if (format != D3DXIFF_PNG) return E_NOTIMPL;
    return D3DXGuarded([&]() -> HRESULT {
        D3DFORMAT pixelFormat = D3DFMT_UNKNOWN;
        std::optional<ImageBgra> pixels;
        if (HRESULT hr = ReadTopLevel(*source, &pixelFormat, &pixels); FAILED(hr)) return hr;
        const std::vector<uint8_t> png = WritePng(*pixels, FormatHasAlpha(pixelFormat));
        if (png.empty()) return E_FAIL;
        auto* buffer = new D3DXBuffer(static_cast<uint32_t>(png.size()));
        std::memcpy(buffer->GetBufferPointer(), png.data(), png.size());
        *destBuffer = buffer;
        return D3D_OK;
    });
}

}  // namespace gfx9
