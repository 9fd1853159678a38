#pragma once
// The states of a unit and of its brigade that the unit's rules (its tick
// and its choice of the next action) both read, answered one way.

#include "game/brigades/KVBrigade.h"
#include "game/units/KVUnitAction.h"

namespace kvunitstate {

// The health of a unit killed outright: below anything a recount or a heal
// brings back to life.
inline constexpr float kKilledOutright = -50.0f;

inline bool IsDyingOrDead(const KVUnitAction* action) {
    return action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead);
}

inline bool RoutsOrSurrenders(const KVBrigade& brigade) {
    const auto state = brigade.GetCaptiveState();
    return state == KVBrigade::BrigadeCaptiveState::Routing || state == KVBrigade::BrigadeCaptiveState::Surrendered;
}

}  // namespace kvunitstate
