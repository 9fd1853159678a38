#include "rv3/resources/RV3ScreenResource.h"

#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3ResourceManager.h"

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

int32_t RV3ScreenResource::Cache() { return m_swapChain ? 1 : 0; }

int32_t RV3ScreenResource::Release() {
    m_depthStencil.Reset();
    if (!m_primary) m_swapChain.Reset();
    return 1;
}

gfx9::HRESULT RV3ScreenResource::AcquireSurfaces(gfx9::Device* device) {
    m_depthStencil.Reset();
    if (m_depthStencilFormat != 0) device->GetDepthStencilSurface(m_depthStencil.Receive());
    m_swapChain.Reset();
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
    device->SetDepthStencilSurface(m_depthStencil.Get());
    return 1;
}

int32_t RV3ScreenResource::BeginScene() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    return device && gfx9::SUCCEEDED(device->BeginScene()) ? 1 : 0;
}

int32_t RV3ScreenResource::EndScene() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    return device && gfx9::SUCCEEDED(device->EndScene()) ? 1 : 0;
}

bool RV3ScreenResource::Present() {
    if (!m_swapChain)
        RV3_THROW(RV3Exception,
                  std::string("An error occurred while attempting to draw the screen: No swap chain defined."),
                  "Resources\\RV3ScreenResource");
    const gfx9::HRESULT hr = m_swapChain->Present(nullptr, nullptr, m_window, nullptr, gfx9::D3DPRESENT_DONOTWAIT);
    if (gfx9::SUCCEEDED(hr) || hr == gfx9::D3DERR_WASSTILLDRAWING) return true;
    if (hr == gfx9::D3DERR_DEVICELOST || hr == gfx9::D3DERR_NOTAVAILABLE) return false;
    for (const PresentError& error : kPresentErrors)
        if (hr == error.code) RV3_THROW(RV3Exception, std::string(error.message), "Resources\\RV3ScreenResource");
    RV3_THROW(RV3Exception,
              FormatString("An error occurred while attempting to draw the screen: Present() failed with error: %d.",
                           static_cast<int>(hr)),
              "Resources\\RV3ScreenResource");
}
