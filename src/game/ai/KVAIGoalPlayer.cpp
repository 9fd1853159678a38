// The player's goal: one brigade of the player's faction kept in view of the AI's planning.
#include "game/ai/KVAIGoalPlayer.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using POIRef = KVAIGoal::POIRef;

constexpr float kFarPG = 8999999488.0f;
constexpr float kNearRangePG = 20.0f, kPressedWithinPG = 0.05f;
// Constants with Squared in their name are compared with squared distances: 25 stands for a move
// of 5 units, and 1000 further down for about 31.6 units. The radius is a plain distance.
constexpr float kRegionRadiusPG = 25.0f, kRegionMoveSquaredPG = 25.0f;
constexpr float kKeepDistanceSquaredPG = 1000.0f;
constexpr float kRestartDaysPG = 0.3f, kAssessDaysPG = 0.25f;
constexpr float kReplanChangedDaysPG = 1.5f, kReplanQuietDaysPG = 3.0f;
constexpr float kKeepRatioPG = 1.2f;

bool IsLivePG(const POIRef& poi) { return poi.IsValid() && poi.Get(); }

// Adapter that lets the path evaluation call back into the goal. The context must be the
// KVAISubPlan being scored, which is what ScorePlan passes.
float InfluencePG(KVAIGoal* goal, void* context, const RV3Vector& point, const RV3Vector& direction, const POIRef& poi,
                uintptr_t userValue) {
    return goal->GetPOIInfluence(static_cast<const KVAISubPlan*>(context), point, direction, poi, userValue);
}

}  // namespace

// The faction is checked inside the initializer because the base class needs it before this
// class's own members exist. A task force that cannot be run leaves the goal finished from the
// start rather than throwing here.
KVAIGoalPlayer::KVAIGoalPlayer(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce)
    : KVAIGoal(kvaigoals::CheckedFaction(faction, taskForce, "Player goal needs a valid task force.",
                                         "KVAIGoalPlayer"),
               parent),
      m_taskForce(taskForce) {
    if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Player goal")) {
        m_state = kFinished;
        m_finished = true;
        return;
    }
}

KVAIGoalPlayer::~KVAIGoalPlayer() {
    // The task force has to be released while m_taskForce still refers to it, so this comes before
    // the resets.
    kvaigoals::ReleaseTaskForce(m_taskForce, this);
    m_enemies.clear();
    m_brigade.Reset();
    m_taskForce.Reset();
}

// Without a world the day is 0.
float KVAIGoalPlayer::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

const float* KVAIGoalPlayer::GetConstants() const { return AI().constants.Constants(kGoalPlayer); }

const float* KVAIGoalPlayer::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalPlayer); }

KVAIGoal::PlanRef KVAIGoalPlayer::ActivePlan() const {
    return kvaigoals::FirstLivePlan(m_implementedPlans);
}

std::string KVAIGoalPlayer::GetDebugText() const {
    return FormatString("Goal: %d - Player\n", m_id) + FormatString("Threat: %.2f, %.2f\n", m_threat, m_nearestEnemy);
}

// Accepts only brigades in the open: hidden ones, dummies, those held in a container, the goal's
// own brigade and caravans of its own faction are refused.
bool KVAIGoalPlayer::IsValidTarget(KVCmdObject* object) {
    if (!object || !m_taskForce.IsValid() || !m_taskForce.Get()) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(object);
    if (!brigade || brigade->IsHidden() || m_taskForce->ContainsBrigade(brigade->GetID())) return false;
    if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) return false;
    if (brigade->IsDummy()) return false;
    return !(brigade->IsCaravan() && brigade->GetOwnFactionIndex() == m_faction->GetIndex());
}

