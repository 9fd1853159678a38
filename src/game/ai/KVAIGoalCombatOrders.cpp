// An agent's task turned into commands to its brigade: attack in melee with a front that suits
// the gap, shoot from range (stepping back from a close threat or closing in), capture or
// execute a surrendered enemy, round up sheep, or a general joining a brigade of its force.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalCombatSupport.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

namespace cb = kvaicombat;

namespace {

using POIRef = KVAIGoal::POIRef;
using Captive = KVBrigade::BrigadeCaptiveState;
using CommandType = KVEntityCommandType;
using Var = KVEntityCommandType::KVCommandVariableData;

// The dot product of two unit directions is the cosine of the angle between them, so 0.96 allows a
// turn of about 16 degrees.
constexpr float kAlignedDot = 0.96f;      // an order along this close to the planned direction stands
constexpr float kReissueDistance = 5.0f;  // an attack order this close to its target stands
constexpr float kClearanceReach = 5.0f;


uint32_t MoverOf(const KVBrigade& brigade) {
    return brigade.IsWaterUnit() ? KVPathRegion::kMoverShip : KVPathRegion::kMoverLand;
}

const KVNavigationHost* NavigationOf(const KVWorldContext* world) {
    const KVPathRegionGraph* graph = world ? world->Ground().GetPathRegionGraph() : nullptr;
    return graph ? graph->GetHost() : nullptr;
}


RV3Vector MobilePosition(const KVBrigade& brigade) {
    RV3Vector at;
    brigade.GetPosition2D(at);
    return at;
}

RV3Vector HeadingOf(const KVBrigade& brigade) {
    RV3Vector heading;
    brigade.GetDirection(heading);
    return heading;
}


// The formation the brigade is to take; null without one.
KVEntityFormation* AimedFormation(const KVBrigade& brigade) {
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    if (KVEntityFormation* own = links.GetFormation(KVBrigade::FormationSlotLocalTarget)) return own;
    return brigade.IsGrouped(0) ? links.GetFormation(KVBrigade::FormationSlotGroupTarget) : nullptr;
}


// Lays the brigade's target formation out to the width and the brigade's places after it, when
// the width has moved more than a little.
void AimWidth(KVBrigade& brigade, float width) {
    KVEntityFormation* formation = AimedFormation(brigade);
    // Changes of 0.2 or less are ignored, so a width worked out anew on each call does not keep
    // shifting the ranks: from 4.0, a wish for 4.15 does nothing and one for 4.5 rearranges. The
    // test is negated so that a NaN width is turned away too.
    if (!formation || !(std::fabs(formation->GetWidth() - width) > 0.2f)) return;
    formation->Arrange(width, 0);
    brigade.UpdateFormation(-1.0f);
}

void SetSprintFlag(KVEntityCommand& command, bool sprint) {
    Var value{};
    value.i = sprint ? 1 : 0;
    command.SetVariable(CommandType::kSprint, value);
}

KVCmdObject::Ref CommandTargetOf(KVCmdObject& object) {
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

bool Targets(const KVEntityCommand& command, const KVCmdObject* object) {
    return object && command.GetTargetId() == object->GetID();
}

}  // namespace

namespace {

// Gives the agent's brigade its commands, made through the faction's game.
struct AgentOrders {
    KVBrigade&                brigade;
    RV3EntityManagerServices* entities;

    KVEntityCommand* Pending() const { return brigade.GetPendingCommand(); }
    // -1 stands for no pending command, so a match with a real kind also tells the caller that
    // Pending() can be dereferenced.
    int32_t PendingKind() const { return Pending() ? Pending()->GetCommandKind() : -1; }
    void Clear() const { brigade.ClearPath(); }
    // Issues the order; sprint 0 leaves the variable unset, 1 false, 2 true.
    void Issue(const char* name, const KVTarget& target, int sprint = 0, const RV3Vector* dir = nullptr) const {
        if (!entities) return;
        std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, name, target);
        if (!command) return;
        if (dir) {
            Var value{};
            value.point[0] = dir->x;
            value.point[1] = dir->y;
            command->SetVariable(CommandType::kDir, value);
        }
        if (sprint != 0) SetSprintFlag(*command, sprint == 2);
        // The brigade gets a borrowed pointer: the unique_ptr keeps ownership and destroys the
        // command when Issue returns.
        brigade.ExecuteCommand(command.get());
    }
};

}  // namespace

