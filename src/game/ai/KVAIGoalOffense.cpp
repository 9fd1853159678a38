// The offense goal: construction, the goal operations it overrides, the state machine, the
// at-target and done tests, reinforcements, the link to the defense manager and the debug text.
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityMine.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Command = KVEntityCommandType;
using Subclass = KVBrigadeType::Subclass;

constexpr const char* kSourceOFG = "KVAIGoalOffense";
constexpr float kRegionRadiusOFG = 25.0f;
// Distances here are squared: 25 is a move of 5, 1000 is about 31.6 and, below, 400 is a reach of
// 20.
constexpr float kRegionMoveSquaredOFG = 25.0f;
constexpr float kKeepDistanceSquaredOFG = 1000.0f;
constexpr float kIdleReplanDaysOFG = 0.3f, kRecheckDaysOFG = 0.25f, kReplanDaysOFG = 2.0f;
constexpr float kReinforceDaysOFG = 2.0f;
constexpr float kKeepRatioOFG = 1.2f;
constexpr float kAtTargetReachOFG = 4.0f, kAtTargetShareOFG = 0.75f;
constexpr float kSidePlanReachSquaredOFG = 400.0f;
constexpr uint32_t kRequestFlagsOFG = 17;

bool IsLiveOFG(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveOFG(const KVAIGoal::CmdObjectRef& object) { return object.IsValid() && object.Get(); }
bool IsLiveOFG(const KVAIGoal::TaskForceRef& force) { return force.IsValid() && force.Get(); }

// Checked before the goal joins its faction: a goal that fails to construct leaves nothing there.
KVEntityFaction* CheckedForObjectOFG(KVEntityFaction* faction, const KVAIGoal::CmdObjectRef& target) {
    if (!IsLiveOFG(target))
        throw RV3Exception("Error creating offense goal. Target object is not valid.", kSourceOFG, __LINE__);
    return faction;
}
KVEntityFaction* CheckedForceOFG(KVEntityFaction* faction, const KVAIGoal::TaskForceRef& force) {
    if (!IsLiveOFG(force)) throw RV3Exception("Error creating offense goal. Taskforce is not valid.", kSourceOFG, __LINE__);
    return faction;
}
KVEntityFaction* CheckedBaseOFG(KVEntityFaction* faction, const KVAIGoal::CmdObjectRef& base) {
    if (!IsLiveOFG(base))
        throw RV3Exception("Error creating offense goal. Force base must be defined if no task force is given.",
                           kSourceOFG, __LINE__);
    return faction;
}

bool IsCityOFG(const KVCmdObject& object) { return object.IsKindOf(KVWorldObject::kTypeCity); }
bool IsMineOFG(const KVCmdObject& object) { return object.IsKindOf(KVWorldObject::kTypeMine); }

// The hostility of two factions as the session's table has it; an unowned side is nobody's enemy.
bool HostileOFG(KVWorldContext* world, int32_t a, int32_t b) {
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

// 0 stands for no mine, no mine type or no positive capacity. IsTargetDone then takes the mine as
// full, since no count of units is below 0.
uint32_t MineCapacityOFG(const KVCmdObject& object) {
    const auto* mine = dynamic_cast<const KVEntityMine*>(&object);
    const auto* type = mine ? dynamic_cast<const KVEntityMineType*>(mine->GetBuildingType()) : nullptr;
    return type && type->GetUnitCapacity() > 0 ? static_cast<uint32_t>(type->GetUnitCapacity()) : 0u;
}

}  // namespace

// --- Construction ---

KVAIGoalOffense::KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce,
                                 int32_t command, const CmdObjectRef& target)
    : KVAIGoal(CheckedForceOFG(CheckedForObjectOFG(faction, target), taskForce), parent), m_command(command) {
    // Set before TakeTaskForce, which moves the state to kFinished when the force cannot be run
    // for this goal; set after it, the state would undo that.
    m_state = kWatch;
    InitTarget(target);
    TakeTaskForce(taskForce);
}

KVAIGoalOffense::KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce,
                                 int32_t command, const RV3Vector& position)
    : KVAIGoal(CheckedForceOFG(faction, taskForce), parent), m_command(command) {
    m_state = kWatch;
    InitTarget(position);
    TakeTaskForce(taskForce);
}

KVAIGoalOffense::KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase,
                                 int32_t command, const CmdObjectRef& target)
    : KVAIGoal(CheckedBaseOFG(CheckedForObjectOFG(faction, target), forceBase), parent), m_command(command) {
    // There is no task force yet. AddBrigade makes one at the base when the first brigade arrives,
    // so the base must have been set by then.
    m_state = kRequestForces;
    InitTarget(target);
    SetForceBase(forceBase);
}

