#pragma once
// The session's clocks, as world objects read them. The scaled game time
// runs at the time rate and stops while paused: the calendar day and the
// calendar clock. The real clock and frame time run with the wall clock,
// also while paused.

#include "game/world/KVFrameTime.h"

class KVWorldClock {
public:
    // Days since the calendar's start, with fractions of a day.
    virtual float GetGameDay() const = 0;
    // Calendar days advanced since the session's start.
    virtual float GetCalendarClock() const = 0;
    // Real seconds since the session's start.
    virtual double GetRealClock() const = 0;
    // This frame's time: its real milliseconds, and the game time it advances
    // in milliseconds and in days (0 while paused).
    virtual const KVFrameTime& GetFrameTime() const = 0;

protected:
    ~KVWorldClock() = default;
};
