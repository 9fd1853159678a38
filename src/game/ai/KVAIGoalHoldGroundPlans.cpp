// The hold-ground goal's plans: the makers its plan step calls for each mode, the scoring the
// plan manager runs on them, and how a chosen plan is carried out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIRegion.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;
using POIRef = KVAIGoal::POIRef;
using Var = KVEntityCommandType::KVCommandVariableData;

// How far the leader's facing must be off before a turn is planned, and how close it must be for
// scoring to refuse one. The second is the tighter: a turn is made when the dot product is below
// 0.98 (about 11.5 degrees off) and refused once it passes 0.985 (about 10 degrees), so a plan
// just made is not refused at once.
constexpr float kApproachHGP = 12.0f;
constexpr float kFacedDotHGP = 0.98f, kTurnedDotHGP = 0.985f;
// Squared, so it is compared with DistanceSquared: 25 means a range of 5.
constexpr float kJoinRangeSquaredHGP = 25.0f;
// Serves both as the length of the retreat move and as the range given to the threat falloff.
constexpr float kRetreatDistanceHGP = 10.0f;
constexpr uint32_t kExitFlagHGP = 0x100;

// The makers collect references while walking the points and use them later, so validity and the
// pointer behind it are both checked before a dereference.
bool IsLiveHGP(const POIRef& poi) { return poi.IsValid() && poi.Get(); }

// A brigade hands out its own self reference; other objects fill one in through GetTrackedSelf,
// and the result stays a default reference if that fills in nothing.
KVCmdObject::Ref TrackedRefHGP(KVCmdObject& object) {
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// A brigade without a type counts as unarmed; otherwise either attack above zero is enough.
bool ArmedHGP(const KVBrigade& b) {
    const KVBrigadeType* type = b.GetBrigadeType();
    return type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f);
}

// Adapter between the plain callback that EvaluatePathInfluence takes and the goal's member
// function. The context is cast without a check, so whoever passes this function must also pass a
// KVAISubPlan, as ScorePlan does with its current step.
float InfluenceHGP(KVAIGoal* goal, void* context, const RV3Vector& point, const RV3Vector& direction, const POIRef& poi,
                uintptr_t userValue) {
    return goal->GetPOIInfluence(static_cast<const KVAISubPlan*>(context), point, direction, poi, userValue);
}