KVAIGoalOffense::KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase,
                                 int32_t command, const RV3Vector& position)
    : KVAIGoal(CheckedBaseOFG(faction, forceBase), parent), m_command(command) {
    m_state = kRequestForces;
    InitTarget(position);
    SetForceBase(forceBase);
}

KVAIGoalOffense::KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent)
    : KVAIGoal(faction, parent), m_command(Command::kSiege) {
    // Target and force are still to come. The target must be there before the first update, as
    // IsTargetDone takes a goal without a live target as done.
    m_state = kWatch;
}

KVAIGoalOffense::~KVAIGoalOffense() {
    kvaigoals::ReleaseTaskForce(m_taskForce, this);
    if (m_combatGoal.IsValid() && m_combatGoal.Get()) m_combatGoal->Cancel();
    m_enemies.clear();
    m_combatGoal.Reset();
}

void KVAIGoalOffense::InitTarget(const CmdObjectRef& target) { m_target = AddObjectPOI(target, false); }

void KVAIGoalOffense::InitTarget(const RV3Vector& position) {
    const KVWorldContext* world = GetWorld();
    KVPathRegion* region = world ? world->Ground().FindPathRegionAt(position) : nullptr;
    m_target = AddPositionPOI(position, region, false);
}

void KVAIGoalOffense::TakeTaskForce(const TaskForceRef& taskForce) {
    m_taskForce = taskForce;
    // m_finished is set at once, not left to the next update's kFinished step, so a goal without a
    // usable force is finished as soon as it is built.
    if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Offense goal")) {
        m_state = kFinished;
        m_finished = true;
    }
}

// --- Small reads ---

float KVAIGoalOffense::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

int32_t KVAIGoalOffense::Phase() const {
    const KVWorldContext* world = GetWorld();
    return world ? static_cast<int32_t>(world->Rules().GetGamePhase()) : 0;
}

int32_t KVAIGoalOffense::Medium() const { return m_water ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand; }
bool KVAIGoalOffense::ForceLive() const { return IsLiveOFG(m_taskForce); }
bool KVAIGoalOffense::TargetObjectLive() const { return IsLiveOFG(m_target) && m_target->HasObject(); }
KVCmdObject* KVAIGoalOffense::TargetObject() const { return TargetObjectLive() ? m_target->object.Get() : nullptr; }
KVAIGoal::PlanRef KVAIGoalOffense::ActivePlan() const { return kvaigoals::FirstLivePlan(m_implementedPlans); }

const float* KVAIGoalOffense::GetConstants() const { return AI().constants.Constants(kGoalOffense); }
const float* KVAIGoalOffense::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalOffense); }

// --- Setters of the creators ---

void KVAIGoalOffense::SetForceBase(const CmdObjectRef& object) {
    // The object and its point are kept in step: a dead object leaves no point either.
    // GetReinforcementTarget and AddBrigade use the point, the ownership test in Prologue the
    // object.
    m_forceBase = object;
    m_forceBasePOI = IsLiveOFG(object) ? AddObjectPOI(object, false) : POIRef();
}

void KVAIGoalOffense::SetReinforcementTarget(const CmdObjectRef& object) {
    if (!IsLiveOFG(object)) return;
    // The same object again changes nothing, so a caller may repeat the order without losing the
    // running plan.
    if (TargetObjectLive() && m_target->object.Get() == object.Get()) return;
    m_target = AddObjectPOI(object, false);
    ReleaseActivePlans();
    // Both days at 0 make the planning waits in Watch look over: on day 12 the 0.3 days of an idle
    // goal have long passed, so it need not wait to plan for the new target.
    m_lastEvalDay = m_lastPlanDay = 0.0f;
}

void KVAIGoalOffense::SetReinforcementPosition(const RV3Vector& point) {
    // 0.25 is half a unit squared: a shift of 0.4 (0.16) keeps the target and its plan, one of 0.6
    // (0.36) replaces them.
    if (IsLiveOFG(m_target) && !m_target->HasObject() && !(m_target->position.DistanceSquared(point) > 0.25f)) return;
    InitTarget(point);
    ReleaseActivePlans();
    m_lastEvalDay = m_lastPlanDay = 0.0f;
}

// --- Goal operations ---

void KVAIGoalOffense::Cancel() {
    // Marks the task only. The goal goes on until Watch finds the force home, empty, without a
    // base or under kEnter, and then finishes. A completed task stays completed.
    if (m_taskStatus == kActive) m_taskStatus = kCanceled;
}

bool KVAIGoalOffense::IsInterruptible() {
    // True only for a running capture or siege of a city of the player's faction; a reinforcement
    // goal never is.
    if (m_finished || m_reinforcement || m_taskStatus != kActive) return false;
    if (m_command != Command::kCapture && m_command != Command::kSiege) return false;
    const KVCmdObject* object = TargetObject();
    const KVWorldContext* world = GetWorld();
    if (!object || !world || !IsCityOFG(*object)) return false;
    return object->GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
}

