/*
 * Finds the OpenGL storage of a Direct3D format by a linear search through a constant table that
 * holds each format once, so the order of the rows has no effect.
 */
#include "platform/gfx9/gl/GlFormat.h"

namespace gfx9::gl {

namespace {

// A swizzle lists, for sampled red, green, blue and alpha in turn, the stored channel or constant
// that supplies it.
constexpr std::array<GLint, 4> kRGBA{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// The X bits hold no defined alpha, yet they are uploaded along with the colour; reading alpha as
// one keeps them out of blending and alpha tests.
constexpr std::array<GLint, 4> kOpaque{GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
// The single stored channel is red, so alpha reads from there and the colour reads as black.
constexpr std::array<GLint, 4> kAlphaOnly{GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
constexpr std::array<GLint, 4> kLuminance{GL_RED, GL_RED, GL_RED, GL_ONE};
// The low byte of A8L8 is luminance and goes up as red, the high byte is alpha and goes up as
// green.
constexpr std::array<GLint, 4> kLuminanceAlpha{GL_RED, GL_RED, GL_RED, GL_GREEN};

// Packed 16-bit formats name their channels from the top bit down in
// Direct3D and from the bottom bit up in GL's _REV types, hence BGRA.
constexpr GlFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, kRGBA, 0},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, kOpaque, 0},
    {D3DFMT_R8G8B8, GL_RGB8, GL_SRGB8, GL_BGR, GL_UNSIGNED_BYTE, kRGBA, 0},
    {D3DFMT_R5G6B5, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGBA, 0},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kOpaque, 0},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRGBA, 0},
    {D3DFMT_A4R4G4B4, GL_RGBA4, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRGBA, 0},
    {D3DFMT_X4R4G4B4, GL_RGBA4, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kOpaque, 0},
    {D3DFMT_R3G3B2, GL_R3_G3_B2, 0, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, kRGBA, 0},
    {D3DFMT_A8, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, kAlphaOnly, 0},
    {D3DFMT_L8, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, kLuminance, 0},
    {D3DFMT_A8L8, GL_RG8, 0, GL_RG, GL_UNSIGNED_BYTE, kLuminanceAlpha, 0},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, kRGBA, 0},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, kRGBA, 0},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, kRGBA, 0},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRGBA,
     GL_DEPTH_STENCIL_ATTACHMENT},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kRGBA, GL_DEPTH_ATTACHMENT},
};

}  // namespace

// The result points into static storage, so it stays valid for the whole run and GlImage can keep
// it.
const GlFormat* FindGlFormat(D3DFORMAT format) {
    for (const GlFormat& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

}  // namespace gfx9::gl
