// The plans of fixed shape a goal makes for a task force: acting on a target without a fight,
// boarding ships, entering an object, landing from ships and taking up a siege line.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using POIRef = KVAIGoal::POIRef;
using Subclass = KVBrigadeType::Subclass;
using Var = KVEntityCommandType::KVCommandVariableData;

// The object's tracked reference.
KVCmdObject::Ref TrackedRef(KVCmdObject& object) {
    // A brigade hands out its own self reference, while other objects fill one in through
    // GetTrackedSelf.
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// The object, or what holds it in the end.
const KVCmdObject* OuterOf(const KVCmdObject& object) {
    if (const auto* brigade = dynamic_cast<const KVBrigade*>(&object)) return brigade->GetOutermostContainer();
    return &object;
}

// Leaves the variable unset when sprint is false. The command is taken by reference, so callers
// must have one before calling.
void SetSprint(KVEntityCommand& command, bool sprint) {
    if (!sprint) return;
    Var value{};
    value.i = 1;
    command.SetVariable(KVEntityCommandType::kSprint, value);
}

}  // namespace

// Queues a one-step plan and returns 1, or returns 2 when the target yields no command or there is
// no plan manager. An invalid task force or a side without a front throws instead.
int KVAIGoal::MakeNonCombatPlan(const TaskForceRef& taskForce, const POIRef& target, uint32_t flags, PlanScore score) {
    if (!taskForce.IsValid() || !taskForce.Get())
        RV3_THROW(RV3Exception, "Taskforce is invalid. Cannot make non-combat plan.", "KVAIGoal");
    const int side = (flags & kPlanWater) ? 1 : 0;
    KVFactionTaskForce& force = *taskForce;
    if (!force.GetFront(side).IsValid())
        RV3_THROW(RV3Exception, FormatString("Cannot make non-combat plan. Leader is not valid. Force Type: %d", side),
                  "KVAIGoal");
    if (!target.IsValid() || !target->object.IsValid()) return 2;
    const float supplies = force.GetTotalSupplies(), capacity = force.GetSupplyCapacity(side);
    // Supplies of 40 against a capacity of 100 give 0.4 and set the flag, while exactly half does
    // not. The capacity test also keeps a side with no capacity from dividing by zero.
    if (capacity > 0.0f && supplies / capacity < 0.5f) flags |= kLowSupplies;
    std::unique_ptr<KVEntityCommand> command = MakeTargetCommand(target->object, flags);
    if (!command || !m_planManager) return 2;
    // The name has to be copied here because the command is moved into the step on the next line.
    const std::string name = command->GetCommandType() ? command->GetCommandType()->GetTypeName() : std::string();
    auto* step = new KVAISubPlan(force.GetFront(side), force.GetAgents(side), target, std::move(command), false, 3.0f);
    auto* plan = new KVAIPlan(score, m_self, name, 3);
    m_planManager->AddPlan(plan, true);
    plan->AddSubPlan(step);
    return 1;
}

