/*
 * Manages a swap chain and its depth-stencil surface from creation through drawing to presenting.
 * A primary screen borrows the device's own chain through AcquireSurfaces, while another screen
 * creates its chain in Cache, which Begin calls on demand. A frame runs Begin to set the targets,
 * BeginScene, the drawing, EndScene and then Present. Reset and the release methods drop the
 * references, after which the chain must be acquired or cached again.
 */
#include "rv3/resources/RV3ScreenResource.h"

#include <string>

#include "platform/Window.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3BoundStateCache.h"

namespace {

// What Present raises for the device's hard errors.
struct PresentError {
    gfx9::HRESULT code;
    const char*   message;
};

constexpr PresentError kPresentErrors[] = {
    {gfx9::D3DERR_DRIVERINTERNALERROR,
     "An internal driver error occurred while attempting to draw the screen: Present() failed."},
    {gfx9::D3DERR_INVALIDCALL, "An invalid call occurred while attempting to draw the screen: Present() failed."},
    {gfx9::D3DERR_OUTOFVIDEOMEMORY,
     "Device ran out of video memory while attempting to draw the screen: Present() failed."},
    {gfx9::E_OUTOFMEMORY, "Device ran out of memory while attempting to draw the screen: Present() failed."},
};

}  // namespace

RV3ScreenResource::~RV3ScreenResource() = default;

bool RV3ScreenResource::IsCached() const { return static_cast<bool>(m_swapChain); }

int32_t RV3ScreenResource::Cache() {
    // A device attached by a tool has no window of the display's; its own
    // chain is still there to draw into.
    if (m_swapChain) return 1;
    // A primary screen cannot make its chain here; once that is gone, only AcquireSurfaces brings
    // it back.
    if (!m_window || m_primary) return 0;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 0;

    gfx9::D3DPRESENT_PARAMETERS params{};
    params.Windowed = true;
    params.SwapEffect = gfx9::D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = gfx9::D3DFMT_UNKNOWN;
    params.hDeviceWindow = m_window;
    if (gfx9::FAILED(device->CreateAdditionalSwapChain(&params, m_swapChain.Receive()))) return 0;
    // The size was left at zero in the request, so the real one is read back from the parameters;
    // the depth-stencil surface below is made to match it.
    m_width = params.BackBufferWidth;
    m_height = params.BackBufferHeight;
    m_depthStencil.Reset();
    // A format of 0 means the screen works without a depth-stencil surface.
    if (m_depthStencilFormat != 0 &&
        gfx9::FAILED(device->CreateDepthStencilSurface(m_width, m_height,
                                                       static_cast<gfx9::D3DFORMAT>(m_depthStencilFormat),
                                                       gfx9::D3DMULTISAMPLE_NONE, 0, true, m_depthStencil.Receive())))
        return 0;
    return 1;
}

int32_t RV3ScreenResource::Reset() {
    if (!m_primary) {
        m_depthStencil.Reset();
        m_swapChain.Reset();
        return 1;
    }
    m_depthStencil.Reset();
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return 1;
    // Begin makes the back buffer the target and, as m_depthStencil was just emptied, unbinds the
    // old depth-stencil surface from the device. If it fails, the device is not reset and the
    // surfaces are only taken again.
    if (Begin() == 1) {
        gfx9::D3DPRESENT_PARAMETERS params{};
        params.BackBufferFormat = static_cast<gfx9::D3DFORMAT>(m_backBufferFormat);
        params.Windowed = m_windowed;
        params.SwapEffect = gfx9::D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = m_window;
        // Zero lets a windowed device take its size from the window; full screen needs the
        // explicit size, such as 1280 by 720.
        params.BackBufferWidth = m_windowed ? 0u : m_width;
        params.BackBufferHeight = m_windowed ? 0u : m_height;
        if (m_depthStencilFormat != 0) {
            params.EnableAutoDepthStencil = true;
            params.AutoDepthStencilFormat = gfx9::D3DFMT_D16;
        }
        // Direct3D 9 refuses to reset a device while references to its swap chain are still held,
        // so this one must go first.
        m_swapChain.Reset();
        if (gfx9::SUCCEEDED(device->Reset(&params))) {
            m_width = params.BackBufferWidth;
            m_height = params.BackBufferHeight;
        }
    }
    AcquireSurfaces(device);
    return 1;
}

int32_t RV3ScreenResource::Release() {
    m_depthStencil.Reset();
    // The primary chain is kept because Cache could not make it again.
    if (!m_primary) m_swapChain.Reset();
    return 1;
}

