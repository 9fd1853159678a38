#pragma once
// The null Direct3D object: reports the adapters, modes and capabilities the
// null backend's settings describe, and makes null devices.

#include "platform/gfx9/Gfx9.h"

namespace gfx9::null {

class NullDirect3D final : public Direct3D {
public:
    uint32_t GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, plat::Window* focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, Device** device) override;
    int64_t GetAdapterDedicatedVideoMemory(uint32_t adapter) override;

private:
    ~NullDirect3D() override = default;
};

}  // namespace gfx9::null