float DotHGP(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// Weight of a threat at distance x for a range r, clamped to 0..1 and falling with distance. With
// r = 10, x = 0 gives (2/12)^1.2 = 0.116, then 8.59 / 8, which is capped at 1; x = 4 gives about
// 0.29 and x = 10 gives 1 / 8 = 0.125. The 2 added on both sides keeps the base above zero when x
// is 0.
float KVAIGoalHoldGround::ThreatFalloff(float x, float r) {
    const float b = (x + 2.0f) / (r + 2.0f);
    const float c = std::pow(b, 1.2f);
    const float v = std::min((1.0f / c) / (0.8f * r), 1.0f);
    return v > 0.0f ? v : 0.0f;
}

// Common end of the makers: wraps one command in a one-step plan scored by ScorePlan and files it
// with the manager. Without a manager, live leader, live target or task force nothing is added and
// the command is dropped with its unique_ptr. A null command is accepted: the step then scores on
// path influence alone.
void KVAIGoalHoldGround::AddGroupPlan(const std::string& name, const POIRef& target,
                                      std::unique_ptr<KVEntityCommand> command, bool water) {
    if (!m_planManager || !IsLiveHGP(m_leader) || !IsLiveHGP(target) || !m_taskForce.IsValid() || !m_taskForce.Get()) return;
    auto* step = new KVAISubPlan(m_leader, m_taskForce->GetAgents(m_water), target, std::move(command), water, kApproachHGP);
    auto* plan = new KVAIPlan(&KVAIGoalHoldGround::ScorePlan, m_self, name, 0);
    m_planManager->AddPlan(plan, true);
    plan->AddSubPlan(step);
}

namespace {

// Returns null when the manager, the app or its entity manager is absent, so callers that set
// variables on the command must test it first.
std::unique_ptr<KVEntityCommand> MakeCommandHGP(KVAIPlanManager* plans, const char* name, const KVTarget& target) {
    RV3App* app = plans ? plans->GetApp() : nullptr;
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    return entities ? KVEntityCommand::Create(*entities, name, target) : nullptr;
}

}  // namespace

// Camping is for land groups with field troops that have had no enemy near for more than 6 days.
// ScorePlan applies a looser limit of 4 days, so a plan made here does not sit on the edge of
// refusal.
void KVAIGoalHoldGround::MakeCampPlan() {
    if (m_water == 1 || !IsLiveHGP(m_leader)) return;
    if (!(Now() - m_lastEnemyNearDay > 6.0f) || !m_hasFieldTroops) return;
    AddGroupPlan("camp", m_leader, MakeCommandHGP(m_planManager, "camp", KVTarget()), false);
}

// Offers a "safehouse" plan for each finished fort and each city of the goal's faction among the
// known points. Only when there are none, and only in withdraw mode, does it look through the
// faction's whole city list for the nearest usable one.
void KVAIGoalHoldGround::MakeShelterPlans() {
    if (Phase() < 3 || !m_taskForce.IsValid() || !m_taskForce.Get()) return;
    const RV3Vector from = m_taskForce->GetPosition(m_water);
    const bool water = m_water == 1;
    // Builds the enter command with the approach point as seen from the group's present position.
    // It dereferences the point's object, so callers must pass a live point that has one.
    const auto shelter = [&](const POIRef& poi) {
        KVCmdObject& object = *poi->object;
        const RV3Vector approach = object.GetApproachPoint(from, nullptr, water);
        AddGroupPlan("safehouse", poi, MakeCommandHGP(m_planManager, "enter", KVTarget(TrackedRefHGP(object), approach)), water);
    };
    // Gathered first and turned into plans afterwards, so that no plan is added while the iterator
    // over the points is in use.
    std::vector<POIRef> found;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (!it->HasObject()) continue;
        KVCmdObject& object = *it->object;
        if (object.GetFactionIndex() != m_faction->GetIndex()) continue;
        const bool city = object.IsKindOf(KVWorldObject::kTypeCity);
        const bool fort = !city && object.IsKindOf(KVWorldObject::kTypeFort);
        if (!city && !fort) continue;
        // A fort with no known built stage is treated as unbuilt, and the negated test also
        // rejects a NaN stage.
        if (fort && !(object.GetBuiltStage().value_or(0.0f) >= 1.0f)) continue;
        found.push_back(POIRef(it));
    }
    for (const POIRef& poi : found) shelter(poi);
    // Known shelters, even if no plan came of them, suppress the wider search.
    if (!found.empty() || m_mode != kWithdraw) return;
    KVCity* nearest = nullptr;
    float best = 0.0f;
    for (const auto& ref : m_faction->GetCities()) {
        if (!ref.IsValid() || !ref.Get()) continue;
        KVCity& city = *ref;
        // A city that has seen combat within the last 0.5 is no refuge, and a water group can only
        // use a coastal one.
        if (city.IsInCombat(0.5f) || (water && !city.IsCoastal())) continue;
        const float d2 = city.GetPosition().DistanceSquared(from);
        // The null test makes the first usable city win whatever its distance, since best means
        // nothing until then. Squared distances are enough for the comparison.
        if (!nearest || d2 < best) {
            nearest = &city;
            best = d2;
        }
    }
    if (!nearest) return;
    // The city was not among the known points, so a point is added for it first; a plan needs one
    // as its target.
    const POIRef poi = AddObjectPOI(TrackedRefHGP(*nearest), false);
    if (IsLiveHGP(poi) && poi->HasObject()) shelter(poi);
}

