#pragma once
// Frames of a session's world as the program runs them, less the drawing:
// the game's world step, then its work after drawing. A fixture that thinks
// some objects itself gives the step hooks that do so where the step would.

#include <cstdint>
#include <functional>

#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"

namespace kvtest {

// A 60th of a second.
inline constexpr float kRunFrameMs = 1000.0f / 60.0f;

// A test's own work at two points of the step: before the clock, and where
// the brigade scheduler's bins run (after them, or in their place when the
// step leaves them out).
struct StepHooks : KVWorldStepHooks {
    std::function<void()> beforeClock;
    std::function<void()> atBrigades;
    void BeforeClock(const KVFrameStep&) override {
        if (beforeClock) beforeClock();
    }
    void AfterBrigades(const KVFrameStep&) override {
        if (atBrigades) atBrigades();
    }
};

inline void Run(KVGame& game, int frames, float frameMs = kRunFrameMs, KVWorldStepHooks* hooks = nullptr,
                uint32_t phases = KVFrameStep::kAllPhases) {
    for (int frame = 0; frame < frames; ++frame) {
        game.StepWorld({.realMs = frameMs, .phases = phases, .hooks = hooks});
        game.ThinkAfterWorldStep();
    }
}

}  // namespace kvtest
