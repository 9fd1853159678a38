// What of a task force involves the goal that runs it, and the faction's makers that add
// brigades through it: they tell the goal, which the actors below the AI cannot name.
#include <list>
#include <string>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVCmdObject.h"

namespace {

// The object ID of an agent's live object; 0 when the object is gone.
uint32_t AgentObject(const KVFactionTaskForce::POIRef& agent) {
    return agent.IsValid() && agent->HasObject() ? agent->object->GetID() : 0;
}

}  // namespace

// Side 0 holds land brigades and side 1 water brigades, in the brigade, agent and position arrays
// alike. The brigade leaves its old task force before it is given the new one, so that it is not
// listed in both.
void KVFactionTaskForce::AddBrigade(KVBrigade* brigade, int32_t role) {
    brigade->LeaveTaskForce();
    brigade->SetTaskForce(m_self, role);
    const std::size_t side = brigade->IsWaterUnit() ? 1 : 0;
    m_brigades[side].emplace_back(brigade->GetSelfRef());
    // The first brigade of a side sets that side's position; later ones leave it alone until
    // UpdatePositions takes the mean.
    if (m_brigades[side].size() == 1) m_positions[side] = brigade->GetPosition();
    // Without a goal the brigade is only listed. SetGoal makes the agents for all listed brigades
    // when a goal comes.
    if (!m_goal.IsValid()) return;
    m_agentObject = &AgentObject;
    m_agents[side].push_back(m_goal->AddObjectPOI(KVCmdObject::Ref(brigade->GetSelfRef()), false));
    // The goal's plans were made without this brigade, so they are dropped once its agent is in
    // place.
    m_goal->AbandonPlans();
}

// Agents are points of interest of one goal, so a change of goal throws them away and makes new
// ones from the brigade lists. An invalid goal leaves both sides with no agents and their fronts
// reset, which is why the clearing comes before the validity check.
void KVFactionTaskForce::SetGoal(const GoalRef& goal) {
    m_goal = goal;
    m_agentObject = &AgentObject;
    for (std::size_t side = 0; side < 2; ++side) {
        m_fronts[side].Reset();
        m_agents[side].clear();
        if (!goal.IsValid()) continue;
        for (const BrigadeRef& brigade : m_brigades[side])
            if (brigade.IsValid() && brigade.Get())
                m_agents[side].push_back(goal->AddObjectPOI(KVCmdObject::Ref(brigade), false));
    }
}

// Takes the mean over the agents that still have a brigade: brigades at (10, 0) and (20, 4) give
// (15, 2). Agents whose brigade is gone add neither to the sum nor to the count.
void KVFactionTaskForce::UpdatePositions(int which) {
    const std::size_t side = Side(which);
    RV3Vector sum{0.0f, 0.0f};
    int count = 0;
    for (const POIRef& agent : m_agents[side]) {
        const KVBrigade* brigade = agent.IsValid() ? agent->GetBrigade() : nullptr;
        if (!brigade) continue;
        const RV3Vector at = brigade->GetPosition();
        sum.x += at.x;
        sum.y += at.y;
        ++count;
    }
    // With no brigade counted the position becomes (0, 0), which also avoids a division by zero.
    m_positions[side] = count ? RV3Vector(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count))
                              : RV3Vector(0.0f, 0.0f);
}

// Adds up the live brigades of one side, each under the role it has in the task force; a side
// without any gives the default description.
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
    // Each brigade joins with role 0, and the pointers must not be null, as AddBrigade uses them
    // unchecked.
    for (KVBrigade* brigade : brigades) taskForce->AddBrigade(brigade, 0);
    return taskForce;
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeTaskForceFromRefs(const std::wstring& tag,
                                                                   const std::list<BrigadeRef>& brigades, float x,
                                                                   float y) {
    TaskForceRef taskForce = MakeTaskForce(tag, x, y);
    // References whose brigade has gone are skipped, so the task force can end up smaller than the
    // list, or empty.
    for (const BrigadeRef& brigade : brigades)
        if (brigade.IsValid()) taskForce->AddBrigade(brigade.Get(), 0);
    return taskForce;
}

KVEntityFaction::TaskForceRef KVEntityFaction::MakeReinforcementTaskForce(const std::wstring& tag,
                                                                        const KVAIForceSelection& selection) {
    std::list<BrigadeRef> brigades;
    for (const auto& [role, brigade] : selection.entries) brigades.push_back(brigade);
    const RV3Vector at = selection.GetPosition();
    TaskForceRef taskForce = MakeTaskForceFromRefs(tag, brigades, at.x, at.y);
    // Has to follow the joining: AddBrigade hands each brigade role 0, which would undo roles
    // applied earlier.
    selection.ApplyRoles();
    return taskForce;
}
