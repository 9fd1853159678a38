// The groups a goal's plan steps move: who fronts them, how they are formed behind a leader, and
// how a chosen plan is carried out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVEntityArmyLayout.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using POIRef = KVAIGoal::POIRef;
using Subclass = KVBrigadeType::Subclass;

// A group may stand in the region: no city region, land or water, not blocked, and of its kind.
bool IsUsable(const KVPathRegion* region, bool water) {
    if (!region) return false;
    const uint32_t flags = region->GetFlags();
    if ((flags & KVPathRegion::kCity) || !(flags & KVPathRegion::kTerrainMask) || (flags & KVPathRegion::kBlocked))
        return false;
    return (flags & (water ? KVPathRegion::kWater : KVPathRegion::kLand)) != 0;
}

KVPathRegion* RegionAt(const KVWorldContext* world, const RV3Vector& at) {
    return world ? world->Ground().FindPathRegionAt(at) : nullptr;
}

bool IsGeneral(const KVBrigade& brigade) { return brigade.IsOfSubclass(Subclass::General); }

// Ungrouped brigades and dummies are left as they are, so callers needn't test first. The leader
// is fetched before the detach, which depends on whether that leader has a siege path.
void LeaveGroup(KVBrigade& brigade) {
    if (!brigade.IsGrouped(0) || brigade.IsDummy()) return;
    float shift = 0.0f;
    const KVBrigade* leader = brigade.GetGroupLeader(0);
    brigade.DetachFromGroup(shift, !(leader && leader->HasSiegePath()), false);
}

KVAIGoal::BrigadeRef RefOf(KVBrigade& brigade) { return KVAIGoal::BrigadeRef(brigade.GetSelfRef()); }

}  // namespace

