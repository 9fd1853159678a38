/*
 * Tests how RV3Display creates, places, changes, resets and drops its window and its Direct3D 9
 * device, on null versions of both. CreateWindowAndDevice is the usual way in: it makes the
 * window, the device, the primary screen and the frame fence, and called again it changes what is
 * there. Device loss is driven through the app's Draw and a requested mode change through its
 * Think, as in the running game. The results are read from the display's getters and from the
 * device's call log. Failures are injected with FailNext, and the fixture resets the process-wide
 * null settings around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedLanguageTables.h"
#include "platform/DebugOutput.h"
#include "platform/Desktop.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "platform/null/NullWindow.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3RenderTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The game's application resets the device through the display first thing.
class DisplayApp : public RV3App {
public:
    void ResetDevice() override {
        // The display must be done first: the device has to be usable again before the base class
        // carries on. The check covers an app that has no display.
        if (GetDisplay()) GetDisplay()->ResetDevice();
        RV3App::ResetDevice();
    }
};

// Joins a real display, shader manager and resource manager to one app. The app gets plain
// pointers to the first two and owns the third.
class DisplayTest : public testing::Test {
protected:
    DisplayTest() {
        gfx9::null::ResetSettings();
        // A windowed device is asked for with a back buffer of 0 x 0 and takes its size from here,
        // so this has to match the 800 x 600 that the tests request.
        gfx9::null::SetClientSize(800, 600);
        plat::ResetDesktopSettings();
        app.SetDisplay(&display);
        app.SetShaderManager(&shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        app.AdoptResourceManager(std::move(resources));
    }
    ~DisplayTest() override {
        // The test of failed resets turns the capture on and leaves it to this line to turn it off
        // again.
        plat::CaptureDebugOutput(false);
        gfx9::null::ResetSettings();
        plat::ResetDesktopSettings();
    }

    gfx9::Device* Device() const { return display.GetDevice(); }
    gfx9::null::NullDevice* Null() const { return gfx9::null::AsNullDevice(Device()); }

    // The methods logged since the mark, in order, of those named.
    std::vector<std::string> MethodsSince(uint64_t mark, const std::vector<std::string>& wanted) const {
        // The result follows the order of the log, not that of `wanted`, so it can be compared
        // with an expected sequence. Names that were not asked for are dropped without a trace.
        std::vector<std::string> methods;
        for (const gfx9::CallRecord& record : Device()->Log().Since(mark))
            for (const std::string& name : wanted)
                if (record.method == name) methods.push_back(record.method);
        return methods;
    }

    // Members are destroyed in reverse order: the app goes first, with the resource manager it
    // owns, while the display and its device still exist.
    RV3Display display{&app};
    RV3ShaderManager shaders;
    DisplayApp app;
};

TEST_F(DisplayTest, CreatesWindowDeviceFenceAndDescribedPrimaryScreen) {
    // The arguments are width, height, x, y and full screen.
    display.CreateWindowAndDevice(800, 600, 10, 20, false);

    ASSERT_NE(nullptr, display.GetWindow());
    ASSERT_NE(nullptr, Device());
    EXPECT_NE(nullptr, display.GetFrameFence());
    EXPECT_TRUE(display.IsActive());
    EXPECT_EQ(plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE, display.GetWindowStyle());

    const gfx9::D3DPRESENT_PARAMETERS& params = display.GetPresentParameters();
    EXPECT_TRUE(params.Windowed);
    EXPECT_EQ(800u, params.BackBufferWidth);  // asked as 0 x 0: the device takes the client area
    EXPECT_EQ(600u, params.BackBufferHeight);
    EXPECT_EQ(gfx9::D3DFMT_A8R8G8B8, params.BackBufferFormat);
    EXPECT_EQ(gfx9::D3DSWAPEFFECT_DISCARD, params.SwapEffect);
    EXPECT_TRUE(params.EnableAutoDepthStencil);
    EXPECT_EQ(gfx9::D3DFMT_D24S8, params.AutoDepthStencilFormat);
    EXPECT_EQ(gfx9::D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL, params.Flags);
    EXPECT_EQ(display.GetWindow(), params.hDeviceWindow);

    RV3ScreenResource* screen = display.GetPrimaryScreen();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(RV3ResourceScreen, screen->GetKind());
    EXPECT_TRUE(screen->IsPrimary());
    EXPECT_TRUE(screen->IsWindowed());
    EXPECT_EQ(800u, screen->GetWidth());
    EXPECT_EQ(600u, screen->GetHeight());
    EXPECT_EQ(static_cast<uint32_t>(gfx9::D3DFMT_D24S8), screen->GetDepthStencilFormat());
    EXPECT_NE(nullptr, screen->GetSwapChain());
    EXPECT_NE(nullptr, screen->GetDepthStencil());

    try {
        // CreateDevice must refuse to replace a live device, whereas CreateWindowAndDevice may be
        // called again.
        display.CreateDevice();
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ("D3D Device already created!", e.what());
    }
}

// The outer size is the client size plus the frame: 800 x 600 becomes 816 x 639. From 1500, 700
// that would reach 2316, 1339 on a desktop of 1920 x 1080, so the corner moves back to 1920 - 816
// = 1104 and 1080 - 639 = 441.
TEST_F(DisplayTest, WindowRectangleIsMovedOntoTheVirtualDesktopNeverResized) {
    // The null frame of a windowed style adds 8 left, right and bottom and 31 on top.
    struct Case {
        const char* what;
        int32_t     x, y, width, height;
        bool        fullscreen;
        plat::Rect  expected;
    };
    // A rectangle wider than the desktop is moved once, not twice. At 2016 wide, starting from
    // -100 its left edge goes to 0 and the right one sticks out; starting from 10 its right edge
    // goes to 1920, which puts the left one at -96.
    const Case cases[] = {
        {"inside stays", 10, 20, 800, 600, false, {10, 20, 826, 659}},
        {"left and top edges meet the desktop's", -50, -20, 800, 600, false, {0, 0, 816, 639}},
        {"right and bottom edges meet the desktop's", 1500, 700, 800, 600, false, {1104, 441, 1920, 1080}},
        {"wider, starting left: sticks out right", -100, 0, 2000, 600, false, {0, 0, 2016, 639}},
        {"wider, starting inside: sticks out left", 10, 0, 2000, 600, false, {-96, 0, 1920, 639}},
        {"taller, starting inside: sticks out on top", 0, 10, 800, 1200, false, {0, -159, 816, 1080}},
        {"full screen ignores the position", 300, 200, 1024, 768, true, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new display for each case, since one that has a window would change it instead of
        // placing a new one.
        RV3Display placed(&app);
        placed.CreateWindowAndDevice(c.width, c.height, c.x, c.y, c.fullscreen);
        EXPECT_EQ(c.expected, placed.GetWindowRect());
    }
}

// A width of 0 alone is enough: the height of 600 that was asked for is ignored as well, and both
// sides come from the stored desktop size of 1024 x 768.
TEST_F(DisplayTest, ZeroResolutionTakesBothSidesFromTheStoredDesktop) {
    plat::SetStoredDesktopSize(1024, 768);
    display.CreateWindowAndDevice(0, 600, 0, 0, true);
    EXPECT_FALSE(display.GetPresentParameters().Windowed);
    EXPECT_EQ(1024u, display.GetPresentParameters().BackBufferWidth);
    EXPECT_EQ(768u, display.GetPresentParameters().BackBufferHeight);
    EXPECT_EQ(plat::WS_POPUP | plat::WS_VISIBLE, display.GetWindowStyle());
}

TEST_F(DisplayTest, ResetAfterDeviceLossReleasesEverythingThenRebuildsInOrder) {
    display.CreateWindowAndDevice(800, 600, 0, 0, false);
    // A cached render target is the kind of object that blocks a reset, so this one shows that the
    // resource manager is flushed in time.
    RV3RenderTextureResource* target =
        app.GetResourceManager()->CreateRenderTexture(64, 64, gfx9::D3DFMT_A8R8G8B8, gfx9::D3DFMT_D24S8, 1, "");
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(target->IsCached());
    ASSERT_EQ(1, shaders.Init(&app));
    // Leaves a value in the shader manager's cache, which the same call after the reset relies on.
    ASSERT_EQ(1, shaders.SetRenderState(gfx9::D3DRS_ZENABLE, 1));

    // From here the device answers lost to the first frame and ready for reset to the second.
    Null()->SimulateDeviceLoss();
    const uint64_t mark = Device()->Log().Mark();
    app.Draw(16.0f);  // lost: the frame is skipped
    EXPECT_TRUE(MethodsSince(mark, {"Reset"}).empty());
    app.Draw(16.0f);  // ready to be reset

    // The device refuses a reset while any video-memory object is still
    // held, so a clean reset shows that the resources, the screen's surfaces
    // and the fence were all released first.
    EXPECT_EQ((std::vector<std::string>{"Reset", "GetDepthStencilSurface", "GetSwapChain", "CreateQuery"}),
              MethodsSince(mark, {"Reset", "GetDepthStencilSurface", "GetSwapChain", "CreateQuery"}));
    // The text after << is evaluated when the expectation fails, and the list is not empty then,
    // so front() has an element to return.
    EXPECT_TRUE(Null()->Diagnostics().empty()) << Null()->Diagnostics().front();
    EXPECT_EQ(gfx9::D3D_OK, Device()->TestCooperativeLevel());
    EXPECT_NE(nullptr, display.GetFrameFence());
    EXPECT_NE(nullptr, display.GetPrimaryScreen()->GetSwapChain());
    EXPECT_NE(nullptr, display.GetPrimaryScreen()->GetDepthStencil());

    // The shader manager forgot its cached state: the same value reaches the device again.
    const uint64_t afterReset = Device()->Log().Mark();
    EXPECT_EQ(1, shaders.SetRenderState(gfx9::D3DRS_ZENABLE, 1));
    // One logged call means that the value went through to the device. Had the cache survived the
    // reset, the repeated value would have been held back and the device left with its default.
    EXPECT_EQ(1u, Device()->Log().Since(afterReset).size());

    // Resources come back on their next use.
    EXPECT_FALSE(target->IsCached());
    // Begin makes the surfaces again, End closes that pass, and DecRef gives back the reference
    // that came with creating the texture.
    EXPECT_TRUE(target->Begin(0));
    target->End();
    target->DecRef();
}

TEST_F(DisplayTest, FailedResetEndsEarlyWithoutFenceOrSurfaces) {
    // `line` is the debug text expected for the code; nullptr means that nothing is written.
    struct Case {
        gfx9::HRESULT code;
        const char*   line;
    };
    // A failure outside the five known codes is still a failure: nothing is rebuilt on it.
    const Case cases[] = {
        {gfx9::E_OUTOFMEMORY, "Out of system memory!\n"},
        {gfx9::D3DERR_OUTOFVIDEOMEMORY, "Out of video memory!\n"},
        {gfx9::D3DERR_DRIVERINTERNALERROR, "Error!\n"},
        {gfx9::D3DERR_DEVICELOST, "Lost!\n"},
        {gfx9::D3DERR_INVALIDCALL, "Invalid call!\n"},
        {gfx9::D3DERR_NOTAVAILABLE, nullptr},
    };
    display.CreateWindowAndDevice(800, 600, 0, 0, false);
    plat::CaptureDebugOutput(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(gfx9::ResultCodeName(c.code));
        plat::ClearCapturedDebugOutput();
        // The failure serves one call, so the second ResetDevice of the round succeeds.
        Null()->FailNext("Reset", c.code);
        const uint64_t mark = Device()->Log().Mark();
        display.ResetDevice();

        EXPECT_EQ(nullptr, display.GetFrameFence());
        // The screen object survives a failed reset; it has just lost its surfaces.
        EXPECT_EQ(nullptr, display.GetPrimaryScreen()->GetSwapChain());
        EXPECT_TRUE(MethodsSince(mark, {"GetSwapChain", "CreateQuery"}).empty());
        const std::vector<std::string> expected = c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(expected, plat::CapturedDebugOutput());

        // The next frame's wait does not touch a fence that is not there.
        const uint64_t waitMark = Device()->Log().Mark();
        display.WaitForGpu();
        EXPECT_TRUE(Device()->Log().Since(waitMark).empty());

        // Recovers the device, so that the next case starts with a fence and surfaces to lose
        // again.
        display.ResetDevice();
        EXPECT_NE(nullptr, display.GetFrameFence());
    }
}

TEST_F(DisplayTest, LaterModeRequestWinsAndIsAppliedOnce) {
    display.CreateWindowAndDevice(800, 600, 0, 0, false);
    plat::Window* window = display.GetWindow();
    gfx9::Device* device = Device();

    // Both requests arrive before a Think. The second replaces the first, so the 640 x 480 mode
    // must never reach the device.
    display.RequestModeChange(640, 480, 5, 5, false);
    display.RequestModeChange(1024, 768, 5, 5, true);
    const uint64_t mark = Device()->Log().Mark();
    // The first Think applies the request and clears it; the second must find nothing to do.
    app.Think(16.0f);
    app.Think(16.0f);

    // Find searches the whole log, so a single entry also rules out a second reset. Its number is
    // at or after the mark, which places it in Think and not in RequestModeChange.
    const std::vector<gfx9::CallRecord> resets = Device()->Log().Find("Reset");
    ASSERT_EQ(1u, resets.size());
    EXPECT_GE(resets[0].seq, mark);
    EXPECT_EQ("1024", resets[0].args[0]);
    EXPECT_EQ("768", resets[0].args[1]);
    EXPECT_EQ("fullscreen", resets[0].args[3]);
    EXPECT_EQ(gfx9::D3D_OK, resets[0].hr);

    EXPECT_EQ(nullptr, display.GetPendingModeRequest());
    EXPECT_EQ(window, display.GetWindow());  // restyled, not made again
    EXPECT_EQ(device, Device());
    EXPECT_EQ(plat::WS_POPUP | plat::WS_VISIBLE, display.GetWindowStyle());
    EXPECT_EQ((plat::Rect{0, 0, 1024, 768}), display.GetWindowRect());
    EXPECT_NE(nullptr, display.GetFrameFence());
}

// The window the display has is resized, moved and put in or out of full
// screen, and the primary screen takes its new client size.
TEST_F(DisplayTest, AModeChangeResizesMovesAndRestylesTheWindowItHas) {
    display.CreateWindowAndDevice(800, 600, 10, 20, false);
    auto* window = dynamic_cast<plat::NullWindow*>(display.GetWindow());
    ASSERT_NE(nullptr, window);

    // A second call on a display that has a window must not raise or make a new one. The same
    // pointer shows that the window was changed in place, so other holders of it stay valid.
    display.CreateWindowAndDevice(1024, 768, 300, 200, true);
    ASSERT_EQ(window, display.GetWindow());
    uint32_t w = 0, h = 0;
    window->ClientSize(w, h);
    EXPECT_EQ(1024u, w);
    EXPECT_EQ(768u, h);
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(1024u, display.GetPrimaryScreen()->GetWidth());

    // Back to a window: the client area must be exactly 640 x 480, with the frame added outside
    // it, and the full-screen state must be left again.
    display.CreateWindowAndDevice(640, 480, 5, 6, false);
    window->ClientSize(w, h);
    EXPECT_EQ(640u, w);
    EXPECT_EQ(480u, h);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(display.GetWindowRect().left, window->X());
    EXPECT_EQ(display.GetWindowRect().top, window->Y());
    EXPECT_EQ(480u, display.GetPrimaryScreen()->GetHeight());
}

TEST_F(DisplayTest, DeviceCreationFailureNamesTheReasonAndLeavesNoWindow) {
    // The messages come from the language tables, which are shared by the program; the scoped
    // object keeps the strings loaded here to this test.
    ScopedLanguageTables tables;
    GetLanguage(kLanguageRV3).LoadFile(std::string(KESTRION_TEST_DATA_DIR) + "/display/engine.str", "English");
    struct Case {
        gfx9::HRESULT code;
        const char*   reason;
    };
    // The first four codes have a text of their own. E_OUTOFMEMORY stands for the codes that have
    // none and share the general one.
    const Case cases[] = {
        {gfx9::D3DERR_DEVICELOST, "The device was lost."},
        {gfx9::D3DERR_INVALIDCALL, "Invalid call."},
        {gfx9::D3DERR_NOTAVAILABLE, "Not available."},
        {gfx9::D3DERR_OUTOFVIDEOMEMORY, "Out of video memory."},
        {gfx9::E_OUTOFMEMORY, "Unknown failure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        RV3Display failing(&app);
        // Set on the backend and not on a device, since none exists yet. It serves the one
        // CreateDevice call that follows.
        gfx9::null::FailNext("CreateDevice", c.code);
        // A windowed request names the client size, not the 0 x 0 of the present parameters.
        EXPECT_EQ(std::string("The display could not be started.\n") + c.reason +
                      "\nRequested resolution: 800 x 600",
                  [&] {
                      // The lambda turns the exception into its text, and a missing exception into
                      // a marker, so that one comparison covers both outcomes.
                      try {
                          failing.CreateWindowAndDevice(800, 600, 0, 0, false);
                      } catch (const RV3Exception& e) {
                          return std::string(e.what());
                      }
                      return std::string("<nothing raised>");
                  }());
        // The window was made before the device failed, so it has to be taken down again;
        // otherwise an empty window would stay behind the error.
        EXPECT_EQ(nullptr, failing.GetWindow());
        EXPECT_EQ(nullptr, failing.GetDevice());
        EXPECT_EQ(nullptr, failing.GetPrimaryScreen());
    }
}

TEST_F(DisplayTest, MissingDirect3DIsReportedOnceAndThenRaises) {
    gfx9::null::SetAvailable(false);
    // Init reports missing Direct3D by returning 0 without raising. Going on to create a window
    // all the same is what raises.
    EXPECT_EQ(0, display.Init());
    try {
        display.CreateWindowAndDevice(800, 600, 0, 0, false);
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ("Could not initialize display object.", e.what());
    }

    gfx9::null::SetAvailable(true);
    // A fresh display, because the test needs one whose first Init succeeds. The second Init on it
    // must raise and not return 0.
    RV3Display twice(&app);
    EXPECT_EQ(1, twice.Init());
    try {
        twice.Init();
        ADD_FAILURE() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ("RV3Display already inited!", e.what());
    }
}

TEST_F(DisplayTest, ActiveFollowsTheWindowFocusAndShutdownDropsEverything) {
    // With no window there is nothing that could have the focus, so the display counts as
    // inactive.
    EXPECT_FALSE(display.IsActive());
    display.CreateWindowAndDevice(800, 600, 0, 0, false);
    auto* window = dynamic_cast<plat::NullWindow*>(display.GetWindow());
    ASSERT_NE(nullptr, window);
    window->SetActive(false);
    EXPECT_FALSE(display.IsActive());
    window->SetActive(true);
    EXPECT_TRUE(display.IsActive());

    // Window, device, screen and fence must all read as null afterwards, so that a later caller
    // finds nothing stale.
    EXPECT_EQ(1, display.Shutdown());
    EXPECT_EQ(nullptr, display.GetWindow());
    EXPECT_EQ(nullptr, Device());
    EXPECT_EQ(nullptr, display.GetPrimaryScreen());
    EXPECT_EQ(nullptr, display.GetFrameFence());
    EXPECT_NE(nullptr, display.GetDirect3D());  // only the destructor lets it go
}

}  // namespace
