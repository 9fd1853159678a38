// A task force's fight: the goal that runs it hands it to its combat goal
// while enemies are near and takes it back when they are gone.
#include <list>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVFactionTaskForce.h"

namespace {

KVAIGoalCombat* LiveCombatGoal(const KVAIGoal::GoalRef& link) {
    if (!link.IsValid() || !link.Get() || link->GetGoalType() != KVAIGoal::kGoalCombat) return nullptr;
    return dynamic_cast<KVAIGoalCombat*>(link.Get());
}

}  // namespace

void KVAIGoal::CreateCombatGoals(GoalRef& combatLink, bool inCombat, const TaskForceRef& taskForceLink,
                                 const std::list<POIRef>& enemies) {
    KVAIGoalCombat* combat = LiveCombatGoal(combatLink);
    if (!inCombat) {
        if (combat) {
            if (taskForceLink.IsValid()) taskForceLink->SetGoal(m_self);
            combat->Cancel();
            combatLink.Reset();
        }
        return;
    }
    std::list<KVAIGoalCombat::BrigadeRef> brigades;
    for (const POIRef& poi : enemies)
        if (poi.IsValid())
            if (KVBrigade* brigade = poi->GetBrigade()) brigades.push_back(brigade->GetSelfRef());
    if (combat) {
        combat->SetEnemies(brigades);
        return;
    }
    combatLink = (new KVAIGoalCombat(m_faction, m_self, taskForceLink, brigades))->GetSelf();
}
