#pragma once
// What the current OpenGL context offers, read once per context: the figures
// the capabilities report and the extensions the backend needs or can use.

#include <cstdint>
#include <string>

namespace gfx9::gl {

struct GlLimits {
    std::string vendor;    // GL_VENDOR
    std::string renderer;  // GL_RENDERER
    std::string version;   // GL_VERSION
    uint32_t maxTextureSize = 0;
    uint32_t max3DTextureSize = 0;
    uint32_t maxDrawBuffers = 0;
    uint32_t maxClipDistances = 0;
    float maxAnisotropy = 1.0f;  // 1 without anisotropic filtering
    bool mirrorClampToEdge = false;
    bool srgbDecode = false;
    bool debugOutput = false;
    int64_t dedicatedVideoMemoryKiB = -1;  // GL_NVX_gpu_memory_info; -1 without it

    // Reads the current context; an empty text when it can serve the
    // backend, otherwise what it lacks.
    std::string Read();
};

}  // namespace gfx9::gl
