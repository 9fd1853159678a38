// The hold-ground goal: construction, the state machine and the goal operations it overrides.
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// Passed to UpdateRegions while the state is kRegions.
constexpr float kRegionRadiusHG = 25.0f;
// Squared distances: the leader moving this far from where the regions were grown grows them
// again; a brigade farther than this from every member is no longer worth watching.
constexpr float kRegionMoveSquaredHG = 10.0f;
constexpr float kKeepDistanceSquaredHG = 1000.0f;
constexpr float kIdleReplanDaysHG = 0.3f, kRecheckDaysHG = 0.25f;
constexpr float kReplanChangedDaysHG = 1.5f, kReplanQuietDaysHG = 3.0f;
// A new plan replaces a living one only when its score is more than this many times the running
// score.
constexpr float kKeepRatioHG = 1.2f;

bool IsLiveHG(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }

}  // namespace

// The faction is checked together with the task force in the base initialiser, before a member of
// this class is set.
KVAIGoalHoldGround::KVAIGoalHoldGround(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce)
    : KVAIGoal(kvaigoals::CheckedFaction(faction, taskForce, "Hold ground goal needs a valid task force.",
                                         "KVAIGoalHoldGround"),
               parent),
      m_taskForce(taskForce) {
    // A task force that cannot be taken leaves the goal finished from the start, with no rebel
    // check and no log line.
    if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Hold ground goal")) {
        m_state = kDone;
        m_finished = true;
        return;
    }
    // Looks at land brigades once, at construction. Neither UpdateGroup nor AssessSituation sets
    // the flag again, so a brigade that joins later does not change it there.
    for (const auto& brigade : m_taskForce->GetBrigades(KVFactionTaskForce::kLand))
        if (brigade.IsValid() && brigade.Get() && brigade->GetCaptiveState() == Captive::Rebel) m_hasRebel = true;
    // One line per goal made, so that a run's log tells which task forces the computer took up.
    plat::DebugOutput(FormatString("Goal: %d - Holdground takes task force %u of faction %d\n", m_id,
                                   m_taskForce->GetId(), m_faction->GetIndex()));
}

KVAIGoalHoldGround::~KVAIGoalHoldGround() {
    // The task force is released while m_taskForce still refers to it, and the combat goal is
    // cancelled before its reference is cleared. Resetting the members first would leave nothing
    // to act on.
    kvaigoals::ReleaseTaskForce(m_taskForce, this);
    if (m_combatGoal.IsValid() && m_combatGoal.Get()) m_combatGoal->Cancel();
    m_nearbyEnemies.clear();
    m_leader.Reset();
    m_combatGoal.Reset();
    m_taskForce.Reset();
}

float KVAIGoalHoldGround::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

int32_t KVAIGoalHoldGround::Phase() const {
    const KVWorldContext* world = GetWorld();
    return world ? static_cast<int32_t>(world->Rules().GetGamePhase()) : 0;
}

KVBrigade* KVAIGoalHoldGround::LeaderBrigade() const { return IsLiveHG(m_leader) ? m_leader->GetBrigade() : nullptr; }

KVAIGoal::PlanRef KVAIGoalHoldGround::RunningPlan() const {
    return kvaigoals::FirstLivePlan(m_implementedPlans);
}

// m_water is 0 or 1 and follows UpdateGroup, so the medium that gets an answer changes when the
// task force gains its first ship or has lost its last.
KVAIGoal::TaskForceRef KVAIGoalHoldGround::GetTaskForce(int medium) {
    return medium == m_water ? m_taskForce : TaskForceRef();
}

const float* KVAIGoalHoldGround::GetConstants() const { return AI().constants.Constants(kGoalHoldGround); }

const float* KVAIGoalHoldGround::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalHoldGround); }

// A null taker fails the cast as well and so gets true.
bool KVAIGoalHoldGround::AllowsTransferTo(const KVAIGoal* taker) const {
    const auto* other = dynamic_cast<const KVAIGoalHoldGround*>(taker);
    if (!other) return true;
    return other->m_water == m_water && other->m_hasRebel == m_hasRebel;
}

