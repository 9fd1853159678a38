/*
 * Reads clock times for the scheduler's templates, whose header only forward-declares the clock.
 */
#include "game/world/KVObjectScheduler.h"

#include "game/world/KVWorldClock.h"

namespace KVScheduling {

double RealClock(const KVWorldClock* clock) { return clock ? clock->GetRealClock() : 0.0; }

// Without a clock, a time bin of positive period updates nothing.
float RealFrameMs(const KVWorldClock* clock) { return clock ? clock->GetFrameTime().realMs : 0.0f; }

}  // namespace KVScheduling
