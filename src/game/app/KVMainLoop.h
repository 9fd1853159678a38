#pragma once
// The game's frame loop and window procedure. A frame runs when more than
// 16.66667 ms have passed since the last one (unless the time is slowed) or
// more than 100 ms; its length in game time follows the time mode: the
// elapsed time capped at 200 ms, four times that when fast, 33.33 ms when
// slow or for a single step while paused, 0 while paused. While the window
// is in the background no frame runs and the frame timer restarts, unless
// the debug flag is set or the root window holds the loading screen. A pass
// that finds nothing to do waits for a message or for the next frame's time
// instead of spinning.

#include <cstdint>

namespace plat {
class Window;
}
class KVApp;

class KVFrameLoop {
public:
    // What one pass did.
    enum class Pass { Messages, Suspended, TooEarly, Frame };

    explicit KVFrameLoop(KVApp& app) : m_app(app) {}

    // Restarts the frame timer and runs passes until the quit flag is set,
    // waiting between passes that had nothing to do: 0.
    int Run();
    // One pass: follow the window's focus, then take the waiting messages or
    // run a frame when its time has come.
    Pass RunPass();
    // Waits for a message or until the next frame is due.
    void Wait(Pass pass);
    // The game time of the last frame run, in milliseconds.
    float GetLastFrameMs() const { return m_lastFrameMs; }

private:
    // Milliseconds that must pass before a frame runs in the current time mode.
    double FrameThresholdMs() const;
    void RunFrame(double elapsedMs);

    KVApp& m_app;
    float  m_lastFrameMs = 0.0f;
};

// Runs the frame loop of the application, then writes the profiler's report: 0.
int RunMainLoop(KVApp& app);

// The game window's procedure; it reads the application through TheApp().
intptr_t WindowProc(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
