/*
 * Checks how render states for culling, depth, stencil, blending, scissor and viewport shape what
 * a draw leaves in the back buffer. The shaders are as plain as possible: positions pass straight
 * through as clip coordinates and the colour comes from one pixel register, so only the state
 * under test affects the result. The fixture binds them once in SetUp, and the tests then set
 * states, draw with Rect or Whole, and read pixels back. Where a test loops over cases, the device
 * keeps its state between passes, so a state changed halfway through a pass has to be set again at
 * the top.
 */
#include <gtest/gtest.h>

#include "GlTestSupport.h"

using namespace gltest;

namespace {

struct Vertex3D {
    float x, y, z;
};

const D3DVERTEXELEMENT9 kPositions[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    D3DDECL_END(),
};

// Colour from pixel register 0.
const char* const kPositionVertexShader = R"(#version 330 core
in vec3 rv3_position0;
void main() { rv3_SetPosition(vec4(rv3_position0, 1.0)); }
)";
const char* const kRegisterZeroPixelShader = R"(#version 330 core
void main() { rv3_SetColor(rv3_psConst[0]); }
)";

class gfx9_gl_pipeline_state : public GlFixture {
protected:
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the device is used.
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        vs_ = VertexShaderFrom(kPositionVertexShader);
        ps_ = PixelShaderFrom(kRegisterZeroPixelShader);
        ASSERT_TRUE(vs_ && ps_);
        ASSERT_EQ(device_->CreateVertexDeclaration(kPositions, declaration_.Receive()), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vs_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(ps_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), D3D_OK);
    }
    // The objects are released before the base class tears down. As members they would otherwise
    // live on until the fixture itself is destroyed.
    void TearDown() override {
        vs_.Reset();
        ps_.Reset();
        declaration_.Reset();
        GlFixture::TearDown();
    }

    // A rectangle in clip coordinates at depth z, in one colour.
    void Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
        // The colour is packed as ARGB but the register is read as RGBA, so alpha moves from the
        // top byte to the last component.
        const float c[4] = {((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                            (colour >> 24) / 255.0f};
        ASSERT_EQ(device_->SetPixelShaderConstantF(0, c, 1), D3D_OK);
        // The order top left, top right, bottom left, bottom right makes the first triangle
        // clockwise on screen, so the strip survives Direct3D's default culling of
        // counter-clockwise triangles. y1 must be the upper edge, since clip y points up.
        const Vertex3D strip[] = {{x0, y1, z}, {x1, y1, z}, {x0, y0, z}, {x1, y0, z}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex3D)), D3D_OK);
    }
    void Whole(float z, D3DCOLOR colour) { Rect(-1, -1, 1, 1, z, colour); }
    D3DCOLOR Centre() { return BackBufferPixels().At(32, 32); }

    Ref<VertexShader> vs_;
    Ref<PixelShader> ps_;
    Ref<VertexDeclaration> declaration_;
};

TEST_F(gfx9_gl_pipeline_state, CullModesDropTheWindingsDirect3DDrops) {
    // On screen (y down): top, right, bottom-left runs clockwise.
    const Vertex3D clockwise[] = {{0, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
    // The same corners with the last two swapped, so both triangles cover the centre pixel and
    // differ only in winding.
    const Vertex3D counterClockwise[] = {{0, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    const struct {
        D3DCULL mode;
        bool clockwiseShown, counterClockwiseShown;
    } cases[] = {
        {D3DCULL_NONE, true, true},
        {D3DCULL_CW, false, true},
        {D3DCULL_CCW, true, false},
    };
    const float white[4] = {1, 1, 1, 1};
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, white, 1), D3D_OK);
    // Only the colour target is cleared between draws, so depth testing is kept out of the
    // outcome.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    for (const auto& c : cases) {
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, c.mode), D3D_OK);
        for (const Vertex3D* triangle : {clockwise, counterClockwise}) {
            ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex3D)), D3D_OK);
            // The shader writes pure white, so an exact comparison tells a drawn triangle from the
            // black clear colour.
            const bool shown = Centre() == 0xFFFFFFFF;
            EXPECT_EQ(shown, triangle == clockwise ? c.clockwiseShown : c.counterClockwiseShown)
                << "cull mode " << c.mode << (triangle == clockwise ? ", clockwise" : ", counter-clockwise");
        }
    }
}