// A point is refused if navigation blocks it, if an enemy brigade stands too near it, or if
// another land agent of the force has it as its planned position. Reading plans rather than
// present positions keeps two agents from being sent to one spot, which is why ExecuteAgent writes
// its choice back to data->position.
bool KVAIGoalCombat::IsPositionBlocked(const RV3Vector& point, const KVBrigade& agent) const {
    if (const KVNavigationHost* host = NavigationOf(GetWorld()); host && host->IsPointBlocked(point, nullptr, KVPathRegion::kMoverLand))
        return true;
    // Kept squared to match DistanceSquared: a footprint radius of 2 gives 2.5 * 2.5 = 6.25. It is
    // the agent's own radius; the other brigade's is not added.
    const float reach = (agent.GetFootprintRadius() + 0.5f) * (agent.GetFootprintRadius() + 0.5f);
    for (const POIRef& enemy : m_enemies)
        if (const KVBrigade* foe = cb::BrigadeOf(enemy); foe && foe->GetPosition().DistanceSquared(point) <= reach) return true;
    if (cb::Live(m_taskForce)) {
        for (const POIRef& other : m_taskForce->GetAgents(KVFactionTaskForce::kLand)) {
            const KVBrigade* brigade = cb::BrigadeOf(other);
            if (!brigade || brigade == &agent) continue;
            if (const POIAgentCombatData* data = AgentData(other, false);
                data && data->position.DistanceSquared(point) <= reach)
                return true;
        }
    }
    return false;
}

