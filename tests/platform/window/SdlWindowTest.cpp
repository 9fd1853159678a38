#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "XDisplay.h"
#include "platform/Desktop.h"
#include "platform/Window.h"
#include "platform/sdl/SdlWindow.h"
#if KESTRION_WINDOW_GL
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/ImageFile.h"
#include "platform/sdl/SdlGlContext.h"
#endif

namespace {

using namespace plat;

WindowDesc Desc(uint32_t width, uint32_t height) {
    WindowDesc desc;
    desc.title = L"Kestrion window test \u00e9";
    desc.x = 10;
    desc.y = 10;
    desc.width = width;
    desc.height = height;
    return desc;
}

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DISPLAY();
        std::string why;
        window_ = SdlWindow::Create(Desc(160, 120), why);
        ASSERT_TRUE(window_) << why;
    }

    std::unique_ptr<SdlWindow> window_;
};

TEST_F(SdlWindowTest, OpensWithTheClientSizeAskedFor) {
    uint32_t w = 0, h = 0;
    window_->ClientSize(w, h);
    EXPECT_EQ(w, 160u);
    EXPECT_EQ(h, 120u);
    EXPECT_FALSE(window_->IsFullscreen());
}

// Events from SDL's queue and messages posted by the program come out of
// the one queue; a quit posted by the program is seen like any other.
TEST_F(SdlWindowTest, DeliversSdlEventsAndPostedMessagesThroughPeekMessage) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window_->Handle());
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    bool sawKey = false, sawQuit = false;
    Msg msg;
    while (window_->PeekMessage(msg)) sawKey |= msg.message == WM_KEYDOWN && msg.wParam == 0x1B;
    window_->PostQuitMessage(4);
    while (window_->PeekMessage(msg)) sawQuit |= msg.message == WM_QUIT && msg.wParam == 4;
    EXPECT_TRUE(sawKey);
    EXPECT_TRUE(sawQuit);
}

TEST_F(SdlWindowTest, MovesTheCursorInClientCoordinates) {
    window_->SetCursorPosition(30, 40);
    SDL_PumpEvents();
    int x = 0, y = 0;
    window_->CursorPosition(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

// A change of display mode reaches the window on the server: resized and
// moved, then full screen at the desktop's size, then back.
TEST_F(SdlWindowTest, RestyleResizesMovesAndSwitchesFullScreen) {
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    };
    window_->Restyle(30, 40, 200, 150, false);
    settle();
    uint32_t w = 0, h = 0;
    window_->ClientSize(w, h);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 150u);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_->Handle(), &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_FALSE(window_->IsFullscreen());

    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    window_->Restyle(0, 0, static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h), true);
    settle();
    EXPECT_TRUE(window_->IsFullscreen());
    window_->ClientSize(w, h);
    EXPECT_EQ(w, static_cast<uint32_t>(desktop.w));
    EXPECT_EQ(h, static_cast<uint32_t>(desktop.h));

    window_->Restyle(10, 10, 160, 120, false);
    settle();
    EXPECT_FALSE(window_->IsFullscreen());
    window_->ClientSize(w, h);
    EXPECT_EQ(w, 160u);
    EXPECT_EQ(h, 120u);
}

#if KESTRION_WINDOW_GL