// Finds the point that would front these agents without moving or regrouping a brigade; that is
// ImplementGroup's work. A given front wins, then a lone agent, then something the agents already
// share, then the wished position, then a place where one of them is. If all fail it throws.
POIRef KVAIGoal::PreviewGroup(POIRef& out, const std::list<POIRef>& agents, const RV3Vector& position,
                              const POIRef& front) {
    if (front.IsValid()) return out = front;
    if (agents.size() == 1) return out = agents.front();
    if (agents.empty()) RV3_THROW(RV3Exception, "Error previewing AI group. No agents defined.", "KVAIGoal");
    const POIRef& first = agents.front();
    if (!first.IsValid()) RV3_THROW(RV3Exception, "Invalid POI found at front agent list.", "KVAIGoal");
    KVBrigade* b = first->GetBrigade();
    if (!b) RV3_THROW(RV3Exception, "Non-brigade POI found at front agent list.", "KVAIGoal");
    // The first agent supplies the candidates for a shared front, and the loop strikes out those
    // that the other agents don't fit.
    KVBrigade* top = b->GetTopContainer();
    KVBrigade* leader = top->GetGroupLeader(0);
    KVBrigade* ship = top->IsWaterUnit() ? top : nullptr;
    const KVCmdObject* container = b->GetOutermostContainer();
    for (const POIRef& agent : agents) {
        if (!leader && !container) break;
        if (!agent.IsValid()) RV3_THROW(RV3Exception, "Invalid POI found in agent list.", "KVAIGoal");
        if (!agent->HasObject()) RV3_THROW(RV3Exception, "Invalid POI object found in agent list.", "KVAIGoal");
        KVBrigade* brigade = agent->GetBrigade();
        if (!brigade) RV3_THROW(RV3Exception, "Non-brigade POI found in agent list.", "KVAIGoal");
        KVBrigade* t = brigade->GetTopContainer();
        // The leader stays a candidate only if each agent's topmost brigade is grouped under it,
        // it has no siege path, and agent and leader are both water units or both not.
        if (leader && !(t->IsGrouped(0) && t->GetGroupLeader(0) == leader && !leader->HasSiegePath() &&
                        brigade->IsWaterUnit() == leader->IsWaterUnit()))
            leader = nullptr;
        if (ship && t != ship) ship = nullptr;
        if (container && t->GetOutermostContainer()->GetID() != container->GetID()) container = nullptr;
    }
    // Brigades give their tracked reference directly, while other objects fill one in. The points
    // made in this preview pass true as the last argument, where ImplementGroup passes false.
    const auto objectPoint = [&](const KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (const auto* brigade = dynamic_cast<const KVBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->GetSelfRef());
        else object.GetTrackedSelf(ref);
        return out = AddObjectPOI(ref, true);
    };
    if (container) return objectPoint(*container);
    if (ship) return objectPoint(*ship);
    if (leader) {
        // The leader can front the agents only if its group holds nobody else. With followers A
        // and B and agents A and B it is taken; a further follower C who is no agent rules it out.
        // The leader itself needn't be listed, so a dummy leader qualifies.
        bool all = true;
        for (const KVBrigade* follower = leader; follower; follower = follower->GetFollower(0)) {
            bool listed = false;
            for (const POIRef& agent : agents)
                if (agent.IsValid() && agent->GetBrigade() == follower) listed = true;
            if (!listed && follower != leader) all = false;
            if (!all) break;
        }
        if (all) return objectPoint(*leader);
    }
    KVWorldContext* world = GetWorld();
    // The first agent decides whether land or water is looked for, both at the wished position and
    // at the agents' own places.
    const bool water = first->IsWaterBrigade();
    KVPathRegion* region = RegionAt(world, position);
    if (IsUsable(region, water)) return out = AddPositionPOI(position, region, true);
    // Collects each place tried with its region id, 0 for none, and is used only in the exception
    // at the end.
    std::string report = FormatString("(%.2f, %.2f) %d", position.x, position.y, region ? region->GetId() : 0);
    for (const POIRef& agent : agents) {
        KVBrigade* brigade = agent.IsValid() ? agent->GetBrigade() : nullptr;
        if (!brigade) continue;
        KVBrigade* t = brigade->GetTopContainer();
        RV3Vector at;
        t->GetGroupPosition(at);
        const KVCmdObject* holder = t->GetContainer().Get();
        // An agent inside something has no open ground to offer: if the outermost holder is a city
        // or fort, that becomes the front, and any other holder is just noted in the report. The
        // first agent with a workable place ends the search.
        if (holder) {
            const KVCmdObject* outer = t->GetOutermostContainer();
            if (outer && (outer->GetObjectType() == KVWorldObject::kTypeCity ||
                          outer->GetObjectType() == KVWorldObject::kTypeFort))
                return objectPoint(*outer);
        } else if (KVPathRegion* there = RegionAt(world, at); IsUsable(there, water)) {
            return out = AddPositionPOI(at, there, true);
        }
        KVPathRegion* there = RegionAt(world, at);
        report += FormatString("\n(%.2f, %.2f) %d, %d", at.x, at.y, there ? there->GetId() : 0,
                               holder ? static_cast<int>(holder->GetID()) : 0);
    }
    RV3_THROW(RV3Exception, FormatString("Error previewing group. No valid positions could be found. \n%s", report.c_str()),
              "KVAIGoal");
}

