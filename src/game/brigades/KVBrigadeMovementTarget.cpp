// Where the brigade walks to and which way it faces there, from its pending order.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Command = KVEntityCommandType::KVCommand;

// The unit vector from a to b and the distance; the zero vector for coinciding points.
RV3Vector MoveDirectionTo(const RV3Vector& a, const RV3Vector& b, float* distance = nullptr) {
    const RV3Vector d(b.x - a.x, b.y - a.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance) *distance = length;
    // The length test keeps coinciding points from dividing by zero. The zero vector they give
    // makes each later dot product 0, so callers' angle tests treat such a pair as a right angle.
    // From (0, 0) to (3, 4) the length is 5 and the result (0.6, 0.8).
    return length > 0.0f ? RV3Vector(d.x / length, d.y / length) : RV3Vector(0.0f, 0.0f);
}

// For two unit vectors this is the cosine of the angle between them, which is how the thresholds
// below read: 0.707 is about 45 degrees, 0 a right angle and -0.707 about 135 degrees.
float MoveDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

// True only for a brigade that is no water unit itself and whose direct container is a water
// brigade; a city or another land brigade as container gives false.
bool KVBrigade::IsAboardShip() const {
    const KVCmdObject* container = GetContainer().Get();
    return container && !IsWaterUnit() && container->IsKindOf(kTypeBrigade) &&
           static_cast<const KVBrigade*>(container)->IsWaterUnit();
}

// Without a navigation host no point counts as unusable, so callers go on as if the ground were
// free.
bool KVBrigade::IsMovePointUnusable(const RV3Vector& point) const {
    const KVNavigationHost* navigation = GetNavigation();
    return navigation && navigation->IsPointBlocked(point, nullptr, GetMoverFlags());
}

// Keeps an aimed point only if this brigade can use the region under it, and otherwise falls back
// to the target's own position. The target's region is tried first, which spares the world lookup
// when the point lies inside it. A brigade that is no water unit also needs region flag 0x1.
RV3Vector KVBrigade::CorrectTargetPoint(const KVBrigade& target, const RV3Vector& point) const {
    KVPathRegion* region = target.GetPathRegion();
    if (!region || !region->Contains(point)) {
        KVWorldContext* world = GetWorld();
        region = world ? world->Ground().FindPathRegionAt(point) : nullptr;
    }
    if (!region || region->IsBlocked() || (!IsWaterUnit() && !(region->GetFlags() & 0x1u))) return target.m_pos;
    return point;
}

// Picks the rule for the pending order. A missing command is mapped to kUnknown and handled by
// MoveWithGroup, so the branches that dereference the pending command are reached only when there
// is one.
void KVBrigade::UpdateMoveTarget() {
    KVEntityCommand* pending = GetPendingCommand();
    switch (pending ? pending->GetCommandKind() : Command::kUnknown) {
    case Command::kUnknown: MoveWithGroup(); break;
    case Command::kAttack: MoveToMelee(*pending); break;
    case Command::kAttackRange: MoveToRange(*pending); break;
    case Command::kReturnHome:
    case Command::kRecruit:
        // Both orders hold the brigade where it stands: the goal becomes its own position and the
        // facing is kept.
        m_goal = m_pos;
        SetSide(m_dir);
        break;
    default: MoveToOrderTarget(*pending); break;
    }
}

// A member carried in a container while its leader stands outside, or leaves its own: it waits
// inside, moved up into the outermost container, until the leader's way lets it out.
struct KVBrigade::GroupMove {
    static void FollowOutOfContainer(KVBrigade& b, KVCmdObject& container, KVBrigade& leader, bool leaving,
                                     const RV3Vector& point);
};

