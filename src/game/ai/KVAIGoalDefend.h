#pragma once
// The goal that keeps one of a computer faction's holdings safe: made by the faction's defense
// manager for a force base, it defends the targets the manager hands it with a land and a
// water task force of its own. What the manager asks of it is declared here; the kind itself
// builds on this.

#include <cstdint>

#include "game/ai/KVAIGoal.h"

class KVAIGoalDefend : public KVAIGoal {
public:
    using KVAIGoal::KVAIGoal;

    int32_t GetGoalType() const override { return kGoalDefend; }
    // Days since either of its forces last fought, at most 1000.
    virtual float GetDaysSinceEngaged() const = 0;
    // The live object's point joins the defended targets (nothing for one already there).
    virtual void AddTarget(const CmdObjectRef& object) = 0;
    // The first live target with that object ID stops being defended.
    virtual void RemoveTarget(uint32_t objectId) = 0;
};
