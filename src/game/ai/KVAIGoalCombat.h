#pragma once
// The goal that fights one task force's battle for the goal it serves: the
// serving goal hands its task force over while the enemies are near and
// takes it back when they are gone (KVAIGoal::CreateCombatGoals). Its state
// machine and its choice of targets belong to the kind; what the serving
// goals call on it is declared here.

#include <list>

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3PtrList.h"

class KVBrigade;

class KVAIGoalCombat : public KVAIGoal {
public:
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;

    using KVAIGoal::KVAIGoal;

    int32_t GetGoalType() const override { return kGoalCombat; }
    // The brigades it fights from now on, in the order the serving goal met them.
    virtual void SetEnemies(const std::list<BrigadeRef>& enemies) = 0;
};
