/*
 * Builds the GL Direct3D object over off-screen EGL contexts and registers its maker as the real
 * backend's factory.
 */
#include "platform/gfx9/gl/GlBackend.h"

#include "platform/gfx9/gl/GlDirect3D.h"
#include "platform/gfx9/gl/GlEglContext.h"

namespace gfx9::gl {

namespace {

std::unique_ptr<GlContext> MakeOffscreenContext(plat::Window*, std::string& why) {
    return GlEglContext::Create(why);
}

// A default argument is not part of a function's type, so the factory pointer needs this
// parameterless wrapper.
Direct3D* CreateForFactory() { return CreateDirect3D(); }

}  // namespace

Direct3D* CreateDirect3D(std::string* why) {
    std::string reason;
    Direct3D* made = GlDirect3D::Create(MakeOffscreenContext, reason);
    if (why) *why = reason;
    return made;
}

void InstallBackend() { SetRealBackendFactory(&CreateForFactory); }

}  // namespace gfx9::gl
