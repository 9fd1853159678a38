// The raid goal: construction, the goal operations it overrides, the state machine, the
// assessment, the link to the defense manager, the saved form and the debug output.
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVTuning.h"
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

using Captive = KVBrigade::BrigadeCaptiveState;
using Command = KVEntityCommandType;
using Role = KVAIForceDesc::Role;

constexpr uint32_t kMagentaRG = 0xFFFF00FFu, kBlueRG = 0xFF0000FFu;
// Limits with Squared in their names are compared with squared distances, so 25, 1000, 100 and 400
// stand for 5, about 31.6, 10 and 20 units. Changing one means squaring the wanted distance first.
constexpr float kRegionMoveSquaredRG = 25.0f;
constexpr float kKeepDistanceSquaredRG = 1000.0f;
// Spans of game days, used by Monitor: a running plan is scored again after more than 0.25 day,
// while a raid without one plans anew after 0.3 day, or after a full day when it is in combat.
constexpr float kReevaluateDaysRG = 0.25f, kIdlePlanDaysRG = 0.3f, kCombatPlanDaysRG = 1.0f;
constexpr float kReplanDaysRG = 2.0f, kIdleRaiderReplanDaysRG = 0.5f;
constexpr float kKeepRatioRG = 1.2f;
constexpr float kContactDaysRG = 0.2f;
constexpr float kNearNodeSquaredRG = 100.0f, kLandingNearSquaredRG = 400.0f, kShipsIdleSquaredRG = 100.0f;
constexpr float kThreatReachRG = 16.0f, kThreatMidRG = 8.0f;
constexpr uint32_t kMaxEmptyRetreatPassesRG = 5;

// The overloads make one test of "set and still yielding an object", which has to pass before a
// reference is followed; objects, points and task forces can go away between two updates.
bool IsLiveRG(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveRG(const KVAIGoal::CmdObjectRef& object) { return object.IsValid() && object.Get(); }
bool IsLiveRG(const KVAIGoal::TaskForceRef& force) { return force.IsValid() && force.Get(); }

bool HostileRG(KVWorldContext* world, int32_t a, int32_t b) {
    // Negative indices stand for no faction and must be turned away before the casts below, which
    // would make huge unsigned indices of them. A faction is never hostile to itself here.
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

// The weight of a threat at a distance: about 1 up to the near distance, a half midway to the
// far one, nothing beyond it.
float LogisticRG(float nearDistance, float farDistance, float d) {
    // With the limits 8 and 16 used by Assess, a distance of 8 gives 1 / (1 + e^-5), about 0.993,
    // 12 gives exactly 0.5 and 16 gives about 0.007. The two distances must differ, as their
    // difference is the divisor.
    return 1.0f / (1.0f + std::exp(10.0f * (d - nearDistance) / (farDistance - nearDistance) - 5.0f));
}

}  // namespace

// --- Construction ---

KVAIGoalRaid::KVAIGoalRaid(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& raidNode,
                           const CmdObjectRef& home, bool amphibious)
    : KVAIGoal(faction, parent), m_amphibious(amphibious), m_raidNode(raidNode), m_home(home) {
    // The raid and its node point at each other: the node holds this goal as its raid goal, and
    // the destructor takes that back. Without a live raid node neither the claim nor the node's
    // point of interest is made.
    if (KVRaidNode* node = GetRaidNode()) {
        node->SetRaidGoal(m_self);
        m_nodePOI = AddObjectPOI(m_raidNode, false);
    }
    if (IsLiveRG(m_home)) m_homePOI = AddObjectPOI(m_home, false);
    // One line per raid, so that a run's log tells where the computer raided from.
    plat::DebugOutput(FormatString("Goal: %d - Raid on node %u from %u of faction %d%s\n", m_id,
                                   IsLiveRG(m_raidNode) ? m_raidNode->GetID() : 0u,
                                   IsLiveRG(m_home) ? m_home->GetID() : 0u, m_faction->GetIndex(),
                                   m_amphibious ? " by sea" : ""));
}

// Used for a goal that is filled in afterwards: node, home and task force stay empty until
// VisitSavedFields reads them. Starting in kMonitor rather than kGather keeps it from asking for
// reinforcements first.
KVAIGoalRaid::KVAIGoalRaid(KVEntityFaction* faction, const GoalRef& parent) : KVAIGoal(faction, parent) {
    m_state = kMonitor;
    m_mode = kMoveNode;
}

// Undoes the raid's ties to others: the task force is released, a live combat goal is cancelled
// and the node's claim is withdrawn. The combat goal has to be cancelled before its reference is
// reset at the end.
KVAIGoalRaid::~KVAIGoalRaid() {
    kvaigoals::ReleaseTaskForce(m_taskForce, this);
    if (m_combatGoal.IsValid() && m_combatGoal.Get()) m_combatGoal->Cancel();
    // The claim is cleared only while the node still names this goal, so a raid that has since
    // taken the node keeps it.
    if (KVRaidNode* node = GetRaidNode(); node && node->GetRaidGoal().IsValid() && node->GetRaidGoal().Get() == this)
        node->SetRaidGoal(GoalRef());
    m_enemies.clear();
    m_idleRaiders.clear();
    m_combatGoal.Reset();
}

// --- Small reads ---

float KVAIGoalRaid::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

bool KVAIGoalRaid::ForceLive() const { return IsLiveRG(m_taskForce); }

// Looks for a live reference instead of testing for an empty list, because the list can hold
// references whose brigade is gone.
bool KVAIGoalRaid::HasBrigades(int side) const {
    if (!ForceLive()) return false;
    for (const auto& brigade : m_taskForce->GetBrigades(side))
        if (brigade.IsValid() && brigade.Get()) return true;
    return false;
}

KVAIGoal::PlanRef KVAIGoalRaid::ActivePlan() const { return kvaigoals::FirstLivePlan(m_implementedPlans); }

// Gives null both for a lost node and for an object of another kind, so callers test the result
// before using it.
KVRaidNode* KVAIGoalRaid::GetRaidNode() const {
    return IsLiveRG(m_raidNode) ? dynamic_cast<KVRaidNode*>(m_raidNode.Get()) : nullptr;
}

const float* KVAIGoalRaid::GetConstants() const { return AI().constants.Constants(kGoalRaid); }
const float* KVAIGoalRaid::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalRaid); }