// Decides for DropUnkeptPOIs which points survive a restart. A bare position lasts as long as
// something uses it, and objects are judged by the tests below in order.
bool KVAIGoalPlayer::KeepPOI(const POIRef& poi) {
    if (!IsLivePG(poi)) return false;
    if (!poi->HasObject()) return poi->useCount > 0;
    KVCmdObject& object = *poi->object;
    const bool forceLive = m_taskForce.IsValid() && m_taskForce.Get();
    // This must come before the container and hidden tests, or the goal would lose the point of
    // its own brigade when that brigade enters something.
    if (forceLive && m_taskForce->ContainsBrigade(object.GetID())) return true;
    if (object.GetContainer().IsValid() && object.GetContainer().Get()) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(&object);
    if (!brigade) return true;
    if (brigade->IsHidden()) return false;
    if (brigade->IsCaravan() && brigade->GetOwnFactionIndex() == m_faction->GetIndex()) return false;
    if (!forceLive) return true;
    RV3Vector at;
    brigade->GetGroupPosition(at);
    // Measured from the nearest part of the force, over land and water. About 31.6 units is the
    // limit, and a brigade exactly on it is kept.
    return !(m_taskForce->GetNearestDistanceSq(at, KVFactionTaskForce::kBoth) > kKeepDistanceSquaredPG);
}

// Keeps m_brigade in line with the task force, which may hold at most one brigade over both
// mediums. An empty or dead force clears it, and Update then ends the goal.
void KVAIGoalPlayer::EnsureBrigade() {
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) {
        m_brigade.Reset();
        return;
    }
    KVFactionTaskForce& force = *m_taskForce;
    const auto& land = force.GetBrigades(KVFactionTaskForce::kLand);
    const auto& water = force.GetBrigades(KVFactionTaskForce::kWater);
    if (land.empty() && water.empty()) {
        m_brigade.Reset();
        return;
    }
    if (land.size() + water.size() >= 2)
        RV3_THROW(RV3Exception, "Player ai goal should not have more than one brigade.", "KVAIGoalPlayer");
    const int medium = water.empty() ? KVFactionTaskForce::kLand : KVFactionTaskForce::kWater;
    m_brigade = water.empty() ? land.front() : water.front();
    force.UpdatePositions(medium);
}

// Rebuilds the threat sum, the nearest distance, the list of near enemies and m_need from the
// goal's points. Everything is reset first, so a missing brigade leaves no threat behind.
void KVAIGoalPlayer::AssessBrigade() {
    KVBrigade* self = m_brigade.IsValid() ? m_brigade.Get() : nullptr;
    m_threat = 0.0f;
    m_enemies.clear();
    m_nearestEnemy = kFarPG;
    if (!self) return;
    const int medium = self->IsWaterUnit() ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
    KVWorldContext* world = GetWorld();
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    const RV3Vector here = self->GetPosition();
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        KVBrigade* other = it->GetBrigade();
        // Brigades of any other faction go on to the tests below. Those without an attack, slaves
        // and types of threat class None are then left out.
        if (!other || other->GetFactionIndex() == m_faction->GetIndex()) continue;
        const KVBrigadeType* type = other->GetBrigadeType();
        if (!type || !(type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f)) continue;
        if (other->GetCaptiveState() == Captive::Slave) continue;
        if (type->GetDefinition().threatclass == KVBrigadeType::ThreatClass::None) continue;
        // The distance runs to the edge of the other's footprint and can be negative on overlap.
        // With centres 22 apart and a radius of 3 it is 19, which is inside the near range of 20.
        const float d = std::sqrt(here.DistanceSquared(other->GetPosition())) - other->GetFootprintRadius();
        if (d < kNearRangePG) m_enemies.push_back(POIRef(it));
        // The nearest distance and the threat sum take in every counted brigade, not just those in
        // near range.
        m_nearestEnemy = std::min(m_nearestEnemy, d);
        m_threat += other->GetThreatFromTable(false, table);
    }
    KVFactionTaskForce* force = m_taskForce.IsValid() ? m_taskForce.Get() : nullptr;
    // The tests run from most to least pressing, and the first that holds sets the need. Update
    // goes on to collect plans for any need but 0.
    if (force && force->IsAnyBrigadeAboveFirstLevel(medium, kPressedWithinPG)) {
        m_need = 2;
    } else if (force && force->IsAnyBrigadeOutsideRange(medium, kPressedWithinPG)) {
        m_need = force->IsAnyBrigadeBelowSecondLevel(medium, kPressedWithinPG) ? 2 : 1;
    } else if (self->IsWaterUnit() && self->GetRegionPenalty() != 0.0f) {
        m_need = 1;
    } else {
        m_need = 0;
    }
}