// Pairs each land brigade that is not yet aboard with an empty ship. The result is 1 when nobody
// was left without a ship, even if nobody needed one and no plan was filed. It is 2 when somebody
// was left over, although the pairs that were found are still queued.
int KVAIGoal::MakeBoardingPlan(const TaskForceRef& taskForce, int32_t, PlanScore score, int32_t planType) {
    if (!taskForce.IsValid() || !taskForce.Get() || !m_planManager) return 2;
    KVFactionTaskForce& force = *taskForce;
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    auto plan = std::make_unique<KVAIPlan>(score, m_self, "boarding", planType);
    // This is a copy, so ships can be struck off as they are assigned without changing the task
    // force's own list.
    std::list<POIRef> ships = force.GetAgents(1);
    bool everyone = true;
    for (const POIRef& agent : force.GetAgents(0)) {
        KVBrigade* b = agent.IsValid() ? agent->GetBrigade() : nullptr;
        if (!b) continue;
        // A land brigade whose top container is a water unit is already aboard. It needs no step
        // and does not count as left behind.
        if (b->GetContainer().Get() && !b->IsWaterUnit() && b->GetTopContainer()->IsWaterUnit()) continue;
        const KVCmdObject* home = OuterOf(*b);
        auto chosen = ships.end();
        float heaviest = 0.0f;
        for (auto it = ships.begin(); it != ships.end(); ++it) {
            KVBrigade* s = it->IsValid() ? (*it)->GetBrigade() : nullptr;
            // A ship that already carries brigades is not offered.
            if (!s || s->CountContainedBrigades(true) > 0) continue;
            // A ship sharing the brigade's outermost holder wins at once, whatever its distance,
            // and ends the search.
            if (OuterOf(*s) == home) {
                chosen = it;
                break;
            }
            const RV3Vector d(b->GetPosition().x - s->GetPosition().x, b->GetPosition().y - s->GetPosition().y);
            // The nearest ship has the greatest weight: an offset of (3, 4) gives 1/26, or about
            // 0.04, and the same spot gives 1. The added 1 keeps the divisor above zero. On equal
            // weights the ship listed first stays chosen.
            const float weight = 1.0f / (d.x * d.x + d.y * d.y + 1.0f);
            if (chosen == ships.end() || weight > heaviest) {
                chosen = it;
                heaviest = weight;
            }
        }
        if (chosen == ships.end()) {
            everyone = false;
            continue;
        }
        KVBrigade& ship = *(*chosen)->GetBrigade();
        RV3Vector from;
        b->GetGroupPosition(from);
        // The approach point is taken from the brigade's group position, so it depends on where
        // this passenger comes from. Without an entity manager the step is still added, but with
        // an empty command.
        std::unique_ptr<KVEntityCommand> command =
            entities ? KVEntityCommand::Create(*entities, "enter",
                                               KVTarget(TrackedRef(ship), ship.GetApproachPoint(from, nullptr, false)))
                     : nullptr;
        plan->AddSubPlan(new KVAISubPlan(agent, {}, *chosen, std::move(command), false, 12.0f));
        // A general does not use up the ship, so a later brigade can still be paired with the same
        // one. Any other passenger removes it from the choice.
        if (!b->IsOfSubclass(Subclass::General)) ships.erase(chosen);
    }
    // Ownership passes to the manager only when there is at least one step. An empty plan is freed
    // with the unique_ptr.
    if (!plan->GetSubPlans().Empty()) m_planManager->AddPlan(plan.release(), true);
    return everyone ? 1 : 2;
}

// Returns 1 on every path, including invalid input, so a caller learns whether a plan was made
// from out, which is reset first.
int KVAIGoal::MakeEnterPlan(PlanRef& out, const TaskForceRef& taskForce, const POIRef& target, uint32_t flags,
                            PlanScore score, int32_t planType) {
    out.Reset();
    if (!taskForce.IsValid() || !taskForce.Get() || !target.IsValid() || !target->HasObject() || !m_planManager)
        return 1;
    KVFactionTaskForce& force = *taskForce;
    const int side = (flags & kPlanWater) ? 1 : 0;
    const bool water = side == 1;
    KVCmdObject& object = *target->object;
    const RV3Vector from = force.GetPosition(side);
    const RV3Vector approach = object.GetApproachPoint(from, nullptr, water);
    // The approach point is used as an offset from the object: an object at (50, 20) with an
    // approach of (3, -2) gives an entry at (53, 18).
    const RV3Vector entry(object.GetPosition().x + approach.x, object.GetPosition().y + approach.y);
    // An agent counts as inside when it is the target itself or when the target is its outermost
    // holder. Ids are compared, not references.
    const auto inside = [&](const POIRef& agent) {
        if (!agent.IsValid() || !agent->HasObject()) return false;
        const KVCmdObject* outer = OuterOf(*agent->object);
        return agent->object->GetID() == object.GetID() || (outer && outer->GetID() == object.GetID());
    };
    // The distance is squared, so 100 means the nearest brigade is more than 10 units from the
    // entry. A single agent already inside cancels this in the loop below, because the force can
    // then no longer move as one.
    bool far = force.GetFront(side).IsValid() && force.GetNearestDistanceSq(entry, side) > 100.0f;
    for (const POIRef& agent : force.GetAgents(side))
        if (far && inside(agent)) far = false;
    auto* plan = new KVAIPlan(score, m_self, "enter", planType);
    // The plan is filed before it has steps. If all agents are already inside, out refers to a
    // plan that stays empty.
    out = m_planManager->AddPlan(plan, true);
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    const bool sprint = force.IsAnyBrigadeOutsideRange(side, 0.05f);
    // Builds a fresh command per call, since each step takes sole ownership of the one it is
    // given.
    const auto enter = [&]() -> std::unique_ptr<KVEntityCommand> {
        if (!entities) return nullptr;
        auto command = KVEntityCommand::Create(*entities, "enter", KVTarget(target->object, approach));
        SetSprint(*command, sprint);
        return command;
    };
    // From afar one step led by the front moves all agents together. Close up, each agent still
    // outside gets a step of its own, so those already inside are not ordered in again.
    if (far) {
        plan->AddSubPlan(new KVAISubPlan(force.GetFront(side), force.GetAgents(side), target, enter(), water, 3.0f));
        return 1;
    }
    for (const POIRef& agent : force.GetAgents(side))
        if (agent.IsValid() && agent->HasObject() && !inside(agent))
            plan->AddSubPlan(new KVAISubPlan(agent, {}, target, enter(), water, 3.0f));
    return 1;
}

