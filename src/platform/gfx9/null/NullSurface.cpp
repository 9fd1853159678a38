#include "platform/gfx9/null/NullSurface.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"

namespace gfx9::null {

namespace {

std::string ViewLabel(const NullImageStore& store, uint32_t face, uint32_t level) {
    std::string label = store.Label();
    if (store.Image().Faces() > 1) label += ".face" + args::Num(face);
    return label + ".level" + args::Num(level);
}

}  // namespace

NullSurface::NullSurface(NullDevice& device, const std::string& kind, D3DFORMAT format, uint32_t width,
                         uint32_t height, D3DPOOL pool, uint32_t usage, bool blocksReset)
    : own_(std::make_unique<NullImageStore>(device, this, device.NewLabel(kind), blocksReset,
                                            MemImage(format, width, height, 1, 1, 1), pool, usage)),
      store_(own_.get()) {}

NullSurface::NullSurface(Unknown* container, NullImageStore& store, uint32_t face, uint32_t level)
    : viewLink_(std::make_unique<NullObjectLink>(store.Link().Device(), this, ViewLabel(store, face, level),
                                                 store.Pool() == D3DPOOL_DEFAULT)),
      store_(&store),
      container_(container),
      face_(face),
      level_(level) {}

const NullObjectLink& NullSurface::Link() const { return viewLink_ ? *viewLink_ : store_->Link(); }

HRESULT NullSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = store_->Describe(level_, D3DRTYPE_SURFACE);
    return D3D_OK;
}

HRESULT NullSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    D3DLOCKED_BOX box{};
    const D3DBOX region = rect ? RectToBox(*rect) : D3DBOX{};
    const auto callArgs = [&] { return std::vector<std::string>{args::Rect(rect), args::LockFlags(flags)}; };
    const HRESULT hr = store_->Lock(Link(), "LockRect", callArgs, face_, level_, rect ? &region : nullptr, flags,
                                    locked ? &box : nullptr);
    if (SUCCEEDED(hr)) *locked = D3DLOCKED_RECT{box.RowPitch, box.pBits};
    return hr;
}

HRESULT NullSurface::UnlockRect() {
    return store_->Unlock(Link(), "UnlockRect", {}, face_, level_);
}

HRESULT NullSurface::GetDC(void** context) {
    if (context) *context = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT NullSurface::ReleaseDC(void*) { return D3DERR_INVALIDCALL; }

}  // namespace gfx9::null
