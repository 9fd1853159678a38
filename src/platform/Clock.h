#pragma once
// The process's clocks: a millisecond count that wraps like the multimedia
// timer the engine was written for, and a high-resolution performance counter.
// Everything reads time through the current clock, so a test can install a
// clock of its own and make time pass exactly as it needs.

#include <cstdint>

namespace plat {

// A source of both clocks.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start, wrapping after 2^32 ms.
    virtual uint32_t MsecNow() = 0;
    // Ticks per second of the performance counter; 0 when there is no counter.
    virtual int64_t PerformanceFrequency() = 0;
    // The performance counter now (meaningless when the frequency is 0).
    virtual int64_t PerformanceCounter() = 0;
    // Lets `ticks` of the performance counter pass at once instead of
    // waiting for them: false when the clock follows real time.
    virtual bool Skip(int64_t ticks) {
        (void)ticks;
        return false;
    }
};

// Ticks per second of the system's performance counter. 10 MHz keeps
// microsecond arithmetic on counter values far from overflow however long a
// session runs.
inline constexpr int64_t kPerformanceFrequency = 10'000'000;

// Milliseconds of the current clock (wrapping 32-bit count).
uint32_t MsecNow();
// Ticks per second of the current clock's counter; 0 when it has none.
int64_t PerformanceFrequency();
// The current clock's performance counter.
int64_t PerformanceCounter();

// Moves a virtual clock forward by `ticks` of its counter; false (and
// nothing moved) when the current clock follows real time.
bool SkipClock(int64_t ticks);

// Makes `clock` the current clock for every thread and returns the one it
// replaces; nullptr goes back to the system clock. The caller keeps ownership
// and keeps the clock alive while it is installed.
Clock* SetClock(Clock* clock);
// How many times SetClock has run. Two readings are of one clock only when
// the count did not change between them: a reader that keeps a starting
// point keeps the count with it.
uint64_t ClockGeneration();

}  // namespace plat
