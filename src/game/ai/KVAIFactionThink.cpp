#include "game/ai/KVAIFactionThink.h"

#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/factions/KVEntityFaction.h"
#include "rv3/core/RV3Exception.h"

KVAIFactionThink& KVAIFactionThink::Instance() {
    static KVAIFactionThink instance;
    return instance;
}

// A finished goal goes before any goal after it is updated; the walk holds its place by a
// tracked position, which an update that deletes other goals leaves valid or at the end.
void KVAIFactionThink::UpdateGoals(KVEntityFaction& faction, float seconds) {
    RV3PtrList<KVAIGoal>& goals = faction.GetGoals();
    for (auto it = goals.Begin(); it.IsValid();) {
        if (it->IsFinished()) {
            it = goals.Erase(it);
            continue;
        }
        KVAIGoal& goal = *it;
        auto next = it;
        ++next;
        goal.Update(seconds);
        it = next;
    }
}

bool KVAIFactionThink::GiveGoal(KVEntityFaction&, KVFactionTaskForce&) { return false; }

void KVAIFactionThink::FormTaskForce(KVEntityFaction& faction, const std::list<KVBrigade*>& brigades, float x,
                                     float y) {
    faction.MakeTaskForceFromBrigades(std::wstring(), brigades, x, y);
}

void KVAIFactionThink::ForgetMigrant(KVEntityFaction& faction, uint32_t brigadeId) {
    if (auto* migrants = dynamic_cast<KVAIGoalManageMigrants*>(faction.FindGoalByType(KVAIGoal::kGoalManageMigrants)))
        migrants->RemoveMigrant(brigadeId);
}

namespace {

KVAIGoalManageMigrants& MigrantGoal(KVEntityFaction& faction) {
    KVAIGoal* goal = faction.FindGoalByType(KVAIGoal::kGoalManageMigrants);
    if (!goal) RV3_THROW(RV3Exception, std::string("Spawn migrant goal not found in faction."), "KVAIFactionThink");
    auto* migrants = dynamic_cast<KVAIGoalManageMigrants*>(goal);
    if (!migrants) RV3_THROW(RV3Exception, std::string("Spawn migrant goal not valid in faction."), "KVAIFactionThink");
    return *migrants;
}

}  // namespace

void KVAIFactionThink::AddMigrants(KVEntityFaction& faction, const std::wstring& tag, uint32_t count) {
    MigrantGoal(faction).AddMigrants(tag, count);
}

bool KVAIFactionThink::FindMigrantSpawnPoint(KVEntityFaction& faction, const std::wstring& tag, RV3Vector& pos) {
    const KVAIGoalManageMigrants::SpawnPoint* point = MigrantGoal(faction).FindSpawnPoint(tag);
    if (!point) return false;
    pos = point->pos;
    return true;
}
