/*
 * Keeps a task force's brigades, agents and fronts in step, with land at index 0 and water at
 * index 1 of each pair of lists. Brigades are held by tracked references that can go dead at any
 * time, so each loop tests them before use. Agents are matched to brigades only through the
 * m_agentObject function, and what the code does without it differs from method to method. The
 * remaining methods read the lists to tell whether ships are in place, to rank brigades or to sum
 * their threat.
 */
#include "game/factions/KVFactionTaskForce.h"

#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "rv3/core/RV3Exception.h"

KVFactionTaskForce::KVFactionTaskForce(KVEntityFaction* faction) : m_faction(faction) {
    // The faction's list deletes the task force, so it must be created with new, and faction must
    // not be null. The ID stays 0 until SetId is called.
    m_self = Ref(faction->GetTaskForces().PushBack(this));
}

KVFactionTaskForce::~KVFactionTaskForce() {
    if (m_faction) m_faction->ReleaseId(m_id);
}

bool KVFactionTaskForce::RemoveBrigade(uint32_t brigadeId) {
    for (auto& list : m_brigades)
        for (auto it = list.begin(); it != list.end(); ++it) {
            KVBrigade* brigade = it->Get();
            if (!it->IsValid() || !brigade || brigade->GetID() != brigadeId) continue;
            const Ref& link = brigade->GetTaskForce();
            // Tested before anything is changed, so the error leaves both lists and the brigade's
            // link as they were. A brigade with a dead link is still removed.
            if (link.IsValid() && link->GetId() != m_id)
                RV3_THROW(RV3Exception, "Error removing brigade from taskforce. Brigade is in a different taskforce.",
                          "KVFactionTaskForce");
            // Only the link is emptied; the brigade keeps its role.
            brigade->SetTaskForce(Ref(), brigade->GetTaskForceRole());
            list.erase(it);
            RemoveAgent(brigadeId);
            // Returns at once, since the erase has ended the iterator the loop runs on.
            return true;
        }
    return false;
}

void KVFactionTaskForce::RemoveAgent(uint32_t objectId) {
    // Without the function no agent can be matched to an object, so all of them stay.
    if (!m_agentObject) return;
    for (auto& agents : m_agents)
        for (auto it = agents.begin(); it != agents.end(); ++it)
            if (it->IsValid() && m_agentObject(*it) == objectId) {
                agents.erase(it);
                return;
            }
}

bool KVFactionTaskForce::PruneAgents() {
    bool pruned = false;
    for (auto& agents : m_agents)
        for (auto it = agents.begin(); it != agents.end();)
            if (!it->IsValid() || !m_agentObject || m_agentObject(*it) == 0) {
                it = agents.erase(it);
                pruned = true;
            } else {
                ++it;
            }
    return pruned;
}

void KVFactionTaskForce::ReleaseFromGoal() {
    // Read once before anything is reset, so both sides are treated alike. When the goal is
    // already dead the brigades keep their paths.
    const bool goalLives = m_goal.IsValid();
    for (std::size_t side = 0; side < 2; ++side) {
        m_fronts[side].Reset();
        m_agents[side].clear();
        if (!goalLives) continue;
        for (const BrigadeRef& brigade : m_brigades[side])
            if (brigade.IsValid()) brigade->ClearPath();
    }
    m_goal.Reset();
}

bool KVFactionTaskForce::AreShipsReady(const RV3Vector& point) const {
    for (const BrigadeRef& ship : m_brigades[1]) {
        if (!ship.IsValid()) continue;
        if (!ship->IsWaterUnit()) RV3_THROW(RV3Exception, "Ship is not a ship.", "KVFactionTaskForce");
        const KVPathRegion* region = ship->GetPathRegion();
        if (!region || !(region->GetFlags() & KVPathRegion::kLand)) return false;
        RV3Vector target;
        ship->GetMoveTarget(target);
        const RV3Vector at = ship->GetPosition();
        const auto squared = [](const RV3Vector& a, const RV3Vector& b) {
            return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        };
        // The distances are squared and leave out height: 0.1 is about 0.32 from the move target,
        // 100 is 10 from the point. A ship 3 and 4 away from the point gives 25 and passes; 8 and
        // 7 away gives 113 and fails.
        if (squared(at, target) > 0.1f || squared(at, point) > 100.0f) return false;
    }
    return true;
}

// Adds to the ranking without clearing it, so a call for each side ranks land and water together.
// A side other than kWater counts as land.
void KVFactionTaskForce::RankBrigades(int side, Ranking& ranking, ScoreFunction score, void* context,
                                      float value) const {
    for (const BrigadeRef& brigade : m_brigades[Side(side)])
        if (brigade.IsValid()) ranking.emplace(score(context, value, brigade.Get()), brigade);
}

// Ships are left out, and a side with no live combatant gives 0.
float KVFactionTaskForce::GetCombatStrength() const {
    float strength = 0.0f;
    for (const BrigadeRef& brigade : m_brigades[Side(kLand)])
        if (brigade.IsValid() && brigade->IsCombatant()) strength += brigade->GetThreat();
    return strength;
}

float KVFactionTaskForce::GetThreat(const float* table, int side) const {
    float threat = 0.0f;
    for (const BrigadeRef& brigade : m_brigades[Side(side)])
        if (brigade.IsValid()) threat += brigade->GetThreatFromTable(false, table);
    return threat;
}