gfx9::HRESULT RV3ScreenResource::AcquireSurfaces(gfx9::Device* device) {
    m_depthStencil.Reset();
    if (m_depthStencilFormat != 0) device->GetDepthStencilSurface(m_depthStencil.Receive());
    m_swapChain.Reset();
    // Chain 0 is the one the device was created with. If getting it fails, m_swapChain stays empty
    // and IsCached answers false.
    return device->GetSwapChain(0, m_swapChain.Receive());
}

void RV3ScreenResource::ReleaseSurfaces() {
    m_swapChain.Reset();
    m_depthStencil.Reset();
}

int32_t RV3ScreenResource::Begin() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (Cache() != 1 || !device) return 0;
    gfx9::Ref<gfx9::Surface> backBuffer;
    if (gfx9::FAILED(m_swapChain->GetBackBuffer(0, gfx9::D3DBACKBUFFER_TYPE_MONO, backBuffer.Receive()))) return 0;
    if (gfx9::FAILED(device->SetRenderTarget(0, backBuffer.Get()))) return 0;
    // Comes after the render target is set. With no surface held this passes null, which turns
    // depth-stencil use off rather than leaving another screen's surface bound.
    device->SetDepthStencilSurface(m_depthStencil.Get());
    return 1;
}

int32_t RV3ScreenResource::BeginScene() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device || gfx9::FAILED(device->BeginScene())) return 0;
    // The state cache is told only once the device has accepted the call, so its flag follows the
    // device; EndScene does the same.
    if (RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) shaders->SetInScene(true);
    return 1;
}

int32_t RV3ScreenResource::EndScene() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device || gfx9::FAILED(device->EndScene())) return 0;
    if (RV3BoundStateCache* shaders = RV3ResourceManager::CurrentStateCache()) shaders->SetInScene(false);
    return 1;
}

// The y axis is flipped, as pixels count downward and clip space upward. At 800 by 600, pixel
// (200, 150) gives cx = 400 / 800 - 1 = -0.5 and cy = 900 / 600 - 1 = 0.5. Width and height must
// not be zero.
void RV3ScreenResource::PixelToClip(int32_t x, int32_t y, float& cx, float& cy) const {
    cx = 2.0f * static_cast<float>(x) / static_cast<float>(m_width) - 1.0f;
    cy = 2.0f * (static_cast<float>(m_height) - static_cast<float>(y)) / static_cast<float>(m_height) - 1.0f;
}

// Undoes PixelToClip: at 800 by 600, (-0.5, 0.5) gives (200, 150) again. Nothing is clamped, so cx
// = 1 gives 800, one past the last column.
void RV3ScreenResource::ClipToPixel(float cx, float cy, int32_t& x, int32_t& y) const {
    x = static_cast<int32_t>((cx + 1.0f) / 2.0f * static_cast<float>(m_width));
    y = static_cast<int32_t>((1.0f - cy) / 2.0f * static_cast<float>(m_height));
}

bool RV3ScreenResource::Present() {
    if (!m_swapChain)
        RV3_THROW(RV3Exception,
                  std::string("An error occurred while attempting to draw the screen: No swap chain defined."),
                  "Resources\\RV3ScreenResource");
    const gfx9::HRESULT hr = m_swapChain->Present(nullptr, nullptr, m_window, nullptr, gfx9::D3DPRESENT_DONOTWAIT);
    // With D3DPRESENT_DONOTWAIT a busy device answers D3DERR_WASSTILLDRAWING instead of blocking.
    // That is a failure code, so it needs its own test to count as a normal frame.
    if (gfx9::SUCCEEDED(hr) || hr == gfx9::D3DERR_WASSTILLDRAWING) {
        // Headless runs count presented frames on the window to end themselves.
        if (m_window) m_window->FramePresented();
        return true;
    }
    // A lost device is an expected state, reported to the caller as false; the other failures
    // below raise.
    if (hr == gfx9::D3DERR_DEVICELOST || hr == gfx9::D3DERR_NOTAVAILABLE) return false;
    for (const PresentError& error : kPresentErrors)
        if (hr == error.code) RV3_THROW(RV3Exception, std::string(error.message), "Resources\\RV3ScreenResource");
    RV3_THROW(RV3Exception,
              FormatString("An error occurred while attempting to draw the screen: Present() failed with error: %d.",
                           static_cast<int>(hr)),
              "Resources\\RV3ScreenResource");
}
