#include "platform/posix/MonotonicClock.h"

#include <time.h>

namespace plat {

namespace {

struct MonotonicNow {
    int64_t seconds;
    int64_t nanoseconds;
};

MonotonicNow ReadMonotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

}  // namespace

MonotonicClock& MonotonicClock::Instance() {
    static MonotonicClock clock;
    return clock;
}

uint32_t MonotonicClock::MsecNow() {
    const MonotonicNow now = ReadMonotonic();
    // Unsigned arithmetic: the product may pass 2^32 and must wrap, not overflow.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.seconds) * 1000u +
                                 static_cast<uint64_t>(now.nanoseconds / 1'000'000));
}

int64_t MonotonicClock::PerformanceFrequency() { return kPerformanceFrequency; }

int64_t MonotonicClock::PerformanceCounter() {
    const MonotonicNow now = ReadMonotonic();
    return now.seconds * kPerformanceFrequency + now.nanoseconds / (1'000'000'000 / kPerformanceFrequency);
}

}  // namespace plat
