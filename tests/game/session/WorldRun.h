#pragma once
// Frames of a session's world as the program runs them, less the drawing:
// the game's world step, then its work after drawing. A fixture that thinks
// some objects itself gives the step hooks that do so where the step would.

#include <cstdint>

#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"

namespace kvtest {

// A 60th of a second.
inline constexpr float kRunFrameMs = 1000.0f / 60.0f;

inline void Run(KVGame& game, int frames, float frameMs = kRunFrameMs, KVWorldStepHooks* hooks = nullptr,
                uint32_t phases = KVFrameStep::kAllPhases) {
    for (int frame = 0; frame < frames; ++frame) {
        game.StepWorld({.realMs = frameMs, .phases = phases, .hooks = hooks});
        game.ThinkAfterWorldStep();
    }
}

}  // namespace kvtest
