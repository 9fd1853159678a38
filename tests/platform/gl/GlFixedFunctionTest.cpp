/*
 * Draws small scenes through the device's fixed-function path, with no shader set, and compares
 * single back buffer pixels with values worked out by hand. One test covers transformed and
 * pre-transformed vertices, one the texture stage operations, and one a user clip plane together
 * with lighting. They set the device state first, draw, and only then read the picture with
 * BackBufferPixels. Render and stage states stay set on the device, so later draws within a test
 * build on what earlier steps left behind.
 */
#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/D3DXMath.h"

using namespace gltest;

namespace {

using gfx9_gl_fixed_function = GlFixture;

TEST_F(gfx9_gl_fixed_function, DrawsTransformedAndScreenSpaceGeometryTheWayUp) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0), D3D_OK);
    // Lighting starts out enabled in Direct3D, so it is switched off here to let the vertex
    // colours through unchanged.
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);

    // A triangle pointing up in the upper half, through a perspective camera
    // looking down +z (left-handed, +y up).
    D3DXMATRIX projection, view;
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 10.0f);
    D3DXMatrixIdentity(&view);
    ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(device_->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    // Row-vector convention: the translation (0, 1, 2) sits in the last row. It lifts the apex
    // from y 0.8 to 1.8 at depth 2. With a 90-degree field of view y is simply divided by depth,
    // giving 0.9, and (1 - 0.9) / 2 * 64 is row 3.2.
    const D3DXMATRIX world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 2, 1);
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    const ColorVertex triangle[] = {
        {0.0f, 0.8f, 0.0f, 0xFFFF0000},
        {0.8f, -0.6f, 0.0f, 0xFF00FF00},
        {-0.8f, -0.6f, 0.0f, 0xFF0000FF},
    };
    ASSERT_EQ(device_->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex)), D3D_OK);

    // A textured rectangle in screen pixels in the lower-left corner.
    Ref<Texture> texture = MakeTexture(Picture(4, 4, [](uint32_t x, uint32_t y) { return Quadrant(x, y, 4); }),
                                       D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    // The rectangle is 24 pixels wide and high, so one texel covers 6 by 6 pixels and the
    // quadrants meet at column 16 and row 48. The white vertex colour leaves the texels unchanged
    // under the default modulate operation, which is why the checks on this rectangle can be
    // exact.
    DrawScreenRect(4, 36, 28, 60, 0xFFFFFFFF);
    ASSERT_EQ(device_->EndScene(), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    ExpectMatchesReference(pixels, "fixed_function_scene", 8);
    // What the picture must show, whatever the reference says.
    // The apex projects to row 3.2, the base to row 25.6, columns 19.2 to 44.8.
    EXPECT_EQ(Hex(pixels.At(32, 1)), Hex(0xFF202020)) << "above the apex";
    // The centre of row 6 lies about 15 percent of the way from apex to base, so red has already
    // faded to roughly 0xD9 and green and blue have risen to about 0x13. The tolerance covers this
    // spread.
    EXPECT_TRUE(Near(pixels.At(32, 6), 0xFFDF1010, 24)) << Hex(pixels.At(32, 6)) << ": the apex is red and up";
    EXPECT_EQ(Hex(pixels.At(32, 28)), Hex(0xFF202020)) << "below the base";
    EXPECT_EQ(Hex(pixels.At(8, 40)), Hex(0xFFFF0000)) << "texture row 0 is the top";
    EXPECT_EQ(Hex(pixels.At(24, 40)), Hex(0xFF00FF00));
    EXPECT_EQ(Hex(pixels.At(8, 56)), Hex(0xFF0000FF));
    EXPECT_EQ(Hex(pixels.At(24, 56)), Hex(0xFFFFFFFF));
}

TEST_F(gfx9_gl_fixed_function, TextureStageOperationsCombineTheirArguments) {
    // Texture (A 80, R 40, G 80, B C0), diffuse (C0, 80, 40, 20), factor (40, FF, 00, 80).
    Ref<Texture> texture = MakeTexture(Picture(2, 2, [](uint32_t, uint32_t) { return 0x804080C0; }), D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FF0080), D3D_OK);
    // The loop draws its rectangles over one another without clearing, so depth testing must not
    // decide whether a later one shows.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    const uint32_t T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR;
    // Worked on the red channel, texture 0x40 and diffuse 0x80: MODULATE gives 64 * 128 / 255 =
    // 0x20, MODULATE2X doubles that to 0x40, and ADDSIGNED gives 0x40 + 0x80 - 0x80 = 0x40.
    // BLENDDIFFUSEALPHA weighs the first argument by 0xC0 / 0xFF = 0.75: 64 * 0.75 + 128 * 0.25 =
    // 0x50. ADD saturates in alpha, where 0x80 + 0xC0 becomes 0xFF. In stage 0 the current value
    // is the diffuse colour, so BLENDCURRENTALPHA and BLENDDIFFUSEALPHA expect the same result.
    const struct {
        D3DTEXTUREOP colorOp;
        uint32_t arg1, arg2;
        D3DTEXTUREOP alphaOp;
        D3DCOLOR expected;
    } cases[] = {
        {D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, 0x804080C0},
        {D3DTOP_SELECTARG2, T, D, D3DTOP_SELECTARG2, 0xC0804020},
        {D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, 0x60202018},
        {D3DTOP_MODULATE2X, T, D, D3DTOP_SELECTARG1, 0x80404030},
        {D3DTOP_MODULATE4X, T, D, D3DTOP_SELECTARG1, 0x80808060},
        {D3DTOP_ADD, T, D, D3DTOP_ADD, 0xFFC0C0E0},
        {D3DTOP_ADDSIGNED, T, D, D3DTOP_SELECTARG1, 0x80404060},
        {D3DTOP_BLENDDIFFUSEALPHA, T, D, D3DTOP_SELECTARG1, 0x80507098},
        {D3DTOP_BLENDTEXTUREALPHA, T, D, D3DTOP_SELECTARG1, 0x80606070},
        {D3DTOP_BLENDFACTORALPHA, T, D, D3DTOP_SELECTARG1, 0x80705048},
        {D3DTOP_BLENDCURRENTALPHA, T, D, D3DTOP_SELECTARG1, 0x80507098},
        {D3DTOP_SELECTARG1, F, D, D3DTOP_SELECTARG1, 0x80FF0080},
        {D3DTOP_SELECTARG1, D3DTA_CONSTANT, D, D3DTOP_SELECTARG1, 0x80FF0080},
        {D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D, D3DTOP_SELECTARG1, 0x80BF7F3F},
        {D3DTOP_SELECTARG1, T | D3DTA_ALPHAREPLICATE, D, D3DTOP_SELECTARG1, 0x80808080},
    };
    // Only stage 0 changes in this loop. The later stages are still disabled, as is the Direct3D
    // default, so the output of stage 0 is what reaches the pixel.
    for (const auto& c : cases) {
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, T), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D), D3D_OK);
        DrawScreenRect(0, 0, 8, 8, 0xC0804020);
        const D3DCOLOR drawn = BackBufferPixels().At(4, 4);
        // Alpha is compared along with the colour, and the tolerance of 2 allows for rounding in
        // the multiplications.
        EXPECT_TRUE(Near(drawn, c.expected, 2))
            << "colour op " << c.colorOp << ", arg1 " << c.arg1 << ": " << Hex(drawn) << " instead of "
            << Hex(c.expected);
    }

    // A second stage reads its own sampler and texture coordinate set; a
    // disabled third stage ends the chain.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    // Stage 0 now passes the diffuse colour on untouched, so a difference between the two halves
    // of the strip can only come from stage 1.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D), D3D_OK);
    Ref<Texture> halves = MakeTexture(Picture(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFF : 0xFF000000; }),
                                      D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(1, halves.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLORARG1, T), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
    // Stage 3 would replace the colour with the texture factor, which makes it visible if the
    // chain ran on past the disabled stage 2.
    ASSERT_EQ(device_->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(3, D3DTSS_COLORARG1, F), D3D_OK);
    // Set 0 would put the texture's black half on the left; set 1 runs the
    // other way.
    struct TwoSetVertex {
        // The fields must keep the order the FVF implies: position with rhw, diffuse colour, then
        // the texture coordinate sets.
        float x, y, z, rhw;
        D3DCOLOR color;
        float u0, v0, u1, v1;
    };
    const TwoSetVertex strip[] = {
        {0, 0, 0.5f, 1, 0xC0804020, 0, 0, 1, 0}, {16, 0, 0.5f, 1, 0xC0804020, 1, 0, 0, 0},
        {0, 8, 0.5f, 1, 0xC0804020, 0, 1, 1, 1}, {16, 8, 0.5f, 1, 0xC0804020, 1, 1, 0, 1},
    };
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TwoSetVertex)), D3D_OK);
    const ImageBgra pixels = BackBufferPixels();
    // Pixel 4 has its centre at 4.5 / 16 = 0.28 of the width, so set 1 gives u = 0.72, the white
    // texel, and the diffuse colour survives. Pixel 12 gets u = 0.22, the black texel. Its alpha
    // remains 0xC0 because stage 1 selects the current alpha and not the texture's.
    EXPECT_EQ(Hex(pixels.At(4, 4)), Hex(0xC0804020));
    EXPECT_EQ(Hex(pixels.At(12, 4)), Hex(0xC0000000));
}

