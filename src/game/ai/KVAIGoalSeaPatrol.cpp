// The sea patrol: construction, the goal operations it overrides, the state machine, the threat
// evaluation, the scoring of its plans, the link to the defense manager, the saved form and the
// debug output.
#include "game/ai/KVAIGoalSeaPatrol.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// Compared with a squared distance, so the reach it sets is about 31.6 units.
constexpr float kKeepDistanceSquaredSP = 1000.0f;
// These waits are in game days, since they are compared with differences of Now(), which returns
// the clock's game day.
constexpr float kRecheckDaysSP = 0.25f, kIdleWaitSP = 0.3f, kCombatWaitSP = 1.0f, kReplanDaysSP = 2.0f;
constexpr float kKeepRatioSP = 1.2f;
constexpr float kThreatReachSP = 16.0f, kThreatMidSP = 8.0f;
// Any score of zero or less fails the "> 0" tests in Choose and Rescore; this value also sits far
// below every ordinary score.
constexpr float kRejectedSP = -8999999488.0f;
constexpr int32_t kTableLengthSP = 29;
// The order is the table layout: entry k is stored at kSharedCount + k, so
// "constevalplandaysdelta" lands at kSharedCount + 2. Reordering the names moves the values that
// readers of the table get.
constexpr const char* kOwnKeysSP[] = {"constsearchrange", "constevalplandays", "constevalplandaysdelta",
                                      "consttargetvaluerange", "constmaxbrigades"};

bool IsLiveSP(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveSP(const KVAIGoal::CmdObjectRef& object) { return object.IsValid() && object.Get(); }

// The negative test has to come before the casts: an index of -1 would otherwise reach the faction
// table as 4294967295. A faction is not hostile to itself, and without a world nobody is hostile.
bool HostileSP(KVWorldContext* world, int32_t a, int32_t b) {
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

}  // namespace

// Goal and node are tied both ways: the goal keeps a reference and a point for the node, and the
// node records this goal as its raid goal. If the object is not a raid node, neither tie is made
// and m_nodePOI stays unset.
KVAIGoalSeaPatrol::KVAIGoalSeaPatrol(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& raidNode)
    : KVAIGoal(faction, parent), m_raidNode(raidNode) {
    if (KVRaidNode* node = GetRaidNode()) {
        node->SetRaidGoal(m_self);
        m_nodePOI = AddObjectPOI(m_raidNode, false);
    }
}

// Sets no node and no force; the reading branch of VisitSavedFields can supply both. The state is
// not among the fields visited there, so starting in kPatrol lets a goal with a force carry on,
// while one without a force goes to kDone on its first update.
KVAIGoalSeaPatrol::KVAIGoalSeaPatrol(KVEntityFaction* faction, const GoalRef& parent) : KVAIGoal(faction, parent) {
    m_state = kPatrol;
}

KVAIGoalSeaPatrol::~KVAIGoalSeaPatrol() {
    kvaigoals::ReleaseTaskForce(m_taskForce, this);
    if (m_combatGoal.IsValid() && m_combatGoal.Get()) m_combatGoal->Cancel();
    // The node is released only if it still names this goal, so a different goal that has since
    // claimed it keeps its claim.
    if (KVRaidNode* node = GetRaidNode(); node && node->GetRaidGoal().IsValid() && node->GetRaidGoal().Get() == this)
        node->SetRaidGoal(GoalRef());
    m_threatPOIs.clear();
    m_combatGoal.Reset();
}

float KVAIGoalSeaPatrol::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

bool KVAIGoalSeaPatrol::ForceLive() const { return m_taskForce.IsValid() && m_taskForce.Get(); }

// A missing force counts as empty, so callers need no separate ForceLive test. A live force is
// empty only when both its land and its water lists are.
bool KVAIGoalSeaPatrol::ForceEmpty() const {
    return !ForceLive() || (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() &&
                            m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty());
}

KVAIGoal::PlanRef KVAIGoalSeaPatrol::CurrentPlan() const { return kvaigoals::FirstLivePlan(m_implementedPlans); }

// Returns null both when the reference is dead and when the object is of another class, so one
// null test covers both cases for callers.
KVRaidNode* KVAIGoalSeaPatrol::GetRaidNode() const {
    return IsLiveSP(m_raidNode) ? dynamic_cast<KVRaidNode*>(m_raidNode.Get()) : nullptr;
}

// Falls smoothly from nearly 1 at nearDistance to nearly 0 at farDistance. With 8 and 16, d = 8
// gives 1 / (1 + e^-5), about 0.993; d = 12 gives exactly 0.5; d = 16 gives about 0.007. The two
// distances must differ, or the division is by zero.
float KVAIGoalSeaPatrol::LogisticCurve(float nearDistance, float farDistance, float d) {
    return 1.0f / (1.0f + std::exp(10.0f * (d - nearDistance) / (farDistance - nearDistance) - 5.0f));
}

const float* KVAIGoalSeaPatrol::GetConstants() const { return AI().constants.Constants(kGoalSeaPatrol); }
const float* KVAIGoalSeaPatrol::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalSeaPatrol); }

