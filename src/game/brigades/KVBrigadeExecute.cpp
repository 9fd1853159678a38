// How a command given to a brigade is carried out: at once, stored as the pending order that the
// think works off, or refused.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var  = KVEntityCommandType::KVCommandVariableType;

// Code here that reads kSprint asks HasVariable, so it is the presence of the variable that counts
// and not the 1.
void SetFlag(KVEntityCommand& command, Var variable) { command.SetIntVariable(variable, 1); }

// The formation kind each formation command asks for; None for any other kind.
FormationKind FormationOfCommand(int32_t kind) {
    switch (kind) {
    case Kind::kFormationColumn: return FormationKind::Column;
    case Kind::kFormationLine: return FormationKind::Line;
    case Kind::kFormationOpen: return FormationKind::Open;
    case Kind::kFormationWedge: return FormationKind::Wedge;
    case Kind::kFormationChevron: return FormationKind::Chevron;
    case Kind::kFormationCircle: return FormationKind::Circle;
    case Kind::kFormationRing: return FormationKind::Ring;
    case Kind::kFormationConvex: return FormationKind::Convex;
    case Kind::kFormationConcave: return FormationKind::Concave;
    default: return FormationKind::None;
    }
}

// Gives a default vector when both points coincide, as there is no direction to scale.
RV3Vector DirectionTo(const RV3Vector& from, const RV3Vector& to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d > 0.0f ? RV3Vector(dx / d, dy / d) : RV3Vector();
}

