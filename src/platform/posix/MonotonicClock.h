#pragma once
// The system clock: both counts come from CLOCK_MONOTONIC, which never steps
// back when the wall-clock time is changed.

#include "platform/Clock.h"

namespace plat {

class MonotonicClock final : public Clock {
public:
    // The one instance the process uses when no other clock is installed.
    static MonotonicClock& Instance();

    // Monotonic milliseconds truncated to 32 bits, so the count wraps.
    uint32_t MsecNow() override;
    // Always kPerformanceFrequency.
    int64_t PerformanceFrequency() override;
    // Monotonic time in 100-nanosecond ticks.
    int64_t PerformanceCounter() override;
};

}  // namespace plat
