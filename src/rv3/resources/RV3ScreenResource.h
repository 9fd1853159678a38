#pragma once
// A window's swap chain with its depth-stencil surface: the target the
// application draws every frame into and presents. The display makes one
// for its device's own chain, the primary screen. So far the primary screen
// is built; additional screens for other windows, device resets and the
// pixel and clip-space conversions come with the display code.

#include <cstdint>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/resources/RV3Resource.h"

class RV3ScreenResource : public RV3Resource {
public:
    RV3ScreenResource() = default;
    // Frees nothing on the device: the owner releases the chain and the surface first.
    ~RV3ScreenResource() override;

    // Whether the swap chain exists.
    bool IsCached() const override;
    // 1 when the chain is there (a primary screen never makes one), else 0.
    int32_t Cache() override;
    // Releases the depth-stencil surface, and the chain of a screen that is not primary: 1.
    int32_t Release() override;

    // Takes the device's own chain and, with a depth-stencil format, its
    // depth-stencil surface; answers the result of getting the chain.
    gfx9::HRESULT AcquireSurfaces(gfx9::Device* device);
    // Releases the chain and the surface, whoever owns them.
    void ReleaseSurfaces();
    // Makes the back buffer and the depth-stencil surface the current targets: 1, else 0.
    int32_t Begin();
    // Opens the device scene: 1, else 0.
    int32_t BeginScene();
    // Closes the device scene: 1, else 0.
    int32_t EndScene();
    // Shows the back buffer: true, false while the device is lost; raises
    // RV3Exception without a chain and for the device's hard errors.
    bool Present();

    // What the display fills in when it describes its screen.
    void SetWindow(plat::Window* window) { m_window = window; }
    void SetWindowed(bool windowed) { m_windowed = windowed; }
    void SetSize(uint32_t width, uint32_t height) {
        m_width = width;
        m_height = height;
    }
    void SetBackBufferFormat(uint32_t format) { m_backBufferFormat = format; }
    void SetPrimary(bool primary) { m_primary = primary; }
    void SetDepthStencilFormat(uint32_t format) { m_depthStencilFormat = format; }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    bool IsPrimary() const { return m_primary; }
    gfx9::SwapChain* GetSwapChain() const { return m_swapChain.Get(); }
    gfx9::Surface* GetDepthStencil() const { return m_depthStencil.Get(); }

private:
    gfx9::Ref<gfx9::SwapChain> m_swapChain;
    gfx9::Ref<gfx9::Surface>   m_depthStencil;
    plat::Window*              m_window = nullptr;
    bool                       m_windowed = true;
    uint32_t                   m_width = 0;
    uint32_t                   m_height = 0;
    uint32_t                   m_backBufferFormat = 0;
    bool                       m_primary = false;
    uint32_t                   m_depthStencilFormat = 0;
};