// An empty out means the group could not be formed. Agents handled before the failure may already
// have left their old groups and lost their pending commands, so an empty result doesn't mean
// nothing changed.
POIRef KVAIGoal::ImplementGroup(POIRef& out, const POIRef& front, const std::list<POIRef>& agents, float spacing) {
    // The caller must pass a different reference for out than for front, because this reset would
    // otherwise empty the front as well.
    out.Reset();
    if (!front.IsValid()) return out;
    std::list<BrigadeRef> members, generals;
    std::vector<KVBrigade*> others;
    const auto usable = [&](const POIRef& agent) -> KVBrigade* {
        if (!agent.IsValid() || !agent->HasObject() || !IsUsableAgent(agent)) return nullptr;
        return agent->GetBrigade();
    };
    // With a brigade in front, agents already grouped under it keep their places and just the
    // newcomers are added. members holds all agents that aren't generals, others only those who
    // still have to join.
    if (KVBrigade* leader = front->GetBrigade()) {
        for (const POIRef& agent : agents) {
            KVBrigade* b = usable(agent);
            if (!b) return out;
            if (!IsGeneral(*b)) members.push_back(RefOf(*b));
            b->SetPendingCommand(nullptr);
            if (b->GetTopContainer()->GetGroupLeader(0) == leader) continue;
            LeaveGroup(*b);
            if (IsGeneral(*b)) generals.push_back(RefOf(*b));
            else others.push_back(b);
        }
        // Generals normally merge into other brigades. With no such agents, and a leader that is a
        // dummy or has a siege path, they are placed as ordinary brigades instead.
        if (members.empty() && others.empty() && !generals.empty() && (leader->IsDummy() || leader->HasSiegePath())) {
            for (const BrigadeRef& g : generals)
                if (g.IsValid()) others.push_back(g.Get());
            generals.clear();
        }
        if (!leader->IsDummy()) {
            // A real brigade can front only itself, optionally with generals to merge. Any other
            // newcomer needs a dummy leader, so this throws rather than arranging a group behind
            // it.
            if (!others.empty() && !(others.size() == 1 && others.front() == leader)) {
                const KVBrigadeType* type = leader->GetBrigadeType();
                RV3_THROW(RV3Exception,
                          FormatString("Error implementing AI group. Non-dummy leader (%d, %s) was given for multiple "
                                       "agents (%d) (Front: %d).",
                                       static_cast<int>(leader->GetID()), type ? type->GetTypeName().c_str() : "",
                                       static_cast<int>(others.size()), static_cast<int>(others.front()->GetID())),
                          "KVAIGoal");
            }
            LeaveGroup(*leader);
            leader->RefitFormation(true);
            // Only a column spacing off by more than 0.1 is changed, so 4.05 stays when 4.0 is
            // asked for. The row spacing is passed back unaltered.
            if (KVEntityFormation* formation = leader->GetFormation();
                formation && std::fabs(formation->GetColSpace() - spacing) > 0.1f)
                formation->SetSpacing(spacing, formation->GetRowSpace());
        } else if (!leader->HasSiegePath()) {
            KVEntityArmyLayout::Arrange(leader, others, false, spacing);
        }
        if (leader->HasSiegePath()) {
            KVCmdObject* besieged = leader->GetContainer().Get();
            if (besieged) {
                // A siege whose faction index is another faction's refuses the group; a negative
                // index is let through.
                const int32_t row = besieged->GetSiegeFactionIndex(-1);
                if (row >= 0 && row != m_faction->GetIndex()) return out;
            }
            if (!others.empty()) {
                if (!besieged || !leader->GetPathSegment()) return out;
                // The newcomers enter the siege at the point of the leader's path segment closest
                // to the first of them.
                RV3Vector centre = others.front()->GetPosition();
                float along = 0.0f;
                leader->GetPathSegment()->GetClosestDistance(centre, along, nullptr);
                if (!besieged->AddToSiege(others, leader, along, false)) return out;
            }
        }
        std::list<BrigadeRef> joined = members;
        // Generals need a brigade to merge into. If no other agents exist, a real leader outside a
        // siege path takes them itself.
        if (members.empty() && !leader->IsDummy() && !leader->HasSiegePath()) joined = {RefOf(*leader)};
        MergeIntoAgents(joined, generals);
        return out = front;
    }

    // A position, or a container.
    KVCmdObject* container = front->HasObject() ? front->object.Get() : nullptr;
    std::list<BrigadeRef> rest;
    for (const POIRef& agent : agents) {
        KVBrigade* b = usable(agent);
        if (!b) return out;
        if (container) {
            // When the front is a container, every agent must already be inside it, compared by
            // outermost container. One agent elsewhere fails the whole group.
            const KVCmdObject* outer = b->GetContainer().Get() ? b->GetOutermostContainer() : nullptr;
            if (!outer || outer->GetID() != container->GetID()) return out;
        }
        // An attached general is held by another brigade, so it has to be taken out of that holder
        // before it can be grouped anew.
        if (b->IsAttachedGeneral()) b->GetContainer()->RemoveContained(b->GetID());
        LeaveGroup(*b);
        b->SetPendingCommand(nullptr);
        (IsGeneral(*b) ? generals : rest).push_back(RefOf(*b));
    }
    // If all agents are generals they make up the group themselves, and none are left over to
    // merge.
    if (rest.empty()) rest.swap(generals);
    if (rest.empty()) return out;
    // A single brigade needs no dummy leader. It becomes the front itself and stays where it
    // stands, so the front's position isn't applied to it here.
    if (rest.size() == 1) {
        KVBrigade& only = *rest.front();
        MergeIntoAgents(rest, generals);
        return out = AddObjectPOI(KVCmdObject::Ref(only.GetSelfRef()), false);
    }
    KVWorldContext* world = GetWorld();
    KVBrigade& first = *rest.front();
    const bool water = first.IsWaterUnit();
    // Tested before the dummy is created, so a blocked position leaves no leader without a place
    // behind.
    if (!container && !IsUsable(RegionAt(world, front->position), water)) return out;
    KVBrigade* dummy = world ? world->Lists().CreateDummyBrigade(&first) : nullptr;
    if (!dummy) return out;
    m_faction->AddBrigade(dummy->GetSelfRef());
    std::vector<KVBrigade*> laid;
    for (const BrigadeRef& b : rest)
        if (b.IsValid()) laid.push_back(b.Get());
    // The brigades are laid out behind the dummy first; the dummy is then placed at the
    // container's exit or at the front's position.
    KVEntityArmyLayout::Arrange(dummy, laid, false, spacing);
    MergeIntoAgents(rest, generals);
    if (container) {
        container->AddContained(KVCmdObject::Ref(dummy->GetSelfRef()));
        RV3Vector exit, facing;
        container->GetExit(exit);
        dummy->GetDirection(facing);
        dummy->StandAt(exit, facing);
        // Made in play, the leader has no region of its own yet: inside, it stands in its
        // container's, as every brigade there does, and its point of interest is placed there.
        dummy->SetPathRegion(KVAIPointOfInterest::RegionOf(*container));
    } else {
        // The region is looked up again and tested against the dummy's own kind. By now the dummy
        // is in the faction and has its group, so a mismatch throws instead of returning empty.
        KVPathRegion* region = RegionAt(world, front->position);
        if (!IsUsable(region, dummy->IsWaterUnit()))
            RV3_THROW(RV3Exception,
                      FormatString("Can't place AI group. Given position is blocked. (%.2f, %.2f)", front->position.x,
                                   front->position.y),
                      "KVAIGoal");
        RV3Vector facing;
        dummy->GetDirection(facing);
        dummy->StandAt(front->position, facing);
        dummy->SetPathRegion(region);
        dummy->RefitFormation(true);
    }
    dummy->UpdateLeaderMesh();
    dummy->CountContents();
    dummy->UpdateGroupSpeeds();
    return out = AddObjectPOI(KVCmdObject::Ref(dummy->GetSelfRef()), false);
}