bool KVAIGoalOffense::CanTakeBrigadesFrom(const KVAIGoal* other) const {
    // Needs m_dontInterrupt. A construct or destruct goal may take from any goal but an offense
    // that constructs or destroys too; the other commands take from neither offense nor defend
    // goals. So a siege gets nothing from an attack, while a construct goal may.
    if (!m_dontInterrupt || !other) return false;
    const bool ownBuilds = m_command == Command::kConstruct || m_command == Command::kDestruct;
    if (const auto* offense = dynamic_cast<const KVAIGoalOffense*>(other)) {
        if (offense->m_command == Command::kConstruct || offense->m_command == Command::kDestruct) return false;
        return ownBuilds;
    }
    if (other->GetGoalType() != kGoalDefend) return true;
    return ownBuilds;
}

bool KVAIGoalOffense::AddBrigade(KVBrigade* brigade, int role) {
    // The first brigade may arrive before there is a force, as after RequestForces. The new force
    // starts at the base point, and without that point there is no place for it.
    if (!ForceLive()) {
        if (!IsLiveOFG(m_forceBasePOI))
            RV3_THROW(RV3Exception, "Error recieving offense reinforcements. Neither forcebase nor taskforce are defined.",
                      "KVAIGoalOffense");
        const RV3Vector at = m_forceBasePOI->position;
        m_taskForce = m_faction->MakeTaskForce(L"", at.x, at.y);
        if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Offense goal")) return true;
    }
    // A null brigade is allowed: the call then only sees to it that there is a force.
    if (brigade) m_taskForce->AddBrigade(brigade, role);
    return true;
}

bool KVAIGoalOffense::IsValidTarget(KVCmdObject* object) {
    if (!object || !ForceLive()) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(object);
    if (!brigade) return true;
    if (m_taskForce->ContainsBrigade(brigade->GetID())) return false;
    if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) return false;
    return !brigade->IsDummy();
}

bool KVAIGoalOffense::KeepPOI(const POIRef& poi) {
    if (!IsLiveOFG(poi)) return false;
    if (!poi->HasObject()) return poi->useCount > 0;
    if (IsLiveOFG(m_target) && m_target.Get() == poi.Get()) return true;
    KVCmdObject& object = *poi->object;
    const bool forceLive = ForceLive();
    // The target, the force's own brigades and the base are passed before the container test, so a
    // brigade of the force that is inside something keeps its point.
    if (forceLive && m_taskForce->ContainsBrigade(object.GetID())) return true;
    if (IsLiveOFG(m_forceBase) && m_forceBase.Get() == &object) return true;
    if (object.GetContainer().IsValid() && object.GetContainer().Get()) return false;
    // Without a task force nothing is near it; the update has not reached here then.
    if (!forceLive) return true;
    // Any other object keeps its point only within about 31.6 of the force, measured on land and
    // water alike.
    return !(m_taskForce->GetNearestDistanceSq(poi->position, KVFactionTaskForce::kBoth) > kKeepDistanceSquaredOFG);
}

bool KVAIGoalOffense::IsPOIInArea(const POIRef& poi) const {
    if (!ForceLive() || !IsLiveOFG(poi)) return false;
    const KVBrigade* brigade = poi->GetBrigade();
    return brigade && m_taskForce->ContainsBrigade(brigade->GetID());
}

KVAIGoal::POIRef KVAIGoalOffense::GetReinforcementTarget() {
    // The order matters: reinforcements go to the target once the force is there, else to the
    // force's first agent, and to the base only when there is no agent.
    if (m_atTarget && IsLiveOFG(m_target)) return m_target;
    if (ForceLive()) {
        const std::list<POIRef>& agents = m_taskForce->GetAgents(Medium());
        if (!agents.empty()) return agents.front();
    }
    if (IsLiveOFG(m_forceBasePOI)) return m_forceBasePOI;
    RV3_THROW(RV3Exception, "Error return offense reinforcement pos. Neither taskforce or forcebase are defined.",
              "KVAIGoalOffense");
}

std::string KVAIGoalOffense::GetDebugText() const {
    const int32_t parentId = parentGoal.IsValid() && parentGoal.Get() ? parentGoal->GetId() : 0;
    std::string text = FormatString("%d - Offense (Parent: %d)\n\n", m_id, parentId);
    if (IsLiveOFG(m_forceBase))
        text += FormatString("Base: %u - %s\n", m_forceBase->GetID(), ToUTF8(m_forceBase->GetDisplayName()).c_str());
    if (const KVCmdObject* object = TargetObject())
        text += FormatString("Target: %u - %s\n", object->GetID(), ToUTF8(object->GetDisplayName()).c_str());
    text += "Cmd: " + Command::GetCommandName(m_command) + "\n";
    // D means completed; A covers every other status, cancelled included.
    text += FormatString("Mode: %d, AtTarget: %s, Completed: %s\n", m_mode, m_atTarget ? "Y" : "N",
                         m_taskStatus == kCompleted ? "D" : "A");
    text += "Enemies: ";
    for (const POIRef& enemy : m_enemies)
        if (IsLiveOFG(enemy)) text += FormatString("%u, ", enemy->id);
    return text + "\n";
}