TEST_F(gfx9_gl_fixed_function, ClipPlanesCutInWorldSpaceAndLightingIsLeftOut) {
    plat::CaptureDebugOutput(true);
    // Text captured earlier could otherwise satisfy the search for the lighting message at the
    // end.
    plat::ClearCapturedDebugOutput();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // Model x - 0.5 is world x, world x + 0.25 is clip x. The plane keeps
    // world x <= 0.5: clip x <= 0.75, pixel columns below 56 (in model
    // space it would cut at column 40, in clip space at column 48).
    const D3DXMATRIX world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1);
    const D3DXMATRIX view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1);
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    ASSERT_EQ(device_->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    // A point is kept while -x + 0.5 >= 0.
    const float plane[4] = {-1.0f, 0.0f, 0.0f, 0.5f};
    ASSERT_EQ(device_->SetClipPlane(0, plane), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1), D3D_OK);
    // Model x from -0.5 to 1.5 becomes clip x from -0.75 to 1.25. The left edge therefore falls on
    // column 8, while the right edge lies beyond the target, so a cut on the right can only be the
    // plane's work.
    const ColorVertex square[] = {
        {-0.5f, 1, 0.5f, 0xFFFFFFFF},
        {1.5f, 1, 0.5f, 0xFFFFFFFF},
        {-0.5f, -1, 0.5f, 0xFFFFFFFF},
        {1.5f, -1, 0.5f, 0xFFFFFFFF},
    };
    ASSERT_EQ(device_->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ColorVertex)), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    EXPECT_EQ(Hex(pixels.At(4, 32)), Hex(0xFF000000)) << "left of the square";
    // Column 53 lies between 48 and 56, so it is white only if the plane was applied in world
    // space. Cutting in model or clip space would leave it black.
    EXPECT_EQ(Hex(pixels.At(53, 32)), Hex(0xFFFFFFFF)) << "kept, and unlit despite D3DRS_LIGHTING";
    EXPECT_EQ(Hex(pixels.At(58, 32)), Hex(0xFF000000)) << "cut by the plane";
    std::string said;
    for (const std::string& text : plat::CapturedDebugOutput()) said += text;
    EXPECT_NE(said.find("lighting is not emulated"), std::string::npos) << said;
    plat::CaptureDebugOutput(false);
}

}  // namespace