// A dead task force is refused before anything changes. The running plan was made for the old
// members, so it goes; the next UpdateGroup puts the newcomer under the leader.
bool KVAIGoalHoldGround::AddBrigade(KVBrigade* brigade, int role) {
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) return false;
    m_taskForce->AddBrigade(brigade, role);
    ReleaseActivePlans();
    return true;
}

// Brigades are judged wholly inside the first branch: members, brigades inside something, dummies
// and the faction's own caravans are refused. Whether the target is hostile is not tested here.
bool KVAIGoalHoldGround::IsValidTarget(KVCmdObject* object) {
    if (!object || !m_taskForce.IsValid() || !m_taskForce.Get()) return false;
    if (auto* brigade = dynamic_cast<KVBrigade*>(object)) {
        if (m_taskForce->ContainsBrigade(brigade->GetID())) return false;
        if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) return false;
        if (brigade->IsDummy()) return false;
        return !(brigade->IsCaravan() && brigade->GetOwnFactionIndex() == m_faction->GetIndex());
    }
    return object->IsKindOf(KVWorldObject::kTypeCity) || object->IsKindOf(KVWorldObject::kTypeFort) ||
           object->IsKindOf(KVWorldObject::kTypeFarm);
}

// The order of tests matters. Members and the leader are accepted before the container test, so a
// member inside a transport keeps its point while a stranger inside something loses it.
bool KVAIGoalHoldGround::KeepPOI(const POIRef& poi) {
    if (!IsLiveHG(poi)) return false;
    // A point without an object has nothing to measure, so its use count alone decides.
    if (!poi->HasObject()) return poi->useCount > 0;
    KVCmdObject& object = *poi->object;
    const bool forceLive = m_taskForce.IsValid() && m_taskForce.Get();
    if (forceLive && m_taskForce->ContainsBrigade(object.GetID())) return true;
    // The leader needs its own test because UpdateGroup hands a dummy leader to the faction
    // without adding it to the task force.
    if (IsLiveHG(m_leader) && m_leader->id == poi->id) return true;
    if (object.GetContainer().IsValid() && object.GetContainer().Get()) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(&object);
    // Objects that are not brigades, such as buildings, are kept at whatever distance.
    if (!brigade) return true;
    if (brigade->IsCaravan() && brigade->GetOwnFactionIndex() == m_faction->GetIndex()) return false;
    if (!forceLive) return true;
    RV3Vector at;
    brigade->GetGroupPosition(at);
    // A brigade 30 units from the nearest member (900 squared) is kept, and one 32 units away
    // (1024) is dropped.
    return !(m_taskForce->GetNearestDistanceSq(at, KVFactionTaskForce::kBoth) > kKeepDistanceSquaredHG);
}

std::string KVAIGoalHoldGround::GetDebugText() const {
    return FormatString("Goal: %d - Holdground\n", m_id) +
           FormatString("Threat: %.2f, %.2f\n", m_enemyThreat, m_ownStrength);
}