// --- The at-target and done tests ---

void KVAIGoalOffense::UpdateAtTarget() {
    KVCmdObject* target = TargetObject();
    // A position target leaves m_atTarget as it was.
    if (!target || !ForceLive()) return;
    uint32_t n = 0, m = 0;
    for (const auto& ref : m_taskForce->GetBrigades(Medium())) {
        if (!ref.IsValid() || !ref.Get() || ref->IsDummy()) continue;
        KVBrigade& brigade = *ref;
        ++n;
        const KVBrigade* leader = brigade.GetGroupLeader(0);
        // A brigade in a group is measured by its leader, so followers trailing behind count as
        // there when the leader is.
        if (!leader) leader = &brigade;
        const KVCmdObject::Ref& holder = leader->GetContainer();
        // Inside counts only when the leader is in the target itself and this brigade is in a
        // container as well; a follower still outside falls to the distance test.
        const bool inside = holder.IsValid() && holder.Get() == target && brigade.GetContainer().IsValid() &&
                            brigade.GetContainer().Get();
        if (inside || leader->GetEngageDistance(target, nullptr) < kAtTargetReachOFG) ++m;
    }
    // More than three quarters must be there: 3 of 4 is exactly 0.75 and not enough, 4 of 5 is.
    // The test of n keeps an empty force from dividing by 0.
    m_atTarget = n > 0 && static_cast<float>(m) / static_cast<float>(n) > kAtTargetShareOFG;
}

bool KVAIGoalOffense::IsTargetDone() {
    // True also means that nothing is left to be done: a target that is gone ends the task just as
    // a success does, and Watch then marks it completed.
    if (!IsLiveOFG(m_target)) return true;
    KVCmdObject* object = TargetObject();
    KVWorldContext* world = GetWorld();
    // Once a captured city belongs to this faction it is no longer hostile, which is how a capture
    // ends in success.
    const bool hostile = object && HostileOFG(world, object->GetFactionIndex(), m_faction->GetIndex());
    switch (m_command) {
    case Command::kMove: {
        if (object) {
            if (object->GetContainer().IsValid() && object->GetContainer().Get()) return true;
        } else {
            const KVPathRegionGraph* graph = world ? world->Ground().GetPathRegionGraph() : nullptr;
            const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
            // A position blocked for land movers is given up.
            if (host && host->IsPointBlocked(m_target->position, nullptr, KVPathRegion::kMoverLand)) return true;
        }
        // Arriving does not make a move done; a reinforcement goal's move ends when its parent
        // goal is gone.
        return m_reinforcement && !(parentGoal.IsValid() && parentGoal.Get());
    }
    case Command::kAttack:
    case Command::kCapture:
        if (!object || !hostile) return true;
        if (auto* brigade = dynamic_cast<KVBrigade*>(object)) {
            // A brigade whose outermost container is something other than a brigade, such as a
            // city, ends the task; one carried by another brigade is still a target.
            const KVCmdObject* outer = brigade->GetOutermostContainer();
            return outer && !dynamic_cast<const KVBrigade*>(outer);
        }
        return false;
    case Command::kEnter: {
        if (!object) return true;
        if (!m_reinforcements.empty()) return false;
        if (!ForceLive() || (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() &&
                             m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty()))
            return true;
        const bool inside = m_taskForce->AreAllInOneContainer(object, KVFactionTaskForce::kBoth);
        if (!IsMineOFG(*object)) return inside;
        // A mine with room waits for the whole force. A full one is done even with brigades left
        // outside, as at a capacity of 40 with 40 units in it.
        if (object->CountContainedUnits(false) < MineCapacityOFG(*object)) return inside;
        return true;
    }
    case Command::kSiege:
        if (!object || !hostile) return true;
        if (const auto* habitation = dynamic_cast<const KVHabitation*>(object); habitation && IsCityOFG(*object))
            return !(habitation->GetHitPoints() > 0.0f);
        if (const auto* building = dynamic_cast<const KVEntityBuilding*>(object))
            return !(building->GetHitPoints() > 0.0f);
        RV3_THROW(RV3Exception, "Target of siege goal is not valid.", "KVAIGoalOffense");
    case Command::kConstruct:
        if (!object) return true;
        if (const auto* city = dynamic_cast<const KVCity*>(object)) return city->GetWalls() >= 1.0f;
        // A mine is complete at stage 2, any other building at stage 1.
        if (const auto* building = dynamic_cast<const KVEntityBuilding*>(object))
            return building->GetConstructionStage() >= (IsMineOFG(*object) ? 2.0f : 1.0f);
        RV3_THROW(RV3Exception, "Target of construct goal is not valid.", "KVAIGoalOffense");
    default:
        // Commands without a case, kDestruct among them, stay open as long as the target point is
        // live.
        return false;
    }
}