// Steps run in order and the first that can't be done returns 0, with the earlier steps left in
// effect. The plan is recorded as implemented only when the loop runs to its end.
int KVAIGoal::ImplementPlan(const PlanRef& plan) {
    if (!plan.IsValid() || !plan.Get()) return 0;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        POIRef leader;
        ImplementGroup(leader, step.front, step.agents, step.spacing);
        // The step's front is replaced by the leader actually formed, so a failed ImplementGroup
        // leaves it empty and the next test stops the plan.
        step.SetFront(leader);
        if (!step.target.IsValid() || !step.front.IsValid()) return 0;
        KVBrigade* f = step.front->GetBrigade();
        if (!f || !step.command) return 0;
        // Joining hands the agents to the task force of the target's brigade, if the goal that
        // owns it allows the transfer. It ends the plan at once with 1: later steps don't run and
        // the plan isn't recorded, since the brigades now serve the other goal.
        if (step.command->GetCommandKind() == KVEntityCommandType::kJoinGoal) {
            KVBrigade* t = step.target->GetBrigade();
            if (!t) return 0;
            const auto& force = t->GetTaskForce();
            if (!force.IsValid() || !force.Get()) return 0;
            const GoalRef& owner = force->GetGoal();
            if (!owner.IsValid() || !owner.Get() || !owner->AllowsTransferTo(this)) return 0;
            for (const POIRef& agent : step.agents) {
                KVBrigade* b = agent.IsValid() ? agent->GetBrigade() : nullptr;
                if (!b) continue;
                LeaveGroup(*b);
                // The role must be read before the brigade leaves its task force, so that it
                // enters the new one in the same role.
                const int32_t role = b->GetTaskForceRole();
                b->LeaveTaskForce();
                if (const auto& still = b->GetTaskForce(); still.IsValid() && still.Get()) {
                    const GoalRef& held = still->GetGoal();
                    RV3_THROW(RV3Exception,
                              FormatString("Error joining goal. Brigade (%d) is still in taskforce (%d, %d)",
                                           static_cast<int>(b->GetID()), static_cast<int>(still->GetId()),
                                           held.IsValid() && held.Get() ? static_cast<int>(held->GetId()) : 0),
                              "KVAIGoal");
                }
                force->AddBrigade(b, role);
            }
            return 1;
        }
        // A leader on a siege path gets no route to its target. For others, a finished or pending
        // route may carry a path search that the command can take over.
        if (!f->HasSiegePath()) {
            KVPOIRoute* route = step.front->FindRoute(step.target, f->IsWaterUnit());
            const bool valid = route && (route->state == KVPOIRoute::kStraight || route->state == KVPOIRoute::kRegionRoute ||
                                         route->state == KVPOIRoute::kPathReady);
            if (valid && route->pathRequest) {
                // The search changes hands: the command drops its old searches and takes this one,
                // and the route's pointer is cleared so that the two don't both hold it.
                step.command->ReleaseAllPathSearches();
                step.command->AddPathSearch(f->GetID(), route->pathRequest);
                route->pathRequest = nullptr;
            }
        }
        // The old path goes before the command runs; clearing it afterwards would discard any path
        // the command had set.
        f->ClearPath();
        f->ExecuteCommand(step.command.get());
    }
    m_implementedPlans.push_back(plan);
    return 1;
}

