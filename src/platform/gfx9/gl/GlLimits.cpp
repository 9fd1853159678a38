/*
 * Fills the limits from the context current on the calling thread. Read first checks what the
 * backend cannot do without and leaves early with the reason, so the figures and the optional
 * switches are set only when its answer is empty. The two helpers turn a query that GL leaves
 * unanswered into 0 or an empty text.
 */
#include "platform/gfx9/gl/GlLimits.h"

#include <algorithm>

#include "platform/gfx9/gl/GlApi.h"

namespace gfx9::gl {

namespace {

// Needed beyond OpenGL 3.3: Direct3D's depth range and upper-left origin,
// DXT textures, and sampler units chosen in the shader text.
constexpr const char* kRequired[] = {
    "GL_ARB_clip_control",
    "GL_EXT_texture_compression_s3tc",
    "GL_ARB_shading_language_420pack",
};

uint32_t Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

// glGetString answers null on an error, and a std::string must not be built from null.
std::string Text(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

}  // namespace

std::string GlLimits::Read() {
    // epoxy gives the version as ten times the major number plus the minor: 3.3 is 33, and the 43
    // below is 4.3. OpenGL ES is turned away whatever its number.
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) return "OpenGL 3.3 is not available";
    for (const char* extension : kRequired)
        if (!epoxy_has_gl_extension(extension)) return std::string("OpenGL lacks ") + extension;
    vendor = Text(GL_VENDOR);
    renderer = Text(GL_RENDERER);
    version = Text(GL_VERSION);
    maxTextureSize = Integer(GL_MAX_TEXTURE_SIZE);
    max3DTextureSize = Integer(GL_MAX_3D_TEXTURE_SIZE);
    maxDrawBuffers = Integer(GL_MAX_DRAW_BUFFERS);
    maxClipDistances = Integer(GL_MAX_CLIP_DISTANCES);
    // The limit's enum is valid only with one of these extensions; otherwise maxAnisotropy keeps
    // the value it had.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat largest = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        maxAnisotropy = std::max(largest, 1.0f);
    }
    mirrorClampToEdge = epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                        epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp");
    srgbDecode = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
    debugOutput = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
        dedicatedVideoMemoryKiB = Integer(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX);
    return {};
}

}  // namespace gfx9::gl
