/*
 * Implements a cube texture as a thin layer over one NullImageStore that holds all six faces and
 * their mip chains. Locks and unlocks are passed to the store with a face and a level, and
 * surfaces are made over the same store. Calls that hand out or change something are logged
 * through the store's link.
 */
#include "platform/gfx9/null/NullCubeTexture.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullSurface.h"

namespace gfx9::null {

// Serves both as the number of faces allocated and as the bound for face arguments.
constexpr uint32_t kFaces = 6;

NullCubeTexture::NullCubeTexture(NullDevice& device, uint32_t edge, uint32_t levels, uint32_t usage,
                                 D3DFORMAT format, D3DPOOL pool)
    : store_(device, this, device.NewLabel("cube"), pool == D3DPOOL_DEFAULT,
             MemImage(format, edge, edge, 1, levels, kFaces), pool, usage) {}

// A plain query: it is neither logged nor open to injected failures, and a bad level gives just
// the error code.
HRESULT NullCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= GetLevelCount()) return D3DERR_INVALIDCALL;
    *desc = store_.Describe(level, D3DRTYPE_SURFACE);
    return D3D_OK;
}

HRESULT NullCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, Surface** surface) {
    NullObjectLink& link = store_.Link();
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(face), args::Num(level)}; };
    if (HRESULT hr = link.Injected("GetCubeMapSurface"); hr != D3D_OK)
        return link.Record("GetCubeMapSurface", callArgs, hr);
    if (!surface || face >= kFaces || level >= GetLevelCount())
        return link.Violation("GetCubeMapSurface", callArgs, "no such face or level");
    *surface = new NullSurface(this, store_, face, level);
    return link.Record("GetCubeMapSurface", callArgs, D3D_OK);
}

HRESULT NullCubeTexture::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                                  const RECT* rect, uint32_t flags) {
    D3DLOCKED_BOX box{};
    // A missing rectangle must reach the store as a null region, not as the empty box made here,
    // hence the second test of rect in the call.
    const D3DBOX region = rect ? RectToBox(*rect) : D3DBOX{};
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Num(face), args::Num(level), args::Rect(rect), args::LockFlags(flags)};
    };
    const HRESULT hr = store_.Lock(store_.Link(), "LockRect", callArgs, face, level, rect ? &region : nullptr, flags,
                                   locked ? &box : nullptr);
    // The caller's structure is written only after success, so a failed lock leaves it as it was.
    if (SUCCEEDED(hr)) *locked = D3DLOCKED_RECT{box.RowPitch, box.pBits};
    return hr;
}

HRESULT NullCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(face), args::Num(level)}; };
    return store_.Unlock(store_.Link(), "UnlockRect", callArgs, face, level);
}

}  // namespace gfx9::null
