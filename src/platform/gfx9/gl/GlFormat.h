#pragma once
// How each image format of the layer lives in OpenGL: internal format,
// upload format and type (the CPU copy's bytes go up unchanged), and the
// swizzle that gives formats without a GL twin (X8, A8, L8, A8L8) their
// Direct3D reading when sampled.

#include <array>

#include "platform/gfx9/Gfx9Types.h"
#include "platform/gfx9/gl/GlApi.h"

namespace gfx9::gl {

struct GlFormat {
    D3DFORMAT format;
    GLenum internalFormat;
    GLenum srgbFormat;     // the sRGB twin that SRGBTEXTURE samples through, or 0
    GLenum uploadFormat;   // 0 for block-compressed formats
    GLenum uploadType;
    std::array<GLint, 4> swizzle;
    GLenum attachment;     // depth formats: where they attach; 0 for colour

    bool Compressed() const { return uploadFormat == 0 && attachment == 0; }
    bool Depth() const { return attachment != 0; }
};

// The GL form of a format, or null for one the backend cannot hold.
const GlFormat* FindGlFormat(D3DFORMAT format);

}  // namespace gfx9::gl