// Decides whether a carried member comes out now or stays in. Each early return means it stays in;
// the end of the function is reached only when it may leave.
void KVBrigade::GroupMove::FollowOutOfContainer(KVBrigade& b, KVCmdObject& container, KVBrigade& leader,
                                                bool leaving, const RV3Vector& point) {
    // Holding still is set up first, so that each early return below leaves the member with a goal
    // at its own position.
    b.m_goal = b.m_pos;
    b.SetSide(b.m_dir);
    // Carried on in a container of a container, it moves up into the outermost one.
    KVCmdObject* outermost = const_cast<KVCmdObject*>(b.GetOutermostContainer());
    if (outermost && outermost->GetID() != container.GetID()) {
        // The reference to itself is taken before the removal, because the outermost container
        // needs it to take the member in afterwards.
        KVCmdObject::Ref self;
        b.GetTrackedSelf(self);
        container.RemoveContained(b.GetID());
        outermost->AddContained(self);
    }
    if (b.IsAboardShip()) {
        const KVPathRegion* region = static_cast<KVBrigade&>(container).GetPathRegion();
        // Aboard a ship it can get off only where the ship's region exists, is not blocked, has
        // flag 0x1 and lacks flag 0x10; otherwise it waits aboard, even if the leader is leaving.
        if (!region || !(region->GetFlags() & 0x1u) || (region->GetFlags() & 0x10u) || region->IsBlocked()) return;
    }
    bool leave = leaving;
    if (!leave) {
        // The slot's offset along the march is added to how far the leader has come on its path. A
        // slot at -8 waits while the leader is at 5 (-3) and comes out once he is at 9 (1), so
        // members emerge in marching order. Failing that, it comes out only when the leader stands
        // still and the point is usable.
        const float along = b.m_group.links.GetSlotOffset(b.GetActualPosType(FormationSlotLocalTarget)).y;
        if (leader.GetPath() && along + leader.GetPathPosition() > 0.0f)
            leave = true;
        else if (leader.IsMoving() || b.IsMovePointUnusable(point))
            return;
        else
            leave = true;
    }
    // If the leader's order names an exit gate, the member goes out by that order too; otherwise
    // it leaves toward the point worked out for it.
    KVEntityCommand* leaderCommand = leader.GetPendingCommand();
    if (leaderCommand && leaderCommand->HasVariable(KVEntityCommandType::kExitGate))
        b.ExitContainerByCommand(leaderCommand);
    else
        b.LeaveContainer(point);
}

