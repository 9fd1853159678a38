// The world's work after drawing (the AI targets, the quests, the factions)
// over a run of frames whose draw ends early or raises: it gets all of the
// time the world stepped, no more and no less.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "TestSession.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

float Sum(const std::vector<float>& thinks) { return std::accumulate(thinks.begin(), thinks.end(), 0.0f); }

TEST(sessionFrame, FactionsThinkOverAllTheTimeTheWorldSteppedWhateverTheDeviceSaid) {
    gfx9::null::ResetSettings();
    kvtest::TestSession session({.factions = {"first", "second"}});
    // A null device with its primary screen, and the root window that draws into it.
    session.RV3App::AdoptDisplay(std::make_unique<RV3Display>(&session));
    ASSERT_EQ(session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice()), 1);
    auto resources = std::make_unique<RV3ResourceManager>();
    resources->Init(&session);
    session.AdoptResourceManager(std::move(resources));
    session.RV3App::Initialize();
    ASSERT_NE(session.GetPrimaryScreen(), nullptr);
    KVGame& game = *session.game;
    kvworldtest::TestGameScene scene;
    game.SetGameScene(&scene);
    gfx9::null::NullDevice& device = *gfx9::null::AsNullDevice(session.GetDisplay()->GetDevice());

    struct Frame {
        float         ms;
        gfx9::HRESULT level;
    };
    // Whole milliseconds, so that the sums are exact whichever way they are added.
    const Frame frames[] = {{16.0f, gfx9::D3D_OK},
                            {20.0f, gfx9::D3DERR_DEVICELOST},
                            {33.0f, gfx9::D3DERR_DEVICELOST},
                            {40.0f, gfx9::D3DERR_DEVICENOTRESET},
                            {17.0f, gfx9::D3D_OK},
                            {50.0f, gfx9::D3DERR_DRIVERINTERNALERROR},
                            {10.0f, gfx9::D3D_OK},
                            {25.0f, gfx9::D3DERR_DEVICELOST}};
    float stepped = 0.0f;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.ms);
        game.StepWorld({.realMs = frame.ms});
        // What every world object read as this frame's time.
        stepped += game.GetFrameTime().realMs;
        if (frame.level != gfx9::D3D_OK) device.FailNext("TestCooperativeLevel", frame.level);
        if (frame.level == gfx9::D3DERR_DRIVERINTERNALERROR) {
            EXPECT_THROW(session.Draw(frame.ms), RV3Exception);
            // Its time waits for the next frame's work after drawing.
            EXPECT_EQ(Sum(session.factions[0]->thinks), stepped - frame.ms);
            continue;
        }
        session.Draw(frame.ms);
        EXPECT_EQ(Sum(session.factions[0]->thinks), stepped);
        EXPECT_EQ(Sum(session.factions[1]->thinks), stepped);
    }
    EXPECT_EQ(stepped, 211.0f);
    EXPECT_EQ(device.Log().Find("Present").size(), 3u) << "the frames the device let draw reached the present";
    EXPECT_EQ(session.factions[0]->thinks.size(), 7u) << "a frame that raised hands its time on";

    // A frame in which the world did not step gives the factions nothing.
    session.Draw(16.0f);
    EXPECT_EQ(session.factions[0]->thinks.size(), 7u);
    game.SetGameScene(nullptr);
    session.AdoptGame(nullptr);
    session.AdoptResourceManager(nullptr);
    session.RV3App::AdoptDisplay(nullptr);
    gfx9::null::ResetSettings();
}

}  // namespace