// Gives each ship of the force its own landing spot, all in one plan. Returns 2 when there is no
// live force, no manager, no ship or no set of landing positions.
int KVAIGoal::MakeLandingPlans(const TaskForceRef& taskForce, const RV3Vector& landingPoint, KVPathRegion* landRegion,
                               int32_t, PlanScore score, int32_t planType) {
    if (!taskForce.IsValid() || !taskForce.Get() || !m_planManager) return 2;
    KVFactionTaskForce& force = *taskForce;
    const std::list<POIRef>& ships = force.GetAgents(1);
    if (ships.empty()) return 2;
    std::vector<KVBrigade*> brigades;
    for (const BrigadeRef& brigade : force.GetBrigades(1))
        if (brigade.IsValid() && brigade.Get()) brigades.push_back(brigade.Get());
    std::vector<KVBrigade::LandingSpot> spots;
    if (!KVBrigade::GetLandingPositions(spots, brigades, landingPoint, landRegion)) return 2;
    // The loop below walks ships and spots with one step each and tests only the ships for the
    // end. Too few spots would carry it past the end of the vector, so unequal counts throw here.
    if (spots.size() != ships.size())
        RV3_THROW(RV3Exception, "Error making landing plans. Number of positions doesn't match the number of brigade pois.",
                  "KVAIGoal");
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    auto plan = std::make_unique<KVAIPlan>(score, m_self, "landing", planType);
    auto spot = spots.begin();
    for (const POIRef& ship : ships) {
        std::unique_ptr<KVEntityCommand> command =
            entities ? KVEntityCommand::Create(*entities, "move", KVTarget(spot->position)) : nullptr;
        if (command) {
            // The target carries just the position, so the facing of the spot goes to the command
            // separately as the kDir variable.
            Var dir{};
            dir.point[0] = spot->facing.x;
            dir.point[1] = spot->facing.y;
            command->SetVariable(KVEntityCommandType::kDir, dir);
        }
        // The point is requested as lasting, so it is not open to PruneVolatilePOIs. Spots less
        // than half a unit apart in one region would share it.
        const POIRef place = AddPositionPOI(spot->position, spot->region, false);
        plan->AddSubPlan(new KVAISubPlan(ship, {}, place, std::move(command), true, 12.0f));
        ++spot;
    }
    if (!plan->GetSubPlans().Empty()) m_planManager->AddPlan(plan.release(), true);
    return 1;
}