// Sets the goal of a brigade without an order of its own. Alone it takes its formation spot or its
// container's exit; in a group it weighs its own spot against a point worked out from the leader,
// and may also wait in place or inside its container.
void KVBrigade::MoveWithGroup() {
    KVCmdObject* container = GetContainer().Get();
    if (m_dummy || !IsGrouped(0)) {
        if (container) {
            // The exit point is written straight into the goal; the facing stays as it is.
            container->GetExit(m_goal);
            SetSide(m_dir);
        } else {
            m_goal = GetFormationOffset(0, 0, 0.0f, 0.0f);
            SetSide(GetFormationDirection(0, m_goal));
        }
        return;
    }
    // Assumed true here and cleared only by the branches below that send the member to a point
    // short of its own spot or make it wait.
    m_group.arrived = true;
    KVBrigade* leader = GetGroupLeader(0);
    // A leader with a path segment counts as leaving. That switches the point to the group target
    // slot and lets a member out of a container without the marching-order test.
    const bool leaving = leader->m_pathSegment != nullptr;
    const RV3Vector own = GetFormationOffset(1, 0, 0.0f, 0.0f);
    const RV3Vector ownFacing = GetFormationDirection(1, own);
    float ownDistance = 0.0f;
    const RV3Vector toOwn = MoveDirectionTo(m_pos, own, &ownDistance);
    const float remaining = leader->GetRemainingPathDistance();
    // The value -1 stands for a leader without a pending command, which the next test accepts just
    // like a move or a camp order.
    const int32_t leaderKind = leader->GetPendingCommand() ? leader->GetPendingCommand()->GetCommandKind() : -1;
    // True when the leader is not leaving, has less than 5 units of path left and is moving,
    // camping or without an order; the final layout then replaces the marching one.
    const bool close = remaining < (leaving ? 0.0f : 5.0f) && !leaving &&
                       (leaderKind == -1 || leaderKind == Command::kMove || leaderKind == Command::kCamp);
    RV3Vector point, facing;
    if (close || leaving) {
        const RV3Vector& slot = m_group.links.GetSlotOffset(FormationSlotGroupTarget);
        point = leader->GetFormationOffset(1, 0, slot.y, slot.x);
    } else {
        const RV3Vector& slot = GetCurrentTargetOffset();
        // The point runs ahead of the leader by at most 5 units and by no more than the path he
        // has left, so it does not overshoot his destination. With a slot y of -4 and 12 units
        // remaining the offset is 5 - 4 = 1; with 2 remaining it is 2 - 4 = -2.
        point = leader->GetFormationOffset(0, 0, std::min(remaining, 5.0f) + slot.y, slot.x);
    }
    facing = leader->GetFormationDirection(close || leaving ? 1 : 0, point);

    // A carried member is handled here if the leader is outside a container or is on his way out.
    // If both are inside and he is not leaving, the ordinary rules below apply.
    if (container && !(leader->GetContainer().IsValid() && !leaving)) {
        GroupMove::FollowOutOfContainer(*this, *container, *leader, leaving, point);
        return;
    }
    // The order of these cases matters: a leaving leader comes first, then the approach to the
    // final layout, then waiting, and only what is left goes to the member's own spot.
    if (leaving) {
        m_goal = point;
        SetSide(facing);
    } else if (close && remaining > 0.0f && MoveDot(ownFacing, MoveDirectionTo(m_pos, point)) < 0.707f) {
        // Near the end of the march, a member whose way to the point is more than about 45 degrees
        // off its final facing heads for that point first instead of cutting straight to its own
        // spot.
        m_group.arrived = false;
        m_goal = point;
        SetSide(facing);
    } else if (remaining > 0.0f && ownDistance < 10.0f && MoveDot(ownFacing, toOwn) < 0.0f) {
        // Its spot lies behind it while the leader still moves on: it waits.
        m_group.arrived = false;
        // This holds only within 10 units of the spot and when it is more than 90 degrees off the
        // final facing. A member farther away falls through and walks to it.
        m_goal = m_pos;
        SetSide(m_dir);
    } else if (IsMovePointUnusable(own)) {
        // A blocked spot makes the member stay where it is and not count as arrived, so the choice
        // is made afresh on the next call.
        m_group.arrived = false;
        m_goal = m_pos;
        SetSide(m_dir);
    } else {
        m_goal = own;
        SetSide(ownFacing);
    }
}

