// What a raid plans: which objects around its node it may hit, the action against each kind of
// target, the raiders it picks for one, the march to the node by land or by sea, and the
// scoring of every raid plan.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVHabitation.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using POIRef = KVAIGoal::POIRef;
using Subclass = KVBrigadeType::Subclass;

// Handed to each sub-plan made below, for target plans and the march alike.
constexpr float kApproachRT = 12.0f;
// Squared, to match DistanceSquared: brigades more than 20 units from the node are left alone.
constexpr float kBrigadeReachSquaredRT = 400.0f;
// Also squared: the ships count as near the landing within about 18.7 units.
constexpr float kLandingNearSquaredRT = 350.0f;
// Written only when a plan has lost its goal or one of its points. Other rejections in ScorePlan
// return 2 and leave the score as it stood.
constexpr float kRejectedRT = -8999999488.0f;
// Added to a target's value in raid mode, so a target worth nothing still scores above zero.
constexpr float kRaidValueBaseRT = 50.0f;
// The one city raids leave alone, by its exact name.
constexpr const char* kSparedCityRT = "Aldessa";

// A reference must be both valid and still lead to a point; callers test this before they
// dereference it.
bool IsLiveRT(const POIRef& poi) { return poi.IsValid() && poi.Get(); }

// A brigade hands out its own self reference, while other objects fill one in. MakeTargetPlan aims
// its command with the result.
KVCmdObject::Ref TrackedRefRT(KVCmdObject& object) {
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// A negative index means no faction. It is refused before the casts, since -1 as unsigned would
// become a huge index.
bool AtWarRT(KVWorldContext* world, int32_t a, int32_t b) {
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

bool IsCombatantRT(const KVBrigade& brigade) {
    return brigade.IsCombatant() && brigade.GetCaptiveState() != Captive::Slave;
}

// An object with no stage at all counts as 0, which fails the minimum stages of 1 and 2 asked for
// below.
float StageOfRT(const KVCmdObject& object) {
    if (const auto* building = dynamic_cast<const KVEntityBuilding*>(&object)) return building->GetConstructionStage();
    return object.GetBuiltStage().value_or(0.0f);
}

// The brigades a fort holds.
uint32_t FortOccupancyRT(const KVCmdObject& fort) {
    uint32_t count = 0;
    for (const KVCmdObject::Ref& inside : fort.GetContents())
        if (inside.IsValid() && inside.Get() && inside->IsKindOf(KVWorldObject::kTypeBrigade)) ++count;
    return count;
}

// The faction of the first brigade inside the place, else the one given.
int32_t ContainedFactionRT(const KVCmdObject& place, int32_t otherwise) {
    // Only the first brigade found decides; mixed contents are not compared. An empty place gives
    // the fallback, which lets the siege test treat it as unheld by others.
    for (const KVCmdObject::Ref& inside : place.GetContents())
        if (inside.IsValid() && inside.Get() && inside->IsKindOf(KVWorldObject::kTypeBrigade))
            return inside->GetFactionIndex();
    return otherwise;
}

// Null unless the route is ready and its search succeeded. The segments stay owned by the route's
// path request, so the pointer must not outlive it.
const RV3PathSegment* PathOfRT(const KVPOIRoute& route) {
    return route.state == KVPOIRoute::kPathReady && route.pathRequest && route.pathRequest->Succeeded()
               ? route.pathRequest->segments.get()
               : nullptr;
}

// Without a finished path the length stored in the route stands in for the measured one.
float RouteLengthRT(const KVPOIRoute& route) {
    const RV3PathSegment* path = PathOfRT(route);
    return path ? path->LengthToEnd() : route.length;
}

// Adapter for EvaluatePathInfluence. The context must be the KVAISubPlan being scored, as
// ScorePlan passes it, because the cast is unchecked.
float InfluenceRT(KVAIGoal* goal, void* context, const RV3Vector& point, const RV3Vector& direction, const POIRef& poi,
                  uintptr_t userValue) {
    return goal->GetPOIInfluence(static_cast<const KVAISubPlan*>(context), point, direction, poi, userValue);
}

}  // namespace

// The point owns its record: the raw pointer is taken before ownership moves into SetUserData, and
// callers must not delete it. Lookups that only read pass create as false and have to accept null.
KVAIGoalRaid::POIRaidData* KVAIGoalRaid::RaidData(const POIRef& poi, bool create) {
    if (!IsLiveRT(poi)) return nullptr;
    if (auto* data = dynamic_cast<POIRaidData*>(poi->GetUserData(kRaidTag))) return data;
    if (!create) return nullptr;
    auto made = std::make_unique<POIRaidData>();
    POIRaidData* raw = made.get();
    poi->SetUserData(std::move(made));
    return raw;
}

// Decides by owner first, then by kind. The object must belong to the player's faction and be at
// war with the raid's own; kinds not named here are refused. MakeRaidPlans asks this before
// planning against a target.
bool KVAIGoalRaid::IsRaidable(const POIRef& poi) const {
    if (!IsLiveRT(poi) || !poi->HasObject()) return false;
    KVCmdObject& object = *poi->object;
    KVWorldContext* world = GetWorld();
    if (!world || !AtWarRT(world, m_faction->GetIndex(), object.GetFactionIndex())) return false;
    if (object.GetFactionIndex() != world->Factions().GetPlayerFactionIndex()) return false;
    // The player's faction is an owner: an object of no faction (-1) has failed the test above.
    const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
    if (brigade)
        return brigade->GetCaptiveState() == Captive::Surrendered || !brigade->IsCombatant() ||
               !(brigade->GetMorale() > 0.2f);
    // A garrison threat up to 0.1 is let through. MakeRaidPlans then splits that range: no threat
    // means capture, a little threat means a possible siege.
    if (const auto* city = dynamic_cast<const KVCity*>(&object)) return !(city->GetGarrisonThreat() > 0.1f);
    if (object.IsKindOf(KVWorldObject::kTypeFarm) || object.IsKindOf(KVWorldObject::kTypeShrine)) return true;
    if (object.IsKindOf(KVWorldObject::kTypeMine)) return StageOfRT(object) >= 2.0f;
    if (object.IsKindOf(KVWorldObject::kTypeOutpost)) return StageOfRT(object) >= 1.0f;
    if (const auto* fort = dynamic_cast<const KVEntityFort*>(&object))
        return FortOccupancyRT(*fort) == 0 && fort->GetTurret() != nullptr;
    return false;
}

// A wider test than IsRaidable: it looks at kind, stage and containment, not at war or owner.
// Brigades of the raid itself and brigades inside something else are refused.
bool KVAIGoalRaid::IsValidTarget(KVCmdObject* object) {
    if (!object || !ForceLive()) return false;
    if (auto* brigade = dynamic_cast<KVBrigade*>(object))
        return !m_taskForce->ContainsBrigade(brigade->GetID()) &&
               !(brigade->GetContainer().IsValid() && brigade->GetContainer().Get());
    if (object->IsKindOf(KVWorldObject::kTypeFort)) return StageOfRT(*object) >= 1.0f;
    if (object->IsKindOf(KVWorldObject::kTypeMine)) return false;
    if (object->IsKindOf(KVWorldObject::kTypeShrine) || object->IsKindOf(KVWorldObject::kTypeFarm)) return true;
    // The general building test comes after the specific kinds, as it turns down everything but
    // outposts.
    if (object->IsKindOf(KVWorldObject::kTypeBuilding)) return object->IsKindOf(KVWorldObject::kTypeOutpost);
    return true;
}

// Rebuilds the list from nothing, so entries cleared by a siege come back if this runs again.
// Catapults, slaves and non-combatants are left out, and so is any brigade that is an agent in a
// step of an implemented plan.
void KVAIGoalRaid::UpdateIdleRaiders() {
    m_idleRaiders.clear();
    if (!ForceLive()) return;
    for (const POIRef& agent : m_taskForce->GetAgents(KVFactionTaskForce::kLand)) {
        if (!IsLiveRT(agent)) continue;
        const KVBrigade* brigade = agent->GetBrigade();
        if (!brigade || !IsCombatantRT(*brigade) || brigade->IsOfSubclass(Subclass::Catapult)) continue;
        bool busy = false;
        for (const PlanRef& plan : m_implementedPlans) {
            if (!plan.IsValid() || !plan.Get()) continue;
            for (const KVAISubPlan& step : plan->GetSubPlans())
                if (step.IsAgent(brigade->GetID())) busy = true;
        }
        if (!busy) m_idleRaiders.push_back(agent);
    }
}

// Works in two passes, first the node's own targets, then brigades near the node. MakeTargetPlan
// leaves the idle list as it is, so one raider can appear in rival plans for several targets; only
// a siege empties the list and ends both passes.
void KVAIGoalRaid::MakeRaidPlans() {
    UpdateIdleRaiders();
    if (m_idleRaiders.empty()) return;
    KVRaidNode* node = GetRaidNode();
    KVWorldContext* world = GetWorld();
    if (!node || !world) return;
    // A copy, so the loop does not depend on the node's list staying unchanged while points and
    // plans are added.
    const std::list<KVCmdObject::Ref> targets = node->GetTargets();
    for (const KVCmdObject::Ref& target : targets) {
        if (m_idleRaiders.empty()) break;
        if (!target.IsValid() || !target.Get()) continue;
        POIRef poi;
        // A target that cannot be marked is logged and skipped; the others still get their plans.
        try {
            poi = AddObjectPOI(target, false);
        } catch (const RV3Exception& error) {
            plat::DebugOutput(std::string("Raid goal cannot mark a target: ") + error.what() + "\n");
            continue;
        }
        if (!IsLiveRT(poi) || !IsRaidable(poi)) continue;
        // A target whose record already holds a live plan gets no second one. The lookup creates
        // no record.
        if (const POIRaidData* data = RaidData(poi, false); data && data->plan.IsValid() && data->plan.Get()) continue;
        KVCmdObject& object = *poi->object;
        // A siege needs the whole land force. The idle list is refreshed and must be as long as
        // the list of live land brigades: with 5 brigades and one busy, 4 against 5 refuses it. A
        // place whose first brigade belongs to another faction is refused as well; an empty one
        // passes.
        const auto siegeAllowed = [&]() {
            if (ContainedFactionRT(object, m_faction->GetIndex()) != m_faction->GetIndex()) return false;
            UpdateIdleRaiders();
            std::size_t land = 0;
            for (const auto& ref : m_taskForce->GetBrigades(KVFactionTaskForce::kLand))
                if (ref.IsValid() && ref.Get()) ++land;
            return m_idleRaiders.size() == land;
        };
        // The siege gets the task force itself rather than picked raiders, so the idle list is
        // cleared to keep further plans from being made in this call.
        const auto siege = [&]() {
            PlanRef made;
            MakeSiegePlans(made, m_taskForce, poi, "siege", kPlanNoApproach, &ScorePlan, kActionPlan);
            m_idleRaiders.clear();
        };
        if (const auto* city = dynamic_cast<const KVCity*>(&object)) {
            if (city->GetName() == kSparedCityRT) continue;
            if (!(city->GetGarrisonThreat() > 0.0f)) {
                MakeTargetPlan(poi, "capture", "capture city");
            } else if (siegeAllowed()) {
                const float s = m_taskForce->GetCombatStrength();
                const float food = m_taskForce->GetLandSupplyDays(255);
                // The strength test also guards the division. With 300 hit points and strength 100
                // the quotient is 3: food for 8 days allows min(4, 5) = 4 and the siege goes
                // ahead, food for 4 days allows only 2 and it does not. Plentiful food never
                // raises the limit above 5.
                if (s > 0.0f && city->GetHitPoints() / s <= std::min(0.5f * food, 5.0f)) siege();
            }
        } else if (object.IsKindOf(KVWorldObject::kTypeFort)) {
            if (StageOfRT(object) >= 1.0f && siegeAllowed() && m_taskForce->GetCombatStrength() > 0.0f) siege();
        } else if (object.IsKindOf(KVWorldObject::kTypeMine)) {
            if (StageOfRT(object) >= 2.0f) MakeTargetPlan(poi, "capture", "capture mine");
        } else if (object.IsKindOf(KVWorldObject::kTypeFarm)) {
            const auto* farm = dynamic_cast<const KVEntityBuilding*>(&object);
            // A farm is set alight only if it is neither burning nor noticeably burnt. Otherwise
            // it is still of use as a larder, when the force has under 3 days of supplies and the
            // farm holds more than 10.
            if (farm && farm->GetActiveBurnLevel() < 1.0f && farm->GetBurnLevel() < 0.1f)
                MakeTargetPlan(poi, "burncrops", "farm burn");
            else if (m_taskForce->GetLandSupplyDays(255) < 3.0f && object.GetSupplies() > 10.0f)
                MakeTargetPlan(poi, "pickupcargo", "farm food");
        } else if (object.IsKindOf(KVWorldObject::kTypeShrine)) {
            MakeTargetPlan(poi, "capture", "capture shrine");
        } else if (object.IsKindOf(KVWorldObject::kTypeVilla)) {
            MakeTargetPlan(poi, "capture", "capture villa");
        } else if (object.IsKindOf(KVWorldObject::kTypeOutpost)) {
            if (StageOfRT(object) >= 1.0f) MakeTargetPlan(poi, "destruct", "destroy outpost");
        }
    }
    std::vector<POIRef> points;
    // The points are gathered first, so no iterator into m_pois is held while plans are being
    // made.
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) points.push_back(POIRef(it));
    for (const POIRef& poi : points) {
        if (m_idleRaiders.empty()) break;
        if (!IsLiveRT(poi) || !poi->HasObject()) continue;
        const KVBrigade* brigade = poi->GetBrigade();
        if (!brigade || brigade->GetPosition().DistanceSquared(node->GetPosition()) > kBrigadeReachSquaredRT ||
            !IsRaidable(poi))
            continue;
        const Captive captive = brigade->GetCaptiveState();
        // Surrender is tested first; a surrendered brigade with low morale would otherwise fall
        // into the attack branch.
        if (captive == Captive::Surrendered)
            MakeTargetPlan(poi, "execute", "brigade execute");
        else if (!brigade->IsCombatant() || captive == Captive::Routing || captive == Captive::Slave ||
                 !(brigade->GetMorale() > 0.2f))
            MakeTargetPlan(poi, "attack", "non-combat attack");
    }
}