// --- The update ---

int KVAIGoalOffense::Update(float) {
    // Runs before each state, since the states below count on a lost force or base having been
    // dropped.
    Prologue();
    // One step an update. Planning goes from kWatch through kPlanAfresh, kMarkPOIs, kScanRoute and
    // kAssess into the plan steps, and Implement leads back to kWatch; a running plan is looked at
    // through kRescore instead. A step that is not done leaves the state alone and goes on next
    // update.
    switch (m_state) {
    case kRequestForces:
        RequestForces();
        break;
    case kPlanAfresh:
        PlanAfresh();
        break;
    case kMarkPOIs: {
        // 1 goes on to the next step, 2 gives the planning up, anything else calls MarkPOIs again
        // next update. ScanRoute answers in the same way.
        const int answer = MarkPOIs();
        if (answer == 2) m_state = kWatch;
        else if (answer == 1) m_state = kScanRoute;
        break;
    }
    case kScanRoute: {
        const int answer = ScanRoute();
        if (answer == 2) m_state = kWatch;
        else if (answer == 1) m_state = kAssess;
        break;
    }
    case kAssess:
        UpdateAtTarget();
        Assess();
        m_poiQueue.clear();
        // The queue holds ids, not references, because points may be dropped during the updates it
        // takes to work it off.
        for (auto it = m_pois.Begin(); it.IsValid(); ++it) m_poiQueue.push_back(it->id);
        // In kFight the round ends here, without a target plan or side plans.
        m_state = m_mode == kFight ? kWatch : kTargetPlan;
        break;
    case kTargetPlan:
        TargetPlan();
        break;
    case kSidePlans:
        SidePlans();
        break;
    case kPrune:
        if (!RankPendingPlans()) m_state = kImplement;
        break;
    case kImplement:
        Implement();
        break;
    case kWatch:
        Watch();
        break;
    case kFinished:
        m_finished = true;
        break;
    case kRescore:
        Rescore();
        break;
    case kRegions:
        UpdateRegions(kRegionRadiusOFG);
        if (m_pendingRegions.empty()) m_state = kWatch;
        break;
    default:
        break;
    }
    return 1;
}

void KVAIGoalOffense::Prologue() {
    // The force may be led by this goal or by a child of it, such as the combat goal; in any other
    // hands it is lost to this goal.
    const bool ours = ForceLive() && m_taskForce->GetGoal().IsValid() && m_taskForce->GetGoal().Get() &&
                      m_taskForce->GetGoal()->IsSameOrChildOf(m_id);
    if (!ours) {
        m_taskForce.Reset();
        ReleaseActivePlans();
        ClearCandidatePlans();
        // kRequestForces needs no force and kFinished must not be undone; every other step falls
        // back to kWatch, as its planning was for the lost force.
        if (m_state != kRequestForces && m_state != kFinished) m_state = kWatch;
    }
    if (IsLiveOFG(m_forceBase) && m_forceBase->GetFactionIndex() != m_faction->GetIndex()) {
        m_forceBase.Reset();
        m_forceBasePOI.Reset();
    }
    // With no base and no brigades GetReinforcementTarget may have no place to name and would
    // raise, so the requests are dropped before the reinforcement step.
    if (!IsLiveOFG(m_forceBase) && (!ForceLive() || m_taskForce->GetBrigades(Medium()).empty()))
        ClearReinforcementRequests();
    UpdateReinforcements();
}