// --- The group of a plan step ---

bool KVAISubPlan::AnyOutsideRange(float level) const {
    // One brigade is enough, and a step without brigades answers false.
    if (const KVBrigade* front = GetFrontBrigade(); front && front->IsOutsideRange(level)) return true;
    for (const POIRef& agent : agents)
        if (const KVBrigade* brigade = agent.IsValid() ? agent->GetBrigade() : nullptr; brigade && brigade->IsOutsideRange(level))
            return true;
    return false;
}

bool KVAISubPlan::AnyAgentEngagedWithin(float days) const {
    // The comparison is strict: a combat timer of 2 counts as engaged within 3 days but not within
    // 2.
    if (const KVBrigade* front = GetFrontBrigade(); front && days > front->GetCombatTimer(0)) return true;
    for (const POIRef& agent : agents)
        if (const KVBrigade* brigade = agent.IsValid() ? agent->GetBrigade() : nullptr; brigade && days > brigade->GetCombatTimer(0))
            return true;
    return false;
}

float KVAISubPlan::GetThreat() const {
    const KVBrigade* front = GetFrontBrigade();
    // The threat table comes from the front's world, or else from the first agent that has one.
    // Without a world the table passed on is null.
    const KVWorldContext* world = front ? front->GetWorld() : nullptr;
    for (const POIRef& agent : agents)
        if (!world && agent.IsValid() && agent->GetBrigade()) world = agent->GetBrigade()->GetWorld();
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    float threat = front ? front->GetThreatFromTable(false, table) : 0.0f;
    for (const POIRef& agent : agents)
        if (const KVBrigade* brigade = agent.IsValid() ? agent->GetBrigade() : nullptr)
            threat += brigade->GetThreatFromTable(false, table);
    return threat;
}
