#pragma once
// The HUD's one-second pulse: what blinks to ask for the player's eye (a
// refused order's caption, an alerted quick-select group, a resource whose
// value moved) beats with it, so that they all beat together.

#include <cmath>

// 0.5 on each whole second of the clock, falling evenly to 0 at the half
// second and rising back; seconds of any clock.
inline float KVHudPulse(double seconds) { return static_cast<float>(std::fabs(std::fmod(seconds, 1.0) - 0.5)); }
