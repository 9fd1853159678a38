#include "platform/WindowedGraphics.h"

#ifdef KESTRION_HAVE_WINDOWED_GL
#include "platform/sdl/SdlGlContext.h"
#endif

namespace plat {

void InstallWindowedGraphics() {
#ifdef KESTRION_HAVE_WINDOWED_GL
    gfx9::gl::InstallWindowedBackend();
#endif
}

}  // namespace plat