// The result is squared: (0, 0) and (3, 4) give 25, not 5. A limit compared with it has to be
// squared as well, or the root taken first.
float Distance2(const RV3Vector& a, const RV3Vector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// Adding 2 modulo 4 gives the opposite direction, so 0 pairs with 2 and 1 with 3. A link on either
// side is enough, which makes the answer the same for a direction and its opposite.
bool KVBrigade::HasGroupLink(int32_t direction) const {
    return m_group.links.HasLink(direction, 0) || m_group.links.HasLink((direction + 2) % 4, 0);
}

// With no navigation host each point counts as blocked, so ExecuteMove then refuses the order
// instead of sending the brigade over unchecked ground.
bool KVBrigade::IsPointBlockedFor(const RV3Vector& point, KVPathRegion* hint) const {
    const KVNavigationHost* navigation = GetNavigation();
    return !navigation || navigation->IsPointBlocked(point, hint, GetMoverFlags());
}

// Tests the whole straight line from the present position, not only its end, and like the point
// test takes a missing host for blocked.
bool KVBrigade::IsStepBlocked(const RV3Vector& to) const {
    const KVNavigationHost* navigation = GetNavigation();
    return !navigation || navigation->IsSegmentBlocked(m_pos, to, m_region, GetMoverFlags());
}

// How one command is taken: stored as the pending order, with the path already searched for it and
// the sprint it asks for, and the handlings of the kinds that do more than store it.
struct KVBrigade::CommandExecution {
    // Both are references, so the struct may live no longer than the ExecuteCommand call that
    // builds it. Its methods are const and still change the brigade and the command through them.
    KVBrigade&       brigade;
    KVEntityCommand& command;
    bool             canSprint;

    // The brigade gets a clone and the caller keeps its own command. Whatever a handler wants in
    // the pending order, such as a flag or a target, must therefore be set on the command before
    // this call.
    int32_t Store() const {
        std::unique_ptr<RV3EntityBase> copy = command.Clone();
        brigade.SetPendingCommand(static_cast<KVEntityCommand*>(copy.release()));
        return 1;
    }
    int32_t SprintAndStore() const {
        // Can only switch running on: an order without the sprint variable leaves a running
        // brigade running.
        if (canSprint && command.HasVariable(Var::kSprint)) brigade.m_running = true;
        return Store();
    }
    // Takes out the searches filed under this brigade's ID and leaves those of others in the
    // command. The handlers call it before Store, so that the path is set by the time the new
    // order is in place.
    void TakeHeldPath() const {
        if (!command.HasPathSearches(brigade.GetID())) return;
        std::list<KVPathSearch*> searches = command.TakePathSearches(brigade.GetID());
        brigade.SetPathSegments(searches);
    }
    // A group's follower takes its orders from the leader.
    int32_t Queue() const {
        // Returns 1 although nothing is stored, so the caller cannot tell from the result that the
        // order was passed over.
        if (brigade.HasGroupLink(0)) return 1;
        TakeHeldPath();
        return SprintAndStore();
    }
    // ExecuteConstruct and ExecuteHostileTakeover use the target's pointer without a further
    // check, so this test has to come first there.
    bool HasLiveObject() const { return command.GetTarget().GetObject().IsValid(); }

    // Each brigade of the group takes the order unpitched, and one in melee sprints to it.
    void PrepareForOrder() const;
    int32_t ExecuteAIControl(bool on) const;
    int32_t ExecuteCamp() const;
    int32_t ExecuteConstruct() const;
    int32_t ExecuteHostileTakeover() const;
    int32_t ExecuteAttack() const;
    int32_t ExecuteEnter() const;
};

// Runs before the kind is looked at, so even an order that is then refused ends the camped state
// of the brigade and its followers.
void KVBrigade::CommandExecution::PrepareForOrder() const {
    KVBrigade& b = brigade;
    b.m_orders.camped = false;
    // Until its next think a brigade that holds its own orders keeps the arrival it had at its
    // last goal: the order's handler, run before the think finds the new goal, would settle it
    // there, far from its work.
    if (!b.HasGroupLink(0)) b.m_group.arrived = false;
    int walked = 0;
    // Ends at a null link, on coming back round to this brigade, or after kMaxGroupWalk steps, so
    // links that loop without passing this brigade cannot hold it forever.
    for (KVBrigade* f = b.GetFollower(0); f && f != &b && walked < kMaxGroupWalk; f = f->GetFollower(0), ++walked)
        f->m_orders.camped = false;
    // Written into the command itself, so that the handler which runs next finds it and the stored
    // clone carries it. A brigade with stamina of 0.05 or less is not made to sprint.
    if ((b.GetFlags() & kFlagInMelee) != 0 && b.m_stamina > 0.05f && canSprint) SetFlag(command, Var::kSprint);
}

// Switching on makes a standing order. Switching off leaves the task force and drops the standing
// order, so that neither goes on directing the brigade.
int32_t KVBrigade::CommandExecution::ExecuteAIControl(bool on) const {
    KVBrigade& b = brigade;
    b.SetFlags(on ? b.GetFlags() | kFlagAIControl : b.GetFlags() & ~kFlagAIControl);
    b.UpdateStatus();
    if (on) {
        b.MakeStandingOrder();
    } else {
        b.LeaveTaskForce();
        b.m_orders.standingOrder.reset();
    }
    return 1;
}

int32_t KVBrigade::CommandExecution::ExecuteCamp() const {
    KVBrigade& b = brigade;
    // A dummy may camp without a camp formation; any other brigade whose type has none passes the
    // order over without an error.
    if (!b.m_dummy && (!b.m_brigadeType || !b.m_brigadeType->GetFormationType(FormationKind::Camp))) return 1;
    // A repeated camp order is ignored, so the one already pending stays in place untouched.
    if (b.GetPendingCommand() && b.GetPendingCommand()->GetCommandKind() == Kind::kCamp) return 1;
    command.SetTargetChosen(true);
    // The camp is tied to the spot where the brigade stands as the order comes, and it has to be
    // set before Store makes its clone.
    command.SetTarget(KVTarget(b.m_pos));
    Store();
    if (b.IsSelected()) RefreshSelection(b, KVSelectionRefresh::kRefreshAll);
    return 1;
}

int32_t KVBrigade::CommandExecution::ExecuteConstruct() const {
    KVBrigade& b = brigade;
    // Only a follower leaves the work to its head: a siege line's dummy holds the order for the
    // row of builders behind it, and its think hands the work of each of them to the target.
    if ((!b.m_dummy && b.HasGroupLink(0)) || !HasLiveObject()) return 1;
    KVCmdObject* target = command.GetTarget().GetObject().Get();
    const bool city = target->IsKindOf(kTypeCity);
    // A target that is gone is passed over quietly above, while a living one of the wrong kind is
    // treated as an error.
    if (!city && !target->IsKindOf(kTypeBuilding))
        RV3_THROW(RV3Exception, std::string("Construct/Dismantly command used on invalid object."), "KVBrigade");
    TakeHeldPath();
    b.SetFacing(DirectionTo(b.m_pos, target->GetPosition()), false, true);
    if (auto* walled = city ? dynamic_cast<KVCity*>(target) : nullptr) {
        // Raises a wall value of 0 to 0.01 and leaves a higher one such as 0.4 alone. The owner's
        // holdings are recalculated after the change so that they take it in.
        walled->SetWalls(std::max(walled->GetWalls(), 0.01f));
        if (KVEntityFaction* faction = walled->GetFaction()) faction->RecalculateHoldings();
    }
    // The result is held back because the order must be in place before the scheduler priority is
    // worked out.
    const int32_t stored = SprintAndStore();
    // A map's siege line thinks only while it holds work: its think carries the row's.
    if (b.LeadsSiege()) b.UpdateSchedulerPriority();
    return stored;
}

int32_t KVBrigade::CommandExecution::ExecuteHostileTakeover() const {
    KVBrigade& b = brigade;
    if (!HasLiveObject() || b.HasGroupLink(0)) return 1;
    KVCmdObject* target = command.GetTarget().GetObject().Get();
    KVWorldContext* world = b.GetWorld();
    const int32_t player = world ? world->Factions().GetPlayerFactionIndex() : -1;
    // Where the target already runs a command of the player's faction, this one is begun on the
    // target right away, before the brigade stores its own. A running command without kFactionId
    // takes the fallback and so counts as the player's.
    if (const KVEntityCommand* running = target->GetRunningCommand()) {
        KVEntityCommand::VariableData fallback{};
        fallback.i = player;
        if (running->GetVariableOrThrow(Var::kFactionId, &fallback).i == player)
            target->BeginCommand(&command, &b, 0.0f);
    }
    // Has to be set before Store, since the clone is what the brigade keeps.
    SetFlag(command, Var::kInterrupt);
    if (canSprint && command.HasVariable(Var::kSprint)) b.m_running = true;
    TakeHeldPath();
    return Store();
}

int32_t KVBrigade::CommandExecution::ExecuteAttack() const {
    KVBrigade& b = brigade;
    if (KVBrigade* enemy = command.GetTargetBrigade()) {
        // Left off when the enemy is already routing or has surrendered, as the condition for
        // stopping would hold from the start.
        if (!enemy->IsRoutingOrSurrendered()) SetFlag(command, Var::kStopOnTargetRout);
        // The brigade turns at once only towards an enemy it has lately engaged, one that
        // RecordTarget entered and AgeOut has not yet removed. For any other the facing is left
        // alone here.
        if (b.m_targets.count(enemy->GetID()) != 0) b.SetFacing(DirectionTo(b.m_pos, enemy->m_centre), false, true);
    }
    if (b.AreUnitsCached())
        for (UnitEntry& entry : b.m_units)
            if (KVEntityUnit* unit = entry.unit.Get()) unit->stance.attackCooldown = 1.0f;
    // Queue stores nothing for a linked brigade, but the turn and the cooldown above have taken
    // effect on it all the same.
    return Queue();
}

int32_t KVBrigade::CommandExecution::ExecuteEnter() const {
    KVBrigade& b = brigade;
    // An order to enter the container it is already in counts as done. The same test serves
    // kSettle, which shares this handler.
    if (!HasLiveObject() || command.GetTarget().GetObject().Get() == b.GetContainer().Get() || b.HasGroupLink(0))
        return 1;
    TakeHeldPath();
    return SprintAndStore();
}

// Returns 0 for a null command only at this level; the handlers that pass an order over return 1
// just like those that store it. An unknown kind throws.
int32_t KVBrigade::ExecuteCommand(KVEntityCommand* command) {
    if (!command) return 0;
    // The base class gets the first try at a trade route. If it answers 0, the switch has no case
    // for this kind and the call ends in the exception at its foot.
    if (command->GetCommandKind() == Kind::kCreateTradeRoute && KVCmdObject::ExecuteCommand(command) != 0) return 1;
    // A brigade without a type cannot sprint, so the null test also settles canSprint.
    const CommandExecution exec{*this, *command, m_brigadeType && m_brigadeType->GetDefinition().cansprint};
    exec.PrepareForOrder();
    // The cargo handlers are members of the brigade and do not see exec, so they are given its
    // Queue as a function. It captures by reference and is good only during this call.
    auto queue = [&] { return exec.Queue(); };

    const int32_t kind = command->GetCommandKind();
    switch (kind) {
    case Kind::kMove: return ExecuteMove(*command);
    case Kind::kWalk:
        // Walking and running change the pace alone; the pending order is kept and goes on at the
        // new speed.
        m_running = false;
        UpdateStatus();
        return 1;
    case Kind::kRun:
        // A brigade that cannot sprint ignores the order without an error.
        if (exec.canSprint) {
            m_running = true;
            UpdateStatus();
        }
        return 1;
    case Kind::kStop: return ExecuteStop();
    case Kind::kRout: return ExecuteRout();
    case Kind::kSurrender: return ExecuteSurrender();
    case Kind::kRebel: return ExecuteRebel();
    case Kind::kFormationColumn:
    case Kind::kFormationLine:
    case Kind::kFormationOpen:
    case Kind::kFormationWedge:
    case Kind::kFormationChevron:
    case Kind::kFormationCircle:
    case Kind::kFormationRing:
    case Kind::kFormationConvex:
    case Kind::kFormationConcave: return ExecuteFormationChange(FormationOfCommand(kind));
    case Kind::kFormationRotate:
    case Kind::kFormationRotateTarget: return ExecuteRotate(*command);
    case Kind::kAIControlOn: return exec.ExecuteAIControl(true);
    case Kind::kAIControlOff: return exec.ExecuteAIControl(false);
    case Kind::kCamp: return exec.ExecuteCamp();
    case Kind::kConstruct:
    case Kind::kDestruct: return exec.ExecuteConstruct();
    case Kind::kCapture:
    case Kind::kRescue:
    case Kind::kSiege: return exec.ExecuteHostileTakeover();
    case Kind::kDetachGenerals: return ExecuteDetachGenerals();
    case Kind::kDeboardUnits: return ExecuteDeboardUnits();
    case Kind::kAttack:
    case Kind::kAttackRange:
    case Kind::kSwarm: return exec.ExecuteAttack();
    case Kind::kDisband: return ExecuteDisband();
    case Kind::kChangeHome: return ExecuteChangeHome(*command);
    case Kind::kDropCargo: return ExecuteDropCargo(*command, queue);
    case Kind::kPickupCargo: return ExecutePickupCargo(*command, queue);
    case Kind::kEnter:
    case Kind::kSettle: return exec.ExecuteEnter();
    case Kind::kMoveNear:
    case Kind::kDisableUnit:
    case Kind::kDestroyCargo:
    case Kind::kExtinguishCargo:
    case Kind::kBurnCrops:
    case Kind::kExtinguishCrops:
    case Kind::kCampBreak:
    case Kind::kMerge:
    case Kind::kExecute:
    case Kind::kReturnHome:
    case Kind::kCollectCorpses: return exec.Queue();
    case Kind::kFormationResizeNumRows:
    case Kind::kFormationResizeNumCols: return 1;
    default:
        // An unlisted kind throws instead of being dropped in silence, so a new command kind needs
        // a case above before a brigade can be given it.
        RV3_THROW(RV3Exception,
                  FormatString("Unrecognized command given to a brigade. (%s)",
                               KVEntityCommandType::GetCommandName(kind).c_str()),
                  "KVBrigade");
    }
}

// Either stores the order for the think to work off, or, for a short move without a path of its
// own, heads straight for the point and stores no clone.
int32_t KVBrigade::ExecuteMove(KVEntityCommand& command) {
    const RV3Vector target = command.GetTarget().GetPosition();
    // A blocked point leaves the brigade with the order and path it had, though the result is
    // still 1.
    if (IsPointBlockedFor(target, nullptr)) return 1;
    bool shortMove = false;
    // Inside a container, while leaving one, or with the ship style, shortMove stays false and the
    // order is always stored.
    if (!GetContainer().IsValid() && !m_orders.containerExit && GetMoveStyle() != KVMobileObject::kStyleShip) {
        if (!m_dummy) {
            shortMove = Distance2(m_pos, target) < 3.0f && !IsStepBlocked(target);
        } else {
            // Read while the command still holds the searches, which are taken out of it further
            // down.
            command.GetFirstPathSearchDirection(GetID(), m_dir);
            if (std::sqrt(Distance2(m_pos, target)) < 3.0f && !IsStepBlocked(target)) {
                shortMove = true;
            } else if (!command.HasVariable(Var::kWayPoint)) {
                uint32_t followers = 0, arrived = 0;
                int      walked = 0;
                for (KVBrigade* b = GetFollower(0); b && b != this && walked < kMaxGroupWalk;
                     b = b->GetFollower(0), ++walked) {
                    ++followers;
                    // Having the flag is not enough: a follower counts only if it also stands
                    // close to its present goal.
                    if (b->m_group.arrived && Distance2(b->m_pos, b->m_goal) < 3.0f) ++arrived;
                }
                // Short when at most half of the followers are in place: 2 of 4 give 0.5 and a
                // straight move, 3 of 4 give 0.75 and a stored order. The test for zero followers
                // also keeps the division from running on 0.
                shortMove = followers != 0 && static_cast<float>(arrived) / static_cast<float>(followers) <= 0.5f;
            }
        }
    }
    const bool heldPath = command.HasPathSearches(GetID());
    RV3Vector  direction;
    const bool hasDirection = HasUnitDirection(command, &direction);
    // A path already searched is used even when the move would be short.
    if (heldPath || !shortMove) {
        if (heldPath) {
            std::list<KVPathSearch*> searches = command.TakePathSearches(GetID());
            SetPathSegments(searches);
        }
        std::unique_ptr<RV3EntityBase> copy = command.Clone();
        SetPendingCommand(static_cast<KVEntityCommand*>(copy.release()));
        // Comes after the new order is in place, so that the move target is worked out from it and
        // not from the one before.
        UpdateMoveTarget();
        if (hasDirection) UpdateFormation(-1.0f);
        // Sprint is looked at on this branch only; a short move is made at the present pace.
        if (m_brigadeType && m_brigadeType->GetDefinition().cansprint && command.HasVariable(Var::kSprint))
            m_running = true;
        return 1;
    }
    if (hasDirection) SetFacing(direction, false, true);
    MoveTo(target);
    UpdateMoveTarget();
    UpdateFormation(-1.0f);
    return 1;
}

int32_t KVBrigade::ExecuteStop() {
    // Only an unlinked brigade clears its own path here. A linked one either leaves the group or,
    // when the search from its head finds a member, changes nothing.
    if (!HasGroupLink(0)) {
        ClearPath();
        return 1;
    }
    KVBrigade* head = GetGroupLeader(0);
    if (head && head->FindGroupMember(0, 1, 0, false, true)) return 1;
    float shift = 0.0f;
    DetachFromGroup(shift, !head || !head->GetPathSegment(), false);
    return 1;
}

int32_t KVBrigade::ExecuteFormationChange(FormationKind kind) {
    // Comes before the checks on the type, so a siege or camp order is dropped even if the
    // formation is then refused.
    if (IsGroupSieging() || IsCamping()) SetPendingCommand(nullptr);
    if (!m_brigadeType || !m_brigadeType->GetDefinition().canchangeformation ||
        !m_brigadeType->GetFormationType(kind))
        return 1;
    const bool grouped = IsGrouped(0);
    const KVEntityFormation* before = GetFinalTargetFormation();
    const float widthBefore = before ? before->GetWidth() : 0.0f;
    KVBrigade* end = grouped ? GetLastInDirection(GroupLinkFront, 0, kAnyMember) : nullptr;
    KVGroupExtent extentBefore;
    bool closeRight = false, closeLeft = false;
    // These measures have to be taken before SetFormationType, since the change of width alters
    // both the extent and the gaps they are compared with.
    if (grouped) {
        extentBefore = end->GetGroupExtent(2, 0, true);
        // Only a neighbour closer than 0.25 counts as closed up and is drawn in later if the
        // brigade gets narrower.
        closeRight = GetSlotGap(GroupLinkNext, 2, 0) < 0.25f;
        closeLeft = GetSlotGap(GroupLinkPrev, 2, 0) < 0.25f;
    }
    SetFormationType(kind);
    if (!grouped) return 1;
    const KVEntityFormation* after = GetFinalTargetFormation();
    const float widthAfter = after ? after->GetWidth() : 0.0f;
    const KVGroupExtent extentAfter = end->GetGroupExtent(2, 0, true);
    // A wider formation pushes the neighbours on both sides outwards, so that they do not end up
    // inside it.
    if (widthBefore < widthAfter) {
        PushBrigades(GroupLinkNext, 0.0f, false);
        PushBrigades(GroupLinkPrev, 0.0f, false);
    } else {
        // Half of the lost width falls on each side. Going from 6 to 4 gives a pull of 1, so each
        // row that stood close moves in by 1 and keeps its gap, while one that stood apart stays.
        // Equal widths also come here, with a pull of 0.
        const float pull = (widthBefore - widthAfter) * 0.5f;
        if (closeRight) ShiftRowSideways(this, GroupLinkNext, -pull, 0);
        if (closeLeft) ShiftRowSideways(this, GroupLinkPrev, -pull, 0);
    }
    // The rows behind follow the change of the rear edge: if back goes from 4 to 6, they are
    // shifted by 2, and with no change they are left alone.
    const float d = extentAfter.back - extentBefore.back;
    if (std::fabs(d) > 0.0f) end->ShiftRowsBehind(d, 2, 2, 0);
    if (KVBrigade* head = GetGroupLeader(0)) {
        // Centring changes the offsets of the group, so the head is moved by the amount returned
        // to go with it; 0 means they were centred already.
        const float x = head->CenterGroupOffsets(0);
        if (x != 0.0f) head->NudgeBy(RV3Vector(x, 0.0f));
    }
    return 1;
}

int32_t KVBrigade::ExecuteRotate(KVEntityCommand& command) {
    RV3Vector  direction;
    const bool hasDirection = HasUnitDirection(command, &direction);
    const bool hasPoint = command.GetTarget().GetKind() != KVTarget::kKindNone;
    KVEntityCommand* pending = GetPendingCommand();
    // With a move pending, the rotation only edits that order: the new direction and, if it is not
    // blocked, the new point go into it, and the march goes on.
    if (pending && pending->GetCommandKind() == Kind::kMove) {
        if (hasDirection) pending->CopyVariableFrom(command, Var::kDir);
        if (hasPoint) {
            const RV3Vector point = command.GetTarget().GetPosition();
            if (!IsPointBlockedFor(point, nullptr)) pending->SetTarget(command.GetTarget());
        }
        if (HasValidLinkAt(0)) UpdateFormation(-1.0f);
        UpdateMoveTarget();
        return 1;
    }
    // With no move to edit, the rotation takes effect at once, and a pending order of any other
    // kind is given up for it.
    ClearPath();
    SetPendingCommand(nullptr);
    if (hasDirection) SetFacing(direction, false, true);
    if (hasPoint) {
        const RV3Vector point = command.GetTarget().GetPosition();
        // The brigade is put on the point and does not walk there; the goal goes with it, so that
        // it does not march back. A blocked point is skipped, but the new facing still holds.
        if (!IsPointBlockedFor(point, m_region)) m_pos = m_goal = point;
    }
    if (HasValidLinkAt(0)) {
        UpdateFormation(-1.0f);
        // Must follow UpdateFormation, so that the group snaps to the places of the new facing and
        // position.
        SnapGroupToFormation();
    }
    UpdateMoveTarget();
    return 1;
}

int32_t KVBrigade::ExecuteDropCargo(KVEntityCommand& command, const std::function<int32_t()>& queue) {
    KVCmdObject* container = GetContainer().Get();
    KVCmdObject* target = command.GetTarget().GetObject().Get();
    // Inside a container, with that container or the brigade itself as target, the cargo changes
    // hands at once and no order is stored.
    const bool inside = container && target && (target == container || target == this);
    if (inside) {
        // Sheep may hand over supplies even when their type does not carry cargo; the pickup below
        // makes no such exception.
        if (!m_brigadeType || (!m_brigadeType->CarriesCargo() && !IsOfSubclass(KVBrigadeType::Subclass::Sheep))) return 1;
        // One order moves at most a quarter of what the full strength can carry. With 40 units and
        // 2 per unit that is 20, and if the container has room for 12, only 12 are asked for.
        const float load = static_cast<float>(GetMaxUnits()) * 0.25f *
                           m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit);
        const float room = std::max(container->GetSupplyCapacity() - container->GetCargo(kCargoSupplies), 0.0f);
        // Only what was really taken is added to the container, so a brigade with less than the
        // asked amount does not create supplies.
        const float given = RemoveCargo(kCargoSupplies, std::min(load, room));
        if (given > 0.0f) {
            container->AddCargo(kCargoSupplies, given);
            UpdateStatus();
            RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
            if (IsOfSubclass(KVBrigadeType::Subclass::Sheep)) UpdateUnitUpkeep(0.0f);
        }
        return 1;
    }
    if (target == this) {
        // The object is replaced by the spot where the brigade stands now, so the drop point does
        // not travel with it. This must be done before the clone is made, and unlike queue it also
        // stores the order for a linked brigade.
        command.SetTarget(KVTarget(m_pos));
        std::unique_ptr<RV3EntityBase> copy = command.Clone();
        SetPendingCommand(static_cast<KVEntityCommand*>(copy.release()));
        return 1;
    }
    return queue();
}

