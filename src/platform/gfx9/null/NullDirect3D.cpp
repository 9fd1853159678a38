/*
 * Answers adapter queries from the list settings::Adapters() returns, and makes a NullDevice from
 * the capabilities of a matching entry. Each call fetches that list again and the object keeps no
 * copy, so there is no order of calls to respect. The methods that return an HRESULT ask for an
 * injected failure before they look at their arguments.
 */
#include "platform/gfx9/null/NullDirect3D.h"

#include "platform/gfx9/null/NullDevice.h"
#include "platform/gfx9/null/NullPresentParameters.h"
#include "platform/gfx9/null/NullSettings.h"

namespace gfx9::null {

namespace {

// Keeps the adapter's order, and the position in the result is the mode index callers use. With
// formats A, B, A, asking for A gives index 0 for the first mode and 1 for the third.
std::vector<D3DDISPLAYMODE> ModesOf(const Adapter& adapter, D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DDISPLAYMODE& mode : adapter.modes)
        if (mode.Format == format) modes.push_back(mode);
    return modes;
}

}  // namespace

uint32_t NullDirect3D::GetAdapterCount() { return static_cast<uint32_t>(settings::Adapters().size()); }

HRESULT NullDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) {
    if (HRESULT hr = settings::TakeInjected("GetAdapterIdentifier"); hr != D3D_OK) return hr;
    const std::vector<Adapter> adapters = settings::Adapters();
    if (adapter >= adapters.size() || !identifier) return D3DERR_INVALIDCALL;
    // An adapter entry can carry its own failure, which is passed on with `identifier` left
    // untouched.
    if (FAILED(adapters[adapter].identifierResult)) return adapters[adapter].identifierResult;
    *identifier = adapters[adapter].identifier;
    return D3D_OK;
}

uint32_t NullDirect3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) {
    const std::vector<Adapter> adapters = settings::Adapters();
    if (adapter >= adapters.size()) return 0;
    return static_cast<uint32_t>(ModesOf(adapters[adapter], format).size());
}

HRESULT NullDirect3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) {
    if (HRESULT hr = settings::TakeInjected("EnumAdapterModes"); hr != D3D_OK) return hr;
    const std::vector<Adapter> adapters = settings::Adapters();
    if (adapter >= adapters.size() || !out) return D3DERR_INVALIDCALL;
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapters[adapter], format);
    // Valid indices run from 0 to GetAdapterModeCount - 1 for the same format; a format without
    // modes refuses even index 0.
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT NullDirect3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (HRESULT hr = settings::TakeInjected("GetDeviceCaps"); hr != D3D_OK) return hr;
    const std::vector<Adapter> adapters = settings::Adapters();
    if (adapter >= adapters.size() || !caps) return D3DERR_INVALIDCALL;
    // Capabilities are stored per device type; a type without an entry is unavailable, not an
    // invalid call.
    auto it = adapters[adapter].caps.find(type);
    if (it == adapters[adapter].caps.end()) return D3DERR_NOTAVAILABLE;
    *caps = it->second;
    return D3D_OK;
}

int64_t NullDirect3D::GetAdapterDedicatedVideoMemory(uint32_t adapter) {
    const std::vector<Adapter> adapters = settings::Adapters();
    // -1 marks an unknown adapter, which keeps it distinct from a size of 0.
    return adapter < adapters.size() ? adapters[adapter].dedicatedVideoMemory : -1;
}

HRESULT NullDirect3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, plat::Window*, uint32_t,
                                   D3DPRESENT_PARAMETERS* params, Device** device) {
    if (HRESULT hr = settings::TakeInjected("CreateDevice"); hr != D3D_OK) return hr;
    if (!params || !device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    const std::vector<Adapter> adapters = settings::Adapters();
    if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
    auto it = adapters[adapter].caps.find(type);
    if (it == adapters[adapter].caps.end()) return D3DERR_NOTAVAILABLE;
    // Completion works on a copy, so a refused call leaves the caller's parameters unchanged. A
    // non-empty result means refusal; on success the caller and the device receive the same
    // completed values.
    D3DPRESENT_PARAMETERS completed = *params;
    if (!CompletePresentParameters(completed).empty()) return D3DERR_INVALIDCALL;
    *params = completed;
    *device = new NullDevice(completed, it->second);
    return D3D_OK;
}

}  // namespace gfx9::null
