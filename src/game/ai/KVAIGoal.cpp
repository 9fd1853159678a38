/*
 * Carries a goal through its life: joining its faction, dropping plans and regions, answering
 * questions about its parent chain and linking to the defense manager. The goal owns its region
 * records and deletes them itself, while a plan is deleted by asking the plan manager and then
 * emptying the list that referred to it. A goal that wants a defense target first gets the manager
 * from DefenseManagerToLink and then claims the point with TakeTargetRecord, which also makes the
 * manager its parent. From then on the chain walks in IsGoalType and IsSameOrChildOf pass through
 * the manager.
 */
#include "game/ai/KVAIGoal.h"

#include "game/ai/KVAIGoalDefenseManager.h"

#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVAIRegion.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Goals serve one another a few levels deep; a chain longer than this can
// only be a loop of parent links, which must not hang the caller.
constexpr int kMaxGoalChain = 256;

}  // namespace

// The order must follow GoalType. A kind added to the enum without a key here would leave a null
// pointer at the end, which GoalTypeKey would hand out.
const char* const KVAIGoal::kGoalTypeKeys[kGoalTypeCount] = {
    "rout", "holdground", "managemigrants", "managetraderoute", "managesheep", "raid",
    "defensemanager", "defend", "offense", "combat", "player", "seapatrol"};

const char* KVAIGoal::GoalTypeKey(int32_t type) {
    return type >= 0 && type < kGoalTypeCount ? kGoalTypeKeys[type] : "";
}

bool KVAIGoal::IsDebugged() const { return m_ai->IsDebugGoal(this); }

KVAIGoal::KVAIGoal(KVEntityFaction* faction, const GoalRef& parent) : parentGoal(parent), m_faction(faction) {
    if (!faction) RV3_THROW(RV3Exception, "Faction cannot be null when creating goal.", "KVAIGoal");
    m_ai = faction->GetAISession();
    if (!m_ai) RV3_THROW(RV3Exception, "Faction has no AI when creating goal.", "KVAIGoal");
    m_id = m_ai->NextGoalSerial();
    m_planManager = faction->GetPlanManager();
    // Joining the list comes last, so a faction or AI check that raises leaves no half-made goal
    // in it and uses up no serial.
    m_self = faction->AddGoal(this);
}

KVAIGoal::~KVAIGoal() {
    // Deleted through its faction's list, the goal's own reference is empty by now. Still valid, the
    // goal is going by other hands (a constructor that raised after the base joined it to the
    // list): the list lets it go rather than deleting it a second time.
    if (m_self.IsValid() && m_faction) m_faction->GetGoals().Forget(m_self);
    // Each record takes its brigade watch off its region as it goes.
    for (auto& [region, record] : m_regions) delete record;
    m_regions.clear();
    // Emptying these lists deletes no plan, since they hold only references.
    m_scoredPlans.clear();
    m_pendingPlans.clear();
    m_implementedPlans.clear();
    m_reinforcements.clear();
    m_objectIndex.clear();
    m_pois.Clear();
    for (KVAIRegion* record : m_pendingRegions) delete record;
    m_pendingRegions.clear();
}

void KVAIGoal::Cancel() {
    m_reinforcements.clear();
    m_finished = true;
}

KVAIGoal::TaskForceRef KVAIGoal::GetTaskForce(int) { return {}; }

float KVAIGoal::GetPriority() {
    const TaskForceRef taskForce = GetTaskForce(0);
    if (!taskForce.IsValid()) return 2.0f;
    const KVWorldContext* world = GetWorld();
    if (!world) return 2.0f;
    const float weight = world->Rules().GetManagedGoalThreatWeight();
    // A table without the weight would make every managed goal infinitely (or not at all) urgent.
    if (!(weight > 0.0f)) return 2.0f;
    // A land threat of 300 with a weight of 100 gives a priority of 5.
    return 2.0f + taskForce->GetThreat(world->Rules().GetBrigadeThreatTable().data(), 0) / weight;
}

KVAIGoal::CmdObjectRef KVAIGoal::GetForceBase() { return {}; }

void KVAIGoal::GetReinforcementForce(KVAIForceDesc& out) const {
    // The result replaces whatever the caller had in out; it is not added to it.
    out.Clear();
    const KVWorldContext* world = GetWorld();
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    for (const TaskForceRef& taskForce : m_reinforcements)
        if (taskForce.IsValid()) out.Add(taskForce->GetForceDesc(table, KVFactionTaskForce::kLand));
}

int KVAIGoal::CountMovingReinforcements() const {
    int moving = 0;
    for (const TaskForceRef& taskForce : m_reinforcements) {
        if (!taskForce.IsValid()) continue;
        for (const auto& brigade : taskForce->GetBrigades(KVFactionTaskForce::kWater))
            if (brigade.IsValid() && brigade->IsWaterUnit()) ++moving;
    }
    return moving;
}

bool KVAIGoal::AddBrigade(KVBrigade*, int) {
    RV3_THROW(RV3Exception, "Goal does not support adding a brigade.", "KVAIGoal");
}

