/*
 * Advance and Skip drive the millisecond count and the counter from one step, while each setter
 * changes a single value.
 */
#include "platform/null/ManualClock.h"

namespace plat {

void ManualClock::Advance(uint32_t milliseconds) {
    msec_.fetch_add(milliseconds);
    counter_.fetch_add(static_cast<int64_t>(milliseconds) * frequency_.load() / 1000);
}

bool ManualClock::Skip(int64_t ticks) {
    counter_.fetch_add(ticks);
    const int64_t perMsec = frequency_.load() / 1000;
    // Below 1000 ticks a second only the counter moves.
    if (perMsec <= 0) return true;
    // At 10000 ticks a second, skipping 25 ticks adds 2 ms and keeps 5; 5 more then add 1 ms.
    const int64_t pending = skippedTicks_.fetch_add(ticks) + ticks;
    const int64_t whole = pending / perMsec;
    skippedTicks_.fetch_sub(whole * perMsec);
    msec_.fetch_add(static_cast<uint32_t>(whole));
    return true;
}

void ManualClock::SetMsec(uint32_t milliseconds) { msec_.store(milliseconds); }

void ManualClock::SetCounter(int64_t ticks) { counter_.store(ticks); }

void ManualClock::SetFrequency(int64_t ticksPerSecond) { frequency_.store(ticksPerSecond); }

uint32_t ManualClock::MsecNow() { return msec_.load(); }

int64_t ManualClock::PerformanceFrequency() { return frequency_.load(); }

int64_t ManualClock::PerformanceCounter() { return counter_.load(); }

}  // namespace plat