// --- Goal operations ---

bool KVAIGoalRaid::CanTakeBrigadesFrom(const KVAIGoal* other) const {
    if (!other) return true;
    // Brigades of a defending goal are never taken, and those of an offense goal only when its
    // command is neither construction nor destruction. Without another goal there is nothing to
    // protect, so the answer is yes.
    if (other->GetGoalType() == kGoalDefend) return false;
    if (const auto* offense = dynamic_cast<const KVAIGoalOffense*>(other))
        return offense->GetCommand() != Command::kConstruct && offense->GetCommand() != Command::kDestruct;
    return true;
}

bool KVAIGoalRaid::AddBrigade(KVBrigade* brigade, int role) {
    // The task force is made on demand by the first call, at the home's position or at the origin
    // when the home is lost. It must run this goal before a brigade joins, since Prologue drops a
    // force whose goal is not this raid or a child of it.
    if (!ForceLive()) {
        const RV3Vector at = IsLiveRG(m_homePOI) ? m_homePOI->position : RV3Vector(0.0f, 0.0f);
        m_taskForce = m_faction->MakeTaskForce(L"", at.x, at.y);
        if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Raid goal")) return true;
    }
    if (brigade) m_taskForce->AddBrigade(brigade, role);
    return true;
}

bool KVAIGoalRaid::KeepPOI(const POIRef& poi) {
    if (!IsLiveRG(poi)) return false;
    // A point without an object has nothing to measure or follow, so it lives just as long as
    // something uses it.
    if (!poi->HasObject()) return poi->useCount > 0;
    // Node and home are kept at any distance, because the raid travels between them and would
    // otherwise lose its destination or its way back.
    if (IsLiveRG(m_nodePOI) && m_nodePOI.Get() == poi.Get()) return true;
    if (IsLiveRG(m_homePOI) && m_homePOI.Get() == poi.Get()) return true;
    KVCmdObject& object = *poi->object;
    if (!ForceLive()) return true;
    // This test comes before the container test on purpose: the force's own brigades stay tracked
    // while they are aboard ships, whereas other objects inside a container are dropped.
    if (m_taskForce->ContainsBrigade(object.GetID())) return true;
    if (object.GetContainer().IsValid() && object.GetContainer().Get()) return false;
    // Anything else stays while it is within about 31.6 units of the nearest brigade, on land or
    // water; exactly 1000 squared is still kept.
    return !(m_taskForce->GetNearestDistanceSq(poi->position, KVFactionTaskForce::kBoth) > kKeepDistanceSquaredRG);
}

bool KVAIGoalRaid::IsPOIInArea(const POIRef& poi) const {
    if (!ForceLive() || !IsLiveRG(poi)) return false;
    const KVBrigade* brigade = poi->GetBrigade();
    return brigade && m_taskForce->ContainsBrigade(brigade->GetID());
}

// --- The update ---

int KVAIGoalRaid::Update(float) {
    // Runs before the switch because it may drop the home or the task force and change m_state;
    // the switch then acts on the corrected state in the same update.
    Prologue();
    // One step is taken per update. The usual round is kGather, kMonitor, kPlan, kScoreTargets
    // when raiding, kMakePlans, kWaitForPlans, kChoose and back to kMonitor. Two side loops start
    // from kMonitor and return to it: kRegions, and kWaitForEvaluation followed by kReplan, which
    // may also lead to kPlan.
    switch (m_state) {
    case kGather:
        Gather();
        break;
    case kPlan:
        StartPlanning();
        break;
    case kScoreTargets:
        ScoreTargets();
        break;
    case kMakePlans:
        MakePlans();
        break;
    case kWaitForPlans:
        // The state holds over as many updates as RankPendingPlans still reports work, so choosing
        // starts only when the scores are in.
        if (!RankPendingPlans()) m_state = kChoose;
        break;
    case kChoose:
        Choose();
        break;
    case kMonitor:
        Monitor();
        break;
    case kFinished:
        // The flag is raised on the update that finds this state, not by the step that sets it.
        // Prologue leaves kFinished alone, so the end cannot be undone there.
        m_finished = true;
        break;
    case kRegions: {
        const float* constants = GetConstants();
        UpdateRegions(constants ? constants[kSearchRange] : 0.0f);
        // Region work is spread over updates; monitoring resumes when no pending region is left.
        if (m_pendingRegions.empty()) m_state = kMonitor;
        break;
    }
    case kWaitForEvaluation:
        if (!RankPendingPlans()) m_state = kReplan;
        break;
    case kReplan:
        Replan();
        break;
    default:
        break;
    }
    return 1;
}