// Pending plans are left to the manager's RemoveGoalPlans, while implemented and scored ones are
// also deleted one by one. The lists are emptied even without a manager, and a goal that is not
// running keeps its state.
void KVAIGoal::AbandonPlans() {
    if (m_planManager) {
        m_planManager->RemoveGoalPlans(this);
        for (const PlanRef& plan : m_implementedPlans) m_planManager->DeletePlan(plan);
        for (const auto& [score, plan] : m_scoredPlans) m_planManager->DeletePlan(plan);
    }
    m_pendingPlans.clear();
    m_implementedPlans.clear();
    m_scoredPlans.clear();
    if (IsRunning()) ResetState();
}

void KVAIGoal::ClearPlan() {
    // NextPlanNumber adds before it answers, so the next plan is number 1 again. Pending and
    // implemented plans are kept and may still bear such a number.
    m_planCounter = 0;
    if (m_planManager)
        for (const auto& [score, plan] : m_scoredPlans) m_planManager->DeletePlan(plan);
    m_scoredPlans.clear();
    // Points made for the plans just dropped would otherwise pile up with every fresh start.
    PruneVolatilePOIs();
}

// Gives the brigades no order to stop; that is HaltPlan's part.
void KVAIGoal::ReleaseActivePlans() {
    if (m_planManager)
        for (const PlanRef& plan : m_implementedPlans) m_planManager->DeletePlan(plan);
    m_implementedPlans.clear();
}

// Unlike ClearPlan, this keeps the plan numbering and the volatile points.
void KVAIGoal::ClearCandidatePlans() {
    if (m_planManager)
        for (const auto& [score, plan] : m_scoredPlans) m_planManager->DeletePlan(plan);
    m_scoredPlans.clear();
}

void KVAIGoal::ClearRegionLinks() {
    // Each record takes its brigade watch off its region as it goes.
    for (auto& [region, record] : m_regions) delete record;
    m_regions.clear();
    for (KVAIRegion* record : m_pendingRegions) delete record;
    m_pendingRegions.clear();
    // The set mirrors the pending list and must be emptied with it, or regions no longer queued
    // would still pass for queued and could not be added again.
    m_pendingRegionSet.clear();
}

std::string KVAIGoal::GetDebugText() const {
    // typeid on the object itself names the derived kind, not this base.
    return "Goal: " + std::to_string(m_id) + " - " + boost::core::demangle(typeid(*this).name()) + "\n";
}

bool KVAIGoal::IsGoalType(int32_t type) const {
    const KVAIGoal* goal = this;
    // The goal itself is the first step, so a goal is always of its own kind. In a loop of parents
    // the walk gives up after 256 steps and answers false.
    for (int steps = 0; goal && steps < kMaxGoalChain; ++steps) {
        if (goal->GetGoalType() == type) return true;
        goal = goal->parentGoal.Get();
    }
    return false;
}

bool KVAIGoal::IsSameOrChildOf(int32_t goalId) const {
    const KVAIGoal* goal = this;
    for (int steps = 0; goal && steps < kMaxGoalChain; ++steps) {
        if (goal->m_id == goalId) return true;
        // A dead parent ends the walk, so goals further up are not found through it.
        goal = goal->parentGoal.IsValid() ? goal->parentGoal.Get() : nullptr;
    }
    return false;
}

// --- Linking to the defense manager ---

KVAIGoalDefenseManager& KVAIGoal::DefenseManagerToLink() const {
    const GoalRef& link = m_faction->GetDefenseManager();
    // A link to a goal of another class counts as no manager at all.
    auto* manager = link.IsValid() && link.Get() ? dynamic_cast<KVAIGoalDefenseManager*>(link.Get()) : nullptr;
    if (!manager) RV3_THROW(RV3ScriptException, "Faction does not have defense manager goal.", "KVAIGoal");
    return *manager;
}

bool KVAIGoal::TakeTargetRecord(KVAIGoalDefenseManager& manager, const POIRef& poi, const char* kind) {
    KVAITargetRecord* record = poi.IsValid() && poi.Get() ? poi->GetTargetData(false) : nullptr;
    if (!record) return false;
    // A record whose goal has died is free to take. The check comes before any change, so raising
    // leaves the record and this goal's parent as they were.
    if (record->assignedGoal.IsValid() && record->assignedGoal.Get()) {
        std::string name;
        // Looking up the title can raise by itself; caught here, it does not hide the linking
        // error about to be reported.
        try {
            name = ToUTF8(m_faction->GetName());
        } catch (const RV3Exception&) {
            name = m_faction->GetTypeName();
        }
        const uint32_t objectId = poi->HasObject() && poi->object.Get() ? poi->object->GetID() : 0u;
        RV3_THROW(RV3Exception,
                  FormatString("Error linking %s goal (%d) to faction (%s). Target (%u) already has goal %d.", kind,
                               m_id, name.c_str(), objectId, record->assignedGoal->GetId()),
                  "KVAIGoal");
    }
    record->assignment = 0;
    // The record and the parent link are set before the manager is told, so AddManagedGoal meets a
    // goal that is already linked both ways.
    record->assignedGoal = m_self;
    parentGoal = manager.GetSelf();
    manager.AddManagedGoal(static_cast<uint32_t>(m_id), poi);
    return true;
}