// Works in two phases told apart by the kEngagedEnemy variable on the command. Until it is set,
// the brigade closes in on the target; afterwards it pushes forward in formation, and the order is
// dropped when the enemy gets away or the ground ahead is blocked.
void KVBrigade::MoveToMelee(KVEntityCommand& command) {
    KVBrigade* target = command.GetTargetBrigade();
    if (!target) {
        // With no target brigade left the order ends here; goal and facing stay as they were.
        SetPendingCommand(nullptr);
        return;
    }
    KVCmdObject::Ref targetRef;
    target->GetTrackedSelf(targetRef);
    if (!command.HasVariable(KVEntityCommandType::kEngagedEnemy)) {
        // Against a lone unit the aim is the unit itself, stored as an offset from its brigade. A
        // brigade at (100, 50) with its unit at (103, 48) gives (3, -2). If the units are not
        // cached, or none is live, the aim is the brigade.
        if (target->GetUnitCount() == 1) {
            const KVEntityUnit* single = nullptr;
            if (target->AreUnitsCached())
                for (const UnitEntry& entry : target->m_units)
                    if ((single = entry.unit.Get())) break;
            if (single)
                command.SetTarget(KVTarget(targetRef, RV3Vector(single->position.x - target->m_pos.x,
                                                                single->position.y - target->m_pos.y)));
            else
                command.SetTarget(KVTarget(targetRef));
        } else if (target->GetUnitCount() > 1 && target->IsMoving()) {
            // Only a moving brigade of several units is aimed at anew; one that stands keeps the
            // aim already stored in the order, which may hold an offset.
            command.SetTarget(KVTarget(targetRef));
        }
        m_goal = CorrectTargetPoint(*target, command.GetTarget().GetPosition());
        float distance = 0.0f;
        const RV3Vector toward = MoveDirectionTo(m_pos, m_goal, &distance);
        const RV3Vector fromCentre = MoveDirectionTo(m_centre, m_goal);
        // Contact is reached within 0.1 units, or when the goal seen from the position and from
        // the centre lies in nearly opposite directions, which means the position has already
        // passed it. The variable is set and the melee phase starts with the next call.
        if (distance <= 0.1f || MoveDot(toward, fromCentre) < -0.707f) {
            KVEntityCommand::VariableData engaged{};
            engaged.i = 1;
            command.SetVariable(KVEntityCommandType::kEngagedEnemy, engaged);
            return;
        }
        // Within 2 units the old facing is kept, since the direction to so near a goal swings
        // widely with small movements.
        SetSide(distance > 2.0f ? toward : m_dir);
        return;
    }

    const float age = GetFrameAge();
    if (m_dummy) {
        // A dummy whose goal is more than about 75 degrees off its facing gets a new one straight
        // ahead, as far as the frame age. A goal at its own position gives a dot product of 0 and
        // is replaced as well.
        if (MoveDot(m_dir, MoveDirectionTo(m_pos, m_goal)) < 0.25f)
            m_goal = RV3Vector(m_pos.x + m_dir.x * age, m_pos.y + m_dir.y * age);
        return;
    }
    if (GetMoveStyle() == kStyleShip) {
        // Ships hold their position and facing once engaged.
        m_goal = m_pos;
        SetSide(m_dir);
        return;
    }
    // A type that always swarms goes for the enemy's centre and skips the front-row and distance
    // checks below, so this branch does not drop the order.
    if (m_brigadeType && m_brigadeType->GetDefinition().alwaysswarm) {
        m_goal = target->m_centre;
        SetSide(MoveDirectionTo(m_centre, target->m_centre));
        m_running = false;
        return;
    }
    // Both brigades are cached before the loop below goes through the units and before the
    // distance between them is measured.
    SetCached();
    target->SetCached();
    m_running = false;
    const KVEntityFormation* formation = GetFormation();
    const RV3Vector toEnemy = MoveDirectionTo(m_pos, target->m_centre);
    // The formation is turned toward the enemy only if he is within about 45 degrees of the
    // present facing; otherwise it keeps its front.
    if (MoveDot(toEnemy, m_dir) > 0.707f) SetFacing(toEnemy, false, true);
    SetSide(m_dir);
    float best = 0.0f;
    bool counted = false;
    // Looks at front-row units whose contact timer is under 0.05 and takes the farthest one ahead
    // of the position, measured along the facing. With the position at (0, 0) and facing (1, 0), a
    // unit at (2, 5) counts as 2, while one at (-1, 5) leaves the result at 0.
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit || unit->targets.formationIndex < 0) continue;
        if (formation->GetPosition(static_cast<uint32_t>(unit->targets.formationIndex)).row != 0) continue;
        if (!(unit->contact.timer < 0.05f)) continue;
        counted = true;
        best = std::max(best, MoveDot(RV3Vector(unit->position.x - m_pos.x, unit->position.y - m_pos.y), m_dir));
    }
    // The brigade steps forward if no such unit was found or if one of them stands ahead of it.
    // Otherwise the goal stays as it was, and the line does not run away from units that lag
    // behind.
    if (!counted || best > 0.0f) m_goal = RV3Vector(m_pos.x + m_dir.x * age, m_pos.y + m_dir.y * age);
    // The new goal is tested before it is kept. Blocked ground stops the brigade and ends the
    // order, and so does an enemy more than 2 units away, though then the goal remains.
    if (IsMovePointUnusable(m_goal)) {
        m_goal = m_pos;
        SetPendingCommand(nullptr);
    } else if (DistanceToBrigade(*target, true) > 2.0f) {
        SetPendingCommand(nullptr);
    }
}