void KVAIGoalOffense::RequestForces() {
    const float* constants = GetConstants();
    const KVWorldContext* world = GetWorld();
    const int32_t m = ForceLive() ? static_cast<int32_t>(m_taskForce->GetBrigades(KVFactionTaskForce::kLand).size()) : 0;
    // The constant is a float and is rounded: a maximum of 6 with 4 land brigades there asks for
    // at most 2.
    const int32_t n = constants ? static_cast<int32_t>(std::lround(constants[kMaxBrigades])) : 0;
    if (!m_dontReinforce && n - m > 0 && TargetObjectLive() && world) {
        const float* table = world->Rules().GetBrigadeThreatTable().data();
        const KVAIForceDesc current =
            ForceLive() ? m_taskForce->GetForceDesc(table, KVFactionTaskForce::kLand) : KVAIForceDesc();
        const KVAINeeds shortfall = GetForceRequirement().Remaining(current);
        // Noted before the request, so that a refused one also waits the 2 days before Watch asks
        // again.
        m_lastReinforceDay = Now();
        const CmdObjectRef home =
            IsLiveOFG(m_forceBase) && IsCityOFG(*m_forceBase) ? m_forceBase : CmdObjectRef();
        if (RequestReinforcements(0, shortfall, static_cast<uint32_t>(n - m), home, kRequestFlagsOFG)) {
            m_state = kWatch;
            return;
        }
    }
    // Nothing was asked for, so the force must do with what it has: entering a mine takes a worker
    // or slave, constructing or destroying a builder, and past these tests it needs land melee or
    // missile brigades. Failing that, or without a force, the goal finishes.
    bool cannotAct = !ForceLive();
    if (!cannotAct) {
        const KVFactionTaskForce& force = *m_taskForce;
        const KVCmdObject* object = TargetObject();
        bool anyBuilder = false;
        for (const auto& ref : force.GetBrigades(KVFactionTaskForce::kLand))
            if (ref.IsValid() && ref.Get() &&
                (ref->IsOfSubclass(Subclass::None) || ref->IsOfSubclass(Subclass::Worker) ||
                 ref->IsOfSubclass(Subclass::Slave)))
                anyBuilder = true;
        if (m_command == Command::kEnter && object && IsMineOFG(*object) && !force.HasLandWorkerOrSlave())
            cannotAct = true;
        else if ((m_command == Command::kConstruct || m_command == Command::kDestruct) && !anyBuilder)
            cannotAct = true;
        else if (!force.HasLandMelee() && !force.HasLandMissile())
            cannotAct = true;
    }
    m_state = cannotAct ? kFinished : kWatch;
}

void KVAIGoalOffense::PlanAfresh() {
    ClearPlan();
    PruneVolatilePOIs();
    DropUnkeptPOIs();
    RefreshPOIPositions();
    if (ForceLive()) {
        KVFactionTaskForce& force = *m_taskForce;
        const std::list<POIRef>& agents = force.GetAgents(Medium());
        if (!agents.empty()) {
            POIRef leader;
            try {
                PreviewGroup(leader, agents, force.GetPosition(Medium()), POIRef());
            } catch (const RV3Exception& error) {
                // A failed preview is only reported. The front is left empty, and SidePlans then
                // makes no plan for its points.
                plat::DebugOutput(std::string("Offense goal cannot lead its task force: ") + error.what() + "\n");
                leader.Reset();
            }
            force.GetFront(Medium()) = leader;
        }
    }
    m_poiQueue.clear();
    ClearOffenseData();
    m_state = kMarkPOIs;
}

void KVAIGoalOffense::SidePlans() {
    // Points that are not takeable or lie more than 20 from the force are skipped in one go, but
    // an update works on one suitable point at most.
    while (!m_poiQueue.empty()) {
        const POIRef poi = FindPOIById(m_poiQueue.front());
        const POIOffenseData* data = IsLiveOFG(poi) ? OffenseData(poi, false) : nullptr;
        const bool reach = ForceLive() && data && data->kind == POIOffenseData::kTakeable &&
                           !(poi->position.DistanceSquared(m_taskForce->GetPosition(Medium())) > kSidePlanReachSquaredOFG);
        if (!reach) {
            m_poiQueue.pop_front();
            continue;
        }
        KVFactionTaskForce& force = *m_taskForce;
        uint32_t flags = 0;
        if (m_mode == kWithdraw || !force.AreAllLandMelee()) flags |= kNotAllLandMelee;
        if (m_mode != kAdvance || m_atTarget) flags |= 0x04;
        if (!force.HasLandFighterNotShipOrCatapult()) flags |= kNoLandFighters;
        if (m_water) flags |= kPlanWater;
        int answer = 2;
        if (force.GetFront(Medium()).IsValid()) answer = MakeNonCombatPlan(m_taskForce, poi, flags, &ScorePlan);
        // 0 means unfinished: the point stays in front and the next update goes on with it. Any
        // other answer, also the 2 for a force without a front, removes it.
        if (answer != 0) m_poiQueue.pop_front();
        return;
    }
    m_state = kPrune;
}

void KVAIGoalOffense::Implement() {
    if (!kvaigoals::MayChoose(*this, m_state, kWatch)) return;
    if (!m_scoredPlans.empty()) {
        const PlanRef active = ActivePlan();
        const PlanRef best = m_scoredPlans.begin()->second;
        const float bestValue = best.IsValid() && best.Get() ? best->score : KVAIPlan::kNoScore;
        // The running plan is kept unless the best scores over 1.2 times as much: against 50, a 58
        // (1.16) does not replace it, a 61 (1.22) does. A negative score never keeps its plan, and
        // at 0 any positive rival wins, the division giving infinity.
        const bool keep = active.IsValid() && !(active->score < 0.0f) && !(bestValue / active->score > kKeepRatioOFG);
        if (!keep) {
            // Released before the new plan is tried. If that has no positive score or cannot be
            // implemented, the goal is idle, and Watch plans afresh after 0.3 days.
            ReleaseActivePlans();
            if (bestValue > 0.0f && best.IsValid() && best.Get() && ImplementPlan(best) == 1) {
                // Watch reads this mark: a force that is empty after a plan of type 1 was
                // implemented ends the goal even with reinforcements still due.
                if (best->GetPlanType() == 1) m_targetPlanImplemented = true;
                for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
                    if (it->second.Get() == best.Get()) {
                        m_scoredPlans.erase(it);
                        break;
                    }
            }
        }
    }
    // Also set when the old plan was kept, so the waits start again from this choice.
    m_lastEvalDay = m_lastPlanDay = Now();
    m_state = kWatch;
}