int32_t KVBrigade::ExecutePickupCargo(KVEntityCommand& command, const std::function<int32_t()>& queue) {
    KVCmdObject* container = GetContainer().Get();
    KVCmdObject* target = command.GetTarget().GetObject().Get();
    const bool inside = container && target && (target == container || target == this);
    // Out in the field the pickup becomes an ordinary order, held until the brigade's think works
    // it off.
    if (!inside) return queue();
    if (!m_brigadeType || !m_brigadeType->CarriesCargo()) return 1;
    const float load = static_cast<float>(GetMaxUnits()) * 0.25f *
                       m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit);
    const float available = container->GetCargo(kCargoSupplies);
    // Measured against the whole cargo, since everything carried shares the capacity; a brigade
    // over its limit gets 0 and not a negative room.
    const float room = std::max(GetSupplyCapacity() - GetCargoTotal(), 0.0f);
    // The smallest of the three limits decides: a load of 20, a stock of 50 and room for 8 give 8.
    // With an empty stock or no room nothing is moved or refreshed.
    const float amount = std::min(room, std::min(load, available));
    if (amount > 0.0f) {
        // The amount is already capped by the container's stock, so the same figure can be taken
        // from one side and added to the other.
        container->RemoveCargo(kCargoSupplies, amount);
        AddCargo(kCargoSupplies, amount);
        UpdateStatus();
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    }
    return 1;
}
