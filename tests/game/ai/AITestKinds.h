#pragma once
// Goal kinds for tests: a goal of the given type whose own state machine
// does nothing.

#include <cstdint>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"

namespace kvaitest {

// A goal of a chosen type that plans nothing; it counts its state resets.
struct KindGoal : KVAIGoal {
    KindGoal(KVEntityFaction* faction, int32_t type, const GoalRef& parent = GoalRef())
        : KVAIGoal(faction, parent), type(type) {}
    int32_t GetGoalType() const override { return type; }
    int Update(float) override { return 1; }
    void ResetState() override { ++resets; }
    bool IsComplete() override { return false; }
    bool IsRunning() override { return running; }
    const float* GetConstants() const override { return constants; }
    POIRef GetReinforcementTarget() override { return reinforcementTarget; }
    int32_t type;
    const float* constants = nullptr;  // the kind's tuning table; none unless a test gives one
    POIRef       reinforcementTarget;
    bool    running = false;
    int     resets = 0;
};

}  // namespace kvaitest