// Advances the goal by one state per call. A full round goes from restart through assessing,
// collecting and choosing to running, while recheck and regions are detours that lead back to
// running. With no need, assessing goes straight to running.
int KVAIGoalPlayer::Update(float) {
    UpdateReinforcements();
    EnsureBrigade();
    const bool forceLive = m_taskForce.IsValid() && m_taskForce.Get();
    // The goal ends when the force is gone or empty, or has passed to a goal that is neither this
    // one nor below it. Since this is tested before the switch, m_finished is set in the same
    // call.
    if (!forceLive ||
        (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() &&
         m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty()) ||
        !m_brigade.IsValid() || !m_brigade.Get() || !m_taskForce->GetGoal().IsValid() || !m_taskForce->GetGoal().Get() ||
        !m_taskForce->GetGoal()->IsSameOrChildOf(m_id))
        m_state = kFinished;

    switch (m_state) {
    case kRestart:
        ClearPlan();
        DropUnkeptPOIs();
        m_state = kAssess;
        break;
    case kAssess:
        RefreshPOIPositions();
        AssessBrigade();
        m_state = m_need != 0 ? kCollect : kRun;
        break;
    case kCollect:
        // A nonzero result keeps the state, so ranking carries on in the next update.
        if (!RankPendingPlans()) m_state = kChoose;
        break;
    case kChoose:
        Choose();
        break;
    case kRun:
        Run();
        break;
    case kFinished:
        m_finished = true;
        break;
    case kRecheck:
        Recheck();
        break;
    case kRegions:
        UpdateRegions(kRegionRadiusPG);
        // Region work is spread over updates and running resumes only when no region is pending.
        if (m_pendingRegions.empty()) m_state = kRun;
        break;
    default:
        break;
    }
    return 1;
}

void KVAIGoalPlayer::Choose() {
    if (!kvaigoals::MayChoose(*this, m_state, kRun)) return;
    // Set before the tests below, so each early return leaves the goal running with whatever plan
    // it has.
    m_state = kRun;
    if (m_scoredPlans.empty()) return;
    const auto best = m_scoredPlans.begin();
    const PlanRef plan = best->second;
    // The plan's own score is preferred to the key it is filed under, which serves only when the
    // plan is no longer live.
    const float bestScore = plan.IsValid() && plan.Get() ? plan->score : best->first;
    if (const PlanRef active = ActivePlan(); active.IsValid()) {
        // A running plan gives way only to a clearly better one: against a score of 10 the new
        // plan needs more than 12. A negative running score gives way to anything, and if the best
        // is negative too, the old plan is released and none is started.
        if (!(active->score < 0.0f || bestScore > kKeepRatioPG * active->score)) return;
        ReleaseActivePlans();
    }
    if (bestScore >= 0.0f && plan.IsValid() && plan.Get() && ImplementPlan(plan) == 1) {
        // The started plan must leave the scored ones, or it would be offered again. It is looked
        // up by pointer, so this does not rely on the earlier iterator.
        for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
            if (it->second.Get() == plan.Get()) {
                m_scoredPlans.erase(it);
                break;
            }
        // Both clocks start afresh, so the new plan runs for a quarter of a day before its first
        // recheck.
        m_lastPlanDay = m_lastAssessDay = Now();
    }
}

