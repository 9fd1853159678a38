#pragma once
// A window's swap chain with its depth-stencil surface: the target the
// application draws every frame into and presents. The display makes one
// for its device's own chain, the primary screen; the resource manager makes
// additional, windowed ones for other windows. The screen also converts
// between pixel positions and clip space for the cursor and hit tests.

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
    // 1 when the chain is there; a screen that is not primary makes its
    // chain (and depth-stencil surface) for its window when missing. 0 on failure.
    int32_t Cache() override;
    // Releases the depth-stencil surface, and the chain of a screen that is not primary: 1.
    int32_t Release() override;

    // Takes the device's own chain and, with a depth-stencil format, its
    // depth-stencil surface; answers the result of getting the chain.
    gfx9::HRESULT AcquireSurfaces(gfx9::Device* device);
    // Releases the chain and the surface, whoever owns them.
    void ReleaseSurfaces();
    // A non-primary screen drops its chain and surface; a primary one resets
    // the device for its window and takes the surfaces again: 1.
    virtual int32_t Reset();
    // Makes the back buffer and the depth-stencil surface the current targets: 1, else 0.
    int32_t Begin();
    // Opens the device scene: 1, else 0.
    int32_t BeginScene();
    // Closes the device scene: 1, else 0.
    int32_t EndScene();
    // Shows the back buffer: true, false while the device is lost; raises
    // RV3Exception without a chain and for the device's hard errors.
    bool Present();

    // Pixel position to clip space: the top-left corner is (-1, 1).
    void PixelToClip(int32_t x, int32_t y, float& cx, float& cy) const;
    // Clip space to pixel position, truncated toward zero.
    void ClipToPixel(float cx, float cy, int32_t& x, int32_t& y) const;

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
    bool IsWindowed() const { return m_windowed; }
    plat::Window* GetWindow() const { return m_window; }
    uint32_t GetBackBufferFormat() const { return m_backBufferFormat; }
    uint32_t GetDepthStencilFormat() const { return m_depthStencilFormat; }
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
