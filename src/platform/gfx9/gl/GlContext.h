#pragma once
// What the GL backend needs from the thing that owns its OpenGL context: an
// EGL context without a surface for off-screen runs and tests, a window's
// context for the game. Every device has its own context; the device makes
// it current before each GL call it makes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

namespace plat {
class Window;
}

namespace gfx9::gl {

class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context current on the calling thread; false when it cannot be.
    virtual bool MakeCurrent() = 0;
    // Shows the back buffer: `framebuffer` holds it as a colour attachment,
    // `width` x `height`, top row first in memory. Off-screen: nothing to show.
    virtual void Present(uint32_t framebuffer, uint32_t width, uint32_t height) = 0;
    // The drawable's size, which a windowed 0x0 back buffer takes; false
    // when there is no drawable (off-screen).
    virtual bool DrawableSize(uint32_t& width, uint32_t& height) const = 0;
    // The display modes the context's screen offers (none off-screen).
    virtual std::vector<D3DDISPLAYMODE> DisplayModes() const = 0;
    // The DRM device node of the GPU the context runs on ("/dev/dri/card0");
    // empty when the context cannot tell (a software renderer, a window
    // system that does not say).
    virtual std::string DrmDeviceFile() const { return {}; }
    // Hands the display the gamma ramp; false when the window system refuses
    // it (Wayland does). Off-screen there is no display to refuse.
    virtual bool SetGammaRamp(const D3DGAMMARAMP&) { return true; }
};

// The size a windowed 0x0 back buffer takes: the drawable's, or, off-screen, the client area of
// the window the device draws for, as a windowed device takes its window's; false when neither
// has a size (the null backend's client size applies then).
bool WindowedSize(const GlContext& context, const plat::Window* window, uint32_t& width, uint32_t& height);

}  // namespace gfx9::gl