void KVAIGoalPlayer::Run() {
    if (m_implementedPlans.size() > 1)
        RV3_THROW(RV3Exception, "There should not be more than one active player plan for any unit.", "KVAIGoalPlayer");
    // Once the whole force sits in one container there is nothing left to plan, and the next
    // update marks the goal finished.
    if (m_taskForce.IsValid() && m_taskForce.Get() &&
        m_taskForce->AreAllInOneContainer(nullptr, KVFactionTaskForce::kBoth)) {
        m_state = kFinished;
        return;
    }
    KVBrigade* self = m_brigade.IsValid() ? m_brigade.Get() : nullptr;
    const float now = Now();
    // After a move of more than 5 units the region links are rebuilt from the brigade's current
    // region. The centre is stored before leaving, so the next run does not start the same work
    // again.
    if (self && self->GetPosition().DistanceSquared(m_regionCentre) > kRegionMoveSquaredPG) {
        ClearRegionLinks();
        if (KVPathRegion* region = self->GetPathRegion()) AddRegion(region);
        m_regionCentre = self->GetPosition();
        m_state = kRegions;
        return;
    }
    if (const PlanRef active = ActivePlan(); active.IsValid()) {
        if (now - m_lastAssessDay > kAssessDaysPG) {
            RefreshPOIPositions();
            AssessBrigade();
            // The old score is cleared so that Recheck rates the plan against the threat just
            // assessed.
            active->ResetScore();
            m_state = kRecheck;
            m_lastAssessDay = now;
        }
        return;
    }
    // Reached only without an active plan. A new round starts once more than 0.3 days have gone by
    // since the last plan or restart.
    if (now - m_lastPlanDay > kRestartDaysPG) {
        m_state = kRestart;
        m_lastPlanDay = now;
    }
}

void KVAIGoalPlayer::Recheck() {
    // A false result leaves the state at recheck, and the scoring is tried again on the next
    // update.
    if (!kvaigoals::RescoreRunningPlan(*this, ActivePlan())) return;
    const float now = Now();
    // A plan is replaced sooner when something has changed since it began. For a plan from day 10
    // checked on day 11.6, a change brings a restart, while a quiet map lets it run until after
    // day 13.
    const float limit = HasPOIChangesSince(m_lastPlanDay) ? kReplanChangedDaysPG : kReplanQuietDaysPG;
    if (now - m_lastPlanDay > limit) {
        m_state = kRestart;
        m_lastPlanDay = now;
    } else {
        m_state = kRun;
    }
}

// Adds up the path influence of all steps. The result is 1 when the score was written and 2 when
// the plan cannot be scored. Other codes from the path search or the influence evaluation are
// handed on unchanged.
int32_t KVAIGoalPlayer::ScorePlan(KVAIPlan* plan) {
    if (!plan) return 2;
    KVAIGoal* owner = plan->GetGoal().IsValid() ? plan->GetGoal().Get() : nullptr;
    // A player goal's plans are scored here (the hold-ground goal scores its own).
    if (!owner || owner->GetGoalType() != kGoalPlayer) {
        plan->score = KVAIPlan::kNoScore;
        return 2;
    }
    const float* constants = owner->GetConstants();
    KVWorldContext* world = owner->GetWorld();
    const TaskForceRef force = owner->GetTaskForce(0);
    if (!constants || !world || !force.IsValid() || !force.Get()) return 2;
    const bool debugged = owner && owner->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));
    float score = 0.0f;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        if (!IsLivePG(step.front) || !IsLivePG(step.target)) {
            plan->score = KVAIPlan::kNoScore;
            return 2;
        }
        // A step other than an attack is not scored while one of its agents is engaged. The plan
        // keeps its previous score here, unlike the dead front or target above, which sets
        // kNoScore.
        if (step.command && step.command->GetCommandKind() != KVEntityCommandType::kAttack &&
            step.AnyAgentEngagedWithin(kPressedWithinPG))
            return 2;
        KVBrigade* agent = step.front->GetBrigade();
        if (!agent) return 2;
        KVPOIRoute* route = step.front->FindRoute(step.target, agent->IsWaterUnit());
        if (!route) return 2;
        // Leaving here discards the sum so far, so a partial total never reaches the plan.
        if (const int r = route->CalcMovePath(*world, step.spacing); r != 1) return r;
        // The path stays null unless the route is ready and still has its request. The evaluation
        // is then given the route's start and direction with no segments.
        const std::unique_ptr<RV3PathSegment> path =
            route->state == KVPOIRoute::kPathReady && route->pathRequest ? route->pathRequest->BuildSegments() : nullptr;
        float v = 0.0f;
        if (const int r = owner->EvaluatePathInfluence(&v, route->start, route->startDirection, path.get(), &step,
                                                       constants[25], constants[26], &InfluencePG, 0);
            r != 1)
            return r;
        score += v;
    }
    plan->score = score;
    if (debugged) plat::DebugOutput(FormatString("\t=%.2f\n", score));
    return 1;
}
