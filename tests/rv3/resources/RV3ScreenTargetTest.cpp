/*
 * Exercises screens and render textures against a null Direct3D 9 device that records each call as
 * text. Most cases take a mark in the call log, drive a target through its begin, end, present or
 * reset steps, and compare the text logged since the mark, so the order of device calls is part of
 * what is checked. Device failures are scripted ahead of the call under test, and the resulting
 * exception text is compared word for word. Pixels are read back where the call log alone cannot
 * prove which surface was drawn into. Changing the order or number of device calls in these
 * resources therefore breaks expectations here, even if the picture stays the same.
 */
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "ResourceTestSupport.h"
#include "platform/gfx9/CallLog.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "platform/Window.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// Adds to the shared resource fixture what screens need: a primary screen of known size, a look at
// its back buffer, and exceptions turned into comparable strings.
class ScreenTargetTest : public ResourceTest {
protected:
    // The primary screen of a 1024 x 768 device, as the display builds it.
    RV3ScreenResource* Screen() {
        // The device has to be attached before the primary screen is asked for, since its swap
        // chain and size come from that device. Tests that never call this helper work without the
        // 1024 x 768 screen.
        display.AttachDevice(gfx9::null::CreateTestDevice(1024, 768));
        return display.GetPrimaryScreen();
    }

    // The top-left pixel of a screen's back buffer.
    static uint32_t BackBufferPixel(RV3ScreenResource* screen) {
        // The reference is local, so the back buffer is let go on every way out, including the
        // failure path. A back buffer reference still held would make a later device reset fail in
        // Direct3D 9.
        gfx9::Ref<gfx9::Surface> back;
        gfx9::D3DLOCKED_RECT locked{};
        if (gfx9::FAILED(screen->GetSwapChain()->GetBackBuffer(0, gfx9::D3DBACKBUFFER_TYPE_MONO, back.Receive())) ||
            gfx9::FAILED(back->LockRect(&locked, nullptr, gfx9::D3DLOCK_READONLY))) {
            // Records a failure without ending the test, because a fatal assertion cannot be used
            // in a function that returns a value. The 0 returned afterwards is only a filler.
            ADD_FAILURE() << "cannot read the back buffer";
            return 0;
        }
        uint32_t value = 0;
        // Copies four bytes, so the result is meaningful for a 32-bit format only. The value must
        // be taken before UnlockRect, after which the locked pointer may no longer be used.
        std::memcpy(&value, locked.pBits, 4);
        back->UnlockRect();
        return value;
    }

    // Runs the action and returns the message of the RV3Exception it raised, or a marker that
    // matches no real message. Other exception types are not caught and reach the test framework.
    static std::string Raised(const std::function<void()>& action) {
        try {
            action();
        } catch (const RV3Exception& e) {
            return e.what();
        }
        return "<nothing raised>";
    }
};