// Works in two stages, one per call. While the force is far off it makes only a march plan. Once
// close, and with the city besieged by this faction, it shares brigades out along the siege line.
// A plan in out comes with a return of 1. Other results mean no plan and can also be a code passed
// on from the path search.
int KVAIGoal::MakeSiegePlans(PlanRef& out, const TaskForceRef& taskForce, const POIRef& target,
                             const std::string& commandName, uint32_t flags, PlanScore score, int32_t planType) {
    out.Reset();
    if (!taskForce.IsValid() || !taskForce.Get() || !m_planManager) return 2;
    KVFactionTaskForce& force = *taskForce;
    if (force.GetBrigades(0).empty() || !target.IsValid() || !target->HasObject()) return 2;
    // Any other command name is treated as building work, which changes both the brigades that
    // qualify and the role score used to order them.
    const bool isSiege = commandName == "siege";
    KVCmdObject& city = *target->object;
    KVBrigade* siege = city.FindSiegeBrigade(0);
    if (!siege) return 2;
    // The siege brigade gets a point of its own because it later stands as the front of the main
    // step, with the assigned brigades as its agents.
    const POIRef siegePoint = AddObjectPOI(KVCmdObject::Ref(siege->GetSelfRef()), false);
    KVWorldContext* world = GetWorld();
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    const bool sprint = force.IsAnyBrigadeOutsideRange(0, 0.05f);

    if (!(flags & kPlanNoApproach) && force.GetFront(0).IsValid() && world) {
        KVPOIRoute* route = force.GetFront(0)->FindRoute(target, false);
        if (!route) return 2;
        const int found = route->CalcMovePath(*world, 3.0f);
        // Results other than 1 go to the caller as they are, so a path that is not ready is not
        // mistaken for a short one.
        if (found != 1) return found;
        const std::unique_ptr<RV3PathSegment> path =
            route->state == KVPOIRoute::kPathReady && route->pathRequest ? route->pathRequest->BuildSegments() : nullptr;
        // A route of 40 units makes a march to the point at 30, which is 10 short of the end. At
        // 15 units or less there is no march and the siege stage runs right away. The gap between
        // the two numbers means a force that has finished its march is under the limit.
        if (path && route->length > 15.0f) {
            RV3Vector near;
            if (path->GetPointAtDistance(route->length - 10.0f, near)) {
                // The halting point is volatile, so it can be pruned once nothing uses it any
                // more.
                const POIRef place = AddPositionPOI(near, world->Ground().FindPathRegionAt(near), true);
                std::unique_ptr<KVEntityCommand> move =
                    entities ? KVEntityCommand::Create(*entities, "move", KVTarget(near)) : nullptr;
                if (move) SetSprint(*move, sprint);
                auto* plan = new KVAIPlan(score, m_self, "move to siege", planType);
                out = m_planManager->AddPlan(plan, true);
                plan->AddSubPlan(new KVAISubPlan(force.GetFront(0), force.GetAgents(0), place, std::move(move), false, 3.0f));
                return 1;
            }
        }
    }
    // Reached only when no march was needed or possible. The line is manned only if the city's
    // siege belongs to this faction.
    if (city.GetSiegeFactionIndex(m_faction->GetIndex()) != m_faction->GetIndex()) return 2;

    const RV3PathSegment* line = siege->GetPathSegment();
    // The length of the siege line is the room for brigades. Without a line it is zero and no new
    // brigade is added, though those already assigned and the catapults are still considered.
    const float capacity = line ? line->LengthToEnd() : 0.0f;
    float used = 0.0f;
    std::list<POIRef> group, catapults;
    // Lowest role score first; equal scores keep the agents' order.
    std::multimap<float, POIRef> candidates;
    for (const POIRef& agent : force.GetAgents(0)) {
        KVBrigade* b = agent.IsValid() ? agent->GetBrigade() : nullptr;
        if (!b) continue;
        // Catapults are set aside before the other tests, so they take up no width on the line.
        if (b->IsOfSubclass(Subclass::Catapult)) {
            catapults.push_back(agent);
            continue;
        }
        if (b->IsOfSubclass(Subclass::General)) continue;
        // A siege wants combatants. Other work takes brigades of subclass None, Worker or Slave.
        if (isSiege ? !b->IsCombatant()
                    : !(b->IsOfSubclass(Subclass::None) || b->IsOfSubclass(Subclass::Worker) ||
                        b->IsOfSubclass(Subclass::Slave)))
            continue;
        // Brigades already led by the siege brigade stay in the group even if the line is full,
        // and their width is charged first.
        if (b->GetGroupLeader(0) == siege) {
            group.push_back(agent);
            used += b->GetSiegeWidth();
            continue;
        }
        const KVBrigadeType* type = b->GetBrigadeType();
        const float key = type ? type->GetAIRoleScore(isSiege ? KVAIForceDesc::kSieger : KVAIForceDesc::kBuilder) : 0.0f;
        candidates.emplace(key, agent);
    }
    for (auto it = candidates.begin(); used < capacity && it != candidates.end(); it = candidates.erase(it)) {
        const float width = it->second->GetBrigade()->GetSiegeWidth();
        // With a capacity of 10 and 8 used, a width of 1.5 sums to 9.75 with the margin and is
        // taken. A further width of 1 comes to 10.75 and ends the search, so narrower brigades
        // behind it are not tried. The first brigade of an empty group goes in however wide it is.
        if (!group.empty() && capacity <= width + used + 0.25f) break;
        group.push_back(it->second);
        used += width;
    }
    if (group.empty() && catapults.empty()) return 2;
    auto plan = std::make_unique<KVAIPlan>(score, m_self, "target siege", planType);
    if (!group.empty()) {
        const RV3Vector approach = city.GetApproachPoint(force.GetPosition(0), nullptr, false);
        std::unique_ptr<KVEntityCommand> command =
            entities ? KVEntityCommand::Create(*entities, commandName, KVTarget(target->object, approach)) : nullptr;
        if (command) SetSprint(*command, sprint);
        plan->AddSubPlan(new KVAISubPlan(siegePoint, group, target, std::move(command), false, 3.0f));
    }
    // For a siege each catapult gets its own step, with the approach point measured from where it
    // stands and not from the force's position.
    if (isSiege)
        for (const POIRef& catapult : catapults) {
            const RV3Vector approach = city.GetApproachPoint(catapult->position, nullptr, false);
            std::unique_ptr<KVEntityCommand> shoot =
                entities ? KVEntityCommand::Create(*entities, "attackrange", KVTarget(target->object, approach)) : nullptr;
            plan->AddSubPlan(new KVAISubPlan(catapult, {}, target, std::move(shoot), false, 3.0f));
        }
    out = m_planManager->AddPlan(plan.release(), true);
    return 1;
}