// Plans a turn on the spot towards the armed enemies that can be routed to. Each adds a unit
// vector weighted by the inverse square of its distance, so an enemy at 2 pulls with 0.25 and one
// at 4 with 0.0625. The turn is expressed as a move to the leader's own position carrying a
// direction variable.
void KVAIGoalHoldGround::MakeFacingPlan() {
    KVBrigade* leader = LeaderBrigade();
    KVWorldContext* world = GetWorld();
    if (!leader || !world) return;
    const RV3Vector here = leader->GetPosition();
    RV3Vector sum(0.0f, 0.0f);
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        KVBrigade* other = it->GetBrigade();
        if (!other || other->GetFactionIndex() == m_faction->GetIndex() || !ArmedHGP(*other) ||
            other->GetCaptiveState() == Captive::Slave || other->IsDummy())
            continue;
        KVPOIRoute* route = m_leader->FindRoute(POIRef(it), other->IsWaterUnit());
        // Only enemies with a calculated route count; a result other than 1 leaves the enemy out
        // of the sum.
        if (!route || route->CalcRoute(*world, 1) != 1) continue;
        const RV3Vector there = other->GetPosition();
        const float d = std::sqrt(here.DistanceSquared(there));
        // An enemy on the same spot gives no direction and would divide by zero.
        if (!(d > 0.0f)) continue;
        const RV3Vector u((there.x - here.x) / d, (there.y - here.y) / d);
        sum.x += u.x / (d * d);
        sum.y += u.y / (d * d);
    }
    const float length = std::sqrt(DotHGP(sum, sum));
    // With no enemies, or with pulls that cancel exactly, the sum stays zero. It then passes the
    // facing test below, but ScorePlan refuses the plan because the direction is not of unit
    // length.
    if (length != 0.0f) sum = RV3Vector(sum.x / length, sum.y / length);
    if (!(DotHGP(leader->GetFacing(), sum) < kFacedDotHGP)) return;
    std::unique_ptr<KVEntityCommand> command = MakeCommandHGP(m_planManager, "move", KVTarget(here));
    // ScorePlan reads this variable back for its kMove case, where it decides whether the leader
    // has already turned.
    if (command) {
        Var dir{};
        dir.point[0] = sum.x;
        dir.point[1] = sum.y;
        dir.words[2] = 0;
        command->SetVariable(KVEntityCommandType::kDir, dir);
    }
    const POIRef target = AddPositionPOI(here, leader->GetPathRegion(), true);
    AddGroupPlan("", target, std::move(command), false);
}

// Looks for other task forces of the same faction to merge with, and offers one plan for each. The
// plan is to join if the chosen brigade is near, otherwise to move towards it.
void KVAIGoalHoldGround::MakeJoinPlans() {
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) return;
    KVFactionTaskForce& force = *m_taskForce;
    const RV3Vector at = force.GetPosition(m_water);
    // One entry per task force, in the order the points are walked, holding the point of its
    // brigade nearest to this group.
    std::vector<std::pair<KVFactionTaskForce*, POIRef>> candidates;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        KVBrigade* b = it->GetBrigade();
        if (!b || b->GetFactionIndex() != m_faction->GetIndex()) continue;
        if (!b->GetTaskForce().IsValid() || !b->GetTaskForce().Get()) continue;
        KVFactionTaskForce* theirs = b->GetTaskForce().Get();
        if (force.ContainsBrigade(b->GetID())) continue;
        if (IsLiveHGP(m_leader) && m_leader->id == it->id) continue;
        if (b->IsOfSubclass(Subclass::Caravan)) continue;
        // A force without a live goal is free to be joined; one with a goal must let its brigades
        // transfer to this goal. ScorePlan asks again for a join, because the answer may have
        // changed by then.
        if (theirs->GetGoal().IsValid() && theirs->GetGoal().Get() && !theirs->GetGoal()->AllowsTransferTo(this))
            continue;
        auto known = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const auto& c) { return c.first == theirs; });
        if (known == candidates.end()) {
            candidates.emplace_back(theirs, POIRef(it));
        } else if (b->GetPosition().DistanceSquared(at) < known->second->position.DistanceSquared(at)) {
            known->second = POIRef(it);
        }
    }
    const bool water = m_water == 1;
    for (const auto& [theirs, poi] : candidates) {
        // At distance 4 the square is 16, below 25, so the plan is to join; at exactly 5 it is
        // still to move near.
        const bool close = poi->position.DistanceSquared(at) < kJoinRangeSquaredHGP;
        AddGroupPlan(close ? "join goal" : "move to group", poi,
                     MakeCommandHGP(m_planManager, close ? "joingoal" : "movenear", KVTarget(poi->object)), water);
    }
}

