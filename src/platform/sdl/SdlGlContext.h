#pragma once
// The GL backend's context on a window: an OpenGL 3.3 core context made on
// an SDL window, presenting the device's back buffer by copying it onto the
// window and swapping. Also the context maker that gives windowed devices
// this context and off-screen ones (no window, or a null window) EGL's.

#include <memory>
#include <string>

#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/gl/GlContext.h"
#include "platform/gfx9/gl/GlDirect3D.h"

namespace plat {
class SdlWindow;
}

namespace gfx9::gl {

class SdlGlContext final : public GlContext {
public:
    // A context on `window`, or null with `why` when SDL or GL refuse.
    static std::unique_ptr<SdlGlContext> Create(plat::SdlWindow& window, std::string& why);
    ~SdlGlContext() override;
    SdlGlContext(const SdlGlContext&) = delete;
    SdlGlContext& operator=(const SdlGlContext&) = delete;

    bool MakeCurrent() override;
    void Present(uint32_t framebuffer, uint32_t width, uint32_t height) override;
    bool DrawableSize(uint32_t& width, uint32_t& height) const override;
    std::vector<D3DDISPLAYMODE> DisplayModes() const override;
    bool SetGammaRamp(const D3DGAMMARAMP& ramp) override;

private:
    SdlGlContext(plat::SdlWindow& window, void* context) : window_(window), context_(context) {}

    plat::SdlWindow& window_;
    void*            context_;  // SDL_GLContext
};

// What `window` shows now, top row first, read from the X server; null
// when the window is not on X11.
std::unique_ptr<ImageBgra> ReadShownPixels(plat::SdlWindow& window);

// Windowed devices of an SDL window get an SdlGlContext; all others EGL's
// off-screen context.
std::unique_ptr<GlContext> MakeWindowOrOffscreenContext(plat::Window* window, std::string& why);
// The GL backend's Direct3D object whose devices draw into their windows;
// null with `why` when GL cannot serve it.
Direct3D* CreateWindowedDirect3D(std::string* why = nullptr);
// Makes CreateWindowedDirect3D the factory of the real backend (Direct3DCreate9).
void InstallWindowedBackend();

}  // namespace gfx9::gl