void KVAIGoalSeaPatrol::LoadConstants(KVAIConstants& tables, RV3ConfigNode& node) {
    LoadBrigadeThreatTable(node, tables.ThreatTable(kGoalSeaPatrol));
    float* table = tables.Constants(kGoalSeaPatrol);
    LoadSharedConstants(node, table, kTableLengthSP);
    for (std::size_t k = 0; k < std::size(kOwnKeysSP); ++k) {
        // The goal's own values follow the shared block. Each entry is zeroed first, so a key
        // absent from the node leaves 0 and not a value from an earlier load.
        float* entry = table + KVAIConstants::kSharedCount + k;
        *entry = 0.0f;
        // Rewinding before each lookup keeps a search from starting where the previous one ended.
        node.Rewind();
        if (node.FindChild(kOwnKeysSP[k])) node.GetChildFloats(entry, 1);
    }
}

// --- Goal operations ---

bool KVAIGoalSeaPatrol::AddBrigade(KVBrigade* brigade, int role) {
    // The force is made on demand, at the node's point or at (0, 0) when there is none. A null
    // brigade still creates the force and simply adds nothing to it.
    if (!ForceLive()) {
        const RV3Vector at = IsLiveSP(m_nodePOI) ? m_nodePOI->position : RV3Vector(0.0f, 0.0f);
        m_taskForce = m_faction->MakeTaskForce(L"", at.x, at.y);
        if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Sea patrol goal")) return true;
    }
    if (brigade) m_taskForce->AddBrigade(brigade, role);
    return true;
}

bool KVAIGoalSeaPatrol::IsValidTarget(KVCmdObject* object) {
    if (!object || !ForceLive()) return false;
    // Brigades are settled here and never reach the kind tests below. One of the patrol's own, one
    // inside a container and a dummy are all refused.
    if (auto* brigade = dynamic_cast<KVBrigade*>(object))
        return !m_taskForce->ContainsBrigade(brigade->GetID()) &&
               !(brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) && !brigade->IsDummy();
    // A fort counts only once fully built; an unknown build stage is read as 0 and refused.
    if (object->IsKindOf(KVWorldObject::kTypeFort)) return object->GetBuiltStage().value_or(0.0f) >= 1.0f;
    if (object->IsKindOf(KVWorldObject::kTypeMine)) return false;
    if (object->IsKindOf(KVWorldObject::kTypeShrine) || object->IsKindOf(KVWorldObject::kTypeFarm)) return true;
    // Of the remaining buildings only outposts pass. The fort, shrine and farm tests stand above
    // this one so that an object that is also of the building kind is not refused here.
    if (object->IsKindOf(KVWorldObject::kTypeBuilding)) return object->IsKindOf(KVWorldObject::kTypeOutpost);
    return true;
}

