#include "game/ai/KVAIGoal.h"
#include "game/factions/KVEntityFaction.h"

KVAIGoal* KVEntityFaction::FindGoalByType(int32_t type) {
    for (KVAIGoal& goal : m_goals)
        if (goal.GetGoalType() == type) return &goal;
    return nullptr;
}