TEST_F(gfx9_gl_pipeline_state, DepthTestFunctionsAndWriteMaskDecideWhatStays) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // In the first row blue at 0.75 fails against the 0.25 that red stored. In the third row the
    // stored depth is still the cleared 1.0, and 0.75 <= 1.0 lets blue through. The third and
    // fourth rows each differ from the first in a single state, so a failure points at that state.
    const struct {
        uint32_t zenable, zwrite;
        D3DCMPFUNC func;
        D3DCOLOR expected;
    } cases[] = {
        {1, 1, D3DCMP_LESSEQUAL, 0xFFFF0000},  // the nearer red stays
        {1, 1, D3DCMP_GREATER, 0xFF0000FF},    // the farther blue wins
        {1, 0, D3DCMP_LESSEQUAL, 0xFF0000FF},  // red wrote no depth
        {0, 1, D3DCMP_LESSEQUAL, 0xFF0000FF},  // no test: the last one drawn
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, c.zenable), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, c.zwrite), D3D_OK);
        // The first draw always passes, so a row's function applies to the second draw alone.
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS), D3D_OK);
        Whole(0.25f, 0xFFFF0000);
        // Writing is switched back on so that the row's write mask concerns only the red draw.
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, c.func), D3D_OK);
        Whole(0.75f, 0xFF0000FF);
        EXPECT_EQ(Hex(Centre()), Hex(c.expected)) << "zenable " << c.zenable << ", zwrite " << c.zwrite
                                                  << ", func " << c.func;
    }
}

TEST_F(gfx9_gl_pipeline_state, StencilOperationsSaturateOrWrapAsNamed) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILENABLE, 1), D3D_OK);
    // The cleared values sit at the ends of the 8-bit range, where saturating and wrapping differ:
    // 255 + 1 stays 255 with INCRSAT and becomes 0 with INCR. REPLACE expects 7 because that is
    // the reference value set for the first draw.
    const struct {
        D3DSTENCILOP op;
        uint32_t cleared, expected;
    } cases[] = {
        {D3DSTENCILOP_INCRSAT, 255, 255}, {D3DSTENCILOP_INCR, 255, 0},   {D3DSTENCILOP_DECRSAT, 0, 0},
        {D3DSTENCILOP_DECR, 0, 255},      {D3DSTENCILOP_REPLACE, 0, 7}, {D3DSTENCILOP_INVERT, 0x0F, 0xF0},
        {D3DSTENCILOP_ZERO, 9, 0},        {D3DSTENCILOP_KEEP, 9, 9},
    };
    for (const auto& c : cases) {
        // Stencil contents cannot be read from the picture directly, so a pass works in two draws:
        // the first applies the operation, the second turns a match with the expected value into
        // white. The first draw paints black on black, so it adds no white of its own.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, c.cleared), D3D_OK);
        // Change the stencil in the left half only.
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, 7), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILPASS, c.op), D3D_OK);
        Rect(-1, -1, 0, 1, 0.5f, 0xFF000000);
        // Then paint white where the stencil holds the expected value.
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), D3D_OK);
        // The previous draw needed ALWAYS so that the operation ran whatever the stencil held. Now
        // the comparison itself is the measurement, and KEEP leaves the stencil as it was.
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_STENCILREF, c.expected), D3D_OK);
        Whole(0.5f, 0xFFFFFFFF);
        // Column 16 lies in the left half, the part that the operation touched.
        EXPECT_EQ(Hex(BackBufferPixels().At(16, 32)), Hex(0xFFFFFFFF)) << "stencil op " << c.op;
    }
}

TEST_F(gfx9_gl_pipeline_state, BlendFactorsCombineSourceAndTarget) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_BLENDFACTOR, 0x80404040), D3D_OK);
    // Target 0x40 grey (alpha 0xFF); source red with alpha 0x80.
    const struct {
        D3DBLEND src, dest;
        D3DCOLOR expected;
    } cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0x80FF0000},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xC09F2020},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x7F400000},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ONE, 0xFF804040},
        {D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, 0xBF703030},
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0xC09F2020},
    };
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    for (const auto& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, c.src), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, c.dest), D3D_OK);
        Whole(0.5f, 0x80FF0000);
        EXPECT_TRUE(Near(Centre(), c.expected, 1)) << Hex(Centre()) << " instead of " << Hex(c.expected)
                                                   << " for " << c.src << ", " << c.dest;
    }
}

TEST_F(gfx9_gl_pipeline_state, ScissorAndViewportBoundDraws) {
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // The clear comes before the viewport and scissor are set, because Direct3D limits Clear to
    // both.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // The viewport maps the clip square onto x 16..47, y 8..23.
    const D3DVIEWPORT9 viewport{16, 8, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    Rect(-1, 0, 0, 1, 0.5f, 0xFFFF0000);  // top-left quarter of the viewport
    // Scissor rectangles are in target pixels, not relative to the viewport. Together the two
    // leave x 40..47, y 8..23 for the green draw.
    const RECT scissor{40, 0, 64, 64};
    ASSERT_EQ(device_->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
    Whole(0.5f, 0xFF00FF00);
    const ImageBgra pixels = BackBufferPixels();
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const bool inViewport = x >= 16 && x < 48 && y >= 8 && y < 24;
            const D3DCOLOR expected = inViewport && x >= 40               ? 0xFF00FF00
                                      : inViewport && x < 32 && y < 16    ? 0xFFFF0000
                                                                          : 0xFF000000;
            // The whole target is compared, so a bound that is off by one pixel shows up. A fatal
            // assertion stops at the first mismatch instead of reporting up to 4096 of them.
            ASSERT_EQ(Hex(pixels.At(x, y)), Hex(expected)) << x << ", " << y;
        }
}

}  // namespace