bool KVAIGoalSeaPatrol::KeepPOI(const POIRef& poi) {
    if (!IsLiveSP(poi)) return false;
    // A point without an object has nothing to measure or look up, so it lives only as long as
    // something uses it.
    if (!poi->HasObject()) return poi->useCount > 0;
    // The node's point is kept before any distance is measured, so a force that has sailed far off
    // does not lose its own patrol node.
    if (IsLiveSP(m_nodePOI) && m_nodePOI->id == poi->id) return true;
    if (!ForceLive()) return true;
    KVCmdObject& object = *poi->object;
    // This must precede the container test: an own brigade that is being carried stays known,
    // while a foreign one in a container is dropped.
    if (m_taskForce->ContainsBrigade(object.GetID())) return true;
    if (object.GetContainer().IsValid() && object.GetContainer().Get()) return false;
    return !(m_taskForce->GetNearestDistanceSq(poi->position, KVFactionTaskForce::kBoth) > kKeepDistanceSquaredSP);
}

bool KVAIGoalSeaPatrol::IsOwnAgent(const POIRef& poi) const {
    return ForceLive() && IsLiveSP(poi) && poi->HasObject() && m_taskForce->ContainsBrigade(poi->object->GetID());
}

// --- The update ---

int KVAIGoalSeaPatrol::Update(float) {
    UpdateReinforcements();
    // A force now run by a goal that is neither this one nor a child of it has been taken over, so
    // only the reference is dropped. A child goal, such as a combat goal, may hold the force
    // without the patrol losing it.
    if (ForceLive() && !(m_taskForce->GetGoal().IsValid() && m_taskForce->GetGoal().Get() &&
                         m_taskForce->GetGoal()->IsSameOrChildOf(m_id)))
        m_taskForce.Reset();
    // Losing the force cuts short every state but kIdle and kDone. A force lost during kPreview
    // goes to kPatrol here, Patrol sets kDone in the same update, and the next update sets
    // m_finished. It also means the evaluating and choosing states run only with a force that has
    // brigades.
    if (ForceEmpty() && m_state != kIdle && m_state != kDone) m_state = kPatrol;
    // The node's last raid time is refreshed on every update while patrolling, and stops moving
    // once the mode is kRetreat.
    if (ForceLive() && m_mode == kPatrolMode)
        if (KVRaidNode* node = GetRaidNode()) node->SetLastRaid(Now());
    // One state runs per update. A full pass goes kStart, kEvaluate, kPreview, kChoose, kPatrol;
    // the shorter recheck of a running plan goes kPatrol, kRepreview, kRescore and back to
    // kPatrol, or to kStart when a full pass is due. The two preview states repeat until
    // RankPendingPlans returns zero.
    switch (m_state) {
    case kStart:
        ClearPlan();
        if (ForceLive()) {
            m_taskForce->GetFront(KVFactionTaskForce::kLand).Reset();
            m_taskForce->GetFront(KVFactionTaskForce::kWater).Reset();
            DropUnkeptPOIs();
        }
        RefreshPOIPositions();
        m_state = kEvaluate;
        break;
    case kEvaluate:
        Evaluate();
        break;
    case kPreview:
        if (!RankPendingPlans()) m_state = kChoose;
        break;
    case kChoose:
        Choose();
        break;
    case kPatrol:
        Patrol();
        break;
    case kDone:
        m_finished = true;
        break;
    case kRepreview:
        if (!RankPendingPlans()) m_state = kRescore;
        break;
    case kRescore:
        Rescore();
        break;
    default:
        break;
    }
    return 1;
}

// The list is emptied in every case, but plans are deleted through the manager, so without one
// only the references go.
void KVAIGoalSeaPatrol::DeletePlans(std::list<PlanRef>& plans) {
    for (const PlanRef& plan : plans)
        if (plan.IsValid() && plan.Get() && m_planManager) m_planManager->DeletePlan(plan);
    plans.clear();
}

