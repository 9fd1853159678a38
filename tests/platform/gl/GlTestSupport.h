#pragma once
// Helpers of the GL backend's tests: a fixture with a GL device drawing
// off-screen through Mesa's software rasterizer, pixels read back from
// surfaces, vertex layouts for the fixed-function path, shaders compiled
// through the D3DX stand-in, and comparison with the reference pictures in
// tests/data/gl. Every picture compared is also written as PNG into the
// "gl-pictures" folder beside the test homes, to be looked at.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx9/ConstantTable.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImageBgra.h"

namespace gltest {

using namespace gfx9;

// Position and diffuse colour (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr uint32_t kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Position and one texture coordinate set (D3DFVF_XYZ | D3DFVF_TEX1).
struct TexVertex {
    float x, y, z;
    float u, v;
};
constexpr uint32_t kTexFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// A clip-space position alone, for shader-drawn quads.
struct Vertex2D {
    float x, y;
};
inline const D3DVERTEXELEMENT9 kPositionOnly[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    D3DDECL_END(),
};

// Screen position, diffuse colour and texture coordinates
// (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GlFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A windowed device with an A8R8G8B8 back buffer and, unless `depth` is
    // D3DFMT_UNKNOWN, an automatic depth-stencil surface of that format.
    Ref<Device> MakeDevice(uint32_t width, uint32_t height, D3DFORMAT depth = D3DFMT_D24S8);
    // The back buffer of the fixture's device as B, G, R, A pixels.
    ImageBgra BackBufferPixels();
    // A surface's pixels, read through a read-only lock.
    static ImageBgra SurfacePixels(Surface& surface);
    // A texture of `format` whose level 0 holds `pixels` (B, G, R, A).
    Ref<Texture> MakeTexture(const ImageBgra& pixels, D3DFORMAT format, D3DPOOL pool = D3DPOOL_MANAGED,
                             uint32_t usage = 0);
    // Shaders from GLSL text through D3DXCompileShader; the constant table
    // when asked for.
    Ref<VertexShader> VertexShaderFrom(const std::string& glsl, Ref<ConstantTable>* table = nullptr);
    Ref<PixelShader> PixelShaderFrom(const std::string& glsl, Ref<ConstantTable>* table = nullptr);
    // A screen-space rectangle [x0, x1) x [y0, y1) of pixels drawn with
    // DrawPrimitiveUP as two triangles, colour and texture coordinates 0..1.
    void DrawScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR color);

    Ref<Direct3D> d3d_;
    Ref<Device> device_;
};

// A picture of width x height filled by `colour(x, y)`.
template <class Fn>
ImageBgra Picture(uint32_t width, uint32_t height, Fn colour) {
    ImageBgra image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const D3DCOLOR c = colour(x, y);
            uint8_t* p = image.Data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    return image;
}

// Red top-left, green top-right, blue bottom-left, white bottom-right, in a
// square picture of size x size.
inline D3DCOLOR Quadrant(uint32_t x, uint32_t y, uint32_t size) {
    const bool right = x >= size / 2, bottom = y >= size / 2;
    return !bottom ? (right ? 0xFF00FF00 : 0xFFFF0000) : (right ? 0xFFFFFFFF : 0xFF0000FF);
}

// A vertex shader of clip positions (rv3_position0, two floats) that passes
// Direct3D texture coordinates on as `uv`: v = 0 at the top.
inline const char* const kClipToUvVertexShader = R"(#version 330 core
in vec2 rv3_position0;
out vec2 uv;
void main() {
    uv = vec2(rv3_position0.x + 1.0, 1.0 - rv3_position0.y) * 0.5;
    rv3_SetPosition(vec4(rv3_position0, 0.5, 1.0));
}
)";

// Whether two colours differ by at most `tolerance` in every channel.
bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance);
// "AARRGGBB".
std::string Hex(D3DCOLOR colour);
// Writes the picture as <test homes>/gl-pictures/<name>.png; answers the path.
std::string SaveForInspection(const ImageBgra& image, const std::string& name);
// Compares with tests/data/gl/<name>.png, channel by channel within
// `tolerance`, after saving the picture for inspection.
void ExpectMatchesReference(const ImageBgra& image, const std::string& name, int tolerance);

}  // namespace gltest
