/*
 * Forwards each time query to the installed clock, or to the monotonic one while none is
 * installed. SetClock swaps an atomic pointer and then raises a generation count, so readers take
 * no lock.
 */
#include "platform/Clock.h"

#include "platform/posix/MonotonicClock.h"

#include <atomic>

namespace plat {

namespace {

// Installed clocks are read from any thread (the sound worker among them).
std::atomic<Clock*> gInstalled{nullptr};
std::atomic<uint64_t> gGeneration{0};

Clock& Current() {
    // One load serves both the test and the dereference, so a concurrent SetClock cannot turn the
    // pointer null between them.
    Clock* installed = gInstalled.load(std::memory_order_acquire);
    return installed ? *installed : MonotonicClock::Instance();
}

}  // namespace

uint32_t MsecNow() { return Current().MsecNow(); }

int64_t PerformanceFrequency() { return Current().PerformanceFrequency(); }

int64_t PerformanceCounter() { return Current().PerformanceCounter(); }

bool SkipClock(int64_t ticks) { return Current().Skip(ticks); }

Clock* SetClock(Clock* clock) {
    Clock* previous = gInstalled.exchange(clock, std::memory_order_acq_rel);
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
    return previous;
}

uint64_t ClockGeneration() { return gGeneration.load(std::memory_order_acquire); }

}  // namespace plat