void KVAIGoalSeaPatrol::Evaluate() {
    EvaluateThreats();
    // Called even when m_engage is false, so an existing combat goal is also told that there is no
    // fight.
    if (ForceLive() || m_combatGoal.IsValid()) CreateCombatGoals(m_combatGoal, m_engage, m_taskForce, m_threatPOIs);
    // A fight replaces patrolling: the running plans are deleted and ranking is skipped. With no
    // current plan left, Patrol then waits out its idle or combat time before starting a new pass.
    if (m_engage) {
        DeletePlans(m_implementedPlans);
        m_state = kPatrol;
    } else {
        m_state = kPreview;
    }
}

void KVAIGoalSeaPatrol::Choose() {
    if (!kvaigoals::MayChoose(*this, m_state, kPatrol)) return;
    // Set before the early return below, so a pass that produced no plans still ends in kPatrol.
    m_state = kPatrol;
    if (m_scoredPlans.empty()) return;
    // The first entry is taken as the best, so m_scoredPlans must be ordered with the highest
    // score first. The reference is copied, which keeps it usable after the entry is erased below.
    const PlanRef best = m_scoredPlans.begin()->second;
    const float bestScore = best.IsValid() && best.Get() ? best->score : m_scoredPlans.begin()->first;
    bool implement = true;
    if (const PlanRef current = CurrentPlan(); current.IsValid()) {
        // A current plan worth exactly 0 is beaten by any plan: the ratio counts as exceeded.
        const bool exceeded = !(current->score != 0.0f) || bestScore / current->score > kKeepRatioSP;
        // A running plan is kept unless the new one is clearly better, which stops the patrol from
        // switching back and forth. With a current score of 10, a best of 11 gives 1.1 and keeps
        // it, while 13 gives 1.3 and replaces it. A negative score needs its own test because the
        // ratio turns negative: 5 / -10 is -0.5.
        if (current->score < 0.0f || exceeded) DeletePlans(m_implementedPlans);
        else implement = false;
    }
    if (implement && bestScore > 0.0f && best.IsValid() && best.Get() && ImplementPlan(best) == 1) {
        for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
            if (it->second.Get() == best.Get()) {
                m_scoredPlans.erase(it);
                break;
            }
    }
    // Both timers restart, so a newly chosen plan gets its full recheck interval. The return on an
    // empty list skips this and leaves the older times in place.
    m_lastEvalTime = m_lastReplanTime = Now();
}

void KVAIGoalSeaPatrol::Patrol() {
    const PlanRef current = CurrentPlan();
    if (ForceLive() && current.IsValid() && !current->GetSubPlans().Empty()) {
        KVAISubPlan& first = *current->GetSubPlans().Begin();
        const int side = first.waterRoute ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
        KVBrigade* front = first.GetFrontBrigade();
        // A resting front brigade gives the force's position on its side. If it is missing or on
        // the move, the first agent's object is used, and if that is gone too the position stays
        // as it was.
        if (front && !front->IsMoving()) {
            m_taskForce->SetPosition(side, front->GetPosition());
        } else if (!first.agents.empty() && IsLiveSP(first.agents.front()) && first.agents.front()->HasObject()) {
            m_taskForce->SetPosition(side, first.agents.front()->object->GetPosition());
        }
    }
    if (ForceEmpty()) {
        m_state = kDone;
        return;
    }
    // A retreat ends when the whole force, land and water, is inside one container.
    if (m_mode == kRetreat && m_taskForce->AreAllInOneContainer(nullptr, KVFactionTaskForce::kBoth)) {
        m_state = kDone;
        return;
    }
    const float now = Now();
    if (current.IsValid()) {
        // With a plan running, only a recheck happens here. After a last replan on day 10.0, day
        // 10.25 is still too early and day 10.3 triggers it.
        if (now - m_lastReplanTime > kRecheckDaysSP) {
            RefreshPOIPositions();
            EvaluateThreats();
            // Old candidates have to go before the running plans are queued again, because Rescore
            // turns every positive entry of m_scoredPlans into an implemented plan.
            ClearCandidatePlans();
            for (const PlanRef& plan : m_implementedPlans)
                if (plan.IsValid() && plan.Get() && m_planManager) m_planManager->RequeuePlan(plan);
            m_state = kRepreview;
            m_lastReplanTime = now;
        }
        return;
    }
    // Without a plan a new pass starts after 0.3 days, or after a full day while a combat goal is
    // alive.
    const float wait = m_combatGoal.IsValid() && m_combatGoal.Get() ? kCombatWaitSP : kIdleWaitSP;
    if (now - m_lastEvalTime > wait) {
        m_state = kStart;
        m_lastEvalTime = now;
    }
}

