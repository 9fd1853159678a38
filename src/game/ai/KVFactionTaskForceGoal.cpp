// What of a task force involves the goal that runs it, and the faction's makers that add
// brigades through it: they tell the goal, which the actors below the AI cannot name.
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoal.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"

void KVFactionTaskForce::AddBrigade(KVBrigade* brigade, int32_t role) {
    brigade->LeaveTaskForce();
    brigade->SetTaskForce(m_self, role);
    const std::size_t side = brigade->IsWaterUnit() ? 1 : 0;
    m_brigades[side].emplace_back(brigade->GetSelfRef());
    if (m_brigades[side].size() == 1) m_positions[side] = brigade->GetPosition();
    if (m_goal.IsValid()) m_goal->AbandonPlans();
}

void KVFactionTaskForce::SetGoal(const GoalRef& goal) {
    m_goal = goal;
    for (std::size_t side = 0; side < 2; ++side) {
        m_fronts[side].Reset();
        m_agents[side].clear();
    }
}

KVAIForceDesc KVFactionTaskForce::GetForceDesc(const float* table, int side) const {
    KVAIForceDesc desc;
    for (const BrigadeRef& brigade : m_brigades[Side(side)])
        if (brigade.IsValid()) desc.AddBrigade(*brigade, brigade->GetTaskForceRole(), table);
    return desc;
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeTaskForceFromBrigades(const std::wstring& tag,
                                                                       const std::list<KVBrigade*>& brigades,
                                                                       float x, float y) {
    TaskForceRef taskForce = MakeTaskForce(tag, x, y);
    for (KVBrigade* brigade : brigades) taskForce->AddBrigade(brigade, 0);
    return taskForce;
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeTaskForceFromRefs(const std::wstring& tag,
                                                                   const std::list<BrigadeRef>& brigades, float x,
                                                                   float y) {
    TaskForceRef taskForce = MakeTaskForce(tag, x, y);
    for (const BrigadeRef& brigade : brigades)
        if (brigade.IsValid()) taskForce->AddBrigade(brigade.Get(), 0);
    return taskForce;
}
