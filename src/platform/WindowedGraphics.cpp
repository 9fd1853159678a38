/*
 * Chooses the GL backend and clock of a process from build switches and the headless requests; an
 * install function whose switch is off compiles to an empty body.
 */
#include "platform/WindowedGraphics.h"

#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/null/ManualClock.h"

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

void InstallProgramBackends() {
    if (!NullBackendRequested()) {
        InstallWindowedGraphics();
    } else if (OffscreenBackendRequested()) {
        InstallOffscreenGraphics();
    }
    // A frame limit of 0, or a windowed run, leaves the clock as it is.
    if (NullBackendRequested() && HeadlessFrameLimit() != 0) SetClock(new ManualClock());
}

}  // namespace plat
