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

int32_t RowPitch(const D3DLOCKED_RECT& locked) { return locked.Pitch; }
int32_t RowPitch(const D3DLOCKED_BOX& locked) { return locked.RowPitch; }

// Decodes level 0 of a texture of any kind, whose level description is a
// Desc, through a read-only lock: `lock` fills a Locked and answers the
// lock's result; `unlock` ends it. The level's format goes to format.
template <class Desc, class Locked, class TextureKind, class Lock, class Unlock>
HRESULT DecodeLevelZero(TextureKind& texture, Lock lock, Unlock unlock, D3DFORMAT* format,
                        std::optional<ImageBgra>* pixels) {
    Desc desc{};
    if (HRESULT hr = texture.GetLevelDesc(0, &desc); FAILED(hr)) return hr;
    *format = desc.Format;
    if (!CanConvertPixels(desc.Format)) return D3DERR_INVALIDCALL;
    Locked locked{};
    if (HRESULT hr = lock(&locked); FAILED(hr)) return hr;
    pixels->emplace(desc.Width, desc.Height);
    DecodePixels(desc.Format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(RowPitch(locked)),
                 desc.Width, desc.Height, (*pixels)->Data());
    return unlock();
}

// Level 0 of a texture (the first face of a cube, the first slice of a
// volume) as pixels, with the texture's format.
HRESULT ReadTopLevel(BaseTexture& texture, D3DFORMAT* format, std::optional<ImageBgra>* pixels) {
    switch (texture.GetType()) {
    case D3DRTYPE_TEXTURE: {
        auto& t = static_cast<Texture&>(texture);
        return DecodeLevelZero<D3DSURFACE_DESC, D3DLOCKED_RECT>(
            t, [&](D3DLOCKED_RECT* locked) { return t.LockRect(0, locked, nullptr, D3DLOCK_READONLY); },
            [&] { return t.UnlockRect(0); }, format, pixels);
    }
    case D3DRTYPE_CUBETEXTURE: {
        auto& t = static_cast<CubeTexture&>(texture);
        return DecodeLevelZero<D3DSURFACE_DESC, D3DLOCKED_RECT>(
            t,
            [&](D3DLOCKED_RECT* locked) {
                return t.LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, locked, nullptr, D3DLOCK_READONLY);
            },
            [&] { return t.UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0); }, format, pixels);
    }
    case D3DRTYPE_VOLUMETEXTURE: {
        auto& t = static_cast<VolumeTexture&>(texture);
        return DecodeLevelZero<D3DVOLUME_DESC, D3DLOCKED_BOX>(
            t, [&](D3DLOCKED_BOX* locked) { return t.LockBox(0, locked, nullptr, D3DLOCK_READONLY); },
            [&] { return t.UnlockBox(0); }, format, pixels);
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
