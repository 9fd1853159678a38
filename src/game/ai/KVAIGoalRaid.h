#pragma once
// The goal that leads a raid of a computer faction from its home against a raid node, by land
// or by sea; the defense manager starts it from the managed-goal pools. What the manager asks
// of it is declared here; the kind itself builds on this.

#include <cstdint>

#include "game/ai/KVAIGoal.h"

class KVAIGoalRaid : public KVAIGoal {
public:
    using KVAIGoal::KVAIGoal;

    int32_t GetGoalType() const override { return kGoalRaid; }
};
