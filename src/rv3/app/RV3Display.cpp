/*
 * Builds the window, the Direct3D 9 device and the primary screen, and rebuilds them in place when
 * the mode changes. A request waits in m_pendingMode until ApplyModeChange hands it to
 * CreateWindowAndDevice, which places the window, fills m_presentParams for it, then creates the
 * device or resets the one there is. Those present parameters are the shared record: device
 * creation, reset, the screen's description and the failure message read them. What hangs on the
 * device is released before a reset and before the device itself, and taken again only once a
 * reset has succeeded.
 */
#include "rv3/app/RV3Display.h"

#include <string>

#include "platform/DebugOutput.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// Engine string-table entries of the display's messages.
constexpr uint32_t kTextDisplayFailed = 5;
constexpr uint32_t kTextResolution = 7;
constexpr uint32_t kTextOtherReason = 11;
constexpr uint32_t kTextCaption = 14;

// Pairs a creation error with the string-table entry that explains it; a code without a row gets
// kTextOtherReason.
struct DeviceFailureText {
    gfx9::HRESULT code;
    uint32_t      entry;
};

constexpr DeviceFailureText kDeviceFailureTexts[] = {
    {gfx9::D3DERR_DEVICELOST, 6},
    {gfx9::D3DERR_INVALIDCALL, 8},
    {gfx9::D3DERR_NOTAVAILABLE, 9},
    {gfx9::D3DERR_OUTOFVIDEOMEMORY, 10},
};

// These lines go to the debug output, not to the player.
struct ResetFailureLine {
    gfx9::HRESULT code;
    const char*   line;
};

constexpr ResetFailureLine kResetFailureLines[] = {
    {gfx9::E_OUTOFMEMORY, "Out of system memory!\n"},
    {gfx9::D3DERR_OUTOFVIDEOMEMORY, "Out of video memory!\n"},
    {gfx9::D3DERR_DRIVERINTERNALERROR, "Error!\n"},
    {gfx9::D3DERR_DEVICELOST, "Lost!\n"},
    {gfx9::D3DERR_INVALIDCALL, "Invalid call!\n"},
};

// An entry the table lacks gives an empty string, so a message loses that part instead of failing.
std::wstring EngineText(uint32_t entry) {
    const RV3LanguageEntry* found = nullptr;
    if (!GetLanguage(kLanguageRV3).TryGetString(entry, found)) return std::wstring();
    return LanguageEntryText(found);
}

// The root window learns of device loss and resets, and lays itself out
// again after a mode change, once it offers those operations.
template <class Root>
void RootLostDevice(Root* root) {
    // Tested at compile time on the root's type: if it lacks the operation the body vanishes,
    // otherwise a null root is still allowed.
    if constexpr (requires(Root& r) { r.OnLostDevice(); })
        if (root) root->OnLostDevice();
}

template <class Root>
void RootResetDevice(Root* root) {
    if constexpr (requires(Root& r) { r.OnResetDevice(); })
        if (root) root->OnResetDevice();
}

template <class Root>
void RootRecomputeLayout(Root* root) {
    if constexpr (requires(Root& r) { r.RecomputeLayout(); })
        if (root) root->RecomputeLayout();
}

// Moves a window rectangle onto the desktop along one axis, never resizing
// it: the near edge wins when the window is larger than the desktop.
void ClampSpan(int32_t& low, int32_t& high, int32_t deskLow, int32_t deskHigh) {
    // Both ends move by the same amount, so the length stays. On a desktop from 0 to 1920, a span
    // of -50 to 350 becomes 0 to 400, and one of 1800 to 2200 becomes 1520 to 1920.
    if (low < deskLow) {
        high += deskLow - low;
        low = deskLow;
    } else if (high > deskHigh) {
        low -= high - deskHigh;
        high = deskHigh;
    }
}

// Fullscreen ignores x and y and starts at the origin. Windowed, the adjustment adds borders and
// caption around the client area, and only the resulting size is kept: if 800 wide at x 100
// adjusts to 92 to 908, the window is 816 wide and is placed from 100 to 916.
plat::Rect WindowRect(const RV3DisplayModeDesc& desc, uint32_t style) {
    if (!desc.windowed) return {0, 0, desc.width, desc.height};
    plat::Rect rect =
        plat::AdjustWindowRect({desc.x, desc.y, desc.x + desc.width, desc.y + desc.height}, style);
    // x and y place the outer corner; width and height stay the client size.
    rect = {desc.x, desc.y, desc.x + (rect.right - rect.left), desc.y + (rect.bottom - rect.top)};
    const plat::Rect desk = plat::VirtualDesktop();
    ClampSpan(rect.left, rect.right, desk.left, desk.right);
    ClampSpan(rect.top, rect.bottom, desk.top, desk.bottom);
    return rect;
}

}  // namespace

