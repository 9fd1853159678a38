/*
 * Clears the back buffer four times, each under a narrower limit and in another colour, then
 * compares every pixel with the colour that the last clear to reach it should have left.
 */
#include <gtest/gtest.h>

#include "GlTestSupport.h"

using namespace gltest;

namespace {

using gfx9_gl_clear = GlFixture;

TEST_F(gfx9_gl_clear, ClearsOnlyTheViewportAndTheScissorRectangle) {
    // This has to come before SetViewport, as a later clear would no longer reach the border that
    // is expected to stay black.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
              D3D_OK);
    const D3DVIEWPORT9 viewport{8, 4, 32, 40, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    const RECT scissor{20, 30, 60, 60};
    ASSERT_EQ(device_->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    const D3DRECT rect{0, 0, 24, 64};
    // The scissor test goes off again so that only the viewport cuts the rectangle: columns 0 to
    // 23 become 8 to 23.
    ASSERT_EQ(device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const bool inViewport = x >= 8 && x < 40 && y >= 4 && y < 44;
            const bool inScissor = inViewport && x >= 20 && y >= 30;
            const bool inRect = inViewport && x < 24;
            // The latest clear is asked first, because the areas overlap. Pixel (22, 35) lies in
            // both scissor and rectangle and is blue, (30, 35) is green, (30, 10) is red, and (40,
            // 10) is just outside the viewport and black.
            const D3DCOLOR expected = inRect       ? 0xFF0000FF
                                      : inScissor  ? 0xFF00FF00
                                      : inViewport ? 0xFFFF0000
                                                   : 0xFF000000;
            ASSERT_EQ(Hex(pixels.At(x, y)), Hex(expected)) << "at " << x << ", " << y;
        }
}

}  // namespace
