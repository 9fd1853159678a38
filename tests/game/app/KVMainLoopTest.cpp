/*
 * Runs the started application's frame loop one pass at a time and checks whether each pass
 * handles messages, runs a frame, waits or stays suspended. Time comes from a manual clock and
 * messages from a null window, so a test decides both before it calls RunPass. Frame times count
 * from the last restart of the frame timer, which is why the fixture and some tests restart it
 * before they let time pass. The clock and the application pointer are global, and whoever
 * replaces them here puts them back. The last test calls the window procedure directly, without
 * the loop.
 */
#include "game/app/KVMainLoop.h"

#include <gtest/gtest.h>

#include "KVAppTestSupport.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/null/ManualClock.h"
#include "platform/null/NullWindow.h"
#include "rv3/app/RV3Display.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

// The started application on a manual clock, its window scripted.
class frame_loop : public apptest::AppFixture {
protected:
    // The application starts on the clock already in place, and only then is the manual one set.
    // The timer is restarted so that it counts on the new clock, the messages left by the start
    // are drained, and a second restart lets each test begin at zero elapsed time.
    frame_loop() {
        Start();
        m_previousClock = plat::SetClock(&m_clock);
        // Null if the window is of another type, which the first test asserts against.
        m_window = dynamic_cast<plat::NullWindow*>(m_app->GetGameWindow());
        m_loop = std::make_unique<KVFrameLoop>(*m_app);
        m_app->GetFrameTimer().Restart();
        while (m_loop->RunPass() == KVFrameLoop::Pass::Messages) {
        }
        m_app->GetFrameTimer().Restart();
    }
    // Takes out the loading screen the start put up, under which frames run in the background too.
    void RemoveLoadingScreen() {
        RV3RootWindow& root = *m_app->GetRootWindow();
        // The loop goes on from the iterator EraseChild returns, as the erased one can no longer
        // be advanced, and asks for end() anew each time round.
        for (auto child = root.GetChildren().begin(); child != root.GetChildren().end();)
            child = dynamic_cast<KVEntityLoadingScene*>(child->get()) ? root.EraseChild(child) : std::next(child);
    }
    // Runs before the base destructor takes down the application and before m_clock is gone, so
    // nothing is left pointing at a dead clock.
    ~frame_loop() override { plat::SetClock(m_previousClock); }