void KVAIGoalRaid::Prologue() {
    UpdateReinforcements();
    // A home that changed hands is forgotten together with its point. Gather then ends the raid,
    // and a retreat has no home to enter.
    if (IsLiveRG(m_home) && m_home->GetFactionIndex() != m_faction->GetIndex()) {
        m_home.Reset();
        m_homePOI.Reset();
    }
    // A combat goal that took the task force over serves this raid: the force stays the raid's.
    if (ForceLive() && !(m_taskForce->GetGoal().IsValid() && m_taskForce->GetGoal().Get() &&
                         m_taskForce->GetGoal()->IsSameOrChildOf(m_id)))
        m_taskForce.Reset();
    // A raid without brigades is sent to Monitor, which waits for open reinforcements, gathers
    // again or finishes. kGather is exempt because it normally has no force yet, and kFinished
    // because it must stay final.
    const bool empty = !ForceLive() || (!HasBrigades(KVFactionTaskForce::kLand) && !HasBrigades(KVFactionTaskForce::kWater));
    if (empty && m_state != kGather && m_state != kFinished) m_state = kMonitor;
    // The node's last raid day moves along with every update of a live force that is not
    // retreating, so it marks the end of the raiding, not its start.
    if (ForceLive() && m_mode != kRetreat)
        if (KVRaidNode* node = GetRaidNode()) node->SetLastRaid(Now());
}

void KVAIGoalRaid::Gather() {
    // Reinforcements are requested for the home, so a home that is gone or belongs to another
    // faction ends the raid before anything is asked for.
    if (!IsLiveRG(m_homePOI) || !m_homePOI->HasObject() || !IsLiveRG(m_home) ||
        m_home->GetFactionIndex() != m_faction->GetIndex()) {
        m_state = kFinished;
        return;
    }
    const KVRaidNode* node = GetRaidNode();
    const float v = node ? node->GetThreat() : 0.0f;
    KVAINeeds needs;
    // Needs grow with the node's threat above fixed floors. A threat of 40 requires 20 of raiders
    // and prefers 60 plus 20 of support; a threat of 0, or no node, still requires 10 and prefers
    // 20 plus 10.
    needs.required.AddToRole(Role::kRaider, std::max(0.5f * v, 10.0f));
    needs.preferred.AddToRole(Role::kRaider, std::max(1.5f * v, 20.0f));
    needs.preferred.AddToRole(Role::kRaiderSupport, std::max(0.5f * v, 10.0f));
    const float* constants = GetConstants();
    const float most = constants ? std::round(constants[kMaxBrigades]) : 0.0f;
    // The limit is capped at 1000 before the cast to unsigned. A missing, zero or negative limit
    // becomes 0, which skips the request below and cancels the raid.
    const uint32_t count = most > 0.0f ? static_cast<uint32_t>(std::min(most, 1000.0f)) : 0u;
    const uint32_t flags = m_amphibious ? (kMayRecruit | kNeedsTransport) : kMayRecruit;
    if (count > 0 && RequestReinforcements(0, needs, count, m_home, flags)) {
        m_state = kMonitor;
        m_mode = kMoveNode;
        // Assess only ever raises this value with a maximum, so it has to be cleared here for a
        // new raid to measure its own peak.
        if (KVRaidNode* raided = GetRaidNode()) raided->SetLastThreat(0.0f);
        return;
    }
    plat::DebugOutput("** Raid Cancelled. Could not find reinforcements\n");
    m_state = kFinished;
}

void KVAIGoalRaid::StartPlanning() {
    // Old plans go first, then the fronts, so that this pass starts from nothing left over by the
    // previous one.
    ClearPlan();
    if (ForceLive()) {
        m_taskForce->GetFront(KVFactionTaskForce::kLand).Reset();
        m_taskForce->GetFront(KVFactionTaskForce::kWater).Reset();
        // Read once per planning pass and then relied on by Assess and MakePlans, also by the
        // assessments Monitor makes later. It tells whether the force is at sea and thus which
        // enemies and which side count.
        m_embarked = m_taskForce->AreLandBrigadesAboardOwnShips();
    } else {
        m_embarked = false;
    }
    // Points are dropped before positions are refreshed, so the refresh deals only with those that
    // remain.
    PruneVolatilePOIs();
    DropUnkeptPOIs();
    RefreshPOIPositions();
    // Only a raid that has reached its raiding mode weighs targets; moving and retreating go
    // straight to the plans.
    m_state = m_mode == kRaid ? kScoreTargets : kMakePlans;
}