// Ranks the idle raiders, takes them in order until their threat is enough for the target, and
// gives the manager a one-step plan led by the first. It returns quietly, with no plan, when
// anything it needs is absent.
void KVAIGoalRaid::MakeTargetPlan(const POIRef& target, const std::string& commandName, const std::string& planName) {
    KVWorldContext* world = GetWorld();
    if (!IsLiveRT(target) || !target->HasObject() || !world || !m_planManager || m_idleRaiders.empty()) return;
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return;
    const POIRaidData* data = RaidData(target, false);
    // A target without a record counts as no threat, so the first raider is normally enough.
    const float h = data ? data->threat : 0.0f;
    const float k = world->Rules().GetAIDifficulty().raidThreatRatio;
    const float* table = world->Rules().GetBrigadeThreatTable().data();
    // Lowest score first: the farthest raider leads; of equal scores the first stays.
    std::map<float, POIRef> ranked;
    for (const POIRef& raider : m_idleRaiders) {
        if (!IsLiveRT(raider)) continue;
        const KVBrigade* brigade = raider->GetBrigade();
        if (!brigade) continue;
        // The floor of 1 keeps the divisions below finite when a raider stands on the target.
        const float d = std::max(brigade->GetPosition().DistanceSquared(target->position), 1.0f);
        // Against a threat above 10 the raider's own threat counts too. A raider at squared
        // distance 100 with threat 3 scores 2 + 3 = 5 and goes before one at 400 with threat 8,
        // which scores 8.5. Against weaker targets distance alone decides: 1 against 0.25, so the
        // farther one leads.
        const float score = h > 10.0f ? 200.0f / d + brigade->GetThreatFromTable(false, table) : 100.0f / d;
        ranked.emplace(score, raider);
    }
    std::list<POIRef> taken;
    float sum = 0.0f;
    for (const auto& [score, raider] : ranked) {
        taken.push_back(raider);
        if (const KVBrigade* brigade = raider->GetBrigade()) sum += brigade->GetThreatFromTable(false, table);
        // With a ratio of 1.5 and a target threat of 20 the group must reach 30: raiders of 12, 10
        // and 9 sum to 12, 22 and 31, so all three go. If the sum never gets there, every ranked
        // raider is taken and the plan is still made; ScorePlan weighs it later.
        if (sum >= k * h) break;
    }
    if (taken.empty()) return;
    const POIRef front = taken.front();
    KVCmdObject& object = *target->object;
    // The approach point is worked out from the leader's position, so the leader has to be chosen
    // first.
    const RV3Vector approach = object.GetApproachPoint(front->position, nullptr, false);
    const KVTarget aim(TrackedRefRT(object), approach);
    std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, commandName, aim);
    // Checked before the step and plan are allocated, so this exit leaves nothing behind.
    if (!command) return;
    auto* step = new KVAISubPlan(front, taken, target, std::move(command), false, kApproachRT);
    auto* plan = new KVAIPlan(&KVAIGoalRaid::ScorePlan, m_self, planName, kActionPlan);
    m_planManager->AddPlan(plan, true);
    plan->AddSubPlan(step);
}

