/*
 * Sets up a game on an app with a null-device display and checks the camera it gets, then checks
 * what the base game does on its own. The order matters: the display is adopted first, the app is
 * initialized and has its root window, and then the game can initialize.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

// An application whose display is a null device of the given back-buffer size.
void GiveDisplay(RV3App& app, uint32_t width, uint32_t height) {
    // A failed ASSERT in this helper leaves the helper but not the calling test, which goes on to
    // its own checks.
    gfx9::Ref<gfx9::Direct3D> d3d(gfx9::Direct3DCreate9(gfx9::D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    gfx9::D3DPRESENT_PARAMETERS params{};
    params.Windowed = true;
    params.BackBufferFormat = gfx9::D3DFMT_A8R8G8B8;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    gfx9::Ref<gfx9::Device> device;
    ASSERT_EQ(d3d->CreateDevice(0, gfx9::D3DDEVTYPE_HAL, nullptr, gfx9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                device.Receive()),
              gfx9::D3D_OK);
    auto display = std::make_unique<RV3Display>(&app);
    // Detach gives up the local reference, so the display takes it over and the device is not
    // released when this function ends.
    ASSERT_EQ(display->AttachDevice(device.Detach()), 1);
    app.AdoptDisplay(std::move(display));
}

TEST(entity_game_base, InitializeGivesTheCameraAQuarterPiAndTheScreensAspectRatio) {
    RV3App app;
    GiveDisplay(app, 1280, 720);
    ASSERT_TRUE(app.Initialize());
    ASSERT_TRUE(app.GetRootWindow());

    RV3Game game(&app);
    // The camera does not exist until Initialize has run.
    EXPECT_EQ(game.GetCamera(), nullptr);
    EXPECT_EQ(game.Initialize(), 1);
    ASSERT_TRUE(game.GetCamera());
    EXPECT_EQ(game.GetCamera()->GetDisplay(), app.GetDisplay());
    EXPECT_FLOAT_EQ(game.GetCamera()->GetFieldOfView(), 0.7853982f);
    // 1280 / 720 is 16 / 9, so the ratio comes from the back-buffer size.
    EXPECT_FLOAT_EQ(game.GetCamera()->GetAspectRatio(), 16.0f / 9.0f);
}

TEST(entity_game_base, TheBaseGameThinksWithoutEffectAndHasNoScene) {
    RV3App app;
    RV3Game game(&app);
    // Thinking works on an app that was never initialized; initializing the game below does not.
    EXPECT_EQ(game.Think(16.0f), 1);
    EXPECT_EQ(game.PostDrawThink(16.0f), 1);
    EXPECT_EQ(game.GetGameScene(), nullptr);
    EXPECT_EQ(game.GetApp(), &app);
    EXPECT_THROW(game.Initialize(), RV3Exception) << "the root window must exist first";
}

}  // namespace