// First finds the point to walk to, then checks whether this brigade or one of its followers can
// already shoot; if so it stops here. The facing is kept in every case.
void KVBrigade::MoveToRange(KVEntityCommand& command) {
    KVCmdObject::Ref object = command.GetTarget().GetObject();
    KVCmdObject* target = object.Get();
    KVBrigade* brigade = command.GetTargetBrigade();
    if (!target) {
        m_goal = m_pos;
    } else if (brigade) {
        // A moving brigade is aimed at anew, while one that stands keeps the aim stored in the
        // order.
        if (brigade->IsMoving()) command.SetTarget(KVTarget(object));
        m_goal = CorrectTargetPoint(*brigade, command.GetTarget().GetPosition());
    } else if (const auto* fort = dynamic_cast<const KVEntityBuilding*>(target); fort && fort->IsKindOf(kTypeFort)) {
        m_goal = fort->GetEntrancePoint();
    } else if (const auto* city = dynamic_cast<const KVCity*>(target); city && city->IsKindOf(kTypeCity)) {
        // The way in nearest the wall point it aims at, on the land side.
        KVEntityCommand::VariableData aim{};
        // Without a missile target the brigade's own position serves instead, which picks the way
        // in nearest to itself. If no entrance is found it stays where it is.
        const RV3Vector toward = command.GetVariable(KVEntityCommandType::kMissileTarget, aim)
                                     ? RV3Vector(aim.point[0], aim.point[1])
                                     : m_pos;
        RV3Vector entrance, direction;
        int32_t   gate = 0;
        m_goal = city->FindEntrancePoint(toward, entrance, direction, gate, false, true) ? entrance : m_pos;
    } else {
        m_goal = m_pos;
    }
    const bool hasMissileTarget = command.HasVariable(KVEntityCommandType::kMissileTarget);
    bool inRange = false;
    int walked = 0;
    // The walk starts at this brigade and follows its followers, not the whole group from the
    // leader. It ends at the first member in range and is bounded by kMaxGroupWalk.
    for (const KVBrigade* member = this; member && !inRange && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        const float range = member->m_brigadeType ? member->m_brigadeType->GetConstant(KVBrigadeType::kMissileRange) : 0.0f;
        if (brigade) {
            float distance = 0.0f;
            const RV3Vector v = MoveDirectionTo(member->m_centre, brigade->m_centre, &distance);
            // A moving enemy shifts the needed range by up to 3 units. With a range of 30 and a
            // distance of 28, one marching straight away counts as 31 and is out of range; one
            // coming straight on counts as 25 and is in range.
            const float lead = brigade->IsMoving() ? 3.0f * MoveDot(brigade->m_dir, v) : 0.0f;
            inRange = range > distance + lead;
        } else if (hasMissileTarget) {
            // Measured to the goal chosen above, so this has to run before the goal is reset
            // below. One unit is taken off the range: with a range of 30 the squared distance must
            // be under 29 * 29 = 841.
            inRange = member->m_centre.DistanceSquared(m_goal) < (range - 1.0f) * (range - 1.0f);
        }
    }
    if (inRange) {
        m_goal = m_pos;
        m_running = false;
    }
    SetSide(m_dir);
}

