#include "platform/gfx9/null/NullSwapChain.h"

#include "platform/gfx9/CallArgs.h"
#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullSurface.h"

namespace gfx9::null {

NullSwapChain::NullSwapChain(NullDevice& device, const D3DPRESENT_PARAMETERS& params, bool implicit)
    : link_(device, this, device.NewLabel("chain"), !implicit), params_(params) {
    auto* surface = new NullSurface(device, "backbuffer", params.BackBufferFormat, params.BackBufferWidth,
                                    params.BackBufferHeight, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, true);
    backBuffer_ = Held<NullSurface>(surface);
    // The chain's hold is all that keeps the back buffer; callers' references
    // come from GetBackBuffer.
    surface->Release();
}

NullSwapChain::~NullSwapChain() = default;

HRESULT NullSwapChain::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, Surface** surface) {
    const auto callArgs = [&] { return std::vector<std::string>{args::Num(index), args::Num(type)}; };
    if (HRESULT hr = link_.Injected("GetBackBuffer"); hr != D3D_OK) return link_.Record("GetBackBuffer", callArgs, hr);
    if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return link_.Violation("GetBackBuffer", callArgs, "only back buffer 0 (mono) exists");
    backBuffer_->AddRef();
    *surface = backBuffer_.Get();
    return link_.Record("GetBackBuffer", callArgs, D3D_OK);
}

HRESULT NullSwapChain::Present(const RECT* source, const RECT* dest, plat::Window*, const void*, uint32_t flags) {
    const auto callArgs = [&] {
        return std::vector<std::string>{args::Rect(source), args::Rect(dest), args::Num(flags)};
    };
    if (HRESULT hr = link_.Injected("Present"); hr != D3D_OK) return link_.Record("Present", callArgs, hr);
    if (link_.Device().IsLost()) return link_.Record("Present", callArgs, D3DERR_DEVICELOST);
    link_.Device().OnPresent(*this);
    return link_.Record("Present", callArgs, D3D_OK);
}

HRESULT NullSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    *params = params_;
    return D3D_OK;
}

}  // namespace gfx9::null
