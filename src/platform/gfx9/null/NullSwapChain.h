#pragma once
// A null swap chain: a back buffer in memory; presenting shows nothing and
// answers D3DERR_DEVICELOST while the device is lost.

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/null/NullObjectLink.h"

namespace gfx9::null {

class NullSurface;

class NullSwapChain final : public SwapChain {
public:
    // `params` has its sizes and format filled in. The device's own chain
    // (`implicit`) does not stand in the way of a reset; additional ones do.
    NullSwapChain(NullDevice& device, const D3DPRESENT_PARAMETERS& params, bool implicit);

    HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, Surface** surface) override;
    HRESULT Present(const RECT* source, const RECT* dest, plat::Window* window, const void* dirtyRegion,
                    uint32_t flags) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) override;

    NullSurface* BackBuffer() const { return backBuffer_.Get(); }

private:
    ~NullSwapChain() override;

    NullObjectLink link_;
    D3DPRESENT_PARAMETERS params_;
    Held<NullSurface> backBuffer_;
};

}  // namespace gfx9::null
