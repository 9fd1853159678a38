#pragma once
// Measures elapsed wall-clock time: the frame timer of the main loop and the
// stopwatch of work kept within a time budget. It reads the millisecond clock
// and the performance counter together and trusts the counter only while the
// two agree, so a counter that jumps cannot stall or race the game.

#include <cstdint>

class RV3Timer {
public:
    // Notes whether the machine has a performance counter, then starts.
    RV3Timer();

    // Starts measuring again from now.
    void Restart();
    // Seconds since the last restart; 0 when the timer never started.
    double GetElapsedSeconds() const;
    // Seconds on the timer's clock, whatever the restarts.
    double GetCurrentSeconds() const;

private:
    int64_t  m_startCounter          = 0;
    int64_t  m_frequency             = 0;
    uint32_t m_startMilliseconds     = 0;
    bool     m_running               = false;
    bool     m_hasPerformanceCounter = false;
};