// Sends every agent of one side of the task force, busy or not, unlike the target plans. By land
// it heads for the node's own point, by water for a point placed at the landing.
void KVAIGoalRaid::MakeMoveNodePlan(bool water) {
    KVRaidNode* node = GetRaidNode();
    KVWorldContext* world = GetWorld();
    if (!node || !world || !m_planManager || !ForceLive()) return;
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return;
    const int side = water ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
    POIRef destination;
    RV3Vector point;
    if (water) {
        // The exception is not caught here, so callers planning by sea must expect it.
        if (!node->HasLandingPoint())
            RV3_THROW(RV3Exception,
                      FormatString("No landing region defined for amphibious raid node (%u).", node->GetID()),
                      "KVAIGoalRaid");
        point = node->GetLandingPoint();
        destination = AddPositionPOI(point, node->GetLandingRegion(), true);
    } else {
        point = node->GetPosition();
        destination = m_nodePOI;
    }
    KVFactionTaskForce& force = *m_taskForce;
    const std::list<POIRef>& agents = force.GetAgents(side);
    POIRef front = force.GetFront(side);
    // The side's leading point is made only when it is missing. A failure is logged and leaves the
    // raid without a march plan this time.
    if (!IsLiveRT(front)) {
        try {
            PreviewGroup(front, agents, force.GetPosition(side), POIRef());
        } catch (const RV3Exception& error) {
            plat::DebugOutput(std::string("Raid goal cannot lead its task force: ") + error.what() + "\n");
            return;
        }
        // GetFront is assigned through, so the new leader is kept in the task force and the next
        // march plan can reuse it.
        force.GetFront(side) = front;
    }
    // Both ends are checked again, since the node's point may be gone and the preview may have
    // left no leader.
    if (!IsLiveRT(front) || !IsLiveRT(destination)) return;
    std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, "move", KVTarget(point));
    if (!command) return;
    auto* step = new KVAISubPlan(front, agents, destination, std::move(command), water, kApproachRT);
    auto* plan = new KVAIPlan(&KVAIGoalRaid::ScorePlan, m_self, "move node", kMoveNodePlan);
    m_planManager->AddPlan(plan, true);
    plan->AddSubPlan(step);
}

