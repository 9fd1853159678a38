#include "platform/sdl/SdlGlContext.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "platform/gfx9/gl/GlApi.h"
#include "platform/gfx9/gl/GlEglContext.h"
#include "platform/sdl/SdlWindow.h"

namespace gfx9::gl {

std::unique_ptr<SdlGlContext> SdlGlContext::Create(plat::SdlWindow& window, std::string& why) {
    SDL_GLContext context = SDL_GL_CreateContext(window.Handle());
    if (!context) {
        why = std::string("SDL GL context: ") + SDL_GetError();
        return nullptr;
    }
    // The device paces itself through its presentation interval; the
    // window does not wait for the display on its own.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<SdlGlContext>(new SdlGlContext(window, context));
}

SdlGlContext::~SdlGlContext() {
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_.Handle(), nullptr);
    SDL_GL_DeleteContext(context_);
}

bool SdlGlContext::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_.Handle()) return true;
    return SDL_GL_MakeCurrent(window_.Handle(), context_) == 0;
}

void SdlGlContext::Present(uint32_t framebuffer, uint32_t width, uint32_t height) {
    if (!MakeCurrent()) return;
    uint32_t drawableWidth = 0, drawableHeight = 0;
    DrawableSize(drawableWidth, drawableHeight);
    GLint previousDraw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    // The blit obeys the scissor test, which the device's last clear or
    // draw may have left on.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The back buffer keeps its top row first; the window's framebuffer
    // starts at the bottom, so the copy turns it over. A back buffer of
    // another size than the window is stretched, as presentation does.
    glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0,
                      static_cast<GLint>(drawableHeight), static_cast<GLint>(drawableWidth), 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_.Handle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

bool SdlGlContext::DrawableSize(uint32_t& width, uint32_t& height) const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_.Handle(), &w, &h);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

bool SdlGlContext::SetGammaRamp(const D3DGAMMARAMP& ramp) {
    return SDL_SetWindowGammaRamp(window_.Handle(), ramp.red, ramp.green, ramp.blue) == 0;
}

std::vector<D3DDISPLAYMODE> SdlGlContext::DisplayModes() const {
    std::vector<D3DDISPLAYMODE> modes;
    const int display = SDL_GetWindowDisplayIndex(window_.Handle());
    if (display < 0) return modes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        // Every mode is offered as 32-bit colour: GL draws in it whatever
        // the screen's depth.
        const D3DDISPLAYMODE found{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                   static_cast<uint32_t>(mode.refresh_rate), D3DFMT_X8R8G8B8};
        // SDL lists a mode once per pixel format; one entry is enough here.
        if (!modes.empty() && modes.back().Width == found.Width && modes.back().Height == found.Height &&
            modes.back().RefreshRate == found.RefreshRate)
            continue;
        modes.push_back(found);
    }
    return modes;
}

std::unique_ptr<ImageBgra> ReadShownPixels(plat::SdlWindow& window) {
    // Asked of the X server, so the picture is what the window really shows
    // once presentation has passed through the window system.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.Handle(), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    int w = 0, h = 0;
    SDL_GetWindowSize(window.Handle(), &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    XSync(info.info.x11.display, False);
    XImage* shot = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!shot) return nullptr;
    auto image = std::make_unique<ImageBgra>(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            uint8_t* p = image->Data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
            p[0] = static_cast<uint8_t>(pixel & shot->blue_mask);
            p[1] = static_cast<uint8_t>((pixel & shot->green_mask) >> 8);
            p[2] = static_cast<uint8_t>((pixel & shot->red_mask) >> 16);
            p[3] = 0xFF;
        }
    XDestroyImage(shot);
    return image;
}

std::unique_ptr<GlContext> MakeWindowOrOffscreenContext(plat::Window* window, std::string& why) {
    if (auto* sdlWindow = dynamic_cast<plat::SdlWindow*>(window)) return SdlGlContext::Create(*sdlWindow, why);
    return GlEglContext::Create(why);
}

Direct3D* CreateWindowedDirect3D(std::string* why) {
    std::string reason;
    Direct3D* made = GlDirect3D::Create(MakeWindowOrOffscreenContext, reason);
    if (why) *why = reason;
    return made;
}

namespace {

Direct3D* CreateWindowedForFactory() { return CreateWindowedDirect3D(); }

}  // namespace

void InstallWindowedBackend() { SetRealBackendFactory(&CreateWindowedForFactory); }

}  // namespace gfx9::gl