RV3Display::RV3Display(RV3App* app) : m_app(app) {}

RV3Display::~RV3Display() {
    // The device goes before the Direct3D object that made it.
    Shutdown();
    m_direct3D.Reset();
    m_pendingMode.reset();
}

int RV3Display::Init() {
    if (m_direct3D) RV3_THROW(RV3Exception, std::string("RV3Display already inited!"), "RV3Display");
    m_direct3D = gfx9::Ref<gfx9::Direct3D>(gfx9::Direct3DCreate9(gfx9::D3D_SDK_VERSION));
    if (m_direct3D) return 1;
    plat::MessageBoxNoWindow(EngineText(kTextDisplayFailed), EngineText(kTextCaption), plat::MB_OK);
    return 0;
}

void RV3Display::CreateWindowAndDevice(int32_t width, int32_t height, int32_t x, int32_t y, bool fullscreen) {
    // One zero is enough to discard both numbers, so 1280 by 0 gives the stored desktop size, not
    // a width of 1280.
    if (width == 0 || height == 0) {
        uint32_t desktopWidth = 0, desktopHeight = 0;
        plat::StoredDesktopSize(desktopWidth, desktopHeight);
        width = static_cast<int32_t>(desktopWidth);
        height = static_cast<int32_t>(desktopHeight);
    }
    RV3DisplayModeDesc desc;
    desc.x = x;
    desc.y = y;
    desc.width = width;
    desc.height = height;
    desc.windowed = !fullscreen;

    if (!CreateOrRestyleWindow(desc))
        RV3_THROW(RV3Exception, std::string("Could not create display window."), "RV3Display");
    // Has to follow the window step, since the parameters carry the window's pointer.
    FillPresentParameters(desc);

    // The first call ends here. CreateDevice describes the primary screen itself, so the steps
    // below serve mode changes only.
    if (!m_device) {
        if (CreateDevice() != 1)
            RV3_THROW(RV3Exception, std::string("Could not create display device."), "RV3Display");
        return;
    }
    // Brings the screen's size and formats up to the new mode before the reset acquires surfaces
    // for it again.
    DescribePrimaryScreen();
    if (m_app)
        m_app->ResetDevice();
    else
        ResetDevice();
    if (m_app) RootRecomputeLayout(m_app->GetRootWindow());
}

bool RV3Display::CreateOrRestyleWindow(const RV3DisplayModeDesc& desc) {
    const uint32_t style =
        desc.windowed ? plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE : plat::WS_POPUP | plat::WS_VISIBLE;
    m_windowStyle = style;
    // The borders are computed for the style without its visibility bit, while m_windowStyle keeps
    // the full style.
    m_windowRect = WindowRect(desc, style & ~plat::WS_VISIBLE);
    if (m_window) {
        // The position is that of the outer corner, but the size passed is the client size, as it
        // is for a new window below.
        m_window->Restyle(m_windowRect.left, m_windowRect.top, static_cast<uint32_t>(desc.width),
                          static_cast<uint32_t>(desc.height), !desc.windowed);
        return true;
    }
    plat::WindowDesc window;
    window.title = m_app ? m_app->GetStrings().title : std::wstring();
    window.x = m_windowRect.left;
    window.y = m_windowRect.top;
    window.width = static_cast<uint32_t>(desc.width);
    window.height = static_cast<uint32_t>(desc.height);
    window.fullscreen = !desc.windowed;
    std::string why;
    m_window = plat::Window::Create(window, why);
    return static_cast<bool>(m_window);
}

void RV3Display::FillPresentParameters(const RV3DisplayModeDesc& desc) {
    // Starts from a blank structure, so nothing of the former mode, or of what the device wrote
    // back, survives.
    m_presentParams = gfx9::D3DPRESENT_PARAMETERS{};
    m_presentParams.Windowed = desc.windowed;
    m_presentParams.SwapEffect = gfx9::D3DSWAPEFFECT_DISCARD;
    m_presentParams.MultiSampleType = gfx9::D3DMULTISAMPLE_NONE;
    m_presentParams.MultiSampleQuality = 0;
    // Zero makes Direct3D take the size from the client area of the device window; fullscreen has
    // to name the size of the mode.
    m_presentParams.BackBufferWidth = desc.windowed ? 0u : static_cast<uint32_t>(desc.width);
    m_presentParams.BackBufferHeight = desc.windowed ? 0u : static_cast<uint32_t>(desc.height);
    m_presentParams.BackBufferFormat = desc.backBufferFormat;
    m_presentParams.hDeviceWindow = m_window.get();
    // CreateWindowAndDevice leaves the description at its default depth format, so its calls take
    // this branch. The back buffer is made lockable only without a depth buffer.
    if (desc.depthStencilFormat != 0) {
        m_presentParams.EnableAutoDepthStencil = true;
        m_presentParams.AutoDepthStencilFormat = desc.depthStencilFormat;
        m_presentParams.Flags = gfx9::D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    } else {
        m_presentParams.Flags = gfx9::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    }
}

