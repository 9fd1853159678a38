/*
 * Drives the game by repeated passes that either empty the window's message queue, run one frame
 * or find nothing to do. Run calls RunPass and sleeps in Wait after a pass that was too early or
 * suspended. RunFrame turns real time into game time by the time mode, then lets the application
 * think and draw with that length. The frame timer links these steps: it is restarted at the start
 * of each frame and during suspension, and both the due test and the wait measure from it. Window
 * messages reach WindowProc, which can end the loop through the quit flag.
 */
#include "game/app/KVMainLoop.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "game/app/KVApp.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

constexpr double kFrameIntervalMs = 16.66667;
constexpr double kSlowFrameIntervalMs = 100.0;
// Keeps one long stall from becoming one huge step: 500 ms elapsed count as 200 ms, or 800 ms in
// fast mode.
constexpr double kMaxFrameMs = 200.0;
constexpr double kFastFactor = 4.0;
constexpr float  kStepFrameMs = 33.33f;
// How long a pass with the window in the background waits for a message.
constexpr double kSuspendedWaitMs = 100.0;

// A direct child of the root whose run-time class is exactly the loading scene.
bool RootHoldsLoadingScene(const RV3RootWindow* root) {
    if (!root) return false;
    for (const auto& child : root->GetChildren()) {
        // typeid gives the run-time class only for a reference to the object; applied to the
        // pointer it would name the pointer's own type.
        const RV3EntityGUIWindow& window = *child;
        if (typeid(window) == typeid(KVEntityLoadingScene)) return true;
    }
    return false;
}

}  // namespace

int KVFrameLoop::Run() {
    m_app.GetFrameTimer().Restart();
    while (!m_app.GetQuit()) {
        const Pass pass = RunPass();
        // Quit may have been set inside the pass, and waiting now would only delay the exit.
        if (m_app.GetQuit()) break;
        if (pass == Pass::TooEarly || pass == Pass::Suspended) Wait(pass);
    }
    return 0;
}

KVFrameLoop::Pass KVFrameLoop::RunPass() {
    m_app.GetInputManager().UpdateActiveState();
    RV3Display* display = m_app.GetDisplay();
    const bool active = display && display->IsActive();

    if (plat::Window* window = m_app.GetGameWindow()) {
        plat::Msg msg;
        bool handled = false;
        while (window->PeekMessage(msg)) {
            handled = true;
            if (msg.message == plat::WM_QUIT) {
                m_app.SetQuit(true);
                break;
            }
            if (RV3WindowProc proc = display->GetWindowProc()) proc(window, msg.message, msg.wParam, msg.lParam);
        }
        // A pass that took messages runs no frame, even if one is due. The loop comes straight
        // back without waiting, and the frame runs once the queue is found empty.
        if (handled) return Pass::Messages;
    }

    if (!active && !m_app.GetDebug() && !RootHoldsLoadingScene(m_app.GetRootWindow())) {
        // Restarting here keeps the time spent in the background out of the first frame after the
        // window returns.
        m_app.GetFrameTimer().Restart();
        return Pass::Suspended;
    }

    const double elapsedMs = m_app.GetFrameTimer().GetElapsedSeconds() * 1000.0;
    // With 20 ms elapsed a frame is due in normal mode but not in slow mode, which needs more than
    // 100 ms.
    const bool due = (m_app.GetTimeMode() != KVApp::kTimeSlow && elapsedMs > kFrameIntervalMs) ||
                     elapsedMs > kSlowFrameIntervalMs;
    if (!due) return Pass::TooEarly;
    RunFrame(elapsedMs);
    return Pass::Frame;
}

void KVFrameLoop::RunFrame(double elapsedMs) {
    RV3Profiler::Instance().NewFrame();
    // Restarted before thinking and drawing, so the time they take counts towards the next frame.
    m_app.GetFrameTimer().Restart();

    float frameMs = 0.0f;
    const double capped = std::min(elapsedMs, kMaxFrameMs);
    // For 250 ms elapsed, capped to 200, fast mode gives 800 ms, paused 0, slow 33.33 and normal
    // 200. A paused frame still thinks and draws, with a length of zero. A pending single step is
    // used up by the slow and normal branches but left set in fast mode.
    if (m_app.GetTimeMode() == KVApp::kTimeFast) {
        frameMs = static_cast<float>(kFastFactor * capped);
    } else if (m_app.GetTimeMode() == KVApp::kTimePaused && !m_app.GetSingleStep()) {
        frameMs = 0.0f;
    } else if (m_app.GetTimeMode() == KVApp::kTimeSlow || m_app.GetSingleStep()) {
        frameMs = kStepFrameMs;
        m_app.SetSingleStep(false);
    } else {
        frameMs = static_cast<float>(capped);
        m_app.SetSingleStep(false);
    }
    m_lastFrameMs = frameMs;

    {
        RV3ProfileScope section("think", __LINE__);
        m_app.Think(frameMs);
    }
    {
        RV3ProfileScope section("draw", __LINE__);
        m_app.Draw(frameMs);
    }
}

double KVFrameLoop::FrameThresholdMs() const {
    return m_app.GetTimeMode() == KVApp::kTimeSlow ? kSlowFrameIntervalMs : kFrameIntervalMs;
}

void KVFrameLoop::Wait(Pass pass) {
    plat::Window* window = m_app.GetGameWindow();
    const int64_t frequency = plat::PerformanceFrequency();
    if (!window || frequency <= 0) return;
    // In normal mode with 10 ms elapsed, 6.66667 ms remain; at 10,000,000 ticks a second that is
    // rounded up to 66667 ticks, then 66668 with the extra one.
    const double waitMs = pass == Pass::Suspended
                              ? kSuspendedWaitMs
                              : FrameThresholdMs() - m_app.GetFrameTimer().GetElapsedSeconds() * 1000.0;
    if (waitMs <= 0.0) return;
    // One tick more than the remainder: the frame rule's comparison is strict.
    const auto ticks = static_cast<int64_t>(std::ceil(waitMs * static_cast<double>(frequency) / 1000.0)) + 1;
    window->WaitMessage(ticks);
}

int RunMainLoop(KVApp& app) {
    const int result = KVFrameLoop(app).Run();
    // The report is written only after the loop has ended.
    RV3Profiler::Instance().WriteReport("..\\stats\\");
    return result;
}

intptr_t WindowProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    KVApp* app = TheApp();
    if (!app) return 0;
    const int32_t handled = app->GetInputManager().HandleWindowMessage(window, message, wParam, lParam);
    // The input manager sees each message first. A result of zero or more is final; a negative one
    // leaves the message to the switch below.
    if (handled >= 0) return handled;

    switch (message) {
    case plat::WM_ACTIVATE:
        // A low word of zero means the window is losing activation, which calls for no restoring.
        if (plat::LoWord(wParam) != 0 && window) window->Restore();
        return 0;
    case plat::WM_CLOSE: app->SetQuit(true); return 1;
    case plat::WM_WINDOWPOSCHANGED:
        // The position goes straight into the live settings, where WindowPos is one of the stored
        // keys.
        app->GetSettings().WindowPos.x = plat::XFromLParam(lParam);
        app->GetSettings().WindowPos.y = plat::YFromLParam(lParam);
        return 0;
    case plat::WM_SYSKEYDOWN:
    case plat::WM_SYSKEYUP: return 1;
    default: return 0;
    }
}
