/*
 * Renders into textures and checks that row 0 stays the top row whichever way the result is used:
 * read back, saved as PNG, or sampled in a later draw. It also checks that a second render target
 * receives its own shader output for as long as it is bound. The fixture binds a vertex shader and
 * a position-only declaration once. The tests choose the pixel shader and targets, fill registers
 * with SetColour and draw with Rect. GL counts rows from the bottom and Direct3D from the top, so
 * the coloured areas are placed asymmetrically to reveal a flip.
 */
#include <gtest/gtest.h>

#include <optional>

#include "GlTestSupport.h"
#include "platform/gfx9/D3DXBuffer.h"
#include "platform/gfx9/D3DXTexture.h"
#include "platform/gfx9/ImageFile.h"

using namespace gltest;

namespace {

const char* const kColourShader = R"(#version 330 core
void main() { rv3_SetColor(rv3_psConst[0]); }
)";

// The sampler is bound to unit 0, matching the stage passed to SetTexture.
const char* const kTextureShader = R"(#version 330 core
in vec2 uv;
layout(binding = 0) uniform sampler2D Tex;
void main() { rv3_SetColor(texture(Tex, uv)); }
)";

// Target 0 gets register 0, target 1 register 1.
const char* const kTwoTargetShader = R"(#version 330 core
layout(location = 1) out vec4 second;
void main() {
    second = rv3_psConst[1];
    rv3_SetColor(rv3_psConst[0]);
}
)";

class gfx9_gl_render_targets : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        vs_ = VertexShaderFrom(kClipToUvVertexShader);
        ASSERT_TRUE(vs_);
        ASSERT_EQ(device_->CreateVertexDeclaration(kPositionOnly, declaration_.Receive()), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vs_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), D3D_OK);
        // The clears in these tests touch only the colour target, so depth must not take part.
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    }
    void TearDown() override {
        vs_.Reset();
        declaration_.Reset();
        GlFixture::TearDown();
    }

    void Rect(float x0, float y0, float x1, float y1) {
        // The corner order keeps the first triangle clockwise on screen, as the default cull mode
        // requires.
        const Vertex2D strip[] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex2D)), D3D_OK);
    }
    void SetColour(uint32_t reg, float r, float g, float b) {
        const float c[4] = {r, g, b, 1.0f};
        ASSERT_EQ(device_->SetPixelShaderConstantF(reg, c, 1), D3D_OK);
    }
    // Functions that return a value cannot use googletest's fatal assertions, so failures here are
    // recorded with EXPECT and the function carries on.
    Ref<Surface> BackBuffer() {
        Ref<Surface> surface;
        Ref<SwapChain> chain;
        EXPECT_EQ(device_->GetSwapChain(0, chain.Receive()), D3D_OK);
        EXPECT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface.Receive()), D3D_OK);
        return surface;
    }
    Ref<Texture> RenderTexture(uint32_t size) {
        Ref<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         texture.Receive()),
                  D3D_OK);
        return texture;
    }

    Ref<VertexShader> vs_;
    Ref<VertexDeclaration> declaration_;
};

