#pragma once
// The goal that takes a task force against a target: an attack of its own, or the escort of
// a reinforcement on its way to the goal that asked for it (made for the task force by that
// goal's reinforcement update, KVAIGoal::UpdateReinforcements). Its state machine and its
// plans belong to the kind; what the serving goals call on it is declared here.

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3Vector.h"

class KVAIGoalOffense : public KVAIGoal {
public:
    using KVAIGoal::KVAIGoal;

    int32_t GetGoalType() const override { return kGoalOffense; }
    // It was made to escort a reinforcement.
    virtual bool IsReinforcement() const = 0;
    // Where the escorted reinforcement is to go: the object, or a point.
    virtual void SetReinforcementTarget(const CmdObjectRef& target) = 0;
    virtual void SetReinforcementPosition(const RV3Vector& position) = 0;
};
