#include "platform/gfx9/null/NullTexture.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullSurface.h"

namespace gfx9::null {

NullTexture::NullTexture(NullDevice& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         D3DFORMAT format, D3DPOOL pool)
    : store_(device, this, device.NewLabel("tex"), pool == D3DPOOL_DEFAULT,
             MemImage(format, width, height, 1, levels, 1), pool, usage) {}

HRESULT NullTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= GetLevelCount()) return D3DERR_INVALIDCALL;
    *desc = store_.Describe(level, D3DRTYPE_SURFACE);
    return D3D_OK;
}

HRESULT NullTexture::GetSurfaceLevel(uint32_t level, Surface** surface) {
    NullObjectLink& link = store_.Link();
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(level)}; };
    if (HRESULT hr = link.Injected("GetSurfaceLevel"); hr != D3D_OK)
        return link.Record("GetSurfaceLevel", callArgs, hr);
    if (!surface || level >= GetLevelCount()) return link.Violation("GetSurfaceLevel", callArgs, "no such level");
    *surface = new NullSurface(this, store_, 0, level);
    return link.Record("GetSurfaceLevel", callArgs, D3D_OK);
}

HRESULT NullTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    D3DLOCKED_BOX box{};
    const D3DBOX region = rect ? RectToBox(*rect) : D3DBOX{};
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(level), args::Rect(rect), args::LockFlags(flags)};
    };
    const HRESULT hr = store_.Lock(store_.Link(), "LockRect", callArgs, 0, level, rect ? &region : nullptr, flags,
                                   locked ? &box : nullptr);
    if (SUCCEEDED(hr)) *locked = D3DLOCKED_RECT{box.RowPitch, box.pBits};
    return hr;
}

HRESULT NullTexture::UnlockRect(uint32_t level) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(level)}; };
    return store_.Unlock(store_.Link(), "UnlockRect", callArgs, 0, level);
}

}  // namespace gfx9::null
