#include "platform/null/ManualClock.h"

namespace plat {

void ManualClock::Advance(uint32_t milliseconds) {
    msec_.fetch_add(milliseconds);
    counter_.fetch_add(static_cast<int64_t>(milliseconds) * frequency_.load() / 1000);
}

void ManualClock::SetMsec(uint32_t milliseconds) { msec_.store(milliseconds); }

void ManualClock::SetCounter(int64_t ticks) { counter_.store(ticks); }

void ManualClock::SetFrequency(int64_t ticksPerSecond) { frequency_.store(ticksPerSecond); }

uint32_t ManualClock::MsecNow() { return msec_.load(); }

int64_t ManualClock::PerformanceFrequency() { return frequency_.load(); }

int64_t ManualClock::PerformanceCounter() { return counter_.load(); }

}  // namespace plat
