#pragma once
// An OpenGL 3.3 core context with no surface, on EGL's Mesa surfaceless
// platform: the off-screen context of headless runs and of the GL tests (no
// X server needed). Rendering goes into framebuffer objects only.

#include <memory>
#include <string>

#include "platform/gfx9/gl/GlContext.h"

namespace gfx9::gl {

class GlEglContext final : public GlContext {
public:
    // A new context, or null with `why` saying what EGL refused.
    static std::unique_ptr<GlEglContext> Create(std::string& why);
    ~GlEglContext() override;
    GlEglContext(const GlEglContext&) = delete;
    GlEglContext& operator=(const GlEglContext&) = delete;

    bool MakeCurrent() override;
    void Present(uint32_t framebuffer, uint32_t width, uint32_t height) override {}
    bool DrawableSize(uint32_t& width, uint32_t& height) const override { return false; }
    std::vector<D3DDISPLAYMODE> DisplayModes() const override { return {}; }
    std::string DrmDeviceFile() const override;

private:
    GlEglContext(void* display, void* context) : display_(display), context_(context) {}

    void* display_;  // EGLDisplay
    void* context_;  // EGLContext
};

}  // namespace gfx9::gl