    // Lets `ms` pass, cut to the counter's tenths of a microsecond.
    void Pass(double ms) { m_clock.Skip(static_cast<int64_t>(ms * 10'000.0)); }
    // One pass after `ms`: the frame time it ran, or -1 for none.
    float FrameAfter(double ms) {
        Pass(ms);
        // The frame count decides whether a frame ran, because the frame time cannot: a paused
        // frame runs with a time of 0.
        const int32_t before = m_app->GetFrameCount();
        m_loop->RunPass();
        return m_app->GetFrameCount() == before ? -1.0f : m_loop->GetLastFrameMs();
    }

    plat::ManualClock             m_clock;
    plat::Clock*                  m_previousClock = nullptr;
    plat::NullWindow*             m_window = nullptr;
    // Declared last and so destroyed first, while the application it refers to still exists.
    std::unique_ptr<KVFrameLoop>  m_loop;
};

TEST_F(frame_loop, FramesFollowElapsedTimeAndTimeMode) {
    ASSERT_NE(m_window, nullptr);
    struct Case {
        const char* name;
        int32_t     mode;
        bool        step;
        double      elapsed;
        float       frame;  // -1: no frame
    };
    // Time is cut to tenths of a microsecond, so 16.66667 ms becomes 166666 ticks, or 16.6666 ms,
    // and is still too early. A stall of 500 ms counts as 200, and fast mode makes four times
    // that, 800. Slow mode waits about 100 ms and then runs 33.33 ms, the same length as a single
    // step. Paused frames do run, with a time of 0.
    const Case cases[] = {
        {"just at the interval", KVApp::kTimeNormal, false, 16.66667, -1.0f},
        {"past the interval", KVApp::kTimeNormal, false, 16.7, 16.7f},
        {"slow, too early", KVApp::kTimeSlow, false, 99.0, -1.0f},
        {"slow, due", KVApp::kTimeSlow, false, 100.5, 33.33f},
        {"stall", KVApp::kTimeNormal, false, 500.0, 200.0f},
        {"stall, fast", KVApp::kTimeFast, false, 500.0, 800.0f},
        {"paused", KVApp::kTimePaused, false, 20.0, 0.0f},
        {"one step", KVApp::kTimePaused, true, 20.0, 33.33f},
        {"after the step", KVApp::kTimePaused, false, 20.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_app->SetTimeMode(c.mode);
        if (c.step) m_app->SetSingleStep(true);
        // Restarted for each case, so that time from the case before does not add to this one's.
        m_app->GetFrameTimer().Restart();
        const float frame = FrameAfter(c.elapsed);
        if (c.frame < 0)
            EXPECT_LT(frame, 0.0f);
        else
            EXPECT_NEAR(frame, c.frame, 0.001f);
        // The frame must use up the step request; otherwise the case after the step would move on
        // again instead of giving 0.
        EXPECT_FALSE(m_app->GetSingleStep());
    }
}

TEST_F(frame_loop, APassThatHandledMessagesRunsNoFrame) {
    m_window->PostMessage({plat::WM_MOUSEMOVE, 0, 0, 0});
    // 30 ms is well past the interval, so only the message can have held the frame back.
    EXPECT_LT(FrameAfter(30.0), 0.0f);
    EXPECT_GT(FrameAfter(0.0), 0.0f);  // the time kept running
}

TEST_F(frame_loop, AnInactiveWindowRunsNoFrameAndRestartsTheTimer) {
    RemoveLoadingScreen();
    m_window->SetActive(false);
    m_loop->RunPass();  // takes the activation message
    EXPECT_EQ(m_loop->RunPass(), KVFrameLoop::Pass::Suspended);
    EXPECT_LT(FrameAfter(5000.0), 0.0f);
    m_window->SetActive(true);
    m_loop->RunPass();
    // Had the timer run on, the 5017 ms would come out as the 200 ms limit for stalls.
    EXPECT_NEAR(FrameAfter(17.0), 17.0f, 0.001f);  // not the time spent inactive
}

TEST_F(frame_loop, AnInactiveWindowKeepsRunningForTheDebugFlagOrALoadingScene) {
    RemoveLoadingScreen();
    m_window->SetActive(false);
    m_loop->RunPass();
    // The window stays inactive throughout this test; only the debug flag, and later the scene,
    // change the answer.
    m_app->SetDebug(1);
    EXPECT_NEAR(FrameAfter(20.0), 20.0f, 0.001f);
    m_app->SetDebug(0);
    EXPECT_LT(FrameAfter(20.0), 0.0f);

    auto& entities = dynamic_cast<RV3EntityManager&>(*m_app->GetEntityManager());
    // The scene is built from an entity type, so one is defined and looked up first.
    entities.DefineEntityType("guiscene", "loading");
    RV3EntityBaseType* type = entities.FindEntityType("guiscene", "loading", kRV3ClassUNKN);
    ASSERT_NE(type, nullptr);
    RV3RootWindow& root = *m_app->GetRootWindow();
    root.InsertChild(root.GetChildren().end(), std::make_unique<KVEntityLoadingScene>(type));
    // The suspended pass before this also let 20 ms go by. The frame is 20 ms and not 40 because
    // that pass restarted the timer.
    EXPECT_NEAR(FrameAfter(20.0), 20.0f, 0.001f);
    root.EraseChild(std::prev(root.GetChildren().end()));
}

TEST_F(frame_loop, QuitEndsTheLoopAtTheEndOfItsPass) {
    const int32_t frames = m_app->GetFrameCount();
    m_window->PostMessage({plat::WM_MOUSEMOVE, 0, 0, 0});
    m_window->PostQuitMessage(0);
    // With ordinary messages on both sides of the quit, the pass still reports Messages, and the
    // quit flag is set when it returns.
    m_window->PostMessage({plat::WM_MOUSEMOVE, 0, 0, 0});
    EXPECT_EQ(m_loop->RunPass(), KVFrameLoop::Pass::Messages);
    EXPECT_TRUE(m_app->GetQuit());
    // Makes a frame due, so the unchanged count shows that Run looks at the quit flag before it
    // runs one.
    Pass(50.0);
    EXPECT_EQ(m_loop->Run(), 0);
    EXPECT_EQ(m_app->GetFrameCount(), frames);
}

TEST_F(frame_loop, WaitingMovesAVirtualClockJustPastTheNextFrame) {
    const uint32_t before = plat::MsecNow();
    EXPECT_EQ(m_loop->RunPass(), KVFrameLoop::Pass::TooEarly);
    // Moves the clock to the first tick past the interval: 166667 ticks are 16.6667 ms, which lies
    // between the two bounds below and counts as 16 whole milliseconds.
    m_loop->Wait(KVFrameLoop::Pass::TooEarly);
    EXPECT_EQ(m_loop->RunPass(), KVFrameLoop::Pass::Frame);
    EXPECT_GT(m_loop->GetLastFrameMs(), 16.66667f);
    EXPECT_LT(m_loop->GetLastFrameMs(), 16.6670f);
    EXPECT_EQ(plat::MsecNow() - before, 16u);
}

TEST_F(frame_loop, WindowProcedureAnswersAsTheGameExpects) {
    plat::Window* window = m_window;
    EXPECT_EQ(WindowProc(window, plat::WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(m_app->GetQuit());
    // The negative value checks that the sign survives the packing into 16 bits; read as unsigned,
    // -30 would come back as 65506.
    EXPECT_EQ(WindowProc(window, plat::WM_WINDOWPOSCHANGED, 0, plat::MakeLParam(120, -30)), 0);
    EXPECT_EQ(m_app->GetSettings().WindowPos.x, 120);
    EXPECT_EQ(m_app->GetSettings().WindowPos.y, -30);
    // System keys the input manager does not take stay from the default handling.
    m_app->GetInputManager().SetUseDirectInputKeyboard(true);
    EXPECT_EQ(WindowProc(window, plat::WM_SYSKEYDOWN, 0x73, 0), 1);
    EXPECT_EQ(WindowProc(window, plat::WM_SYSKEYUP, 0x73, 0), 1);
    m_app->GetInputManager().SetUseDirectInputKeyboard(false);
    const uint32_t restores = m_window->Restores();
    // Only activation restores the window, so the count goes up by one here and stays there when
    // the window is deactivated.
    EXPECT_EQ(WindowProc(window, plat::WM_ACTIVATE, plat::WA_ACTIVE, 0), 0);
    EXPECT_EQ(m_window->Restores(), restores + 1);
    EXPECT_EQ(WindowProc(window, plat::WM_ACTIVATE, plat::WA_INACTIVE, 0), 0);
    EXPECT_EQ(m_window->Restores(), restores + 1);
    // A key the input manager takes is its answer.
    EXPECT_EQ(WindowProc(window, plat::WM_SYSKEYDOWN, 0x41, plat::KeyLParam(1, 0x1E, false, false, false)),
              m_app->GetInputManager().HandleWindowMessage(window, plat::WM_SYSKEYDOWN, 0x41,
                                                           plat::KeyLParam(1, 0x1E, false, false, false)));

    // Without an application the procedure must still answer, with 0 where it gave 1 for the same
    // message above.
    SetTheApp(nullptr);
    EXPECT_EQ(WindowProc(window, plat::WM_CLOSE, 0, 0), 0);
    // Put back so that the teardown finds the pointer as it does after the other tests.
    SetTheApp(m_app.get());
}

}  // namespace
