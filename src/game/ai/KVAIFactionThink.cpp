#include "game/ai/KVAIFactionThink.h"

#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalPlayer.h"
#include "game/ai/KVAIGoalRout.h"
#include "game/brigades/KVBrigade.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Exception.h"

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

// The player's task forces get the player's goal, every other faction's the goal of holding
// the ground; the goal's constructor makes it run the task force.
bool KVAIFactionThink::GiveGoal(KVEntityFaction& faction, KVFactionTaskForce& taskForce) {
    if (taskForce.GetGoal().IsValid() && taskForce.GetGoal().Get()) return false;
    const KVAISession* ai = faction.GetAISession();
    const KVWorldContext* world = ai ? ai->GetWorld() : nullptr;
    const bool player = world ? world->Factions().IsPlayerFaction(faction.GetIndex()) : false;
    const KVAIGoal* goal = player ? static_cast<KVAIGoal*>(new KVAIGoalPlayer(&faction, KVAIGoal::GoalRef(), taskForce.GetSelf()))
                                  : new KVAIGoalHoldGround(&faction, KVAIGoal::GoalRef(), taskForce.GetSelf());
    // A goal that could not take the task force ended at once; the task force waits for a later turn.
    return !goal->IsFinished();
}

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

void KVAIFactionThink::MakeRoutGoal(KVEntityFaction& faction, KVBrigade& routing, uint32_t parentBrigade,
                                    const CmdObjectRef& home, const CmdObjectRef& rally) {
    // The goal joins the faction's list as it is made, which owns it from then on.
    new KVAIGoalRout(&faction, KVAIGoal::GoalRef(), routing.GetSelfRef(), parentBrigade, home, rally);
}

KVFactionAI::CmdObjectRef KVAIFactionThink::GetRallyObject(const KVFactionTaskForce& taskForce) {
    const KVAIGoal::GoalRef& runner = taskForce.GetGoal();
    KVAIGoal* goal = runner.IsValid() ? runner.Get() : nullptr;
    if (goal && goal->GetGoalType() == KVAIGoal::kGoalCombat)
        goal = goal->parentGoal.IsValid() ? goal->parentGoal.Get() : nullptr;
    return goal ? goal->GetForceBase() : CmdObjectRef();
}

uint32_t KVAIFactionThink::GetRoutParent(const KVFactionTaskForce& taskForce) {
    const KVAIGoal::GoalRef& runner = taskForce.GetGoal();
    KVAIGoal* goal = runner.IsValid() ? runner.Get() : nullptr;
    if (!goal || goal->GetGoalType() != KVAIGoal::kGoalRout) return 0;
    const auto* rout = dynamic_cast<const KVAIGoalRout*>(goal);
    return rout ? rout->GetParentBrigade() : 0;
}

namespace {

KVAIGoalDefenseManager* DefenseManagerOf(const KVEntityFaction& faction) {
    const KVAIGoal::GoalRef& link = faction.GetDefenseManager();
    return link.IsValid() ? dynamic_cast<KVAIGoalDefenseManager*>(link.Get()) : nullptr;
}

}  // namespace

void KVAIFactionThink::AddDefenseTarget(KVEntityFaction& faction, const KVCmdObject::Ref& object) {
    if (KVAIGoalDefenseManager* manager = DefenseManagerOf(faction)) manager->GetTargetData(object);
}

void KVAIFactionThink::ReleaseDefenseTarget(KVEntityFaction& faction, uint32_t objectId) {
    if (KVAIGoalDefenseManager* manager = DefenseManagerOf(faction)) manager->ReleaseTargetData(objectId);
}

bool KVAIFactionThink::IsDefenseTarget(const KVEntityFaction& faction, uint32_t objectId) {
    const KVAIGoalDefenseManager* manager = DefenseManagerOf(faction);
    if (!manager) return false;
    const KVAIGoal::POIRef poi = manager->FindPOI(objectId);
    return poi.IsValid() && poi.Get() && poi->GetUserData(KVAIPointOfInterest::kTargetTag);
}

// Cities carry no weight of their own for the AI, so each counts at its full value.
float KVAIFactionThink::GetManagedCityValue(KVEntityFaction& faction) {
    KVAIGoalDefenseManager* manager = DefenseManagerOf(faction);
    if (!manager) return 0.0f;
    float sum = 0.0f;
    for (KVAIPointOfInterest& poi : manager->GetPOIs()) {
        if (!poi.HasObject() || !poi.object->IsKindOf(KVWorldObject::kTypeCity)) continue;
        const auto* city = dynamic_cast<const KVCity*>(poi.object.Get());
        if (!city) continue;
        poi.GetTargetData(true);
        sum += faction.GetCityValue(*city);
    }
    return sum;
}