// Upkeep comes first and then one state's step, so a full re-plan from kReset to kChoose takes
// several calls. The seconds argument is not used.
int KVAIGoalHoldGround::Update(float) {
    UpdateReinforcements();
    const bool forceLive = m_taskForce.IsValid() && m_taskForce.Get();
    // The goal ends when the task force is dead, has no brigades on either medium, or is run by a
    // goal that is neither this one nor a child of it. A child may therefore run the force without
    // ending this goal. kDone set here reaches the switch below in the same call.
    if (!forceLive || (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() &&
                       m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty()) ||
        !m_taskForce->GetGoal().IsValid() || !m_taskForce->GetGoal().Get() ||
        !m_taskForce->GetGoal()->IsSameOrChildOf(m_id))
        m_state = kDone;

    // A changed group makes the running plan stale, so it is released. States in the middle of
    // planning or re-checking go back to kReset; kWatch and kRegions carry on, since Watch starts
    // a new plan itself once it finds none running.
    if (m_state != kDone && UpdateGroup()) {
        ReleaseActivePlans();
        if (IsLiveHG(m_leader) && m_leader->HasObject()) {
            if (m_state != kReset && m_state != kWatch && m_state != kRegions) m_state = kReset;
        } else {
            m_state = kDone;
        }
    }
    // In kFight UpdateGroup empties the leader, so these checks would raise on every fighting turn
    // without the mode test.
    if (m_state != kDone && m_mode != kFight) {
        if (!IsLiveHG(m_leader))
            RV3_THROW(RV3Exception, "Hold ground ai cannot have an invalid leader.", "KVAIGoalHoldGround");
        if (!m_leader->HasObject())
            RV3_THROW(RV3Exception, "Hold ground ai cannot have an invalid leader object.", "KVAIGoalHoldGround");
        // The point is refreshed before its position is copied to the task force, because
        // AssessSituation measures its distances from that position.
        m_leader->RefreshFromObject();
        m_taskForce->SetPosition(m_leader->IsWaterBrigade() ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand,
                                 m_leader->position);
    }

    switch (m_state) {
    case kReset:
        ClearPlan();
        DropUnkeptPOIs();
        m_state = kPlan;
        break;
    case kPlan:
        // Positions must be fresh before the assessment, and the assessment must pick the mode
        // before combat goals are made from it.
        RefreshPOIPositions();
        AssessSituation();
        CreateCombatGoals(m_combatGoal, m_mode == kFight, m_taskForce, m_nearbyEnemies);
        if (m_mode != kFight) {
            // The assessment may just have left kFight, where the leader was emptied, so the group
            // gets a leader again before plans are made for it. If there is still none, planning
            // waits in kWatch.
            UpdateGroup();
            if (!IsLiveHG(m_leader) || !m_leader->HasObject()) {
                m_state = kWatch;
                break;
            }
        }
        if (m_taskForce.IsValid() && m_taskForce.Get()) m_taskForce->GetFront(m_water) = m_leader;
        MakePlans();
        m_state = kWaitForScores;
        break;
    case kWaitForScores:
        // Stays in this state for as long as RankPendingPlans returns true.
        if (!RankPendingPlans()) m_state = kChoose;
        break;
    case kChoose:
        Choose();
        break;
    case kWatch:
        Watch();
        break;
    case kDone:
        m_finished = true;
        break;
    case kRecheck:
        Recheck();
        break;
    case kRegions:
        // Growing is spread over turns: the state stays until no region is pending.
        UpdateRegions(kRegionRadiusHG);
        if (m_pendingRegions.empty()) m_state = kWatch;
        break;
    default:
        break;
    }
    return 1;
}

void KVAIGoalHoldGround::MakePlans() {
    switch (m_mode) {
    case kJoin:
        MakeJoinPlans();
        break;
    case kWithdraw:
        MakeFacingPlan();
        MakeRetreatPlan();
        MakeExitPlans();
        MakeShelterPlans();
        break;
    // No plans are made in this mode; the update has already passed the enemies near by to
    // CreateCombatGoals.
    case kFight:
        break;
    default: {
        MakeCampPlan();
        MakeShelterPlans();
        MakeFacingPlan();
        if (!m_taskForce.IsValid() || !m_taskForce.Get()) break;
        uint32_t flags = 0;
        // Each flag is added at most once, so the sum is the same as combining the bits.
        if (!m_taskForce->HasLandFighterNotShipOrCatapult()) flags += kNoLandFighters;
        if (!m_taskForce->AreAllLandMelee()) flags += kNotAllLandMelee;
        if (m_water == 1) flags += kPlanWater;
        std::vector<POIRef> targets;
        // The points are copied first so that no iterator into m_pois is held while plans are
        // made, and each one is tested again before use.
        for (auto it = m_pois.Begin(); it.IsValid(); ++it) targets.push_back(POIRef(it));
        for (const POIRef& poi : targets)
            if (IsLiveHG(poi)) MakeNonCombatPlan(m_taskForce, poi, flags, &KVAIGoalHoldGround::ScorePlan);
        break;
    }
    }
}

