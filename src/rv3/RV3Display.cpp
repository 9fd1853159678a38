/*
 * Takes over a graphics device, creates an event query on it as the frame fence and describes its
 * back buffer as the primary screen. Attaching begins with a shutdown, so a second attach replaces
 * the first, and the destructor uses the same shutdown.
 */
#include "rv3/RV3Display.h"

#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ScreenResource.h"

RV3Display::RV3Display(RV3App* app) : m_app(app) {}

RV3Display::~RV3Display() { Shutdown(); }

int RV3Display::AttachDevice(gfx9::Device* device) {
    // The device already held may be passed again: the caller's own reference keeps it alive
    // through this release.
    Shutdown();
    m_device = gfx9::Ref<gfx9::Device>(device);
    if (!m_device) return 0;
    m_device->CreateQuery(gfx9::D3DQUERYTYPE_EVENT, m_frameFence.Receive());

    // Zeroed, so without a swap chain the screen gets size 0 x 0 and no window.
    gfx9::D3DPRESENT_PARAMETERS params{};
    gfx9::Ref<gfx9::SwapChain> chain;
    if (gfx9::SUCCEEDED(m_device->GetSwapChain(0, chain.Receive()))) chain->GetPresentParameters(&params);
    chain.Reset();

    // Described as the display describes the screen of a device it made itself.
    m_primaryScreen = std::make_unique<RV3ScreenResource>();
    m_primaryScreen->SetKind(RV3ResourceScreen);
    m_primaryScreen->SetRefCount(1);
    m_primaryScreen->SetPool(0);
    m_primaryScreen->SetWindow(params.hDeviceWindow);
    m_primaryScreen->SetWindowed(params.Windowed);
    m_primaryScreen->SetSize(params.BackBufferWidth, params.BackBufferHeight);
    m_primaryScreen->SetBackBufferFormat(params.BackBufferFormat);
    m_primaryScreen->SetPrimary(true);
    const uint32_t depthStencilFormat = params.AutoDepthStencilFormat;
    m_primaryScreen->SetDepthStencilFormat(params.EnableAutoDepthStencil ? depthStencilFormat : 0u);
    m_primaryScreen->AcquireSurfaces(m_device.Get());
    return 1;
}

int RV3Display::ApplyModeChange(float frameMs) { return 1; }

void RV3Display::WaitForGpu() {
    if (!m_frameFence) return;
    gfx9::HRESULT hr;
    do {
        hr = m_frameFence->GetData(nullptr, 0, gfx9::D3DGETDATA_FLUSH);
    } while (hr == gfx9::S_FALSE);
    // An error, such as a lost device, also ends the loop, and then no new marker is placed.
    if (hr == gfx9::S_OK) m_frameFence->Issue(gfx9::D3DISSUE_END);
}

int RV3Display::Shutdown() {
    // The surfaces and the fence go before the device they belong to.
    if (m_primaryScreen) {
        m_primaryScreen->ReleaseSurfaces();
        m_primaryScreen.reset();
    }
    m_frameFence.Reset();
    m_device.Reset();
    return 1;
}