void KVAIGoalRaid::ScoreTargets() {
    const KVRaidNode* node = GetRaidNode();
    const float* constants = GetConstants();
    if (node && constants) {
        // The list is copied, so the loop does not depend on the node's own list while points are
        // being added.
        const std::list<KVCmdObject::Ref> targets = node->GetTargets();
        for (const KVCmdObject::Ref& target : targets) {
            if (!target.IsValid() || !target.Get()) continue;
            POIRef poi;
            // A target that cannot be marked is logged and skipped, so it does not keep the others
            // from being scored.
            try {
                poi = AddObjectPOI(target, false);
            } catch (const RV3Exception& error) {
                plat::DebugOutput(std::string("Raid goal cannot mark a target: ") + error.what() + "\n");
                continue;
            }
            if (!IsLiveRG(poi) || !IsRaidable(poi)) continue;
            POIRaidData* data = RaidData(poi, true);
            // All targets get the same value, which leaves the threat below as the difference
            // between their records.
            data->value = 10.0f;
            float balance = 0.0f;
            EvaluatePathInfluence(&balance, poi->position, RV3Vector(1.0f, 0.0f), nullptr, nullptr,
                                  constants[kEvalPlanDays], constants[kEvalPlanDaysDelta],
                                  [](KVAIGoal* goal, void*, const RV3Vector& point, const RV3Vector& direction,
                                     const POIRef& p, uintptr_t) {
                                      return goal->GetPOIInfluence(nullptr, point, direction, p, 0);
                                  },
                                  0);
            // Only a negative balance counts as threat: -30 becomes 30, while +12 becomes 0 rather
            // than a bonus.
            data->threat = std::max(0.0f, -balance);
        }
    }
    m_state = kMakePlans;
}

void KVAIGoalRaid::RefreshAgentGroup(int side) {
    if (!ForceLive()) return;
    m_taskForce->UpdatePositions(side);
}

bool KVAIGoalRaid::ShipsIdleAtLanding(float reachSquared) const {
    const KVRaidNode* node = GetRaidNode();
    // True without a task force, and also when it has no live ships, as there is nothing to wait
    // for. One live ship is enough for false when the node has no landing point, when that ship is
    // busy or when it lies beyond the reach.
    if (!ForceLive()) return true;
    for (const auto& ref : m_taskForce->GetBrigades(KVFactionTaskForce::kWater)) {
        if (!ref.IsValid() || !ref.Get()) continue;
        if (!node || !node->HasLandingPoint()) return false;
        if (!ref->IsIdle() || ref->GetPosition().DistanceSquared(node->GetLandingPoint()) > reachSquared) return false;
    }
    return true;
}

void KVAIGoalRaid::MakePlans() {
    // Assessing comes first because it can change m_mode, on which the switch below depends, and
    // fills m_enemies and m_inCombat for the combat goal.
    Assess();
    CreateCombatGoals(m_combatGoal, m_inCombat, m_taskForce, m_enemies);
    // In combat the raid gives up its own plans and goes back to monitoring, so that they do not
    // compete with the combat goal for the same brigades.
    if (m_inCombat) {
        ReleaseActivePlans();
        m_state = kMonitor;
        return;
    }
    KVRaidNode* node = GetRaidNode();
    switch (m_mode) {
    case kMoveNode:
        // A raid by sea goes through three stages, picked anew on each pass: board the ships,
        // sail, and land once the ships are within 20 units of the landing point. A raid by land
        // uses only the last branch.
        if (m_amphibious && !m_embarked) {
            MakeBoardingPlan(m_taskForce, 0, &ScorePlan, kMoveNodePlan);
        } else if (m_amphibious && node && node->HasLandingPoint() && ForceLive() &&
                   m_taskForce->GetPosition(KVFactionTaskForce::kWater).DistanceSquared(node->GetLandingPoint()) <
                       kLandingNearSquaredRG) {
            MakeLandingPlans(m_taskForce, node->GetLandingPoint(), node->GetLandingRegion(), 0, &ScorePlan,
                             kMoveNodePlan);
        } else {
            const int side = m_amphibious ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
            if (HasBrigades(side)) {
                RefreshAgentGroup(side);
                MakeMoveNodePlan(m_amphibious);
                // The points are collected first, so that no iterator over m_pois is held while
                // plans are being made.
                std::vector<POIRef> points;
                for (auto it = m_pois.Begin(); it.IsValid(); ++it) points.push_back(POIRef(it));
                for (const POIRef& poi : points)
                    if (IsLiveRG(poi) && ForceLive() && IsLiveRG(m_taskForce->GetFront(side))) {
                        try {
                            MakeNonCombatPlan(m_taskForce, poi, m_amphibious ? kPlanWater : 0u, &ScorePlan);
                        } catch (const RV3Exception& error) {
                            plat::DebugOutput(std::string("Raid goal cannot plan on its way: ") + error.what() + "\n");
                        }
                    }
            }
        }
        break;
    case kRaid:
        if (HasBrigades(KVFactionTaskForce::kLand)) MakeRaidPlans();
        break;
    case kRetreat:
        if (m_amphibious && !m_embarked) {
            // Before boarding for the way home, the ships must lie idle within 10 units of the
            // landing point. If they do not, landing plans are made first; without a landing point
            // boarding is tried directly.
            if (!ShipsIdleAtLanding(kShipsIdleSquaredRG) && node && node->HasLandingPoint())
                MakeLandingPlans(m_taskForce, node->GetLandingPoint(), node->GetLandingRegion(), 0, &ScorePlan,
                                 kActionPlan);
            else
                MakeBoardingPlan(m_taskForce, 0, &ScorePlan, kActionPlan);
        } else {
            // The way home is made on water while the land brigades are aboard and on land
            // otherwise. Without a home no plan is made, and Choose counts the empty passes.
            const int side = m_embarked ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
            if (HasBrigades(side)) {
                RefreshAgentGroup(side);
                if (IsLiveRG(m_homePOI)) {
                    PlanRef made;
                    MakeEnterPlan(made, m_taskForce, m_homePOI, m_embarked ? kPlanWater : 0u, &ScorePlan, kActionPlan);
                }
            }
        }
        break;
    default:
        return;
    }
    // Reached even when no plan was made, so that Choose is the one place that handles having
    // none.
    m_state = kWaitForPlans;
}