// Static, so that it can be handed to KVAIPlan as a plain function; it finds its raid through the
// plan's goal. Each step needs a usable route before the raid's mode decides its worth, and one
// refused step refuses the whole plan.
int32_t KVAIGoalRaid::ScorePlan(KVAIPlan* plan) {
    if (!plan) return 2;
    const KVAIPlan::GoalRef& owner = plan->GetGoal();
    auto* goal = owner.IsValid() && owner.Get() && owner->GetGoalType() == kGoalRaid
                     ? dynamic_cast<KVAIGoalRaid*>(owner.Get())
                     : nullptr;
    if (!goal) {
        plan->score = kRejectedRT;
        return 2;
    }
    const bool debugged = goal && goal->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));
    KVWorldContext* world = goal->GetWorld();
    const float* constants = goal->GetConstants();
    KVRaidNode* node = goal->GetRaidNode();
    // Reset on each call, because the steps below mostly add to the score and a plan whose route
    // was not ready may be scored again.
    plan->score = 0.0f;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        if (!IsLiveRT(step.front) || !IsLiveRT(step.target)) {
            plan->score = kRejectedRT;
            return 2;
        }
        if (!world) return 2;
        KVPOIRoute* route = step.front->FindRoute(step.target, step.waterRoute);
        if (!route) return 2;
        // Anything but 1 is handed back unchanged, so the caller can tell an unusable route from a
        // plan rejected with 2.
        if (const int answer = route->CalcMovePath(*world, step.spacing); answer != 1) return answer;
        // While the raid is in combat no plan passes, whatever its mode.
        if (goal->m_inCombat) return 2;
        const float length = RouteLengthRT(*route);
        const float s = step.GetThreat();
        // Turns the influence along the path into an opposing strength of at least 1: a balance of
        // -20 gives 20, a balance of +5 gives 1. The floor makes the ratios below safe to divide.
        // Without constants nothing is evaluated and the opposition counts as 1.
        const auto balanceAlong = [&](float& e) {
            float balance = 0.0f;
            const int answer =
                constants ? goal->EvaluatePathInfluence(&balance, route->start, route->GetEndDirection(),
                                                        PathOfRT(*route), &step, constants[kEvalPlanDays],
                                                        constants[kEvalPlanDaysDelta], &InfluenceRT, 0)
                          : 1;
            e = std::max(-balance, 1.0f);
            return answer;
        };
        switch (goal->m_mode) {
        case kMoveNode:
            if (plan->GetPlanType() == kMoveNodePlan) {
                if (goal->m_amphibious) {
                    // Measured from the ships' position, not from the plan's leader.
                    const bool close = node && node->HasLandingPoint() && goal->ForceLive() &&
                                       goal->m_taskForce->GetPosition(KVFactionTaskForce::kWater)
                                               .DistanceSquared(node->GetLandingPoint()) < kLandingNearSquaredRT;
                    // Near the landing a step may lead one ship only; any plan kept is worth
                    // the same 5, or a landing there (worth nothing) would never be chosen and
                    // the raid would turn back at the shore.
                    if (close && step.agents.size() > 1) return 2;
                    plan->score = 5.0f;
                } else {
                    float e = 1.0f;
                    if (const int answer = balanceAlong(e); answer != 1) return answer;
                    // The march needs at least about a third of the opposition: threat 5 against
                    // 20 gives 0.25 and is refused, 8 against 20 gives 0.4 and passes.
                    if (s / e < 0.3f) return 2;
                    // Shorter marches score higher: 50 units give 0.1. The floor of 1 caps a step
                    // at 5.
                    plan->score += 5.0f / std::max(length, 1.0f);
                }
            } else {
                // On the way to the node a target is worth a stop only if its value exceeds the
                // detour by at least 1.
                if (!IsLiveRT(goal->m_nodePOI)) return 2;
                KVPOIRoute* toNode = step.target->FindRoute(goal->m_nodePOI, step.waterRoute);
                KVPOIRoute* agentsToNode = step.front->FindRoute(goal->m_nodePOI, step.waterRoute);
                if (!toNode || !agentsToNode) return 2;
                if (const int answer = toNode->CalcMovePath(*world, step.spacing); answer != 1) return answer;
                if (const int answer = agentsToNode->CalcMovePath(*world, step.spacing); answer != 1) return answer;
                // The way by the target less the direct way. With 30 to the target, 40 on to the
                // node and 60 direct, the detour is 10, so the value must reach 11. It is held at
                // 0 or more, so a seemingly shorter way earns no bonus.
                const float detour =
                    std::max(RouteLengthRT(*toNode) + length - RouteLengthRT(*agentsToNode), 0.0f);
                // A step without a command is valued as kind -1.
                const int32_t kind = step.command ? step.command->GetCommandKind() : -1;
                const float v = goal->GetTargetValue(step, kind, 0.0f);
                if (v - detour < 1.0f) return 2;
                plan->score += 5.0f / std::max(length, 1.0f);
            }
            break;
        case kRaid: {
            // Once the force is raiding, the march is no longer a choice.
            if (plan->GetPlanType() == kMoveNodePlan) return 2;
            float e = 1.0f;
            if (const int answer = balanceAlong(e); answer != 1) return answer;
            // Stricter at the edge than the march test: a ratio of exactly 0.3 is refused here.
            if (!(s / e > 0.3f)) return 2;
            const int32_t kind = step.command ? step.command->GetCommandKind() : -1;
            const float v = goal->GetTargetValue(step, kind, 0.0f);
            // Worth more the more the target is worth, less the farther it lies.
            plan->score += (v + kRaidValueBaseRT) * 10.0f / std::max(length, 10.0f);
            break;
        }
        case kRetreat:
            if (plan->GetPlanType() == kMoveNodePlan) return 2;
            // Each step adds the same 5; neither length nor target value matters in a retreat.
            plan->score += 5.0f;
            break;
        // While forces gather a step adds nothing, yet the plan still counts as scored, with 0.
        default:
            break;
        }
        if (debugged) plat::DebugOutput(FormatString("\t=%.2f\n", static_cast<double>(plan->score)));
    }
    return 1;
}