// Plans a move of 10 away from the enemies. It averages the unit vectors pointing away from each
// routable enemy, weighted by ThreatFalloff, so close enemies decide the direction.
void KVAIGoalHoldGround::MakeRetreatPlan() {
    KVBrigade* leader = LeaderBrigade();
    KVWorldContext* world = GetWorld();
    if (!leader || !world) return;
    const RV3Vector here = m_leader->position;
    float weights = 0.0f;
    RV3Vector away(0.0f, 0.0f);
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        KVBrigade* other = it->GetBrigade();
        if (!other || other->GetFactionIndex() == leader->GetFactionIndex()) continue;
        KVPOIRoute* route = m_leader->FindRoute(POIRef(it), other->IsWaterUnit());
        if (!route || route->CalcRoute(*world, 1) != 1) continue;
        const RV3Vector there = other->GetPosition();
        const float d = std::sqrt(here.DistanceSquared(there));
        if (!(d > 0.0f)) continue;
        const float w = ThreatFalloff(d, kRetreatDistanceHGP);
        weights += w;
        away.x -= w * (there.x - here.x) / d;
        away.y -= w * (there.y - here.y) / d;
    }
    // No routable enemy gives no weight; returning here also avoids a division by zero.
    if (!(weights > 0.0f)) return;
    away = RV3Vector(away.x / weights, away.y / weights);
    const float length2 = DotHGP(away, away);
    // The averaged vector is at most 1 long and shrinks as the enemies surround the group. One
    // enemy gives 1; two of equal weight at right angles give a squared length of 0.5 and a
    // retreat; two on opposite sides give 0 and none. At half length or less no direction is
    // clearly away.
    if (length2 <= 0.25f) return;
    const float length = std::sqrt(length2);
    // Dividing by the length makes the move the full 10, however much the threats disagreed.
    const RV3Vector point(here.x + kRetreatDistanceHGP * away.x / length, here.y + kRetreatDistanceHGP * away.y / length);
    KVPathRegion* region = world->Ground().FindPathRegionAt(point);
    if (!region) return;
    KVPathRegionGraph* graph = world->Ground().GetPathRegionGraph();
    const KVNavigationHost* navigation = graph ? graph->GetHost() : nullptr;
    const uint32_t mover = m_water == 1 ? KVPathRegion::kMoverShip : KVPathRegion::kMoverLand;
    // The point comes from geometry alone and may fall on ground this kind of mover cannot stand
    // on, so it is checked for a ship or for land movers before a plan is made.
    if (!navigation || navigation->IsPointBlocked(point, region, mover)) return;
    AddGroupPlan("retreat", AddPositionPOI(point, region, true), MakeCommandHGP(m_planManager, "move", KVTarget(point)),
                 m_water == 1);
}

// Offers a move to the centre of each known region carrying the exit flag, except the one the
// leader stands in. With no leader brigade the region standing is null and excludes nothing.
void KVAIGoalHoldGround::MakeExitPlans() {
    KVBrigade* leader = LeaderBrigade();
    const KVPathRegion* standing = leader ? leader->GetPathRegion() : nullptr;
    // The regions in id order, so that the plans come in the same order on every run.
    std::map<int32_t, KVPathRegion*> exits;
    for (const auto& [region, record] : m_regions)
        if (region && (region->GetFlags() & kExitFlagHGP) && region != standing) exits.emplace(region->GetId(), region);
    for (const auto& [id, region] : exits) {
        const RV3Vector centre = region->GetCentre();
        AddGroupPlan("exit", AddPositionPOI(centre, region, true), MakeCommandHGP(m_planManager, "move", KVTarget(centre)),
                     m_water == 1);
    }
}