void RV3Display::DescribePrimaryScreen() {
    // On the first creation there is no screen until CreateDevice makes one and calls this itself.
    if (!m_primaryScreen) return;
    uint32_t clientWidth = 0, clientHeight = 0;
    // Without a window the size stays 0 by 0; AttachDevice relies on replacing it afterwards.
    if (m_window) m_window->ClientSize(clientWidth, clientHeight);
    m_primaryScreen->SetKind(RV3ResourceScreen);
    m_primaryScreen->SetRefCount(1);
    m_primaryScreen->SetPool(0);
    m_primaryScreen->SetWindow(m_window.get());
    m_primaryScreen->SetWindowed(m_presentParams.Windowed);
    m_primaryScreen->SetSize(clientWidth, clientHeight);
    m_primaryScreen->SetBackBufferFormat(m_presentParams.BackBufferFormat);
    m_primaryScreen->SetPrimary(true);
    m_primaryScreen->SetDepthStencilFormat(m_presentParams.AutoDepthStencilFormat);
}

// Composes three lines: the general failure, the reason for the code, and the resolution with its
// two placeholders filled in.
std::wstring RV3Display::DeviceCreationMessage(gfx9::HRESULT hr) const {
    uint32_t reason = kTextOtherReason;
    for (const DeviceFailureText& text : kDeviceFailureTexts)
        if (text.code == hr) reason = text.entry;
    // In windowed mode the back buffer takes the client size, which is what the player asked for.
    uint32_t width = m_presentParams.BackBufferWidth, height = m_presentParams.BackBufferHeight;
    if (m_presentParams.Windowed && m_window) m_window->ClientSize(width, height);
    std::wstring resolution = EngineText(kTextResolution);
    ReplaceAll(resolution, L"%RESX%", ToWide(std::to_string(width)));
    ReplaceAll(resolution, L"%RESY%", ToWide(std::to_string(height)));
    return EngineText(kTextDisplayFailed) + L"\n" + EngineText(reason) + L"\n" + resolution;
}

int RV3Display::CreateDevice() {
    if (!m_direct3D && Init() != 1)
        RV3_THROW(RV3Exception, std::string("Could not initialize display object."), "RV3Display");
    // A living device is changed through ResetDevice, never by creating a second one over it.
    if (m_device) RV3_THROW(RV3Exception, std::string("D3D Device already created!"), "RV3Display");

    const gfx9::HRESULT hr =
        m_direct3D->CreateDevice(gfx9::D3DADAPTER_DEFAULT, gfx9::D3DDEVTYPE_HAL, m_window.get(),
                                 gfx9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_presentParams, m_device.Receive());
    // A success code with no device counts as a failure too, and its message gives the catch-all
    // reason.
    if (gfx9::FAILED(hr) || !m_device) {
        // Composed before Shutdown, because it may ask the window for its client size and Shutdown
        // destroys that window. The Direct3D object survives, so a later CreateWindowAndDevice can
        // try again.
        const std::wstring message = DeviceCreationMessage(hr);
        Shutdown();
        RV3_THROW(RV3Exception, message, "RV3Display");
    }
    m_device->CreateQuery(gfx9::D3DQUERYTYPE_EVENT, m_frameFence.Receive());
    if (m_primaryScreen) RV3_THROW(RV3Exception, std::string("Primary screen already created!"), "RV3Display");
    m_primaryScreen = std::make_unique<RV3ScreenResource>();
    DescribePrimaryScreen();
    m_primaryScreen->AcquireSurfaces(m_device.Get());
    return 1;
}

