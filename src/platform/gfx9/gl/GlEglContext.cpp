/*
 * Makes off-screen OpenGL 3.3 core contexts on EGL's surfaceless platform. The contexts share one
 * display, opened on first use, and are bound without a draw or read surface, so there is no
 * default framebuffer to draw to. Create returns a context already current on the calling thread,
 * or null with the reason.
 */
#include "platform/gfx9/gl/GlEglContext.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace gfx9::gl {

namespace {

// Holds either a usable display or the reason there is none: failure is set exactly when display
// stays EGL_NO_DISPLAY.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string failure;
};

// eglGetError reports the thread's latest EGL call and resets the code, so this must run directly
// after the failing call. A code of 0x3001 gives "eglInitialize failed (EGL error 0x3001)".
std::string EglError(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return what + " failed (EGL error " + code + ")";
}

EglDisplay OpenDisplay() {
    EglDisplay result;
    // Client extensions are queried with EGL_NO_DISPLAY, which works before a display exists; the
    // display's own extensions can be asked for only after eglInitialize.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        result.failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return result;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        result.failure = EglError("eglGetPlatformDisplayEXT");
        return result;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        result.failure = EglError("eglInitialize");
        return result;
    }
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        result.failure = "EGL cannot make a context without a surface";
        return result;
    }
    result.display = display;
    return result;
}

// The display is opened once and never terminated: terminating unloads the
// driver, whose allocations would then show up as leaks of unknown code, and
// every device of the process shares it anyway.
const EglDisplay& Display() {
    static std::once_flag once;
    static EglDisplay display;
    // A failure is kept as well, so later callers get the same reason without another attempt.
    std::call_once(once, [] { display = OpenDisplay(); });
    return display;
}

}  // namespace

std::unique_ptr<GlEglContext> GlEglContext::Create(std::string& why) {
    const EglDisplay& display = Display();
    if (display.display == EGL_NO_DISPLAY) {
        why = display.failure;
        return nullptr;
    }
    // The bound API is per-thread state and starts as OpenGL ES, so it is set before each context
    // is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = EglError("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
#ifndef NDEBUG
        EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE,
#endif
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        why = EglError("eglCreateContext (OpenGL 3.3 core)");
        return nullptr;
    }
    // From here the object owns the context, so a failed MakeCurrent destroys it on return, after
    // the error code has been read.
    std::unique_ptr<GlEglContext> made(new GlEglContext(display.display, context));
    if (!made->MakeCurrent()) {
        why = EglError("eglMakeCurrent");
        return nullptr;
    }
    return made;
}

GlEglContext::~GlEglContext() {
    // EGL puts off destroying a context while it is current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

// Any missing extension or failed query gives an empty string, not an error.
std::string GlEglContext::DrmDeviceFile() const {
    // The older device_base extension includes the query functions, so either name is enough.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_query") &&
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_base"))
        return {};
    EGLAttrib device = 0;
    if (!eglQueryDisplayAttribEXT(display_, EGL_DEVICE_EXT, &device) || device == 0) return {};
    // Mesa's software device has no DRM node and does not offer the extension.
    const char* extensions = eglQueryDeviceStringEXT(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_EXT_device_drm")) return {};
    const char* file = eglQueryDeviceStringEXT(reinterpret_cast<EGLDeviceEXT>(device), EGL_DRM_DEVICE_FILE_EXT);
    return file ? file : "";
}

bool GlEglContext::MakeCurrent() {
    // The answer concerns the calling thread only. A context current on another thread is not
    // taken over: eglMakeCurrent fails and the result is false.
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace gfx9::gl
