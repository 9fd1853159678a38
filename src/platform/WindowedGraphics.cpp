#include "platform/WindowedGraphics.h"

#ifdef KESTRION_HAVE_WINDOWED_GL
#include "platform/sdl/SdlGlContext.h"
#endif
#ifdef KESTRION_HAVE_GL
#include "platform/gfx9/gl/GlBackend.h"
#endif

namespace plat {

void InstallWindowedGraphics() {
#ifdef KESTRION_HAVE_WINDOWED_GL
    gfx9::gl::InstallWindowedBackend();
#endif
}

void InstallOffscreenGraphics() {
#ifdef KESTRION_HAVE_GL
    gfx9::gl::InstallBackend();
#endif
}

}  // namespace plat