// The general case for orders without a rule of their own: walk to the target until within the
// command type's minimum distance, then stop.
void KVBrigade::MoveToOrderTarget(KVEntityCommand& command) {
    const KVTarget& target = command.GetTarget();
    KVCmdObject::Ref object = target.GetObject();
    const bool objectTarget = target.GetKind() == KVTarget::kKindObject || target.GetKind() == KVTarget::kKindObjectOffset;
    const bool valid = objectTarget ? object.IsValid() : target.GetKind() == KVTarget::kKindPoint;
    // A target whose object is gone, or of another kind, is replaced by the brigade's own
    // position. With no live object the distance is then 0, and the brigade stops.
    RV3Vector point = valid ? target.GetPosition() : m_pos;
    float reach = 0.0f;
    if (KVCmdObject* live = object.Get()) {
        if (live->IsKindOf(kTypeBrigade)) point = CorrectTargetPoint(*static_cast<KVBrigade*>(live), point);
        reach = GetEngageDistance(live, &command);
    } else {
        // This is a squared distance, which is why the minimum is squared below. With a minimum of
        // 3, a target 4 units off gives 16 > 9 and is walked to; one 2 units off gives 4 and is
        // not.
        reach = m_pos.DistanceSquared(point);
    }
    const float minimum = command.GetCommandType() ? command.GetCommandType()->GetMinTargetDistance() : 0.0f;
    if (reach > minimum * minimum) {
        m_goal = point;
        KVEntityCommand::VariableData facing{};
        // A direction stored in the order decides the facing; without one the present facing is
        // kept.
        SetSide(command.GetVariable(KVEntityCommandType::kDir, facing) ? RV3Vector(facing.point[0], facing.point[1]) : m_dir);
        return;
    }
    m_running = false;
    // While the turning flag is set, goal and facing are left alone, so stopping does not cut off
    // a turn in progress.
    if (!(GetFlags() & kFlagTurning)) {
        m_goal = m_pos;
        SetSide(m_dir);
    }
}

// Puts the members standing near their formation spots exactly onto them, starting from the leader
// whichever member is asked. Dummies, distant members and those with a blocked way are skipped and
// keep their places.
void KVBrigade::SnapGroupToFormation() {
    KVBrigade* leader = GetGroupLeader(0);
    const KVNavigationHost* navigation = GetNavigation();
    int walked = 0;
    for (KVBrigade* member = leader; member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked) {
        if (member->m_dummy) continue;
        const RV3Vector spot = member->GetFormationOffset(1, 0, 0.0f, 0.0f);
        const RV3Vector facing = member->GetFormationDirection(1, spot);
        // Compared squared, so the limit is about 7.07 units.
        if (member->m_pos.DistanceSquared(spot) >= 50.0f) continue;
        if (navigation && navigation->IsSegmentBlocked(member->m_pos, spot, member->GetPathRegion(), GetMoverFlags()))
            continue;
        // Position and goal move together; otherwise the member would count as moving and walk
        // back to its old goal. Formation and region are updated last because they have to follow
        // the new position.
        member->m_goal = member->m_pos = spot;
        member->m_dir = facing;
        member->SetSide(facing);
        member->UpdateFormation(-1.0f);
        member->UpdateRegion();
    }
}

void KVBrigade::ApplyStandingOrderFormation() {
    if (!m_orders.standingOrder)
        RV3_THROW(RV3Exception, std::string("Cannot apply standing order formation. Standing order not defined."),
                  "KVBrigade");
    // One buffer serves both reads, and each value is used only if its variable was found. The
    // type is set before the width, so that the width is applied to the new formation.
    KVEntityCommand::VariableData value{};
    if (m_orders.standingOrder->GetVariable(KVEntityCommandType::kFormationType, value))
        SetFormationType(static_cast<FormationKind>(value.i));
    if (m_orders.standingOrder->GetVariable(KVEntityCommandType::kFormationWidth, value)) UpdateFormation(value.f);
}