void KVAIGoalRaid::Choose() {
    if (!kvaigoals::MayChoose(*this, m_state, kMonitor)) return;
    bool implemented = false;
    if (!m_scoredPlans.empty()) {
        // The first entry is taken as the best, so the order of m_scoredPlans matters here.
        const PlanRef best = m_scoredPlans.begin()->second;
        const float bestValue = best.IsValid() && best.Get() ? best->score : KVAIPlan::kNoScore;
        bool mayImplement = true;
        // Outside raiding a single plan runs, and it gives way only to a clearly better one, which
        // prevents switching back and forth. With a current score of 10, a candidate of 11.5
        // (ratio 1.15) is refused and one of 12.5 (ratio 1.25) replaces it. Raiding skips this,
        // because several plans may run side by side.
        if (m_mode != kRaid) {
            if (const PlanRef active = ActivePlan(); active.IsValid()) {
                // A current plan worth 0 is beaten by anything: the ratio counts as exceeded.
                if (active->score < 0.0f || !(active->score > 0.0f) || bestValue / active->score > kKeepRatioRG)
                    ReleaseActivePlans();
                else
                    mayImplement = false;
            }
        }
        if (mayImplement && bestValue > 0.0f && best.IsValid() && best.Get() && ImplementPlan(best) == 1) {
            implemented = true;
            // The plan now running leaves the candidates, so what is left in m_scoredPlans tells
            // below whether more could be carried out.
            for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
                if (it->second.Get() == best.Get()) {
                    m_scoredPlans.erase(it);
                    break;
                }
            // The first sub-plan's target remembers the plan that raids it.
            if (m_mode == kRaid && !best->GetSubPlans().Empty())
                if (POIRaidData* data = RaidData(best->GetSubPlans().Begin()->target, true)) data->plan = best;
        }
        m_lastEvalDay = m_lastPlanDay = Now();
    }
    bool anyActive = false;
    for (const PlanRef& plan : m_implementedPlans)
        if (plan.IsValid() && plan.Get()) anyActive = true;
    if (anyActive) {
        m_noPlanCount = 0;
        // After a raid plan starts while other candidates remain, raiders still idle cause another
        // planning round at once; this repeats until none is idle or no further plan comes.
        if (m_mode == kRaid && implemented && !m_scoredPlans.empty()) {
            UpdateIdleRaiders();
            m_state = m_idleRaiders.empty() ? kMonitor : kPlan;
        } else {
            m_state = kMonitor;
        }
        return;
    }
    // The first time no plan is active the raid does not end but turns to retreat and plans again
    // for the way home. Only a retreat without plans counts towards cancelling.
    if (m_mode != kRetreat) {
        plat::DebugOutput("** Raid Retreating. No valid plans.\n");
        m_mode = kRetreat;
        m_state = kPlan;
        return;
    }
    ++m_noPlanCount;
    // The goal stays to choose again: a plan may still come in before the sixth empty pass.
    if (m_noPlanCount <= kMaxEmptyRetreatPassesRG) return;
    plat::DebugOutput("** Raid Cancelled. No valid plans.\n");
    Cancel();
    m_state = kFinished;
}

void KVAIGoalRaid::Monitor() {
    if (ForceLive()) {
        const PlanRef active = ActivePlan();
        if (active.IsValid() && !active->GetSubPlans().Empty()) {
            KVAISubPlan& first = *active->GetSubPlans().Begin();
            if (IsLiveRG(first.target)) {
                // The force's position is moved on the water or land side according to the kind of
                // target. It follows a target brigade that is not about to be removed, and
                // otherwise the first agent of the sub-plan.
                const int side = first.target->IsWaterBrigade() ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
                const KVBrigade* brigade = first.target->GetBrigade();
                if (brigade && !brigade->IsPendingRemoval()) {
                    m_taskForce->SetPosition(side, brigade->GetPosition());
                } else if (!first.agents.empty() && IsLiveRG(first.agents.front()) &&
                           first.agents.front()->HasObject()) {
                    m_taskForce->SetPosition(side, first.agents.front()->object->GetPosition());
                }
            }
        }
    }
    // While any requested reinforcement is live nothing else is decided, not even the end of a
    // raid that has no brigades yet.
    if (!m_reinforcements.empty()) {
        bool open = false;
        for (const TaskForceRef& reinforcement : m_reinforcements)
            if (IsLiveRG(reinforcement)) open = true;
        if (open) return;
    }
    if (m_mode == kGatherForces) {
        m_state = kGather;
        return;
    }
    const bool empty = !ForceLive() || (!HasBrigades(KVFactionTaskForce::kLand) && !HasBrigades(KVFactionTaskForce::kWater));
    // A retreat is complete when the whole force is inside one container; a force without live
    // brigades ends the raid in any mode but kGatherForces, which was handled above.
    if (empty || (m_mode == kRetreat && m_taskForce->AreAllInOneContainer(nullptr, KVFactionTaskForce::kBoth))) {
        m_state = kFinished;
        return;
    }
    KVFactionTaskForce& force = *m_taskForce;
    // Comes before the plan checks, so that regions around a force that has moved are renewed
    // before its plans are scored again.
    if (RetakeForceRegions(force, HasBrigades(KVFactionTaskForce::kLand), HasBrigades(KVFactionTaskForce::kWater),
                           m_landRegionPos, m_waterRegionPos, kRegionMoveSquaredRG)) {
        m_state = kRegions;
        return;
    }
    const float now = Now();
    if (ActivePlan().IsValid()) {
        if (now - m_lastEvalDay > kReevaluateDaysRG) {
            RefreshPOIPositions();
            Assess();
            // Candidates must be cleared before the running plans are queued again: Replan
            // rebuilds m_implementedPlans from m_scoredPlans and would otherwise treat old
            // candidates as running.
            ClearCandidatePlans();
            for (const PlanRef& plan : m_implementedPlans)
                if (plan.IsValid() && plan.Get() && m_planManager) {
                    plan->ResetScore();
                    m_planManager->RequeuePlan(plan);
                }
            m_state = kWaitForEvaluation;
            m_lastEvalDay = now;
        }
        return;
    }
    if (now - m_lastPlanDay > (m_inCombat ? kCombatPlanDaysRG : kIdlePlanDaysRG)) {
        m_state = kPlan;
        m_lastPlanDay = now;
    }
}