void KVAIGoalSeaPatrol::Rescore() {
    for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end();) {
        const PlanRef& plan = it->second;
        if (!plan.IsValid() || !plan.Get()) {
            // A dead reference is erased without a halt, as there is no plan left to stop.
            it = m_scoredPlans.erase(it);
        } else if (!(plan->score > 0.0f)) {
            // Halting comes before the erase because plan refers into the entry being removed. The
            // negated test also catches a score that is not a number.
            HaltPlan(plan.Get());
            it = m_scoredPlans.erase(it);
        } else {
            ++it;
        }
    }
    // The implemented list is rebuilt from the survivors, so a running plan that did not come back
    // from ranking drops out of it.
    m_implementedPlans.clear();
    for (const auto& [score, plan] : m_scoredPlans) m_implementedPlans.push_back(plan);
    m_scoredPlans.clear();
    const float now = Now();
    // A full pass needs both conditions: more than two days since the last one and a change among
    // the points since then. At 2.5 days without a change the patrol carries on with its plans.
    if (now - m_lastEvalTime > kReplanDaysSP && HasPOIChangesSince(m_lastEvalTime)) {
        m_state = kStart;
        m_lastEvalTime = now;
    } else {
        m_state = kPatrol;
    }
}

// --- The threat ---

void KVAIGoalSeaPatrol::EvaluateThreats() {
    // Without a force the earlier m_engage and threat list are left untouched.
    if (!ForceLive()) return;
    KVFactionTaskForce& force = *m_taskForce;
    KVWorldContext* world = GetWorld();
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    const float supplyDays = force.GetLandSupplyDays(255);
    const bool weak = force.IsAnyBrigadeAboveFirstLevel(KVFactionTaskForce::kBoth, 0.2f);
    // Weak implies damaged. Damaged alone gets past the low-threat return below, while weak also
    // sets m_engage at once and skips the retreat test.
    const bool damaged = weak || force.IsAnyBrigadeOutsideRange(KVFactionTaskForce::kBoth, 0.2f);
    const bool noneHealthy = !force.MoraleTest(0.5f, false);
    const float own = table ? force.GetThreat(table, KVFactionTaskForce::kLand) : 0.0f;
    m_threatPOIs.clear();
    m_engage = weak;
    float sumThreat = 0.0f, sumNear = 0.0f;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (!it->HasObject()) continue;
        const KVBrigade* brigade = it->GetBrigade();
        if (!brigade || brigade->GetFactionIndex() == m_faction->GetIndex() || !brigade->IsCombatant()) continue;
        const Captive captive = brigade->GetCaptiveState();
        if (captive == Captive::Routing || captive == Captive::Surrendered || captive == Captive::Slave) continue;
        if (!(std::max(brigade->GetMorale(), 0.0f) > 0.1f)) continue;
        if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) continue;
        if (!HostileSP(world, brigade->GetFactionIndex(), m_faction->GetIndex())) continue;
        const float t = table ? brigade->GetThreatFromTable(false, table) : 0.0f;
        // The root is taken because the force reports a squared distance, while the reach and the
        // curve work in plain distance.
        const float d = std::sqrt(force.GetNearestDistanceSq(brigade->GetPosition(), KVFactionTaskForce::kBoth));
        if (!(d < kThreatReachSP)) continue;
        // Two sums are kept: the full threat decides on retreat, and the one weighted by distance
        // decides whether the enemy matters yet. A threat of 100 at distance 12 adds 100 to the
        // first and 50 to the second.
        sumThreat += t;
        sumNear += t * LogisticCurve(kThreatMidSP, kThreatReachSP, d);
        m_threatPOIs.push_back(POIRef(it));
    }
    // The node keeps the highest threat seen: with 80 stored, a new sum of 50 leaves 80.
    if (KVRaidNode* node = GetRaidNode()) node->SetLastThreat(std::max(node->GetLastThreat(), sumThreat));
    // The floor of 1 keeps a force with no land threat from dividing by zero. With own at 100, a
    // brigade of 120 at distance 12 weighs 60, and 0.6 passes the 0.25 limit; its full ratio of
    // 1.2 is below 4, so if supply and morale hold, the patrol engages.
    if (!(sumNear / std::max(own, 1.0f) > 0.25f) && !damaged) return;
    if (!weak) {
        if (supplyDays < 2.0f || noneHealthy || sumThreat / std::max(own, 1.0f) > 4.0f) {
            // Retreat leaves m_engage false, since this branch is reached only when the force is
            // not weak.
            m_mode = kRetreat;
            return;
        }
    }
    if (!m_threatPOIs.empty()) m_engage = true;
}