void KVAIGoalOffense::Watch() {
    if (!ForceLive()) ReleaseActivePlans();
    if (m_implementedPlans.size() > 1)
        RV3_THROW(RV3Exception, "There should not be more than one active offense plan for any unit.",
                  "KVAIGoalOffense");
    const PlanRef active = ActivePlan();
    if (m_taskStatus == kActive) {
        // Done is tested first, so a force that withdraws once its target is done still counts as
        // completed. After the status has left kActive it is not judged again here.
        if (IsTargetDone()) m_taskStatus = kCompleted;
        else if (m_mode == kWithdraw) m_taskStatus = kCanceled;
    }

    const bool forceLive = ForceLive();
    const bool forceEmpty = !forceLive || (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() &&
                                           m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty());
    if (forceLive) {
        KVFactionTaskForce& force = *m_taskForce;
        if (!active.IsValid() || active->GetSubPlans().Empty()) {
            const auto& land = force.GetBrigades(KVFactionTaskForce::kLand);
            if (!land.empty() && land.front().IsValid() && land.front().Get())
                force.SetPosition(KVFactionTaskForce::kLand, land.front()->GetPosition());
            else if (IsLiveOFG(m_forceBase))
                force.SetPosition(KVFactionTaskForce::kLand, m_forceBase->GetPosition());
        } else {
            KVAISubPlan& first = *active->GetSubPlans().Begin();
            KVBrigade* lead = first.GetFrontBrigade();
            // The force's position follows the front brigade; when that is missing or inside a
            // container, another agent of the first sub-plan stands in for it.
            if (!lead || (lead->GetContainer().IsValid() && lead->GetContainer().Get())) {
                lead = nullptr;
                for (const POIRef& agent : first.agents)
                    if (IsLiveOFG(agent) && agent->HasObject() && agent.Get() != first.front.Get()) {
                        lead = agent->GetBrigade();
                        break;
                    }
            }
            if (lead)
                force.SetPosition(first.waterRoute ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand,
                                  lead->GetPosition());
        }
    }

    const bool home = IsLiveOFG(m_forceBase) && forceLive &&
                      m_taskForce->AreAllInOneContainer(m_forceBase.Get(), KVFactionTaskForce::kBoth);
    // A task that is over still keeps the goal until the force is home, unless the force is empty,
    // has no base to go to or was sent to enter something. An empty force also ends the goal when
    // no reinforcements are due or the target plan was implemented.
    if ((m_taskStatus != kActive &&
         (forceEmpty || !IsLiveOFG(m_forceBasePOI) || home || m_command == Command::kEnter)) ||
        (forceEmpty && (m_reinforcements.empty() || m_targetPlanImplemented))) {
        m_state = kFinished;
        return;
    }
    const float now = Now();
    if (!m_dontReinforce && m_reinforcements.empty() && now - m_lastReinforceDay > kReinforceDaysOFG &&
        NeedsReinforcement()) {
        m_state = kRequestForces;
        return;
    }
    if (!forceLive) return;

    KVFactionTaskForce& force = *m_taskForce;
    if (RetakeForceRegions(force, !force.GetBrigades(KVFactionTaskForce::kLand).empty(),
                           !force.GetBrigades(KVFactionTaskForce::kWater).empty(), m_landRegionPos, m_waterRegionPos,
                           kRegionMoveSquaredOFG)) {
        m_state = kRegions;
        return;
    }
    if (!active.IsValid()) {
        if (now - m_lastPlanDay > kIdleReplanDaysOFG) {
            m_state = kPlanAfresh;
            // Set as the planning starts, so a round given up halfway also waits 0.3 days before
            // the next try.
            m_lastPlanDay = now;
        }
        return;
    }
    // A running plan is looked at again after more than 0.25 days. Positions and the at-target
    // answer are brought up to date before Assess and before the score is cleared for Rescore.
    if (now - m_lastEvalDay > kRecheckDaysOFG) {
        RefreshPOIPositions();
        UpdateAtTarget();
        Assess();
        active->ResetScore();
        m_state = kRescore;
        m_lastEvalDay = now;
    }
}