void KVAIGoalRaid::Replan() {
    for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end();) {
        const PlanRef& plan = it->second;
        if (!plan.IsValid() || !plan.Get()) {
            it = m_scoredPlans.erase(it);
            continue;
        }
        // Written as "not greater than 0", so a score of exactly 0 stops the plan as well. The
        // plan is halted before its entry is erased, while the reference still holds it.
        if (!(plan->score > 0.0f)) {
            HaltPlan(plan.Get());
            it = m_scoredPlans.erase(it);
            continue;
        }
        ++it;
    }
    // What survived the new scoring becomes the full list of running plans. The idle raiders are
    // worked out afterwards, as halted plans may have freed some.
    m_implementedPlans.clear();
    for (const auto& [score, plan] : m_scoredPlans) m_implementedPlans.push_back(plan);
    m_scoredPlans.clear();
    UpdateIdleRaiders();
    const float now = Now();
    // Plans still running are reconsidered for two reasons: more than 2 days have passed and
    // points of interest have changed, or more than half a day has passed and raiders stand idle.
    if ((now - m_lastPlanDay > kReplanDaysRG && HasPOIChangesSince(m_lastPlanDay)) ||
        (now - m_lastPlanDay > kIdleRaiderReplanDaysRG && !m_idleRaiders.empty())) {
        m_state = kPlan;
        m_lastPlanDay = now;
    } else {
        m_state = kMonitor;
    }
}

// --- The assessment ---