void RV3Display::ResetDevice() {
    if (!m_device) return;
    // Direct3D 9 refuses a reset while resources of the default pool or extra references to the
    // back buffer are alive, so all the releases come before the Reset call.
    if (RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr) resources->ReleaseAll();
    // Read once, so the root window is told of the loss and of the return under the same
    // condition.
    const bool hasGame = m_app && m_app->GetGame();
    if (hasGame) RootLostDevice(m_app->GetRootWindow());
    if (m_primaryScreen) m_primaryScreen->ReleaseSurfaces();
    m_frameFence.Reset();

    const gfx9::HRESULT hr = m_device->Reset(&m_presentParams);
    // On failure the screen stays without surfaces and the fence stays null, which WaitForGpu
    // accepts. The device is kept, so ResetDevice can be called again.
    for (const ResetFailureLine& failure : kResetFailureLines) {
        if (failure.code == hr) {
            plat::DebugOutput(std::string(failure.line));
            return;
        }
    }
    // Any other failure leaves the device unreset too: rebuilding on it
    // would hand out surfaces and a fence of a device that cannot draw.
    if (gfx9::FAILED(hr)) return;

    if (m_primaryScreen) m_primaryScreen->AcquireSurfaces(m_device.Get());
    // A reset puts the device's states back to their defaults, so remembered values no longer
    // match and could suppress settings that are needed.
    if (RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr) shaders->ResetStateCache();
    if (hasGame) RootResetDevice(m_app->GetRootWindow());
    m_device->CreateQuery(gfx9::D3DQUERYTYPE_EVENT, m_frameFence.Receive());
}

void RV3Display::RequestModeChange(int32_t width, int32_t height, int32_t x, int32_t y, bool fullscreen) {
    m_pendingMode = std::make_unique<RV3DisplayModeRequest>(RV3DisplayModeRequest{width, height, x, y, fullscreen});
}

int RV3Display::ApplyModeChange(float) {
    if (!m_pendingMode) return 1;
    // Copied, so that a new request made during the change cannot free the values in use.
    const RV3DisplayModeRequest request = *m_pendingMode;
    CreateWindowAndDevice(request.width, request.height, request.x, request.y, request.fullscreen);
    // Cleared only after the change has gone through: if CreateWindowAndDevice raises, the request
    // is still pending.
    m_pendingMode.reset();
    return 1;
}

void RV3Display::WaitForGpu() {
    if (!m_frameFence) return;
    gfx9::HRESULT hr;
    do {
        // The flush sends queued commands to the card; without it the marker might never be
        // reached and the loop would not end. S_FALSE means not passed yet.
        hr = m_frameFence->GetData(nullptr, 0, gfx9::D3DGETDATA_FLUSH);
    } while (hr == gfx9::S_FALSE);
    // An error such as a lost device also ends the loop, but then no new marker is placed.
    if (hr == gfx9::S_OK) m_frameFence->Issue(gfx9::D3DISSUE_END);
}

bool RV3Display::IsActive() const { return m_window && m_window->IsActive(); }

int RV3Display::AttachDevice(gfx9::Device* device) {
    // Drops our own window along with the old device, so the description below starts without one.
    Shutdown();
    m_device = gfx9::Ref<gfx9::Device>(device);
    if (!m_device) return 0;
    m_device->CreateQuery(gfx9::D3DQUERYTYPE_EVENT, m_frameFence.Receive());

    gfx9::Ref<gfx9::SwapChain> chain;
    if (gfx9::SUCCEEDED(m_device->GetSwapChain(0, chain.Receive()))) chain->GetPresentParameters(&m_presentParams);
    chain.Reset();

    m_primaryScreen = std::make_unique<RV3ScreenResource>();
    DescribePrimaryScreen();
    // A device made elsewhere has no window of ours: its chain gives the size.
    m_primaryScreen->SetWindow(m_presentParams.hDeviceWindow);
    // Replaces the 0 by 0 that DescribePrimaryScreen wrote for want of a window.
    m_primaryScreen->SetSize(m_presentParams.BackBufferWidth, m_presentParams.BackBufferHeight);
    m_primaryScreen->SetDepthStencilFormat(m_presentParams.EnableAutoDepthStencil
                                               ? static_cast<uint32_t>(m_presentParams.AutoDepthStencilFormat)
                                               : 0u);
    m_primaryScreen->AcquireSurfaces(m_device.Get());
    return 1;
}

// Releases in order of dependence: surfaces and fence, then their device, then the window it draws
// into. Each step accepts that its object is absent, so it can run twice or after a half-finished
// creation. The Direct3D object and a pending request are kept.
int RV3Display::Shutdown() {
    if (m_primaryScreen) {
        m_primaryScreen->ReleaseSurfaces();
        m_primaryScreen.reset();
    }
    m_frameFence.Reset();
    m_device.Reset();
    m_window.reset();
    return 1;
}