// Callback given to each plan by AddGroupPlan. It returns 1 once every step is scored, 2 when the
// plan is refused, and passes on any other result of the path calls unchanged. A refusal midway
// can leave a partial sum in the score, so the return value tells whether the score counts.
int32_t KVAIGoalHoldGround::ScorePlan(KVAIPlan* plan) {
    if (!plan) return 2;
    KVAIGoal* owner = plan->GetGoal().IsValid() ? plan->GetGoal().Get() : nullptr;
    // The function is static and gets its goal from the plan; the type is compared first and the
    // cast then confirms it.
    auto* goal = owner && owner->GetGoalType() == kGoalHoldGround ? dynamic_cast<KVAIGoalHoldGround*>(owner) : nullptr;
    if (!goal) {
        plan->score = KVAIPlan::kNoScore;
        return 2;
    }
    const float* constants = goal->GetConstants();
    KVWorldContext* world = goal->GetWorld();
    if (!constants || !world || !goal->m_taskForce.IsValid() || !goal->m_taskForce.Get()) return 2;
    KVFactionTaskForce& force = *goal->m_taskForce;
    const bool debugged = goal && goal->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));
    const float* table = world->Rules().GetBrigadeThreatTable().data();

    // Scores add up over the steps, so each scoring run has to start again from zero.
    plan->score = 0.0f;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        if (!IsLiveHGP(step.front) || !IsLiveHGP(step.target)) {
            plan->score = KVAIPlan::kNoScore;
            return 2;
        }
        const int32_t kind = step.command ? step.command->GetCommandKind() : -1;
        // While any agent has been engaged within the last 0.05, attack is the only command that
        // may be scored; a step without a command is let through.
        if (step.command && kind != KVEntityCommandType::kAttack && step.AnyAgentEngagedWithin(0.05f)) return 2;
        KVBrigade* agent = step.front->GetBrigade();
        if (!agent) return 2;
        KVPOIRoute* route = step.front->FindRoute(step.target, agent->IsWaterUnit());
        if (!route) return 2;
        if (const int r = route->CalcMovePath(*world, step.spacing); r != 1) return r;
        // Only a ready searched route has segments. With a null path the evaluation below stays at
        // the route's start for the whole time span.
        const std::unique_ptr<RV3PathSegment> path =
            route->state == KVPOIRoute::kPathReady && route->pathRequest ? route->pathRequest->BuildSegments() : nullptr;
        // EvaluatePathInfluence adds to its output and does not set it, hence the zero.
        float projected = 0.0f;
        if (const int r = goal->EvaluatePathInfluence(&projected, route->start, route->GetEndDirection(), path.get(), &step,
                                                      constants[kEvalPlanDays], constants[kEvalPlanDaysDelta],
                                                      &InfluenceHGP, 0);
            r != 1)
            return r;
        plan->score += projected;
        const float ratio = goal->m_enemyThreat / std::max(1.0f, goal->m_ownStrength);
        // Pressure from enemy strength, 0 to 10. It starts when the enemy has 0.75 of the group's
        // strength and is full at 3.75; a ratio of 2.25 gives 10 * 1.5 / 3 = 5. Own strength is
        // taken as at least 1 to avoid a division by zero.
        const float pressed = 10.0f * std::max(0.0f, std::min(ratio - 0.75f, 3.0f)) / 3.0f;
        // Need for supplies: nothing at 12 days or more, 2.5 at 6 days and 5 with none left.
        const float hungry = 5.0f * std::max(12.0f - goal->m_supplyDays, 0.0f) / 12.0f;
        KVCmdObject* object = step.target->HasObject() ? step.target->object.Get() : nullptr;
        auto* brigade = dynamic_cast<KVBrigade*>(object);
        switch (kind) {
        case KVEntityCommandType::kEnter:
            // The haven bonus is paid in full up to a route cost of 3 and shrinks beyond it, to a
            // quarter at a cost of 12. Pressure and hunger are added whatever the distance.
            plan->score += constants[kHavenBonus] / std::max(route->cost / 3.0f, 1.0f) + pressed + hungry;
            break;
        case KVEntityCommandType::kCapture:
            if (goal->m_mode == kWithdraw || !object) return 2;
            plan->score += goal->GetTargetValue(step, KVEntityCommandType::kCapture, 0.0f);
            break;
        case KVEntityCommandType::kJoinGoal: {
            if (!brigade || !brigade->GetTaskForce().IsValid() || !brigade->GetTaskForce().Get()) return 2;
            const auto& theirs = brigade->GetTaskForce()->GetGoal();
            if (theirs.IsValid() && theirs.Get() && !theirs->AllowsTransferTo(goal)) return 2;
            // A flat bonus, since these plans are made only for groups already near.
            plan->score += 20.0f;
            break;
        }
        case KVEntityCommandType::kMoveNear: {
            if (!brigade) return 2;
            const float t = brigade->GetThreatFromTable(false, table) / std::max(1.0f, goal->m_ownStrength);
            // Stronger company is worth more, up to 5 when it has three times this group's
            // strength; a partner in combat loses 5 again.
            plan->score += 5.0f * std::min(t, 3.0f) / 3.0f + pressed;
            if (brigade->IsInCombat(0.05f)) plan->score -= 5.0f;
            break;
        }
        case KVEntityCommandType::kCamp:
            if (goal->m_mode == kWithdraw || goal->Now() - goal->m_lastEnemyNearDay < 4.0f) return 2;
            plan->score += 4.0f;
            break;
        case KVEntityCommandType::kAttack: {
            const bool inside = brigade && brigade->GetContainer().IsValid() && brigade->GetContainer().Get();
            // A brigade inside a container cannot be the target, and the group needs more than 0.5
            // days of supplies and the morale for an attack.
            if (!brigade || inside || goal->m_mode == kWithdraw || !(goal->m_supplyDays > 0.5f) ||
                !step.MoraleTest(0.0f, false))
                return 2;
            // The travel length of the found path (its straight length is set only by a straight route).
            const float len = std::max(route->cost / 8.0f, 1.0f);
            const float t = brigade->GetThreatFromTable(false, table);
            // Brigades found under the force's keys earn a fixed bonus, untouched by distance,
            // odds or the minimum scores below.
            if (force.HasBrigadeWithKey(brigade->GetID(), KVFactionTaskForce::kBoth)) {
                plan->score += 20.0f;
            } else if (force.HasBrigadeWithKey2(brigade->GetID(), KVFactionTaskForce::kBoth)) {
                plan->score += 10.0f;
            } else if (t > 0.0f) {
                // Compares the odds with the goal's aggression. At aggression 1, a target of half
                // the group's strength gives x = 1 and the full 10; one of 0.8 gives 0.4 and so 4;
                // one of equal strength gives 0, and stronger ones go negative. The result is then
                // divided by the travel length.
                const float x = (goal->m_aggression - t / goal->m_ownStrength) / (0.5f * goal->m_aggression);
                plan->score += 10.0f * std::min(x, 1.0f) / len;
                // The minimum applies to the running total, path influence included, so a
                // dangerous approach can rule out a good target.
                if (plan->score < 2.0f) return 2;
            } else {
                plan->score += (goal->GetTargetValue(step, KVEntityCommandType::kAttack, 0.0f) + goal->GetSupplyValue(step)) / len;
                // A target without threat is judged by its value and supplies, and has to reach 4
                // instead of 2.
                if (plan->score < 4.0f) return 2;
            }
            break;
        }
        case KVEntityCommandType::kPickupCargo: {
            if (!object || goal->m_mode == kWithdraw) return 2;
            const float amount = object->GetCargo(KVCmdObject::kCargoSupplies);
            if (amount < 10.0f) return 2;
            // The load counts in proportion up to 100, so 50 adds 2.5 and anything from 100 on
            // adds 5. Loads below 10 were refused above.
            plan->score += hungry + 5.0f * std::min(amount, 100.0f) / 100.0f;
            break;
        }
        case KVEntityCommandType::kMove: {
            Var value{};
            RV3Vector dir(0.0f, 0.0f);
            if (step.command->GetVariable(KVEntityCommandType::kDir, value)) dir = RV3Vector(value.point[0], value.point[1]);
            const RV3Vector p = step.command->GetTarget().GetPosition();
            const RV3Vector from = agent->GetPosition();
            // A move of less than about 0.32 is really a turn on the spot. It needs a direction of
            // nearly unit length and is refused when the agent already faces that way.
            if (from.DistanceSquared(p) < 0.1f) {
                const float unit = DotHGP(dir, dir);
                if (unit < 0.98f || unit > 1.02f) return 2;
                if (DotHGP(agent->GetFacing(), dir) > kTurnedDotHGP) return 2;
            }
            float here = 0.0f, there = 0.0f;
            // A time span and step of 1 with no path sample the influence once at a fixed point.
            // The difference of the two samples rewards moves to a better place.
            if (const int r = goal->EvaluatePathInfluence(&here, from, agent->GetFacing(), nullptr, &step, 1.0f, 1.0f,
                                                          &InfluenceHGP, 0);
                r != 1)
                return r;
            if (const int r = goal->EvaluatePathInfluence(&there, p, dir, nullptr, &step, 1.0f, 1.0f, &InfluenceHGP, 0); r != 1)
                return r;
            plan->score += there - here;
            break;
        }
        default:
            break;
        }
    }
    if (debugged) plat::DebugOutput(FormatString("\t=%.2f\n", plan->score));
    return 1;
}

// An enter plan ends the goal here: the brigades leave the task force and each carries out the
// command itself. Other plans go to the base class. Only the first step is looked at to tell them
// apart.
int KVAIGoalHoldGround::ImplementPlan(const PlanRef& plan) {
    if (!plan.IsValid() || !plan.Get()) return 0;
    auto first = plan->GetSubPlans().Begin();
    if (first.IsValid() && first->command && first->command->GetCommandKind() == KVEntityCommandType::kEnter) {
        std::vector<KVBrigade*> group;
        if (KVBrigade* leader = LeaderBrigade()) {
            // A dummy leader stands for a group, so it is broken up and its brigades collected in
            // the list; a real brigade acts alone.
            if (leader->IsDummy()) leader->DisbandGroup(0, group, false);
            else group.push_back(leader);
        }
        for (KVBrigade* b : group) {
            if (!b) continue;
            b->LeaveTaskForce();
            // Every brigade runs the same command object, which the plan keeps, so the plan must
            // live until the loop is over.
            b->ExecuteCommand(first->command.get());
        }
        // The goal lets go of its force and is done even if no leader brigade was found.
        m_taskForce.Reset();
        m_state = kDone;
        return 1;
    }
    return KVAIGoal::ImplementPlan(plan);
}