void KVAIGoalRaid::Assess() {
    KVWorldContext* world = GetWorld();
    KVRaidNode* node = GetRaidNode();
    // Without a world there is no table, and the threats below then stay 0.
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    const bool forceLive = ForceLive();
    const float food = forceLive ? m_taskForce->GetLandSupplyDays(255) : 1000.0f;
    bool fighting = false, threatened = false;
    float own = 0.0f;
    // Starts far beyond any real distance, so that without land brigades or a node the force does
    // not count as near.
    float nearestSq = 8999999488.0f;
    if (forceLive) {
        for (const int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater})
            for (const auto& ref : m_taskForce->GetBrigades(side)) {
                if (!ref.IsValid() || !ref.Get()) continue;
                // Fighting means a combat timer under 0.2 day. Mere contact within that time only
                // marks the force as threatened, which still allows a retreat below.
                if (kContactDaysRG > ref->GetCombatTimer(0)) fighting = true;
                if (ref->HadContactWithin(kContactDaysRG)) threatened = true;
            }
        // Ships add neither to the force's own strength nor to its nearness to the node; both are
        // measured on land brigades.
        for (const auto& ref : m_taskForce->GetBrigades(KVFactionTaskForce::kLand)) {
            if (!ref.IsValid() || !ref.Get()) continue;
            if (table) own += ref->GetThreatFromTable(false, table);
            if (node) nearestSq = std::min(nearestSq, ref->GetPosition().DistanceSquared(node->GetPosition()));
        }
    }
    threatened = threatened || fighting;
    const bool near = nearestSq < kNearNodeSquaredRG;
    const bool ashore = ShipsIdleAtLanding(kShipsIdleSquaredRG);

    m_enemies.clear();
    m_inCombat = fighting;
    float sum = 0.0f, weighted = 0.0f;
    if (forceLive) {
        for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
            if (!it->HasObject()) continue;
            const KVBrigade* brigade = it->GetBrigade();
            if (!brigade || brigade->GetFactionIndex() == m_faction->GetIndex() || !brigade->IsCombatant()) continue;
            const Captive captive = brigade->GetCaptiveState();
            if (captive == Captive::Routing || captive == Captive::Surrendered || captive == Captive::Slave) continue;
            if (!(brigade->GetMorale() > 0.1f)) continue;
            if (brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) continue;
            // Only enemies the force can meet now count: water units while it is embarked, land
            // units otherwise.
            if (brigade->IsWaterUnit() != m_embarked) continue;
            if (!HostileRG(world, brigade->GetFactionIndex(), m_faction->GetIndex())) continue;
            const float t = table ? brigade->GetThreatFromTable(false, table) : 0.0f;
            const float d = std::sqrt(m_taskForce->GetNearestDistanceSq(brigade->GetPosition(), KVFactionTaskForce::kBoth));
            if (d < kThreatReachRG) {
                // The plain sum takes each enemy within 16 units in full, the weighted one fades
                // with distance. A threat of 20 at distance 12 adds 20 to the first and 10 to the
                // second.
                sum += t;
                weighted += t * LogisticRG(kThreatMidRG, kThreatReachRG, d);
                m_enemies.push_back(POIRef(it));
            }
        }
    }
    if (node) node->SetLastThreat(std::max(node->GetLastThreat(), sum));
    // Enemies count as a threat above a quarter of the force's own strength: against 40, a
    // weighted 10 does not and 12 does. The floor of 1 avoids dividing by zero when there are no
    // land brigades.
    threatened = threatened || weighted / std::max(own, 1.0f) > 0.25f;

    bool hasTarget = false;
    if (node) {
        const std::list<KVCmdObject::Ref> targets = node->GetTargets();
        for (const KVCmdObject::Ref& target : targets) {
            if (!target.IsValid() || !target.Get()) continue;
            POIRef poi;
            // Near the node its targets are added as points; from afar only those already tracked
            // are looked up, so a distant raid adds none.
            if (near) {
                try {
                    poi = AddObjectPOI(target, false);
                } catch (const RV3Exception&) {
                    poi.Reset();
                }
            } else {
                poi = FindPOI(target->GetID());
            }
            if (IsLiveRG(poi) && IsRaidable(poi)) {
                hasTarget = true;
                break;
            }
        }
    }

    if (threatened) {
        // A force not yet fighting retreats when it has under 2 days of food or faces more than
        // four times its strength, such as 90 against 20. Otherwise enemies in reach put it in
        // combat. A force already fighting does not turn to retreat here.
        if (!fighting && (food < 2.0f || sum / std::max(own, 1.0f) > 4.0f)) m_mode = kRetreat;
        else if (!m_enemies.empty()) m_inCombat = true;
    }
    // In combat the mode stays as it is; the choices below wait for an assessment without a fight.
    if (m_inCombat) return;
    const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
    // The raid goes on only while the player's faction is hostile to this one; without a world or
    // a player faction it retreats too.
    if (!HostileRG(world, player, m_faction->GetIndex())) {
        m_mode = kRetreat;
        return;
    }
    bool noTargets = false;
    if (m_mode == kMoveNode) {
        // By sea, arrival means that every ship lies idle at the landing point; by land, that a
        // brigade is within 10 units of the node. A force that is not embarked may begin raiding
        // before arrival when a target is already tracked.
        const bool arrived = m_amphibious ? ashore : near;
        if (arrived && hasTarget) m_mode = kRaid;
        else if (arrived) noTargets = true;
        else if (hasTarget && !m_embarked) m_mode = kRaid;
    } else if (m_mode == kRaid) {
        const float year = world ? world->Rules().GetTuning().daysInYear : 0.0f;
        // Raids by sea turn home after seven eighths of the year. With 360 days, day 330 gives 330
        // / 90, about 3.67, which is over 3.5; the limit is day 315. The test for a positive year
        // comes first because it is a divisor.
        const bool lateInYear =
            m_amphibious && year > 0.0f && std::fmod(Now(), year) / (0.25f * year) > 3.5f;
        if (!HasBrigades(KVFactionTaskForce::kLand) || lateInYear) m_mode = kRetreat;
        else if (!hasTarget) noTargets = true;
    }
    if (noTargets) {
        plat::DebugOutput("** Raid Cancelled. No valid targets.\n");
        m_mode = kRetreat;
    }
}

// --- The defense manager ---

void KVAIGoalRaid::LinkToDefenseManager() {
    KVAIGoalDefenseManager& manager = DefenseManagerToLink();
    const KVRaidNode* node = GetRaidNode();
    if (!node) return;
    // The lookup goes through the manager's own points, not this goal's, and nothing is linked
    // when the manager does not track the node.
    const POIRef poi = manager.FindPOI(node->GetID());
    if (IsLiveRG(poi) && poi->HasObject()) TakeTargetRecord(manager, poi, "raid");
}

// --- Saved form ---

void KVAIGoalRaid::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    // One visitor both reads and writes, so saving casts the const away; in that direction members
    // are only written back with their own values. The null lookups are fine because just the
    // reading branches use them.
    const_cast<KVAIGoalRaid&>(*this).VisitSavedFields(fields, nullptr, false);
}

void KVAIGoalRaid::LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups, bool link) {
    KVSavedFields fields(element);
    VisitSavedFields(fields, &lookups, link);
}