// What the device draws reaches the window whole and the right way up: blue
// everywhere, then the top half red (a clear that leaves GL's scissor set),
// presented, then read from the server.
TEST_F(SdlWindowTest, PresentedBackBufferIsShownTheRightWayUp) {
    using namespace gfx9;
    std::string why;
    Ref<Direct3D> d3d(gl::CreateWindowedDirect3D(&why));
    if (!d3d) GTEST_SKIP() << "no OpenGL here: " << why;
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_.get();
    params.Windowed = true;
    Ref<Device> device;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_.get(),
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, device.Receive()),
              D3D_OK);
    // A 0x0 back buffer takes the window's size.
    EXPECT_EQ(params.BackBufferWidth, 160u);
    EXPECT_EQ(params.BackBufferHeight, 120u);
    const D3DRECT top{0, 0, 160, 60};
    Ref<SwapChain> chain;
    ASSERT_EQ(device->GetSwapChain(0, chain.Receive()), D3D_OK);
    // The first frames may reach the server before it has mapped the window.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    }
    auto shown = gl::ReadShownPixels(*window_);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->At(80, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown->At(80, 114) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown->At(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown->At(159, 59) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown->At(0, 60) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown->At(159, 119) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(SdlWindowTest, OffersTheScreensDisplayModes) {
    std::string why;
    auto context = gfx9::gl::SdlGlContext::Create(*window_, why);
    ASSERT_TRUE(context) << why;
    const auto modes = context->DisplayModes();
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0].Format, gfx9::D3DFMT_X8R8G8B8);
    EXPECT_GT(modes[0].Width, 0u);
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(context->DrawableSize(w, h));
    EXPECT_EQ(w, 160u);
}

// With a display the desktop is the screen's: a first run's resolution and
// the window's placement follow it, not the null backend's 1920 x 1080.
TEST_F(SdlWindowTest, TheDesktopIsTheScreensUnderTheRealBackend) {
    if (SDL_GetNumVideoDisplays() != 1) GTEST_SKIP() << "the figures are told for one screen";
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0) << SDL_GetError();
    const struct {
        const char* backend;
        Rect        desktop;
    } cases[] = {
        {nullptr, {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}},
        {"null", {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend ? c.backend : "real");
        if (c.backend)
            setenv("KESTRION_BACKEND", c.backend, 1);
        else
            unsetenv("KESTRION_BACKEND");
        EXPECT_EQ(VirtualDesktop(), c.desktop);
        uint32_t width = 0, height = 0;
        StoredDesktopSize(width, height);
        EXPECT_EQ(width, static_cast<uint32_t>(c.desktop.right - c.desktop.left));
        EXPECT_EQ(height, static_cast<uint32_t>(c.desktop.bottom - c.desktop.top));
    }
    setenv("KESTRION_BACKEND", "null", 1);
}

// A windowed start places the window by its outer corner, the frame counted
// in. SDL's positions are the client area's and the X server here runs no
// window manager, so a frame counted anyway pushed a window the screen's size
// up and left by it, off the screen's edges.
TEST_F(SdlWindowTest, AWindowHasNoFrameOfTheProgramsOwnUnderTheRealBackend) {
    const Rect client{0, 0, 1280, 720};
    const struct {
        const char* backend;
        uint32_t    style;
        Rect        expected;
    } cases[] = {
        {nullptr, WS_OVERLAPPEDWINDOW, client},
        {nullptr, WS_POPUP, client},
        {"null", WS_OVERLAPPEDWINDOW, {-8, -31, 1288, 728}},
        {"null", WS_POPUP, client},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.backend ? c.backend : "real") + (c.style == WS_POPUP ? ", pop-up" : ", captioned"));
        if (c.backend)
            setenv("KESTRION_BACKEND", c.backend, 1);
        else
            unsetenv("KESTRION_BACKEND");
        EXPECT_EQ(AdjustWindowRect(client, c.style), c.expected);
    }
    setenv("KESTRION_BACKEND", "null", 1);
}

TEST(GfxDemoTest, PresentsSixtyFramesInAWindowAndWritesItsPicture) {
    REQUIRE_X_DISPLAY();
    const std::filesystem::path out = std::filesystem::path(KESTRION_TEST_HOME) / "demo.png";
    const std::string command = std::string(KESTRION_TOOLS_DIR) + "/gfxdemo --window --out " + out.string() +
                                " > " + (out.string() + ".log") + " 2> " + (out.string() + ".err");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The tool's own line; what the sanitizers say at exit goes to the other stream.
    std::FILE* log = std::fopen((out.string() + ".log").c_str(), "r");
    ASSERT_TRUE(log);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, log));
    std::fclose(log);
    EXPECT_NE(std::string(line).find("60 frames of 640x480"), std::string::npos) << line;
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
}

#endif

}  // namespace