// Compares the best scored plan with the running one and starts it if it is clearly better. The
// state becomes kWatch before the tests, so the early returns after it all end in watching.
void KVAIGoalHoldGround::Choose() {
    if (!kvaigoals::MayChoose(*this, m_state, kWatch)) return;
    m_state = kWatch;
    if (m_scoredPlans.empty()) return;
    const auto best = m_scoredPlans.begin();
    const PlanRef plan = best->second;
    const float bestScore = plan.IsValid() && plan.Get() ? plan->score : best->first;
    if (const PlanRef running = RunningPlan(); running.IsValid()) {
        // With a running score of 10, a best of 11 keeps the running plan and a best of 13
        // replaces it. A negative running score fails the first test, so that plan is released
        // even when the best is no better.
        if (running->score >= 0.0f && bestScore / running->score <= kKeepRatioHG) return;
        ReleaseActivePlans();
    }
    if (bestScore < 0.0f || !plan.IsValid() || !plan.Get()) return;
    if (ImplementPlan(plan) == 1) {
        // The plan is looked up again by pointer instead of reusing the earlier iterator, so this
        // does not depend on ImplementPlan leaving the container as it was.
        for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
            if (it->second.Get() == plan.Get()) {
                m_scoredPlans.erase(it);
                break;
            }
        // Both clocks start together, so the first re-check of the new plan comes a quarter of a
        // day later.
        m_lastPlanDay = m_lastCheckDay = Now();
    }
}

// The tests run in order of weight: end the goal, regrow the regions, look for a plan when idle,
// then re-check the running plan.
void KVAIGoalHoldGround::Watch() {
    if (m_implementedPlans.size() > 1)
        RV3_THROW(RV3Exception, "There should not be more than one active Defend plan for any unit.",
                  "KVAIGoalHoldGround");
    if (m_taskForce.IsValid() && m_taskForce.Get() &&
        m_taskForce->AreAllInOneContainer(nullptr, KVFactionTaskForce::kBoth)) {
        m_state = kDone;
        return;
    }
    // m_regionCentre starts at the origin, so a new goal whose leader stands farther off than the
    // limit grows its regions before it first plans.
    if (IsLiveHG(m_leader) && m_leader->position.DistanceSquared(m_regionCentre) > kRegionMoveSquaredHG) {
        ClearRegionLinks();
        m_leader->SeedRegions(*this);
        m_regionCentre = m_leader->position;
        m_state = kRegions;
        return;
    }
    const float now = Now();
    const PlanRef running = RunningPlan();
    if (!running.IsValid()) {
        // The day is stamped even though no plan exists yet, so a re-plan that yields nothing is
        // tried again after another 0.3 days and not at once.
        if (now - m_lastPlanDay > kIdleReplanDaysHG) {
            m_lastPlanDay = now;
            m_state = kReset;
        }
        return;
    }
    if (now - m_lastCheckDay > kRecheckDaysHG) {
        RefreshPOIPositions();
        AssessSituation();
        // The old score is cleared so that Recheck works out a new one from the positions and the
        // assessment just refreshed. The assessment may also have changed the mode.
        running->ResetScore();
        m_lastCheckDay = now;
        m_state = kRecheck;
    }
}

void KVAIGoalHoldGround::Recheck() {
    // The state stays kRecheck until the running plan has been scored again, which may take
    // several turns.
    if (!kvaigoals::RescoreRunningPlan(*this, RunningPlan())) return;
    const float now = Now();
    // For a plan taken on day 10, a re-check on day 11.6 starts a re-plan if points have changed
    // since, but without changes it waits until after day 13.
    const float window = HasPOIChangesSince(m_lastPlanDay) ? kReplanChangedDaysHG : kReplanQuietDaysHG;
    if (now - m_lastPlanDay > window) {
        m_lastPlanDay = now;
        m_state = kReset;
    } else {
        m_state = kWatch;
    }
}