// --- Scoring ---

int32_t KVAIGoalSeaPatrol::ScorePlan(KVAIPlan* plan) {
    if (!plan) return 2;
    const KVAIPlan::GoalRef& owner = plan->GetGoal();
    auto* goal = owner.IsValid() && owner.Get() && owner->GetGoalType() == kGoalSeaPatrol
                     ? dynamic_cast<KVAIGoalSeaPatrol*>(owner.Get())
                     : nullptr;
    // A plan whose owner is gone or is not a sea patrol cannot be judged, so it is given the
    // rejecting score.
    if (!goal) {
        plan->score = kRejectedSP;
        return 2;
    }
    if (!goal->ForceLive()) return 2;
    const bool debugged = goal && goal->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));
    KVWorldContext* world = goal->GetWorld();
    plan->score = 0.0f;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        if (!IsLiveSP(step.target) || !IsLiveSP(step.front)) {
            // A step whose target or front point has vanished rejects the whole plan, whatever the
            // earlier steps gave.
            plan->score = kRejectedSP;
            return 2;
        }
        KVPOIRoute* route = world ? step.front->FindRoute(step.target, step.waterRoute) : nullptr;
        if (!route) return 2;
        // Any answer but 1 is handed to the caller unchanged and ends the scoring at this step; 1
        // is returned only when every step has come through.
        if (const int answer = route->CalcMovePath(*world, step.spacing); answer != 1) return answer;
        if (goal->m_engage) return 2;
        if (debugged) plat::DebugOutput(FormatString("\t=%.2f\n", static_cast<double>(plan->score)));
    }
    return 1;
}

// --- The defense manager ---

void KVAIGoalSeaPatrol::LinkToDefenseManager() {
    KVAIGoalDefenseManager& manager = DefenseManagerToLink();
    const KVRaidNode* node = GetRaidNode();
    if (!node) return;
    const POIRef poi = manager.FindPOI(node->GetID());
    // The goal enters the pool only if the manager knows the node's point and yields its target
    // record. On loading, the node must therefore be set before this is called.
    if (!IsLiveSP(poi) || !poi->HasObject() || !TakeTargetRecord(manager, poi, "sea patrol")) return;
    // The managers drop it from the pool at their next pass: a sea patrol is no active offense.
    AI().Pools().AddGoal(KVAIGoalDefenseManager::kPoolPlayer, m_self);
}

