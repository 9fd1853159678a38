/*
 * Searches and extends a faction's list of goals. The finders walk it from the front and return
 * the first match or null, so of several goals that fit, the one nearest the front wins.
 */
#include "game/ai/KVAIGoal.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVCmdObject.h"

KVAIGoal* KVEntityFaction::FindGoalByType(int32_t type) {
    for (KVAIGoal& goal : m_goals)
        if (goal.GetGoalType() == type) return &goal;
    return nullptr;
}

KVAIGoal* KVEntityFaction::FindGoalById(int32_t id) {
    for (KVAIGoal& goal : m_goals)
        if (goal.GetId() == id) return &goal;
    return nullptr;
}

RV3PtrListIterTypes::tracked_iterator<KVAIGoal> KVEntityFaction::AddGoal(KVAIGoal* goal) {
    return RV3PtrListIterTypes::tracked_iterator<KVAIGoal>(m_goals.PushBack(goal));
}

KVAIGoal* KVEntityFaction::FindDefendGoal(uint32_t objectId) {
    for (KVAIGoal& goal : m_goals) {
        if (goal.GetGoalType() != KVAIGoal::kGoalDefend) continue;
        // A defend goal whose force base is gone is passed over, as there is no object left to
        // compare IDs with.
        const KVAIGoal::CmdObjectRef defended = goal.GetForceBase();
        if (defended.IsValid() && defended.Get() && defended->GetID() == objectId) return &goal;
    }
    return nullptr;
}