TEST_F(gfx9_gl_render_targets, RenderTexturesKeepTheTopRowFirstForReadsSamplingAndSaving) {
    Ref<PixelShader> colour = PixelShaderFrom(kColourShader);
    Ref<PixelShader> textured = PixelShaderFrom(kTextureShader);
    ASSERT_TRUE(colour && textured);
    Ref<Texture> target = RenderTexture(16);
    Ref<Surface> level0;
    ASSERT_EQ(target->GetSurfaceLevel(0, level0.Receive()), D3D_OK);

    // Setting a target makes the viewport the whole target.
    const D3DVIEWPORT9 small{2, 2, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&small), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level0.Get()), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 16u);

    // Blue, with a red top-left quarter.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(colour.Get()), D3D_OK);
    SetColour(0, 1, 0, 0);
    // Clip x -1..0 and y 0..1 cover pixels 0..7 in both directions of the 16-pixel target. If rows
    // were reversed, red would turn up at (2, 12) and not at (2, 2).
    Rect(-1, 0, 0, 1);
    const ImageBgra read = SurfacePixels(*level0);
    EXPECT_EQ(Hex(read.At(2, 2)), Hex(0xFFFF0000));
    EXPECT_EQ(Hex(read.At(12, 2)), Hex(0xFF0000FF));
    EXPECT_EQ(Hex(read.At(2, 12)), Hex(0xFF0000FF));

    // Drawn again after the read: the next read sees it.
    SetColour(0, 0, 1, 0);
    // The bottom-right quarter turns green. The red, blue and green areas now identify the corners
    // in the sampling check below.
    Rect(0, -1, 1, 0);
    EXPECT_EQ(Hex(SurfacePixels(*level0).At(12, 12)), Hex(0xFF00FF00));

    Ref<D3DXBuffer> png;
    ASSERT_EQ(D3DXSaveTextureToFileInMemory(png.Receive(), D3DXIFF_PNG, target.Get(), nullptr), D3D_OK);
    std::optional<ImageFile> saved;
    ASSERT_EQ(ImageFile::Decode(static_cast<const uint8_t*>(png->GetBufferPointer()), png->GetBufferSize(), &saved),
              D3D_OK);
    EXPECT_EQ(Hex(saved->DecodeLevel(0, 0, 1).At(2, 2)), Hex(0xFFFF0000));

    // Sampled onto the back buffer with Direct3D texture coordinates.
    Ref<Surface> backBuffer = BackBuffer();
    // The texture has to stop being the render target before it is sampled, since GL leaves
    // reading from the current target undefined.
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.Get()), D3D_OK);
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 64u);
    ASSERT_EQ(device_->SetPixelShader(textured.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, target.Get()), D3D_OK);
    Rect(-1, -1, 1, 1);
    const ImageBgra shown = BackBufferPixels();
    SaveForInspection(shown, "render_texture_sampled");
    // One texel covers 4 by 4 pixels of the 64-pixel back buffer, so pixel (8, 8) shows texel (2,
    // 2) and pixel (56, 56) shows texel (14, 14).
    EXPECT_EQ(Hex(shown.At(8, 8)), Hex(0xFFFF0000));
    EXPECT_EQ(Hex(shown.At(56, 8)), Hex(0xFF0000FF));
    EXPECT_EQ(Hex(shown.At(8, 56)), Hex(0xFF0000FF));
    EXPECT_EQ(Hex(shown.At(56, 56)), Hex(0xFF00FF00));
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
}

TEST_F(gfx9_gl_render_targets, ASecondTargetTakesTheShadersSecondOutputUntilUnbound) {
    Ref<PixelShader> both = PixelShaderFrom(kTwoTargetShader);
    ASSERT_TRUE(both);
    Ref<Texture> first = RenderTexture(8), second = RenderTexture(8);
    Ref<Surface> firstSurface, secondSurface;
    ASSERT_EQ(first->GetSurfaceLevel(0, firstSurface.Receive()), D3D_OK);
    ASSERT_EQ(second->GetSurfaceLevel(0, secondSurface.Receive()), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, firstSurface.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(1, secondSurface.Get()), D3D_OK);
    // One Clear call fills both bound targets, which the check at (6, 1) relies on.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(both.Get()), D3D_OK);
    SetColour(0, 1, 0, 0);
    SetColour(1, 0, 0, 1);
    // Only the left half, pixels 0..3 of 8, is drawn, so column 6 still holds the clear colour.
    Rect(-1, -1, 0, 1);
    EXPECT_EQ(Hex(SurfacePixels(*firstSurface).At(1, 1)), Hex(0xFFFF0000));
    EXPECT_EQ(Hex(SurfacePixels(*secondSurface).At(1, 1)), Hex(0xFF0000FF));
    EXPECT_EQ(Hex(SurfacePixels(*secondSurface).At(6, 1)), Hex(0xFF000000)) << "cleared with the first";

    ASSERT_EQ(device_->SetRenderTarget(1, nullptr), D3D_OK);
    // The shader still writes its second output, now in green and over the full area. Pixel (6, 1)
    // of the second texture would turn green if it were still attached.
    SetColour(1, 0, 1, 0);
    Rect(-1, -1, 1, 1);
    EXPECT_EQ(Hex(SurfacePixels(*secondSurface).At(6, 1)), Hex(0xFF000000)) << "no longer a target";
}

}  // namespace