// --- Saved form ---

void KVAIGoalSeaPatrol::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    const_cast<KVAIGoalSeaPatrol&>(*this).VisitSavedFields(fields, nullptr);
}

void KVAIGoalSeaPatrol::LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    KVSavedFields fields(element);
    VisitSavedFields(fields, &lookups);
}

void KVAIGoalSeaPatrol::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups) {
    // The mode passes through a local of the enum type and is stored back in both directions; when
    // writing, that puts the same value back.
    AIMode mode = static_cast<AIMode>(m_mode);
    fields.Field(L"mode", mode, kPatrolMode);
    m_mode = mode;
    uint32_t nodeId = IsLiveSP(m_nodePOI) ? m_nodePOI->id : 0u;
    fields.Always(L"nodeid", nodeId, 0u);
    if (fields.Reading()) {
        // The node is saved as the id of its point, so the goal's points must be loaded before
        // these fields.
        m_nodePOI = FindPOIById(nodeId);
        m_raidNode = IsLiveSP(m_nodePOI) && m_nodePOI->HasObject() ? m_nodePOI->object : CmdObjectRef();
        KVRaidNode* node = GetRaidNode();
        if (!node) {
            m_raidNode.Reset();
            RV3_THROW(RV3Exception, "Sea patrol node not found.", "KVAIGoalSeaPatrol");
        }
        // Finding this goal already on the node is accepted; only another live goal is a conflict.
        // The reference is dropped before the throw, so the goal does not hold a node it failed to
        // claim.
        if (node->GetRaidGoal().IsValid() && node->GetRaidGoal().Get() && node->GetRaidGoal().Get() != this) {
            m_raidNode.Reset();
            RV3_THROW(RV3Exception, FormatString("Sea patrol node (%u) already has a raid goal.", node->GetID()),
                      "KVAIGoalSeaPatrol");
        }
        node->SetRaidGoal(m_self);
    }
    uint32_t forceId = ForceLive() ? m_taskForce->GetId() : 0u;
    fields.Always(L"taskforceid", forceId, 0u);
    // Writing ends here, as everything below restores links that only a load needs.
    if (fields.Writing()) {
        KVAIGoalCombat::SaveChild(m_combatGoal, fields.Written(), L"combatgoal");
        return;
    }
    // An id of 0 stands for no force and is not looked up.
    m_taskForce = forceId != 0 ? m_faction->FindTaskForceById(forceId) : TaskForceRef();
    // Update drops a force whose goal is neither this one nor its child, so the force is put back
    // under this goal before the first update.
    if (ForceLive()) kvaigoals::RunTaskForce(m_taskForce, m_self, "Sea patrol goal");
    LinkToDefenseManager();
    KVAIGoalCombat::LoadChild(*this, fields.Element(), L"combatgoal", *lookups, m_combatGoal);
}

// --- Debug output ---

std::string KVAIGoalSeaPatrol::GetDebugText() const {
    std::string text = FormatString("%d - Sea Patrol\n", m_id);
    if (const KVRaidNode* node = GetRaidNode()) text += FormatString("Target: %u\n", node->GetID());
    text += "Enemies: ";
    for (const POIRef& poi : m_threatPOIs)
        if (IsLiveSP(poi)) text += FormatString("%u, ", poi->id);
    return text + "\n";
}

// Pointers and counts are passed on by reference, so the caller sees whatever the raid goal's
// drawing changes in them. Without a node or a world they stay as they were.
void KVAIGoalSeaPatrol::DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                  uint32_t& segmentCount, KVDebugRoom room) {
    const KVRaidNode* node = GetRaidNode();
    const KVWorldContext* world = GetWorld();
    if (node && world)
        KVAIGoalRaid::DrawNodeDebug(*node, node->GetLandingPoint(), *world, labels, labelCount, lines, segmentCount, room);
}