void KVAIGoalRaid::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups, bool link) {
    // The key strings are part of the saved form: changing one would make the field unreadable in
    // games saved before.
    fields.Always(L"ambphibious", m_amphibious, false);
    AIMode mode = static_cast<AIMode>(m_mode);
    fields.Always(L"mode", mode, kMoveNode);
    m_mode = mode;
    const auto objectFor = [&](uint32_t id) {
        return id != 0 && lookups->object ? lookups->object(id) : CmdObjectRef();
    };
    uint32_t nodeId = IsLiveRG(m_raidNode) ? m_raidNode->GetID() : 0u;
    fields.Always(L"nodeid", nodeId, 0u);
    if (fields.Reading()) {
        m_raidNode = objectFor(nodeId);
        KVRaidNode* node = GetRaidNode();
        // A raid cannot exist without its node, so loading fails here. The reference is dropped
        // before throwing, which leaves nothing half tied.
        if (!node) {
            m_raidNode.Reset();
            RV3_THROW(RV3Exception, "Raid node not found.", "KVAIGoalRaid");
        }
        // A node serves one raid at a time. The check has to come before SetRaidGoal, which would
        // otherwise replace the other raid's claim.
        if (node->GetRaidGoal().IsValid() && node->GetRaidGoal().Get() && node->GetRaidGoal().Get() != this) {
            m_raidNode.Reset();
            RV3_THROW(RV3Exception, FormatString("Raid node (%u) already has a raid goal.", nodeId), "KVAIGoalRaid");
        }
        m_nodePOI = AddObjectPOI(m_raidNode, false);
        node->SetRaidGoal(m_self);
    }
    uint32_t homeId = IsLiveRG(m_home) ? m_home->GetID() : 0u;
    fields.Always(L"homeid", homeId, 0u);
    if (fields.Reading()) {
        m_home = objectFor(homeId);
        // Unlike the node, a missing home is accepted: the raid goes on without a home point.
        m_homePOI = IsLiveRG(m_home) ? AddObjectPOI(m_home, false) : POIRef();
    }
    uint32_t forceId = ForceLive() ? m_taskForce->GetId() : 0u;
    fields.Always(L"taskforceid", forceId, 0u);
    // Saving ends here; all that follows restores links and applies to loading only.
    if (fields.Writing()) {
        KVAIGoalCombat::SaveChild(m_combatGoal, fields.Written(), L"combatgoal");
        return;
    }
    m_taskForce = forceId != 0 ? m_faction->FindTaskForceById(forceId) : TaskForceRef();
    // The force must run this goal again before the next update, or Prologue would let it go. The
    // combat goal is loaded after it.
    if (ForceLive()) kvaigoals::RunTaskForce(m_taskForce, m_self, "Raid goal");
    if (link) LinkToDefenseManager();
    KVAIGoalCombat::LoadChild(*this, fields.Element(), L"combatgoal", *lookups, m_combatGoal);
    // The state is not saved. Monitor works out the next step from the restored mode, force and
    // reinforcements.
    m_state = kMonitor;
}

// --- Debug output ---

std::string KVAIGoalRaid::GetDebugText() const {
    std::string text = FormatString("%d - Raid\n", m_id);
    if (IsLiveRG(m_home))
        text += FormatString("Base: %u - %s\n", m_home->GetID(), ToUTF8(m_home->GetDisplayName()).c_str());
    if (IsLiveRG(m_raidNode)) text += FormatString("Target: %u\n", m_raidNode->GetID());
    text += FormatString("Amphibious: %s, Mode: %d\n", m_amphibious ? "Y" : "N", m_mode);
    text += "Enemies: ";
    for (const POIRef& enemy : m_enemies)
        if (IsLiveRG(enemy)) text += FormatString("%u, ", enemy->id);
    return text + "\n";
}

void KVAIGoalRaid::DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                             uint32_t& segmentCount, KVDebugRoom room) {
    const KVRaidNode* node = GetRaidNode();
    const KVWorldContext* world = GetWorld();
    // Nothing is drawn without both a node and a world, since the world supplies the terrain
    // height.
    if (node && world) DrawNodeDebug(*node, node->GetPosition(), *world, labels, labelCount, lines, segmentCount, room);
}

void KVAIGoalRaid::DrawNodeDebug(const KVRaidNode& node, const RV3Vector& p, const KVWorldContext& world,
                                 KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                 uint32_t& segmentCount, KVDebugRoom room) {
    const float ground = world.Ground().GetTerrainHeight(p.x, p.y);
    // Each segment writes two vertices, moves the caller's line pointer on and counts one.
    // Vertices are stored as y, height, x. When the room is used up, further segments are silently
    // left out, so the buffer is not overrun.
    const auto segment = [&](const RV3Vector& a, float ha, const RV3Vector& b, float hb, uint32_t colour) {
        if (room.segments == 0) return;
        --room.segments;
        *lines++ = KVDebugLineVertex{a.y, ha, a.x, colour};
        *lines++ = KVDebugLineVertex{b.y, hb, b.x, colour};
        ++segmentCount;
    };
    const float h = ground + 0.1f;
    segment(RV3Vector(p.x - 0.5f, p.y), h, RV3Vector(p.x + 0.5f, p.y), h, kMagentaRG);
    segment(RV3Vector(p.x, p.y - 0.5f), h, RV3Vector(p.x, p.y + 0.5f), h, kMagentaRG);
    // The label takes one unit of its own room and uses the same y, height, x order, 2 units above
    // the ground.
    if (room.labels > 0) {
        --room.labels;
        KVDebugLabel& label = *labels++;
        label = KVDebugLabel{};
        label.position = {p.y, ground + 2.0f, p.x};
        label.text = FormatString("%u", node.GetID());
        ++labelCount;
    }
    for (const KVCmdObject::Ref& target : node.GetTargets()) {
        if (!target.IsValid() || !target.Get()) continue;
        const RV3Vector at = target->GetPosition();
        // Each line runs from the node to a live target, with both ends 0.1 above the terrain at
        // their own place.
        segment(p, h, at, world.Ground().GetTerrainHeight(at.x, at.y) + 0.1f, kBlueRG);
    }
}