// Present sorts device results into three groups: true to carry on, false when the device is lost
// or not available, and an exception for the rest. A frame still being drawn counts as success, so
// a busy device does not look like a lost one.
TEST_F(ScreenTargetTest, PresentMapsEveryDeviceResult) {
    RV3ScreenResource* screen = Screen();
    struct Case {
        gfx9::HRESULT code;
        const char*   outcome;  // "true", "false" or the message raised
    };
    // The last row stands for codes without a text of their own: they are printed as a signed
    // decimal, so 0x80004005 becomes 2147500037 - 4294967296 = -2147467259.
    const Case cases[] = {
        {gfx9::D3D_OK, "true"},
        {gfx9::D3DERR_WASSTILLDRAWING, "true"},
        {gfx9::D3DERR_DEVICELOST, "false"},
        {gfx9::D3DERR_NOTAVAILABLE, "false"},
        {gfx9::E_OUTOFMEMORY, "Device ran out of memory while attempting to draw the screen: Present() failed."},
        {gfx9::D3DERR_OUTOFVIDEOMEMORY,
         "Device ran out of video memory while attempting to draw the screen: Present() failed."},
        {gfx9::D3DERR_DRIVERINTERNALERROR,
         "An internal driver error occurred while attempting to draw the screen: Present() failed."},
        {gfx9::D3DERR_INVALIDCALL, "An invalid call occurred while attempting to draw the screen: Present() failed."},
        {static_cast<gfx9::HRESULT>(0x80004005u),
         "An error occurred while attempting to draw the screen: Present() failed with error: -2147467259."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // The scripted result applies to the next Present call alone, so it is set again for each
        // row. The first row scripts a success code in the same way.
        gfx9::null::AsNullDevice(display.GetDevice())->FailNext("Present", c.code);
        std::string outcome;
        // If Present raises, the assignment never happens and outcome stays empty. That is how the
        // comparison below tells a returned value from a message.
        const std::string raised = Raised([&] { outcome = screen->Present() ? "true" : "false"; });
        EXPECT_EQ(c.outcome, outcome.empty() ? raised : outcome);
    }

    // Releasing the surfaces drops the swap chain, so Present raises its own message before there
    // is any device result to map.
    screen->ReleaseSurfaces();
    EXPECT_EQ("An error occurred while attempting to draw the screen: No swap chain defined.",
              Raised([&] { screen->Present(); }));
}

// Pixel y runs downwards and clip y upwards, so the two axes differ in sign: cx = 2x / width - 1
// and cy = 1 - 2y / height.
TEST_F(ScreenTargetTest, PixelAndClipSpaceConvertBothWays) {
    RV3ScreenResource* screen = Screen();
    struct ToClip {
        int32_t x, y;
        float   cx, cy;
    };
    // The last point lies below the 768-pixel screen and is not clamped: 1 - 1600 / 768 =
    // -1.0833333.
    for (const ToClip& c : {ToClip{0, 0, -1.0f, 1.0f}, ToClip{512, 384, 0.0f, 0.0f}, ToClip{1024, 768, 1.0f, -1.0f},
                            ToClip{0, 800, -1.0f, -1.0833333f}}) {
        float cx = 0, cy = 0;
        screen->PixelToClip(c.x, c.y, cx, cy);
        EXPECT_NEAR(c.cx, cx, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(c.cy, cy, 1e-5) << c.x << "," << c.y;
    }
    struct ToPixel {
        float   cx, cy;
        int32_t x, y;
    };
    for (const ToPixel& c : {ToPixel{0.0f, 0.0f, 512, 384}, ToPixel{-1.0f, -1.0f, 0, 768}}) {
        // Starting at -7, which no row expects, shows up a conversion that leaves its outputs
        // unwritten.
        int32_t x = -7, y = -7;
        screen->ClipToPixel(c.cx, c.cy, x, y);
        EXPECT_EQ(c.x, x);
        EXPECT_EQ(c.y, y);
    }
    // Truncation, not rounding.
    screen->SetSize(100, 100);
    int32_t x = -7, y = -7;
    screen->ClipToPixel(-0.9999f, 0.9999f, x, y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

// Index 0 is the main target, so Begin does the whole set-up: it unbinds the texture from
// samplers, saves the viewport, binds colour and depth, clears, sets the viewport to the full
// target and opens a scene. End undoes the viewport and closes the scene.
TEST_F(ScreenTargetTest, RenderTextureAtIndexZeroClearsAllAndOpensItsOwnScene) {
    RV3RenderTextureResource* target =
        manager->CreateRenderTexture(128, 64, gfx9::D3DFMT_A8R8G8B8, gfx9::D3DFMT_D24S8, 1, "");
    ASSERT_NE(nullptr, target);
    target->SetClearColor(0xFF102030);
    // Chosen to differ from the 128 x 64 target, so the log can show both the viewport set by
    // Begin and the old one put back by End.
    const gfx9::D3DVIEWPORT9 before{0, 0, 640, 480, 0.0f, 1.0f};
    Device()->SetViewport(&before);
    shaders.Init(&app);  // this display has no Direct3D object: the caches are reset by hand
    shaders.ResetStateCache();
    ASSERT_EQ(1, shaders.SetTexture(3, target->GetRenderTexture()));  // a texture cannot be drawn into while sampled

    // Marked after the texture is bound to stage 3, so the first line in the expected text is the
    // unbinding done by Begin and not the set-up above.
    const uint64_t mark = Log().Mark();
    ASSERT_TRUE(target->Begin(0));
    EXPECT_TRUE(shaders.InScene());
    EXPECT_EQ(1, target->End());
    EXPECT_FALSE(shaders.InScene());
    EXPECT_EQ("SetTexture(3, NULL) = 0\n"
              "GetViewport() = 0\n"
              "GetSurfaceLevel(tex1, 0) = 0\n"
              "SetRenderTarget(0, tex1.level0) = 0\n"
              "SetDepthStencilSurface(surf1) = 0\n"
              "Clear(0, TARGET|ZBUFFER|STENCIL, 0xFF102030, 1, 0) = 0\n"
              "SetViewport(0, 0, 128, 64, 0, 1) = 0\n"
              "BeginScene() = 0\n"
              "SetViewport(0, 0, 640, 480, 0, 1) = 0\n"
              "EndScene() = 0\n",
              Log().TextSince(mark));
    target->DecRef();
}

// A target without depth of its own at index 0 draws without any: the depth surface an earlier
// target (or the screen) left bound may be smaller, and the device would confine the drawing to it.
TEST_F(ScreenTargetTest, RenderTextureWithoutDepthAtIndexZeroUnbindsTheDepthLeftBound) {
    RV3RenderTextureResource* deep =
        manager->CreateRenderTexture(64, 64, gfx9::D3DFMT_A8R8G8B8, gfx9::D3DFMT_D24S8, 1, "");
    RV3RenderTextureResource* flat = manager->CreateRenderTexture(256, 256, gfx9::D3DFMT_A8R8G8B8, 0, 1, "");
    ASSERT_TRUE(deep && flat);
    // Begin and End of the first target leave its 64 x 64 depth surface bound, which sets up the
    // situation the second target has to deal with.
    ASSERT_TRUE(deep->Begin(0));
    deep->End();
    const uint64_t mark = Log().Mark();
    ASSERT_TRUE(flat->Begin(0));
    flat->End();
    const std::string calls = Log().TextSince(mark);
    // The two calls must be adjacent and the clear must name TARGET alone: Direct3D 9 refuses to
    // clear a depth buffer when none is bound.
    EXPECT_NE(calls.find("SetDepthStencilSurface(NULL) = 0\nClear(0, TARGET, "), std::string::npos) << calls;
    deep->DecRef();
    flat->DecRef();
}

// At an index above 0 the target joins drawing that is already set up. Begin neither opens a scene
// nor changes the viewport, and End has to clear the slot, or later drawing would still write into
// this texture.
TEST_F(ScreenTargetTest, RenderTextureAtOtherIndexClearsTargetOnlyAndEndUnbindsIt) {
    RV3RenderTextureResource* target = manager->CreateRenderTexture(32, 32, gfx9::D3DFMT_A8R8G8B8, 0, 1, "");
    ASSERT_NE(nullptr, target);
    const uint64_t mark = Log().Mark();
    ASSERT_TRUE(target->Begin(1));
    target->End();
    // The clear colour is opaque white because SetClearColor was not called. A depth format of 0
    // means no depth surface is made or bound.
    EXPECT_EQ("GetViewport() = 0\n"
              "GetSurfaceLevel(tex1, 0) = 0\n"
              "SetRenderTarget(1, tex1.level0) = 0\n"
              "Clear(0, TARGET, 0xFFFFFFFF, 1, 0) = 0\n"
              "SetRenderTarget(1, NULL) = 0\n",
              Log().TextSince(mark));
    EXPECT_EQ(0u, Log().Count("CreateDepthStencilSurface"));
    target->DecRef();
}

TEST_F(ScreenTargetTest, NamedRenderTextureStartsWithItsImageAndAMissingOneIsNotRetried) {
    const std::string folder = std::string(KESTRION_TEST_HOME) + "/screen-targets";
    std::filesystem::create_directories(folder);
    const std::string image = folder + "/start.tga";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the render texture reads it. The left two columns are red and the right two blue,
    // which makes the two corners checked below differ.
    std::ofstream(image, std::ios::binary) << MakeTga(4, 4, [](uint32_t x, uint32_t) {
        return x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    });

    RV3RenderTextureResource* loaded =
        manager->CreateRenderTexture(4, 4, gfx9::D3DFMT_A8R8G8B8, 0, 1, image);
    ASSERT_NE(nullptr, loaded);
    ASSERT_TRUE(loaded->IsCached());
    EXPECT_EQ(0xFFFF0000u, Pixel(loaded->GetRenderTexture(), 0, 0, 0));
    EXPECT_EQ(0xFF0000FFu, Pixel(loaded->GetRenderTexture(), 0, 3, 3));

    RV3RenderTextureResource* missing =
        manager->CreateRenderTexture(4, 4, gfx9::D3DFMT_A8R8G8B8, gfx9::D3DFMT_D24S8, 1, folder + "/none.tga");
    ASSERT_NE(nullptr, missing);
    EXPECT_TRUE(missing->IsCached());  // the texture is made even though the image is not there
    // Caching stopped at the missing image, before the depth buffer. The first target asked for no
    // depth, so the count of 0 covers both.
    EXPECT_EQ(0u, Log().Count("CreateDepthStencilSurface"));
    EXPECT_EQ(1, missing->Cache());  // straight on to the depth buffer
    EXPECT_EQ(1u, Log().Count("CreateDepthStencilSurface"));
    loaded->DecRef();
    missing->DecRef();
}

TEST_F(ScreenTargetTest, RenderTextureCreationFailureNamesSizeFormatAndError) {
    // Only one creation is made to fail. Format 21 in the message is the number of
    // D3DFMT_A8R8G8B8, while the error is given by its symbolic name.
    gfx9::null::AsNullDevice(Device())->FailNext("CreateTexture", gfx9::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ("Error creating render texture. (Width: 16, Height: 8, Format: 21, Err: D3DERR_OUTOFVIDEOMEMORY)",
              Raised([&] { manager->CreateRenderTexture(16, 8, gfx9::D3DFMT_A8R8G8B8, 0, 1, ""); }));
}


TEST_F(ScreenTargetTest, AdditionalScreenMakesItsChainForTheWindowAndDropsItOnRelease) {
    std::string why;
    plat::WindowDesc desc;
    desc.width = 320;
    desc.height = 200;
    // Declared before the screen, so it is destroyed after it. The screen is handed a plain
    // pointer and does not own the window.
    std::unique_ptr<plat::Window> window = plat::Window::Create(desc, why);
    ASSERT_NE(nullptr, window) << why;
    gfx9::null::SetClientSize(320, 200);

    RV3ScreenResource screen;
    EXPECT_EQ(0, screen.Cache());  // no window to present to
    screen.SetWindow(window.get());
    screen.SetDepthStencilFormat(gfx9::D3DFMT_D24S8);
    ASSERT_EQ(1, screen.Cache());
    EXPECT_EQ(320u, screen.GetWidth());
    EXPECT_EQ(200u, screen.GetHeight());
    EXPECT_NE(nullptr, screen.GetDepthStencil());
    EXPECT_EQ(1u, Log().Count("CreateAdditionalSwapChain"));
    EXPECT_EQ(1, screen.Cache());  // held: nothing made again
    EXPECT_EQ(1u, Log().Count("CreateAdditionalSwapChain"));

    EXPECT_EQ(1, screen.Release());
    EXPECT_FALSE(screen.IsCached());
    EXPECT_EQ(nullptr, screen.GetDepthStencil());
    // Cached again so that Reset has something to drop. For an additional screen Reset gives up
    // its surfaces and leaves it uncached until the next Cache, whereas the primary screen resets
    // the device and takes its surfaces back at once.
    ASSERT_EQ(1, screen.Cache());
    EXPECT_EQ(1, screen.Reset());
    EXPECT_FALSE(screen.IsCached());
}


TEST_F(ScreenTargetTest, ManagerMakesASecondScreenThatDrawsIntoItsOwnChain) {
    RV3ScreenResource* primary = Screen();
    std::string why;
    plat::WindowDesc desc;
    desc.width = 320;
    desc.height = 200;
    std::unique_ptr<plat::Window> window = plat::Window::Create(desc, why);
    ASSERT_NE(nullptr, window) << why;
    gfx9::null::SetClientSize(320, 200);

    RV3ScreenResource* second = manager->CreateScreenResource(window.get(), gfx9::D3DFMT_D24S8);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, manager->GetResources().back().get());
    EXPECT_EQ(RV3ResourceScreen, second->GetKind());
    EXPECT_EQ(1, second->GetId());
    // The one reference belongs to the caller. The manager's own list does not count as a
    // reference.
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(gfx9::D3DPOOL_DEFAULT, second->GetPool());
    EXPECT_FALSE(second->IsPrimary());
    EXPECT_TRUE(second->IsWindowed());
    ASSERT_TRUE(second->IsCached());
    EXPECT_NE(primary->GetSwapChain(), second->GetSwapChain());
    EXPECT_EQ(320u, second->GetWidth());
    EXPECT_EQ(200u, second->GetHeight());

    const uint64_t mark = Log().Mark();
    ASSERT_EQ(1, second->Begin());
    ASSERT_EQ(1, second->BeginScene());
    Device()->Clear(0, nullptr, gfx9::D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(1, second->EndScene());
    EXPECT_TRUE(second->Present());
    // Beginning the primary screen is what moves the device back to the first chain and its depth
    // surface. Presenting the second screen does not do so.
    ASSERT_EQ(1, primary->Begin());
    EXPECT_EQ("GetBackBuffer(chain2, 0, 0) = 0\n"
              "SetRenderTarget(0, backbuffer2) = 0\n"
              "SetDepthStencilSurface(surf1) = 0\n"
              "BeginScene() = 0\n"
              "Clear(0, TARGET, 0xFF00FF00, 1, 0) = 0\n"
              "EndScene() = 0\n"
              "Present(chain2, NULL, NULL, 1) = 0\n"
              "GetBackBuffer(chain1, 0, 0) = 0\n"
              "SetRenderTarget(0, backbuffer1) = 0\n"
              "SetDepthStencilSurface(depthstencil1) = 0\n",
              Log().TextSince(mark));
    EXPECT_EQ(0xFF00FF00u, BackBufferPixel(second));
    // Both buffers are read, because a clear that landed in the wrong chain could still produce
    // the right value in one of them.
    EXPECT_NE(0xFF00FF00u, BackBufferPixel(primary));
}

TEST_F(ScreenTargetTest, PrimaryScreenResetResetsTheDeviceWithASixteenBitDepthBuffer) {
    RV3ScreenResource* screen = Screen();
    gfx9::null::SetClientSize(900, 700);  // the window was resized meanwhile
    const uint64_t mark = Log().Mark();
    EXPECT_EQ(1, screen->Reset());

    const std::vector<gfx9::CallRecord> resets = Log().Find("Reset");
    ASSERT_EQ(1u, resets.size());
    // Find searches the whole log, so the sequence number proves that the single reset came from
    // the call above.
    EXPECT_GE(resets[0].seq, mark);
    EXPECT_EQ(gfx9::D3D_OK, resets[0].hr);
    EXPECT_EQ("windowed", resets[0].args[3]);
    EXPECT_EQ("D16", resets[0].args[4]);
    EXPECT_NE(nullptr, screen->GetSwapChain());  // taken again afterwards
    EXPECT_NE(nullptr, screen->GetDepthStencil());
    EXPECT_EQ(900u, screen->GetWidth());  // as the device reports it
    EXPECT_EQ(700u, screen->GetHeight());
}

}  // namespace