// Returns 2 when the agent has no brigade, is not run by this goal or has no task record, and 1
// otherwise, even if no order was needed. It first settles which target the agent really has, then
// acts on the task's mode.
int KVAIGoalCombat::ExecuteAgent(const POIRef& agent) {
    KVBrigade* own = cb::BrigadeOf(agent);
    if (!own || !IsBrigadeRunByGoal(*own)) return 2;
    POIAgentCombatData* data = AgentData(agent, false);
    if (!data) return 2;
    KVWorldContext* world = GetWorld();
    const KVNavigationHost* host = NavigationOf(world);
    RV3App* app = m_planManager ? m_planManager->GetApp() : nullptr;
    const AgentOrders orders{*own, app ? app->GetEntityManager() : nullptr};
    KVCmdObject* target = cb::Live(data->target) && data->target->HasObject() ? data->target->object.Get() : nullptr;

    // Caught in a melee with something else than its target: fight what it is fighting.
    const bool engaged = cb::MeleeWithin(*own, cb::kEngagedDays);
    // An attacker already in contact with its target keeps its task. An agent engaged in another
    // way is given the first contact that is live, not inside a container and known to the goal as
    // a point of interest; if none qualifies, the old task stands.
    if (engaged && !(data->mode == kAttack && target && own->GetTargetContacts().count(target->GetID()))) {
        for (const auto& [id, contact] : own->GetTargetContacts()) {
            if (!cb::Live(contact.object) || cb::Live(contact.object->GetContainer())) continue;
            const POIRef poi = FindPOI(id);
            if (!cb::Live(poi)) continue;
            data->SetTask(kAttack, poi, poi->position, cb::Towards(own->GetPosition(), poi->position), 0.0f);
            EnemyData(poi, true)->attackers.push_back(agent);
            target = contact.object.Get();
            break;
        }
    }
    if (own->IsGrouped(0)) {
        // The orders below go to this brigade alone, so it leaves its group first. The leader is
        // looked up beforehand because the detach is told whether there is one that is not a
        // dummy.
        const KVBrigade* leader = own->GetGroupLeader(0);
        float shift = 0.0f;
        own->DetachFromGroup(shift, leader && !leader->IsDummy(), false);
    }

    // Cast after the retargeting above, so that it describes the object the agent will really be
    // fighting; null for a target that is not a brigade.
    const auto* targetBrigade = dynamic_cast<KVBrigade*>(target);
    const auto clearance = [&]() {
        return host ? host->GetClearance(MobilePosition(*own), own->GetPathRegion(), HeadingOf(*own), kClearanceReach,
                                         MoverOf(*own))
                    : kClearanceReach;
    };
    const auto locationBlocked = [&](const RV3Vector& p) {
        return host && host->IsPointBlocked(p, nullptr, MoverOf(*own));
    };

    switch (data->mode) {
    case kHold:
        orders.Clear();
        return 1;
    case kAttack: {
        if (!target || cb::Live(target->GetContainer())) {
            data->Idle();
            return 1;
        }
        const bool surrendered = targetBrigade && targetBrigade->GetCaptiveState() == Captive::Surrendered;
        // A brigade with no morale left drops an attack on a combatant, but may still go for one
        // that has surrendered or for a target that does not fight.
        if (own->GetMorale() <= 0.0f && target->IsCombatant() && !surrendered) {
            data->Idle();
            return 1;
        }
        if (engaged) {
            if (orders.Pending() && (!Targets(*orders.Pending(), target) || orders.PendingKind() != CommandType::kAttack))
                orders.Clear();
            if (!orders.Pending()) orders.Issue("attack", KVTarget(CommandTargetOf(*target)));
            // Widen into the room there is, to bring more men into the fight.
            const float width = std::max(2.0f, std::min(cb::FrontageOf(*target) + 2.0f, clearance()));
            KVEntityFormation* formation = cb::StandingFormation(*own);
            // This branch widens the front and never narrows it, and the 0.1 margin avoids
            // rearranging men in the middle of a fight for a trifle.
            if (formation && formation->GetWidth() + 0.1f < width) {
                if (const KVEntityFormationType* type = formation->GetFormationType()) {
                    // Columns close up to the type's minimum and rows follow by its ratio: 0.8 and
                    // a ratio of 1.5 give 0.8 and 1.2. This comes before Arrange so that the new
                    // width is laid out with the new spacing.
                    const float colspace = type->GetMinColSpacing();
                    formation->SetSpacing(colspace, colspace * type->GetRowSpaceRatio());
                }
                formation->Arrange(width, 0);
                own->RefitFormation(true);
            }
            return 1;
        }
        if (targetBrigade && targetBrigade->IsSheep()) {
            if (orders.Pending() && (orders.PendingKind() != CommandType::kCapture || !Targets(*orders.Pending(), target)))
                orders.Clear();
            if (!orders.Pending()) orders.Issue("capture", KVTarget(CommandTargetOf(*target)));
            return 1;
        }
        if (surrendered) {
            if (orders.Pending() && (orders.PendingKind() != CommandType::kExecute || !Targets(*orders.Pending(), target)))
                orders.Clear();
            if (orders.Pending()) return 1;
            const bool player = world && m_faction->GetIndex() == world->Factions().GetPlayerFactionIndex();
            orders.Issue(player ? "capture" : "execute", KVTarget(CommandTargetOf(*target)));
            return 1;
        }
        // The approach.
        float distance = 0.0f;
        const RV3Vector toward = cb::Towards(MobilePosition(*own), target->GetPosition(), &distance);
        const RV3Vector planned = data->direction;
        // Decides whether the pending order still suits the plan. A move stands while the line
        // from its goal to the target keeps the planned direction, so it falls when the target
        // shifts sideways. An attack on this target is dropped for a wrong direction only from
        // more than 5 away: with a dot of 0.9 it is cleared at distance 12 and stands at 4. Other
        // kinds are cleared.
        if (KVEntityCommand* pending = orders.Pending()) {
            const int32_t kind = pending->GetCommandKind();
            RV3Vector goal;
            own->GetMoveTarget(goal);
            if (kind == CommandType::kMove && cb::Dot(planned, cb::Towards(goal, target->GetPosition())) < kAlignedDot)
                orders.Clear();
            else if (kind == CommandType::kAttack && distance > kReissueDistance && cb::Dot(planned, toward) < kAlignedDot)
                orders.Clear();
            else if (kind == CommandType::kAttack && !Targets(*pending, target))
                orders.Clear();
            else if (kind != CommandType::kMove && kind != CommandType::kAttack)
                orders.Clear();
        }
        const float radius = target->GetFootprintRadius();
        const bool straight =
            cb::Dot(planned, toward) >= kAlignedDot &&
            !(host && host->IsSegmentBlocked(MobilePosition(*own), target->GetPosition(), own->GetPathRegion(), MoverOf(*own)));
        if (!orders.Pending() && distance > radius + 5.0f && !straight) {
            // Round to the side the plan attacks from before closing in.
            const RV3Vector at = target->GetPosition();
            // A point 3 outside the target's edge, on the side the attack is to come from. For a
            // target at (20, 10) with radius 2 and a planned direction of (1, 0) it is (15, 10).
            // If it is blocked, the code falls through to a direct attack.
            const RV3Vector approach(at.x - (radius + 3.0f) * planned.x, at.y - (radius + 3.0f) * planned.y);
            if (!locationBlocked(approach)) {
                orders.Issue("move", KVTarget(approach),
                             distance < 15.0f || own->HadContactWithin(cb::kEngagedDays) ? 2 : 1, &planned);
                AimWidth(*own, 1.5f);
                return 1;
            }
        }
        // The narrowest of three limits, but at least 1: the figure the enemy's record gives for
        // this attacker and direction, the target's front plus 2, and the room ahead. With 4, 6 +
        // 2 and 5 the width is 4.
        const float width = std::max(1.0f, std::min(EnemyData(data->target, true)->GetSmallestAttackerAngle(planned, *own),
                                                     std::min(cb::FrontageOf(*target) + 2.0f, clearance())));
        AimWidth(*own, width);
        if (orders.Pending()) return 1;
        const bool shoots = targetBrigade && targetBrigade->IsAvailable();
        orders.Issue("attack", KVTarget(CommandTargetOf(*target)), own->HadContactWithin(cb::kEngagedDays) || shoots ? 2 : 1);
        return 1;
    }
    case kRange: {
        if (!targetBrigade || cb::Live(target->GetContainer())) {
            data->Idle();
            return 1;
        }
        float distance = 0.0f;
        const RV3Vector toward = cb::Towards(own->GetPosition(), target->GetPosition(), &distance);
        const float range = own->GetBrigadeType() ? own->GetBrigadeType()->GetMissileRange() : 0.0f;
        // With a range of 30, a target at 25 gives 5 and the agent considers stepping back; at 33
        // it gives -3 and the agent closes in. From -1 to 2 neither applies and it shoots from
        // where it stands, a band that keeps it from shuffling to and fro.
        const float depth = range - distance;  // how deep the target stands inside the range
        if (depth > 2.0f) {
            // Too close: step back from the threats near, away from where they press.
            const float ownThreat = cb::ThreatOf(*own);
            bool close = false;
            RV3Vector sum;
            float total = 0.0f;
            for (const POIRef& enemy : m_enemies) {
                const KVBrigade* foe = cb::BrigadeOf(enemy);
                if (!foe || cb::ThreatOf(*foe) < ownThreat * 0.5f) continue;
                float d = 0.0f;
                const RV3Vector g = cb::Towards(own->GetPosition(), foe->GetPosition(), &d);
                // Measured edge to edge, and 0 when the footprints overlap: centres 10 apart with
                // radii 2 and 3 leave 5, which is not below 5 and so not close.
                const float gap = std::max(d - own->GetFootprintRadius() - foe->GetFootprintRadius(), 0.0f);
                if (gap < 5.0f) close = true;
                const float k = 3.0f * gap + 2.0f;
                sum = RV3Vector(sum.x + k * g.x, sum.y + k * g.y);
                total += k;
            }
            if (cb::Live(m_taskForce)) {
                for (const POIRef& friendPOI : m_taskForce->GetAgents(KVFactionTaskForce::kLand)) {
                    const KVBrigade* other = cb::BrigadeOf(friendPOI);
                    // Friends standing still enter the same sum: one behind the agent pulls the
                    // mean direction backwards and so shortens the step back or rules it out.
                    if (!other || other == own || other->IsMoving()) continue;
                    float d = 0.0f;
                    const RV3Vector h = cb::Towards(own->GetPosition(), other->GetPosition(), &d);
                    const float s = own->GetFootprintRadius() + other->GetFootprintRadius();
                    const float f = std::max(s - 2.0f, 0.0f);
                    const float k = (s - f) * d + f;
                    sum = RV3Vector(sum.x + k * h.x, sum.y + k * h.y);
                    total += k;
                }
            }
            const RV3Vector pressed = total != 0.0f ? RV3Vector(sum.x / total, sum.y / total) : toward;
            if (close) {
                // The step is scaled by how squarely the pressure comes from the target's side.
                // With a dot of 0.8 and a depth of 6 it is 0.8 * 5.5 = 4.4; the 0.5 keeps the
                // target just inside the range even after a full step. A result of 0 or less, with
                // the pressure from the side or behind, means no step.
                const float e = cb::Dot(toward, pressed) * (depth - 0.5f);
                if (e > 0.0f) {
                    const RV3Vector from = MobilePosition(*own);
                    const RV3Vector back(from.x - e * toward.x, from.y - e * toward.y);
                    if (!locationBlocked(back)) {
                        orders.Issue("move", KVTarget(back), 2);
                        return 1;
                    }
                }
            }
        }
        if (depth < -1.0f) {
            // Out of range: the best free point on the half circle of the range on this side.
            const RV3Vector side(-toward.y, toward.x), at = target->GetPosition(), from = MobilePosition(*own);
            // Multipliers for side and toward, in that order. The second is 0 or negative, so the
            // five points lie level with the target or on the agent's side of it, 45 degrees
            // apart. For a target at (0, 0), toward (1, 0) and a range of 30, the third pair gives
            // (-30, 0).
            static constexpr float kArc[5][2] = {{-1.0f, 0.0f}, {-0.707f, -0.707f}, {0.0f, -1.0f}, {0.707f, -0.707f}, {1.0f, 0.0f}};
            bool found = false;
            float best = 0.0f;
            RV3Vector chosen;
            for (const auto& [a, b] : kArc) {
                const RV3Vector candidate(at.x + range * (b * toward.x + a * side.x), at.y + range * (b * toward.y + a * side.y));
                if (IsPositionBlocked(candidate, *own)) continue;
                // The nearest free point wins, and of equals the one earlier in the table. The
                // floor of 1 guards the division when the agent is already on the point.
                const float score = 1.0f / std::max(cb::Distance(from, candidate), 1.0f);
                if (!found || score > best) {
                    found = true;
                    best = score;
                    chosen = candidate;
                }
            }
            if (found) {
                orders.Issue("move", KVTarget(chosen), 2);
                // Claims the spot: IsPositionBlocked reads this when the other agents choose
                // theirs.
                data->position = chosen;
                return 1;
            }
        }
        // Reached in the shooting band, but also when a step back was not possible or no point on
        // the arc was free. An order already aimed at this target is left running.
        if (orders.PendingKind() == CommandType::kAttackRange && Targets(*orders.Pending(), target)) return 1;
        orders.Issue("attackrange", KVTarget(CommandTargetOf(*target)), 2);
        data->position = own->GetPosition();
        return 1;
    }
    case kMerge: {
        if (!cb::IsGeneral(*own))
            RV3_THROW(RV3Exception, "Error in combat goal. Non-general is assigned merge general task.", "KVAIGoalCombat");
        const bool inside = own->GetContainerBrigade() != nullptr;
        // A pending merge is dropped when its host brigade is gone or has left the task force, so
        // that another can be chosen below. The local host hides the navigation host of the same
        // name.
        if (!inside && orders.PendingKind() == CommandType::kMerge) {
            const KVBrigade* host = orders.Pending()->GetTargetBrigade();
            if (!host || (cb::Live(m_taskForce) && !m_taskForce->ContainsBrigade(host->GetID()))) orders.Clear();
        }
        if (inside || !cb::Live(m_taskForce) || orders.PendingKind() == CommandType::kMerge) return 1;
        const KVCmdObject* outer = own->GetOutermostContainer();
        KVBrigade* chosen = nullptr;
        float best = 0.0f;
        for (const POIRef& candidate : m_taskForce->GetAgents(KVFactionTaskForce::kLand)) {
            KVBrigade* b = cb::BrigadeOf(candidate);
            if (!b || b == own || !b->IsCombatant() || cb::IsGeneral(*b) ||
                b->IsOfSubclass(KVBrigadeType::Subclass::Catapult) || b->IsWaterUnit())
                continue;
            if (cb::Live(b->GetContainer()) && b->GetOutermostContainer() != outer) continue;
            const POIAgentCombatData* record = AgentData(candidate, false);
            const float base = record && record->mode == kAttack ? 6.0f : record && record->mode == kRange ? 4.0f : 1.0f;
            const float perUnit = b->IsAvailable() ? 0.1f : 0.2f;
            const auto& skills = b->GetGroupSkills();
            const float room = 12.0f - static_cast<float>(skills[0] + skills[1] + skills[2]);
            // Role, size and room for skills, divided by distance. An attacking brigade of 40
            // units for which IsAvailable() is false, with skills adding up to 2 and at distance
            // 4, scores (6 + 8 + 2) / 4 = 4. Distances below 1 count as 1.
            const float score = (base + static_cast<float>(b->GetUnitCount()) * perUnit + room * 0.2f) /
                                std::max(b->DistanceToBrigade(*own, false), 1.0f);
            if (!chosen || score > best) {
                chosen = b;
                best = score;
            }
        }
        if (chosen) {
            orders.Issue("merge", KVTarget(KVCmdObject::Ref(chosen->GetSelfRef())));
            own->UpdateOrders();
        }
        return 1;
    }
    default:
        return 1;
    }
}
