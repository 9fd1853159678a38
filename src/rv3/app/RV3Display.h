#pragma once
// The game's display: its one top-level window, the graphics device that
// draws into it, the primary screen that stands for the device's back
// buffer, and the frame fence that keeps the processor at most one frame
// ahead of the graphics card. It switches display modes between frames on
// request and brings the device back after a loss. The application owns it
// and destroys it after everything else.

#include <cstdint>
#include <memory>

#include "platform/Desktop.h"
#include "platform/Window.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"

class RV3App;
class RV3ScreenResource;

// The game's window procedure: Windows message numbers and parameter packing.
using RV3WindowProc = intptr_t (*)(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A display mode kept from a request until the next frame.
struct RV3DisplayModeRequest {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool    fullscreen = false;
};

// What one CreateWindowAndDevice asks of the window and the present parameters.
struct RV3DisplayModeDesc {
    int32_t         x = 0;
    int32_t         y = 0;
    int32_t         width = 0;
    int32_t         height = 0;
    gfx9::D3DFORMAT backBufferFormat = gfx9::D3DFMT_A8R8G8B8;
    bool            windowed = true;
    gfx9::D3DFORMAT depthStencilFormat = gfx9::D3DFMT_D24S8;  // 0 for none
};

class RV3Display {
public:
    // A display of the application (not owned); nothing exists yet.
    explicit RV3Display(RV3App* app = nullptr);
    // Shutdown, then drops the Direct3D object and any pending request.
    virtual ~RV3Display();
    RV3Display(const RV3Display&) = delete;
    RV3Display& operator=(const RV3Display&) = delete;

    // Creates the Direct3D object: 1, or 0 after a message box when there is none.
    int Init();
    // The procedure the game's messages go to once the window exists.
    void SetWindowProc(RV3WindowProc proc) { m_windowProc = proc; }
    RV3WindowProc GetWindowProc() const { return m_windowProc; }
    // Creates or restyles the window, fills the present parameters and creates
    // the device, or has the application reset it on a mode change.
    void CreateWindowAndDevice(int32_t width, int32_t height, int32_t x, int32_t y, bool fullscreen);
    // Creates the device, the frame fence and the primary screen: 1; failures raise.
    int CreateDevice();
    // Releases what depends on the device, resets it and rebuilds what it released.
    void ResetDevice();
    // Keeps a mode for the next frame, replacing an earlier request.
    void RequestModeChange(int32_t width, int32_t height, int32_t x, int32_t y, bool fullscreen);
    // Carries out the pending mode request, if any: 1.
    int ApplyModeChange(float frameMs);
    // Waits until the graphics card has passed the last end-of-frame marker,
    // then places a new one; returns at once without a fence.
    void WaitForGpu();
    // Whether the window is the foreground window and not minimised.
    bool IsActive() const;
    // Releases the primary screen, the fence, the device and the window: 1.
    int Shutdown();

    // Takes over one caller reference to the device (null drops it), nothing more.
    void SetDevice(gfx9::Device* device) { m_device = gfx9::Ref<gfx9::Device>(device); }
    // Takes over one caller reference to a device made elsewhere (tools and
    // tests) and builds the frame fence and the primary screen for it: 1, or 0 for no device.
    int AttachDevice(gfx9::Device* device);

    RV3App* GetApp() const { return m_app; }
    plat::Window* GetWindow() const { return m_window.get(); }
    // The window's style and outer rectangle as last placed.
    uint32_t GetWindowStyle() const { return m_windowStyle; }
    const plat::Rect& GetWindowRect() const { return m_windowRect; }
    gfx9::Direct3D* GetDirect3D() const { return m_direct3D.Get(); }
    // The device, or null while there is none.
    gfx9::Device* GetDevice() const { return m_device.Get(); }
    const gfx9::D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParams; }
    // The screen of the device's own swap chain, or null.
    RV3ScreenResource* GetPrimaryScreen() const { return m_primaryScreen.get(); }
    RV3ScreenResource* GetScreenResource() const { return m_primaryScreen.get(); }
    // The frame fence, null between the start of a reset and its success.
    gfx9::Query* GetFrameFence() const { return m_frameFence.Get(); }
    const RV3DisplayModeRequest* GetPendingModeRequest() const { return m_pendingMode.get(); }

private:
    // Creates the window, or restyles and moves the one there is: false on failure.
    bool CreateOrRestyleWindow(const RV3DisplayModeDesc& desc);
    void FillPresentParameters(const RV3DisplayModeDesc& desc);
    // Writes the fields of the primary screen that follow the window and the present parameters.
    void DescribePrimaryScreen();
    // The composed message of a failed device creation.
    std::wstring DeviceCreationMessage(gfx9::HRESULT hr) const;

    RV3App*                                m_app;  // not owned
    std::unique_ptr<plat::Window>          m_window;
    gfx9::Ref<gfx9::Direct3D>              m_direct3D;
    gfx9::Ref<gfx9::Device>                m_device;
    gfx9::D3DPRESENT_PARAMETERS            m_presentParams{};
    std::unique_ptr<RV3ScreenResource>     m_primaryScreen;
    RV3WindowProc                          m_windowProc = nullptr;
    uint32_t                               m_windowStyle = 0;
    plat::Rect                             m_windowRect;
    gfx9::Ref<gfx9::Query>                 m_frameFence;
    std::unique_ptr<RV3DisplayModeRequest> m_pendingMode;
};
