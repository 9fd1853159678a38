#pragma once
// The game's display: the graphics device every renderer draws with, the
// primary screen that stands for the device's back buffer, and the frame
// fence that keeps the processor at most one frame ahead of the graphics
// card. The application owns it and destroys it after everything else. So
// far the display takes over a device made elsewhere (headless runs and
// tests use the null device); the window, the device's creation, mode
// changes and device resets come with the display code.

#include <memory>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"

class RV3App;
class RV3ScreenResource;

class RV3Display {
public:
    // A display of the application (not owned); nothing exists yet.
    explicit RV3Display(RV3App* app = nullptr);
    // Shutdown.
    virtual ~RV3Display();
    RV3Display(const RV3Display&) = delete;
    RV3Display& operator=(const RV3Display&) = delete;

    // Takes over one caller reference to the device (null drops it), nothing more.
    void SetDevice(gfx9::Device* device) { m_device = gfx9::Ref<gfx9::Device>(device); }
    // Takes over one caller reference to a device made elsewhere and builds
    // what the display builds for a device it created: the frame fence and
    // the primary screen. 1, or 0 for no device.
    int AttachDevice(gfx9::Device* device);
    // Applies a pending display-mode change, if one is queued: 1.
    int ApplyModeChange(float frameMs);
    // Waits until the graphics card has passed the last end-of-frame marker,
    // then places a new one; returns at once without a fence.
    void WaitForGpu();
    // Releases the primary screen, the fence and the device: 1.
    int Shutdown();

    RV3App* GetApp() const { return m_app; }
    // The device, or null while there is none.
    gfx9::Device* GetDevice() const { return m_device.Get(); }
    // The screen of the device's own swap chain, or null.
    RV3ScreenResource* GetPrimaryScreen() const { return m_primaryScreen.get(); }

private:
    RV3App*                            m_app;  // not owned
    gfx9::Ref<gfx9::Device>            m_device;
    std::unique_ptr<RV3ScreenResource> m_primaryScreen;
    gfx9::Ref<gfx9::Query>             m_frameFence;
};