void KVAIGoalOffense::Rescore() {
    if (!kvaigoals::RescoreRunningPlan(*this, ActivePlan())) return;
    const float now = Now();
    // Planning afresh needs both time and change: planned on day 10, the goal keeps its plan on
    // day 11.5, and on day 12.1 it plans again only if a point changed since day 10.
    if (now - m_lastPlanDay > kReplanDaysOFG && HasPOIChangesSince(m_lastPlanDay)) {
        m_state = kPlanAfresh;
        m_lastPlanDay = now;
    } else {
        m_state = kWatch;
    }
}

// --- The defense manager ---

void KVAIGoalOffense::LinkToDefenseManager() {
    KVAIGoalDefenseManager& manager = DefenseManagerToLink();
    const KVCmdObject* object = TargetObject();
    if (!object || m_dontLink || m_reinforcement || m_taskStatus != kActive) return;
    const POIRef poi = manager.FindPOI(object->GetID());
    if (!IsLiveOFG(poi) || !poi->HasObject() || !TakeTargetRecord(manager, poi, "offense")) return;
    if (IsInterruptible()) {
        const KVWorldContext* world = GetWorld();
        const bool player = world && object->GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
        AI().Pools().AddGoal(player ? KVAIGoalDefenseManager::kPoolPlayer
                                                   : KVAIGoalDefenseManager::kPoolOthers,
                                            m_self);
    }
}

// --- Saved form ---

void KVAIGoalOffense::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    // The visitor follows the lookups only when reading, so null is enough here.
    const_cast<KVAIGoalOffense&>(*this).VisitSavedFields(fields, nullptr, false);
}

void KVAIGoalOffense::LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups, bool link) {
    KVSavedFields fields(element);
    VisitSavedFields(fields, &lookups, link);
}

void KVAIGoalOffense::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups, bool link) {
    // A point is saved by its object's id where it has one, else by its own.
    const auto keyOf = [](const POIRef& poi) {
        return IsLiveOFG(poi) ? (poi->HasObject() ? poi->object->GetID() : poi->id) : 0u;
    };
    const auto pointFor = [&](uint32_t key) {
        if (key == 0) return POIRef();
        // The key may be either kind of id, so the objects' ids are tried before the points' own;
        // the points must have been read by now.
        if (POIRef found = FindPOI(key); found.IsValid()) return found;
        return FindPOIById(key);
    };
    uint32_t targetId = keyOf(m_target);
    fields.Always(L"targetid", targetId, 0u);
    if (fields.Reading()) m_target = pointFor(targetId);
    uint32_t baseId = keyOf(m_forceBasePOI);
    fields.Always(L"forcebase", baseId, 0u);
    if (fields.Reading()) {
        m_forceBasePOI = pointFor(baseId);
        m_forceBase.Reset();
        if (IsLiveOFG(m_forceBasePOI)) {
            // Only the point is saved, so the object is taken from it; a bare position has none
            // and raises.
            if (!m_forceBasePOI->HasObject())
                RV3_THROW(RV3Exception, "Error loading offense goal. Force base POI is not an object.",
                          "KVAIGoalOffense");
            m_forceBase = m_forceBasePOI->object;
        }
    }
    auto command = static_cast<Command::KVCommand>(m_command);
    fields.Always(L"command", command);
    m_command = command;
    const std::pair<const wchar_t*, bool*> flags[] = {
        {L"dontreinforce", &m_dontReinforce}, {L"dontinterrupt", &m_dontInterrupt}, {L"alwayssprint", &m_alwaysSprint},
        {L"reinforcement", &m_reinforcement}, {L"dontlink", &m_dontLink},
        {L"targetplanimplemented", &m_targetPlanImplemented}};
    for (const auto& [key, value] : flags) fields.Field(key, *value, false);
    fields.Field(L"taskstatus", m_taskStatus, kActive);
    uint32_t forceId = ForceLive() ? m_taskForce->GetId() : 0u;
    fields.Always(L"taskforceid", forceId, 0u);
    if (fields.Reading()) {
        // The force is found by its id, so the faction's task forces must be there before its
        // goals are read.
        m_taskForce = forceId != 0 ? m_faction->FindTaskForceById(forceId) : TaskForceRef();
        if (ForceLive()) kvaigoals::RunTaskForce(m_taskForce, m_self, "Offense goal");
        // Comes after the target, the flags and the status, which LinkToDefenseManager tests.
        if (link) LinkToDefenseManager();
        KVAIGoalCombat::LoadChild(*this, fields.Element(), L"combatgoal", *lookups, m_combatGoal);
        // The step in progress is not saved: a loaded goal starts at kWatch, and a half-made round
        // of planning begins anew.
        m_state = kWatch;
    } else {
        KVAIGoalCombat::SaveChild(m_combatGoal, fields.Written(), L"combatgoal");
    }
}
