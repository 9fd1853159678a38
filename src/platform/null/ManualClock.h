#pragma once
// A clock that moves only when a test tells it to, so elapsed times, the wrap
// of the millisecond count and a counter that disagrees with it can all be
// produced on demand. Install it with plat::SetClock for the test's duration.

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace plat {

class ManualClock final : public Clock {
public:
    // Starts at 0 ms and counter 0, with a counter at kPerformanceFrequency.
    ManualClock() = default;

    // Moves both clocks forward together; the millisecond count wraps.
    void Advance(uint32_t milliseconds);
    // Sets the millisecond count alone.
    void SetMsec(uint32_t milliseconds);
    // Sets the performance counter alone (to make it disagree or jump).
    void SetCounter(int64_t ticks);
    // Sets the counter's frequency; 0 makes the clock report no counter.
    void SetFrequency(int64_t ticksPerSecond);

    // Moves the counter by `ticks` and the millisecond count by the whole
    // milliseconds they add up to, carrying the rest to the next skip: true.
    bool Skip(int64_t ticks) override;

    uint32_t MsecNow() override;
    int64_t  PerformanceFrequency() override;
    int64_t  PerformanceCounter() override;

private:
    // Atomic because code under test may read the clock from a worker thread.
    std::atomic<uint32_t> msec_{0};
    std::atomic<int64_t>  counter_{0};
    std::atomic<int64_t>  frequency_{kPerformanceFrequency};
    std::atomic<int64_t>  skippedTicks_{0};  // skipped ticks not yet whole milliseconds
};

}  // namespace plat
