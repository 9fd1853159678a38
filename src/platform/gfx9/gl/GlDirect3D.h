#pragma once
// The Direct3D object of the GL backend: one adapter, described by the GL
// renderer and identified by the GPU the first context runs on, with
// capabilities made from what GL offers, and devices that
// each get a context of their own from the context maker.

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlAdapterIdentity.h"
#include "platform/gfx9/gl/GlContext.h"
#include "platform/gfx9/gl/GlLimits.h"

namespace gfx9::gl {

// Makes a context for a device of `window` (null: off-screen); null, with
// `why`, when it cannot.
using ContextMaker = std::function<std::unique_ptr<GlContext>(plat::Window* window, std::string& why)>;

class GlDirect3D final : public Direct3D {
public:
    // Checks GL through a first context; null, with `why`, when GL cannot
    // serve the layer.
    static GlDirect3D* Create(ContextMaker maker, std::string& why);

    uint32_t GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, plat::Window* focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, Device** device) override;
    int64_t GetAdapterDedicatedVideoMemory(uint32_t adapter) override;

private:
    GlDirect3D(ContextMaker maker, std::unique_ptr<GlContext> probe, GlLimits limits, GlAdapterIdentity identity);
    ~GlDirect3D() override = default;
    std::vector<D3DDISPLAYMODE> ModesOf(D3DFORMAT format) const;

    ContextMaker maker_;
    std::unique_ptr<GlContext> probe_;
    GlLimits limits_;
    GlAdapterIdentity identity_;
    D3DCAPS9 caps_;
};

}  // namespace gfx9::gl
