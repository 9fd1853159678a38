// How a unit moves by its move behaviour: following its formation or holding its place; the combat
// kinds' steps are in KVEntityUnitCombatLocomotion.cpp.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVLogisticCurve.h"
#include "game/world/KVWorldContext.h"
#include "rv3/core/RV3Profiler.h"

namespace {

using A = KVUnitAction;

// For unit vectors this is the cosine of the angle between them, and the limits in this code are
// to be read that way: 0.999 is under 3 degrees, 0.8 about 37, 0.707 is 45, and a negative value
// is more than a right angle.
float LocoDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

bool IsWalkKind(int32_t t) { return t == A::Walk || t == A::WalkCombat || t == A::WalkDefend; }
bool IsRunKind(int32_t t) { return t == A::Run || t == A::RunCombat || t == A::RunAttackMelee; }
bool IsShuffleKind(int32_t t) { return t == A::Shuffle || t == A::ShuffleCombat; }
bool IsIdleKind(int32_t t) { return t == A::Idle || t == A::IdleCombat || t == A::IdleCrouch || t == A::SurrenderIdle; }
// ShuffleSpeed and WalkOrRun both rest on this test: a previous action outside these three kinds
// holds back the step, so a new action that carries the unit along has to be counted in one of
// them.
bool IsMovingKind(int32_t t) { return IsWalkKind(t) || IsRunKind(t) || IsShuffleKind(t); }

// A null action gives -1, the same value that marks "no follower" in nextType, so callers can
// compare kinds without a null test of their own.
int32_t TypeOf(const KVUnitAction* action) { return action ? action->type : -1; }

// The brigade flag bits the move behaviour reads.
constexpr uint32_t kBrigadeFlagAdvance = 1u << 1;    // step straight at full approach
constexpr uint32_t kBrigadeFlagHoldFight = 1u << 2;  // fight where it stands
constexpr uint32_t kBrigadeFlagCloseIn = 1u << 3;    // close with enemies in reach
constexpr uint32_t kBrigadeFlagSpotSteer = 1u << 12; // steer to the formation spot

bool HasFlag(const KVBrigade& brigade, uint32_t flag) { return (brigade.GetFlags() & flag) != 0; }

// The speed a step aims at: the brigade's speed override or the walk, a run while the brigade
// routs or surrenders, a brisk walk on a path. Off a path a unit heading for its place hurries
// when it falls behind by more than a step and slows when it would overshoot.
float LocoStepSpeed(const KVBrigade* owner, bool onPath, float walk, float run, float steering, const RV3Vector& steer,
                    const RV3Vector& direction, float dt) {
    using State = KVBrigade::BrigadeCaptiveState;
    const float override = owner ? owner->GetSpeedOverride() : 0.0f;
    // An override of 0 or below counts as none, and a unit without a brigade aims at the plain
    // walk.
    float target = override > 0.0f ? override : walk;
    const State captive = owner ? owner->GetCaptiveState() : State::Normal;
    if (captive == State::Routing || captive == State::Surrendered) target = run;
    if (onPath) return std::max(override, 1.25f * walk);
    if (LocoDot(steer, direction) > 0.707f) {
        // The distance left, measured along the facing, is set against the distance one frame
        // covers at the target speed. A unit facing more than 45 degrees off its course skips this
        // and keeps the target as it is.
        const float need = LocoDot(steer, direction) * steering;
        const float s = target * dt;
        if (need > s + 0.05f) {
            // With walk 6, run 12 and target 6 the hurried speed is min(14.4, max(7.2, 9)) = 9.
            // The share of it taken grows with the distance: 0.16 left gives 6 + 3 * 0.8 = 8.4,
            // and from 0.2 on the full 9.
            const float hurry = std::min(1.2f * run, std::max(1.2f * walk, target + (run - walk) / 2.0f));
            target += (hurry - target) * std::min(1.0f, need / 0.2f);
        } else if (need < s) {
            // A frame that would cover 0.1 with 0.05 left scales the speed by 1 - 0.5 * 0.05 /
            // 0.15, about 0.83. The factor stays above one half, so the cut softens the arrival
            // and the cap on the step length in WalkOrRun does the rest.
            target *= 1.0f - 0.5f * (s - need) / (s + 0.05f);
        }
    }
    return target;
}

}  // namespace

// The fallback of 6, like the 12 of the run, keeps the speed rules working for a unit that has no
// brigade.
float KVEntityUnit::GetWalkSpeed() const {
    const KVBrigade* owner = brigade.Get();
    return owner ? owner->GetWalkSpeed() : 6.0f;
}

float KVEntityUnit::GetRunSpeed() const {
    const KVBrigade* owner = brigade.Get();
    return owner ? owner->GetRunSpeed() : 12.0f;
}

// A search still waiting for its answer counts as pathing, so the unit is not put into the holding
// kind, or taken as arrived, before its path comes in.
bool KVEntityUnit::IsPathing() const { return GetPath() != nullptr || !GetPendingSearches().empty(); }

// Snaps the facing at once and drops a turn under way; turnSide and turnTime are cleared so that
// no rest of the old turn carries on from the new facing.
void KVEntityUnit::SetDirection(const RV3Vector& facing) {
    direction = facing;
    positionChanged = true;
    turnSide = turnTime = 0.0f;
}

// Types without a combat counterpart pass through unchanged, among them the combat types
// themselves, so applying this twice does no harm. It does not lower a combat type to its plain
// one: ChooseWalkOrRunAction does that for walks and runs.
int32_t KVEntityUnit::CombatVariant(int32_t plain) const {
    if (!stance.combatStance) return plain;
    switch (plain) {
        case A::Idle: return A::IdleCombat;
        case A::Walk: return A::WalkCombat;
        case A::Run: return A::RunCombat;
        case A::Shuffle: return A::ShuffleCombat;
        default: return plain;
    }
}

void KVEntityUnit::AskFor(int32_t type) { SetNextAction(type, "", false); }

// An action that names a follower is asked to go on to it; otherwise the running action object
// itself becomes the next one, so it is carried on rather than asked for anew.
void KVEntityUnit::KeepAction() {
    if (currentAction && currentAction->nextType != -1) SetNextAction(currentAction->nextType, currentAction->nextVariant, false);
    else nextAction = currentAction;
}

// The position stays untouched when the point is blocked. Without a navigation host nothing counts
// as blocked. The shuffle and walk steps ignore the result: a blocked unit simply stands for that
// frame and tries again.
bool KVEntityUnit::StepTo(const RV3Vector& point) {
    const KVNavigationHost* host = GetNavigation();
    if (host && host->IsPointBlocked(point, pathRegion, GetMoverFlags())) return false;
    SetPosition(point);
    return true;
}

// The distance under which a ship shuffles instead of walking grows as its course turns away from
// its bow and from the facing it wants. With all three in line t is 0.25 and the result 0.95; with
// the course opposite to both, t is 1.25 and the result 3.95.
float KVEntityUnit::ShipThreshold(const RV3Vector& steering, const RV3Vector& facing) const {
    const float t = 1.0f - (LocoDot(steering, direction) + LocoDot(facing, steering) + 1.0f) / 4.0f;
    return 3.0f * t + 0.2f;
}

// A paired action sets the pace to reach its place in time. A step of no time moves nothing: the
// distance over a dt of 0 would give an endless speed.
bool KVEntityUnit::ShuffleSpeed(float shuffle, float dt, float& speed) {
    // The pace is what covers the gap in the delay left, less 0.01: 0.5 to go with a delay of 0.26
    // gives 0.5 / 0.25 = 2. This branch leaves the unit's current speed alone, unlike the plain
    // shuffle below.
    if (pendingSync) {
        const float distance = position.Distance(pendingSync->position);
        if (pendingSync->delay >= 0.01f) speed = distance / (pendingSync->delay - 0.01f);
        else if (dt > 0.0f) speed = distance / dt;
        else return false;
        // With a delay barely at 0.01 the divisor can be 0; the endless or undefined speed that
        // follows is refused here and no step is taken.
        return std::isfinite(speed);
    }
    const int32_t previous = TypeOf(previousAction);
    // The unit stays put while a previous action that is not a movement is still set, so it does
    // not slide during that action.
    if (previousAction && previous != -1 && !IsMovingKind(previous)) return false;
    speed = Accelerate(shuffle, dt);
    SetCurrentSpeed(speed);
    return true;
}

// The transition runs before the step, so a unit that changes its behaviour moves by the new one
// in the same call. key is the action type the steps branch on; the result is the type of the
// action now asked for, or -1 for none.
int32_t KVEntityUnit::UpdateLocomotion(int32_t key) {
    RV3ProfileScope section("unitlocomotion", __LINE__);
    // Cleared on each call, before any behaviour runs, so a value left by an earlier frame cannot
    // outlive the swarm.
    swarmApproach = 0.0f;
    UpdateMoveBehaviour();
    switch (moveBehaviour) {
        case kHolding: LocomoteHolding(key); break;
        case kFormation: LocomoteFormation(key); break;
        case kLineFight: LocomoteLineFight(key); break;
        case kSwarm: LocomoteSwarm(key); break;
        case kRamming:
            AskFor(A::Idle);
            SetFlags(GetFlags() | kFlagEngaged);
            break;
        default: break;
    }
    return TypeOf(nextAction);
}

// What the behaviour kinds' transitions read of the unit, its brigade and its target.
struct KVEntityUnit::MoveFacts {
    // This is null for a unit without a brigade, and head is then null as well. The Leave methods
    // test it before use.
    KVBrigade*          owner = nullptr;
    KVBrigade*          head = nullptr;  // the group leader
    const KVEntityUnit* target = nullptr;
    double              age = 0.0;       // since the last transition, on the real clock
    bool                swarm = false;   // the brigade's combat kind is the swarm
    bool                struck = false;  // an enemy struck the unit while it has a target
    bool                headAttacks = false;
    // This is worked out only when the unit is struck and its leader attacks; it stays false
    // otherwise, which sends a struck unit to the swarm.
    bool                attackOrder = false;  // the pending order is on the striker's brigade
    bool                ship = false;
    bool                mayFight = false;
    float               reach = 0.3f;
    int32_t             combatKind = kLineFight;
};

void KVEntityUnit::UpdateMoveBehaviour() {
    MoveFacts facts;
    KVBrigade* owner = facts.owner = brigade.Get();
    facts.age = RealClock() - moveBehaviourTime;
    const KVEntityFormation* formation = owner ? owner->GetFormation() : nullptr;
    // Any one of three grounds is enough for the swarm: an open formation, a brigade type that
    // always swarms, or a brigade that has no line fight. A unit without a brigade gets the line
    // fight as its combat kind.
    facts.swarm = owner && ((formation && formation->GetFormationType() &&
                             formation->GetFormationType()->GetFormationKind() == FormationKind::Open) ||
                            (owner->GetBrigadeType() && owner->GetBrigadeType()->AlwaysSwarms()) ||
                            !owner->HasLineFight());
    const KVEntityUnit* attacker = contact.lastAttacker.Get();
    // A strike counts only while it is fresh, under 0.05 on the contact timer, and only for a unit
    // that has a target, is in combat stance and is not routing.
    facts.struck = combatTarget.unit.Get() && attacker && contact.timer < 0.05f && mode != KVUnitMode::Routing && stance.combatStance;
    facts.head = owner ? owner->GetGroupLeader(0) : nullptr;
    facts.headAttacks = facts.head && facts.head->HasAttackCommand();
    // headAttacks can be true only when there is an owner, so owner needs no null test inside. A
    // striker without a brigade counts as the ordered enemy.
    if (facts.struck && facts.headAttacks) {
        const KVBrigade* theirs = attacker->brigade.Get();
        const KVEntityCommand* pending = owner->GetPendingCommand();
        facts.attackOrder = !theirs || (pending && pending->GetTargetId() == theirs->GetID());
    }
    facts.combatKind = facts.swarm ? kSwarm : kLineFight;
    facts.target = combatTarget.unit.Get();
    facts.ship = GetMoveStyle() == KVUnitMode::StyleShip;
    const KVUnitMode* current = GetCurrentMode();
    facts.reach = current ? current->meleeRange : 0.3f;
    // A routing unit never takes a combat kind, which it could not hold: the closing-in rule of
    // the formation kind would otherwise ask for one in any mode.
    facts.mayFight = mode != KVUnitMode::Routing;

    // At most one transition is made per call, since each case returns. The facts above are
    // therefore gathered once and do not go stale between rules.
    switch (moveBehaviour) {
        case kFormation: LeaveFormationKind(facts); return;
        case kHolding: LeaveHoldingKind(facts); return;
        case kLineFight:
        case kSwarm: LeaveCombatKind(facts); return;
        case kRamming:
            // The ram ends once the contact timer passes 0.15. Until then the speed override is
            // held at 0, so the brigade has no forced pace left over from the ram.
            if (contact.timer > 0.15f) SetMoveBehaviour(kFormation);
            else if (owner) owner->SetSpeedOverride(0.0f);
            return;
        default: return;
    }
}

// The rules are tried in order and the first that applies wins: ram, struck, enemy close at hand,
// group attack, and last the change to holding.
void KVEntityUnit::LeaveFormationKind(const MoveFacts& facts) {
    KVBrigade* const owner = facts.owner;
    const KVEntityUnit* const target = facts.target;
    const float reach = facts.reach;
    // Half a second in the kind is required first, which keeps a unit near a limit from flipping
    // between kinds frame by frame.
    if (facts.age < 0.5) return;
    // The ram is tested before the owner, so a ship without a brigade can ram too. ApplyRamDamage
    // is reached only for a ship that can fight, and its result decides the change.
    if (facts.ship && CanFight() && ApplyRamDamage()) {
        SetMoveBehaviour(kRamming);
        return;
    }
    if (!owner || owner->IsSprinting()) return;
    if (facts.struck) {
        SetMoveBehaviour(!facts.swarm && facts.attackOrder ? kLineFight : kSwarm);
        return;
    }
    // Three ways lead into the fight: the unit is pressed hard by its neighbours, its brigade
    // stands and is told to fight there, or the brigade closes in and the target is within three
    // reaches, 0.9 for a reach of 0.3.
    if (target && stance.combatStance && facts.mayFight &&
        (pushes.separationStrength > 0.9f || (!owner->IsMoving() && HasFlag(*owner, kBrigadeFlagHoldFight)) ||
         (combatTarget.distance < 3.0f * reach && HasFlag(*owner, kBrigadeFlagCloseIn)))) {
        SetMoveBehaviour(facts.combatKind);
        return;
    }
    const KVEntityCommand* headCommand = facts.head ? facts.head->GetRunningCommand() : nullptr;
    // Here the order comes from the group leader: its running command must carry an engaged enemy
    // and the brigade's group slot must be free. The target has to be nearer than in the rule
    // above, within two reaches, with the way to it open.
    if (target && facts.mayFight && facts.headAttacks && headCommand &&
        headCommand->HasVariable(KVEntityCommandType::kEngagedEnemy) && owner->IsGroupSlotFree() && !combatTarget.wayBlocked &&
        combatTarget.distance < 2.0f * reach) {
        SetMoveBehaviour(facts.combatKind);
        return;
    }
    // Holding is for units long at rest: brigade still, no path, the same idle, work or camp
    // action for over 5 seconds and this kind for as long. The wait spares units that only pause
    // between moves.
    const int32_t current = TypeOf(currentAction);
    if (!owner->IsMoving() && !IsPathing() && (IsIdleKind(current) || current == A::Work || current == A::Camp) &&
        RealClock() - actionStartTime > 5.0 && facts.age > 5.0 && !facts.headAttacks)
        SetMoveBehaviour(kHolding);
}

void KVEntityUnit::LeaveHoldingKind(const MoveFacts& facts) {
    const KVBrigade* const owner = facts.owner;
    if (facts.age < 0.5) return;
    if (facts.struck) {
        SetMoveBehaviour(!facts.swarm && facts.attackOrder ? kLineFight : kSwarm);
        return;
    }
    if (facts.ship && contact.timer < 0.05f) {
        SetMoveBehaviour(kRamming);
        return;
    }
    if (facts.target && !combatTarget.wayBlocked && mode != KVUnitMode::Routing && stance.combatStance &&
        (pushes.separationStrength > 0.9f || contact.timer < 0.05f || (owner && HasFlag(*owner, kBrigadeFlagHoldFight)))) {
        SetMoveBehaviour(facts.combatKind);
        return;
    }
    // The distance is taken to the target the unit steers at. It goes on holding only while that
    // is within 0.1, the brigade stands, nothing is pathing and the leader does not attack; any
    // other case falls through to the formation kind.
    const float steering = targets.steerTarget == 0 ? targets.moveTargetDistance : targets.formationSpotDistance;
    if (owner && !owner->IsMoving() && steering <= 0.1f && !IsPathing() && !facts.headAttacks) return;
    SetMoveBehaviour(kFormation);
}

void KVEntityUnit::LeaveCombatKind(const MoveFacts& facts) {
    KVBrigade* const owner = facts.owner;
    using State = KVBrigade::BrigadeCaptiveState;
    // This stands before the age test on purpose of order: a unit that routs, is captive, sprints
    // or is enslaved by mode must drop the fight at once, not after half a second.
    if (!owner || owner->GetCaptiveState() != State::Normal || owner->IsSprinting() || mode == KVUnitMode::Routing ||
        mode == KVUnitMode::Slave || mode == KVUnitMode::SlavePack) {
        SetMoveBehaviour(kFormation);
        return;
    }
    if (facts.age < 0.5) return;
    // The change goes one way: a line fight turns into a swarm when the brigade's kind does, but
    // no rule here turns a swarm back into a line fight.
    if (moveBehaviour == kLineFight && facts.swarm) {
        SetMoveBehaviour(kSwarm);
        return;
    }
    const KVBrigade* fought = owner->GetEngagedEnemy();
    const bool apart = owner->IsMoving() || (facts.target && combatTarget.distance > 1.0f) ||
                       (fought && owner->DistanceToBrigade(*fought) > 3.0f);
    // An attack order holds the unit in the fight only when the slot is free and the brigade has
    // arrived. Leaving takes all three parts below: the sides are apart, no such order holds, and
    // the last fight is at least 0.1 old.
    const bool noOrder = !facts.headAttacks || !owner->IsGroupSlotFree() || !owner->HasArrived();
    if (apart && noOrder && owner->GetLastFightAge() >= 0.1f) SetMoveBehaviour(kFormation);
}

// A turn takes more than one call: with another key the shuffle is only asked for, and the turning
// itself starts once the key is a shuffle. noTurn leaves the turning out but still asks for the
// action.
void KVEntityUnit::FaceWithThreshold(const RV3Vector& facing, float threshold, int32_t key, bool noTurn) {
    const float c = LocoDot(facing, direction);
    if (c >= 0.999f) {
        if (IsMovingKind(key)) AskFor(CombatVariant(A::Idle));
        return;
    }
    if (!IsShuffleKind(key)) AskFor(CombatVariant(A::Shuffle));
    else if (GetMoveStyle() == KVUnitMode::StylePhalangite && key == A::ShuffleCombat && c < threshold) AskFor(A::Shuffle);
    if (IsShuffleKind(key) && !noTurn) TurnTowards(facing);
}

void KVEntityUnit::LocomoteHolding(int32_t key) {
    targets.steerTarget = 0;
    SetFlags(GetFlags() & ~kFlagEngaged);
    UpdateFormationTargets();
    UpdateCombatTarget();
    blocking.settled = targets.moveTargetDistance <= 0.3f && !IsPathing();
    const KVBrigade* owner = brigade.Get();
    // A unit that is not in place does nothing more here; LeaveHoldingKind hands it back to the
    // formation kind, which does the walking.
    if ((owner && owner->IsMoving()) || targets.moveTargetDistance >= 0.1f || IsPathing()) return;
    RV3Vector facing;
    GetDesiredFacing(facing);
    FaceWithThreshold(facing, 0.8f, key, false);
    if (GetMoveStyle() == KVUnitMode::StylePhalangite) TurnTowards(facing);
}

// The order matters: targets first, then the push of the neighbours, then the steering choice that
// reads the targets, then the approach that reads both. The action branches at the end use what
// these steps left behind.
void KVEntityUnit::LocomoteFormation(int32_t key) {
    KVBrigade* owner = brigade.Get();
    const float dt = GetFrameAge();
    const KVUnitMode* current = GetCurrentMode();
    UpdateFormationTargets();
    if (owner && owner->UsesSeparation() && !owner->IsInvulnerable() && !IsWaterUnit()) {
        UpdateSeparation();
    } else {
        // The old push must be cleared, since the approach, the walk and the change into a fight
        // all read it and would go on obeying a push that is no longer measured.
        pushes.separation = RV3Vector(0, 0);
        pushes.separationStrength = 0.0f;
    }
    UpdateCombatTarget();

    const bool holds = ChooseSteerTarget(owner);
    const float steering = targets.steerTarget == 0 ? targets.moveTargetDistance : targets.formationSpotDistance;
    const RV3Vector steer = targets.steerTarget == 0 ? targets.moveTargetDirection : targets.formationSpotDirection;
    UpdateFormationApproach(owner, holds, steering, steer);

    using State = KVBrigade::BrigadeCaptiveState;
    const State captive = owner ? owner->GetCaptiveState() : State::Normal;
    const bool cavalryType = owner && owner->GetBrigadeType() &&
                             owner->GetBrigadeType()->GetMoveStyle() == KVUnitMode::StyleCavalry;
    // Besides a surrendered brigade, a routing one stops its units here when they are not
    // themselves in the routing mode, unless the brigade is of the cavalry style. Returning now
    // means no step is taken this frame.
    if (health < -10.0f ||
        (mode != KVUnitMode::Routing && (captive == State::Routing || captive == State::Surrendered) && !cavalryType) ||
        captive == State::Surrendered) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    const float shuffle = current ? current->shuffleSpeed : 2.0f;
    FormationSteer course{steering, steer, {}, 0.0f};
    GetDesiredFacing(course.wanted);
    const RV3Vector destination = owner ? owner->GetDestination() : position;
    course.toDestination = owner ? owner->GetPosition().DistanceSquared(destination) : 0.0f;

    if (IsShuffleKind(key)) {
        FormationShuffle(key, shuffle, course, dt);
        return;
    }
    // Whatever is neither shuffle, walk nor run counts as standing, so a work or camp action is
    // left by the same rules as an idle one.
    if (!IsWalkKind(key) && !IsRunKind(key)) {
        FormationFromStill(key, course);
        return;
    }
    WalkOrRun(key, holds, steering, steer, course.wanted, dt);
}

// The steering target (the move target, or the formation spot where the move target is blocked or
// the brigade steers to spots) and whether the unit holds where it is.
bool KVEntityUnit::ChooseSteerTarget(const KVBrigade* owner) {
    const RV3Vector toSpot = targets.moveTarget.DirectionTo(targets.formationSpot);
    // A negative value means the formation spot lies back from the move target, seen along the
    // course. With the unit at 0, the move target at 2 and the spot at 1, it is -1: walking on
    // would carry the unit past its place.
    const float beyond = LocoDot(toSpot, targets.moveTargetDirection);
    bool holds = false;
    const KVNavigationHost* host = GetNavigation();
    const auto blocked = [&](const RV3Vector& point) {
        return host && host->IsPointBlocked(point, pathRegion, GetMoverFlags());
    };
    if (IsPathing()) {
        // In this branch, as when both points are blocked, steerTarget keeps the value of an
        // earlier frame; the hold makes the approach 0 all the same.
        targets.steerTarget = 0;
    } else if (owner && owner->IsGrouped(0) && !owner->HasGroupFormation() && !owner->IsMoving()) {
        holds = true;
    } else if (!blocked(targets.moveTarget)) {
        if (owner && HasFlag(*owner, kBrigadeFlagSpotSteer)) {
            targets.steerTarget = 1;
            holds = blocked(targets.formationSpot);
        } else {
            targets.steerTarget = 0;
            const bool sheep = owner && owner->GetBrigadeType() &&
                               owner->GetBrigadeType()->GetSubclass() == KVBrigadeType::Subclass::Sheep;
            const float threshold = owner && owner->GetSpreadKind() == 1 && !sheep ? -0.707f : 0.0f;
            const bool shipStyle = owner && owner->GetBrigadeType() &&
                                   owner->GetBrigadeType()->GetMoveStyle() == KVUnitMode::StyleShip;
            // The two points must also be about 0.45 apart (0.2 squared), or tiny differences
            // between them would stop the unit. Under the -0.707 threshold a value of -0.5 walks
            // on, while under 0 it holds.
            holds = targets.moveTarget.DistanceSquared(targets.formationSpot) >= 0.2f && !shipStyle && beyond < threshold;
        }
    } else if (!blocked(targets.formationSpot)) {
        targets.steerTarget = 1;
        holds = beyond < 0.0f;
    } else {
        holds = true;
}
    return holds;
}

// How hard the unit presses on towards its place, and the step that gives.
void KVEntityUnit::UpdateFormationApproach(const KVBrigade* owner, bool holds, float steering, const RV3Vector& steer) {
    if (holds || steering == 0.0f) {
        targets.approachFactor = 0.0f;
    } else if (owner && HasFlag(*owner, kBrigadeFlagAdvance)) {
        targets.approachFactor = 1.0f;
    } else {
        const KVEntityFormation* formation = owner ? owner->GetFormation() : nullptr;
        RV3Vector offset;
        GetFormationOffset(offset);
        const float d = std::sqrt(LocoDot(offset, offset));
        float spacing = owner && owner->GetSpreadKind() == 1
                            ? 0.2f
                            : (formation ? std::min(formation->GetColSpace(), formation->GetRowSpace()) : 0.2f);
        const float speed = GetCurrentSpeed(), walk = GetWalkSpeed();
        // A unit faster than its walk gets a wider spacing: at speed 9 with a walk of 6, a spacing
        // of 0.2 becomes 0.3. The floor of 0.01 below keeps the curve's width from reaching 0 for
        // a unit whose formation offset is 0.
        if (speed > walk && walk > 0.0f) spacing *= speed / walk;
        targets.approachFactor = LogisticCurve(std::max(d, spacing), std::max(0.01f, d / 2.0f), steering);
}
// ChooseWalkOrRunAction reads this to let a nearly arrived unit stop or shuffle, so the approach
// must be updated before the action is chosen.
blocking.settled = targets.approachFactor < 0.5f;
const RV3Vector step(targets.approachFactor * steer.x, targets.approachFactor * steer.y);
SetBlocked(false);
// The unit counts as engaged when it still presses on while its neighbours push it back, more than
// 135 degrees off its course.
if (targets.approachFactor > 0.04f && pushes.separationStrength > 0.1f && LocoDot(pushes.separation, steer) < -0.707f)
    SetFlags(GetFlags() | kFlagEngaged);
else
    SetFlags(GetFlags() & ~kFlagEngaged);
// The moves are cleared before the new one is pushed, so the averaging has this frame's step alone
// to work on.
ClearRecentMoves();
PushRecentMove(step);
AverageRecentMoves();
}

void KVEntityUnit::FormationShuffle(int32_t key, float shuffle, const FormationSteer& course, float dt) {
    const int32_t style = GetMoveStyle();
    const float steering = course.steering, toDestination = course.toDestination;
    const RV3Vector& steer = course.steer;
    const RV3Vector& wanted = course.wanted;
    ClearRecentFacings();
    // Idle is the outcome when the approach is 0.05 or less. A standing unit starts only above
    // 0.2, and this gap keeps it from starting and stopping around one value.
    int32_t choice = CombatVariant(A::Idle);
    if (history.smoothedApproach > 0.05f) {
        float speed = 0.0f;
        if (ShuffleSpeed((1.0f + 0.2f * randomFactor) * shuffle, dt, speed)) {
            const float normal = currentAction ? currentAction->defaultSpeed : 0.0f;
            animation.speed = normal > 0.0f ? speed / normal : 1.0f;
            // The step shrinks with the approach: at 0.5 the factor is 1, and from 0.8 on it stays
            // at 1.6. Speed 2 over 0.02 seconds at 0.5 gives a step of 0.04.
            const float length = speed * dt * std::min(1.6f, 2.0f * history.smoothedApproach);
            if (length > 0.0f)
                StepTo(RV3Vector(position.x + length * history.smoothedMove.x, position.y + length * history.smoothedMove.y));
        }
        const float threshold = style == KVUnitMode::StyleShip       ? ShipThreshold(steer, wanted)
                                : style == KVUnitMode::StyleCavalry ? 0.4f
                                                                    : 0.1f;
        choice = key;
        // A unit with a paired action pending stays in its shuffle however far it has to go, so
        // that ShuffleSpeed can time its arrival.
        if (!pendingSync && (IsPathing() || steering > threshold || toDestination > threshold))
            choice = key == A::Shuffle ? A::Walk : A::WalkCombat;
    }
    const float c = LocoDot(wanted, direction);
    if (c >= 0.999f) {
        SetDirection(wanted);
    } else if (IsIdleKind(choice)) {
        choice = key;
        TurnTowards(wanted);
    } else if (style == KVUnitMode::StylePhalangite && key == A::ShuffleCombat && c < 0.8f) {
        AskFor(A::Shuffle);
        return;
    } else {
        TurnTowards(wanted);
    }
    if (choice == key) KeepAction();
    else AskFor(choice);
}

void KVEntityUnit::FormationFromStill(int32_t key, const FormationSteer& course) {
    const int32_t style = GetMoveStyle();
    const float steering = course.steering, toDestination = course.toDestination;
    const RV3Vector& steer = course.steer;
    const RV3Vector& wanted = course.wanted;
    ClearRecentFacings();
    if (history.smoothedApproach <= 0.2f) {
        // With no way to go the unit only corrects its facing, and only after half a second in its
        // action and when more than 8 degrees off. Otherwise nothing is asked for here.
        if (RealClock() - actionStartTime > 0.5 && LocoDot(wanted, direction) < 0.99f) AskFor(CombatVariant(A::Shuffle));
        return;
    }
    float threshold = 0.1f;
    if (style == KVUnitMode::StyleShip) threshold = ShipThreshold(steer, wanted);
    else if (style == KVUnitMode::StyleCavalry) threshold = 0.4f;
    else if (key == A::IdleCombat)
        threshold = style == KVUnitMode::StylePhalangite ? (LocoDot(history.smoothedMove, direction) >= 0.96f ? 0.3f : 0.6f) : 0.4f;
    if (!IsPathing() && toDestination <= threshold && steering <= threshold) AskFor(CombatVariant(A::Shuffle));
    else AskFor(CombatVariant(A::Walk));
}

// The walk and run keys of the formation kind: the action first (the first rule that applies), then
// the target speed, the facing and the step, which never overshoots the steering target.
// The walk and run keys' action: -2 keeps the current one.
int32_t KVEntityUnit::ChooseWalkOrRunAction(bool holds, float steering, const RV3Vector& steer,
                                            const RV3Vector& wanted) {
    KVBrigade* owner = brigade.Get();
    const int32_t style = GetMoveStyle();
    const int32_t current = TypeOf(currentAction);
    const float walk = GetWalkSpeed(), run = GetRunSpeed();
    const float speedNow = GetCurrentSpeed();
    const bool moving = owner && owner->IsMoving();
    const bool hit = contact.hitAgeFromBrigades < 0.5f || contact.hitAgeFromOthers < 0.5f;
    const bool hitLately = contact.hitAgeFromBrigades < 0.2f || contact.hitAgeFromOthers < 0.2f;
    // Without a brigade the unit's own facing target stands in for the brigade's facing.
    const RV3Vector brigadeFacing = owner ? [&] {
        RV3Vector f;
        owner->GetDirection(f);
        return f;
    }()
                                          : targets.facingTarget;
    const RV3Vector reference = moving ? targets.facingTarget : (owner ? brigadeFacing : targets.facingTarget);
    int32_t ask = -2;  // -2: keep the action
    // The earlier a rule stands, the more it outranks: being pushed back and holding stop the unit
    // before any choice of gait is made. Moving a rule changes the outcome wherever two of them
    // apply.
    if (style != KVUnitMode::StyleShip && pushes.separationStrength > 0.9f && LocoDot(pushes.separation, steer) < -0.8f) {
        ask = CombatVariant(A::Idle);
    } else if (holds) {
        ask = CombatVariant(A::Idle);
    } else if (blocking.settled && history.smoothedApproach < 0.2f && !IsPathing() &&
               (!moving || targets.steerTarget == 1 || (owner && HasFlag(*owner, kBrigadeFlagCloseIn)))) {
        ask = CombatVariant(LocoDot(wanted, direction) > 0.99f ? A::Idle : A::Shuffle);
    } else if (LocoDot(history.smoothedMove, steer) < 0.0f && !moving && !IsPathing()) {
        ask = CombatVariant(A::Shuffle);
    } else if (style == KVUnitMode::StyleShip && !moving && LocoDot(steer, direction) < 0.9f && steering < 0.75f) {
        ask = CombatVariant(A::Shuffle);
    } else if (owner && !owner->IsSprinting() && hit && LocoDot(contact.pushDirection, direction) > 0.0f &&
               HasAnimation(A::WalkDefend)) {
        ask = A::WalkDefend;
    } else if (current == A::WalkDefend && (!hitLately || LocoDot(contact.pushDirection, direction) < 0.0f)) {
        ask = CombatVariant(A::Walk);
    } else if (IsWalkKind(current) && HasAnimation(A::Run) && speedNow > (walk + run) / 1.75f) {
        ask = CombatVariant(A::Run);
    } else if (IsRunKind(current) && speedNow <= 1.1f * walk) {
        ask = CombatVariant(A::Walk);
    } else if (style == KVUnitMode::StylePhalangite && (current == A::WalkCombat || current == A::RunCombat) && owner &&
               LocoDot(reference, steer) < 0.8f) {
        ask = current == A::WalkCombat ? A::Walk : A::Run;
    } else if (stance.combatStance && (current == A::Walk || current == A::Run)) {
        const RV3Vector r = style == KVUnitMode::StylePhalangite && owner && !moving ? brigadeFacing : targets.facingTarget;
        // A phalangite takes the combat gait back only when both its move and its body are within
        // about 22 degrees of the front. The rule above drops it at about 37, so the two do not
        // alternate.
        const bool lined = LocoDot(history.smoothedMove, r) > 0.93f && LocoDot(r, direction) > 0.93f;
        if (style != KVUnitMode::StylePhalangite || lined) ask = current == A::Walk ? A::WalkCombat : A::RunCombat;
    } else if (!stance.combatStance && (current == A::WalkCombat || current == A::RunCombat)) {
        ask = current == A::WalkCombat ? A::Walk : A::Run;
    }
    return ask;
}

void KVEntityUnit::WalkOrRun(int32_t key, bool holds, float steering, const RV3Vector& steer, const RV3Vector& wanted,
                             float dt) {
    KVBrigade* owner = brigade.Get();
    const int32_t style = GetMoveStyle();
    const int32_t current = TypeOf(currentAction);
    const float walk = GetWalkSpeed(), run = GetRunSpeed();
    const bool moving = owner && owner->IsMoving();
    const RV3Vector brigadeFacing = owner ? [&] {
        RV3Vector f;
        owner->GetDirection(f);
        return f;
    }()
                                          : targets.facingTarget;
    const int32_t ask = ChooseWalkOrRunAction(holds, steering, steer, wanted);
    // The action is settled before the step tests below, so a unit that may not step this frame
    // still changes its action.
    if (ask == -2) KeepAction();
    else AskFor(ask);

    // Stepping.
    if (steering <= 0.01f && history.smoothedApproach <= 0.3f) return;
    // A unit pushed back hard does not step into its neighbours; ships are exempt, as they are in
    // the action rule.
    if (pushes.separationStrength >= 0.9f && LocoDot(steer, pushes.separation) <= -0.707f && style != KVUnitMode::StyleShip) return;
    const int32_t previous = TypeOf(previousAction);
    if (previousAction && previous != -1 && !IsMovingKind(previous)) return;

    float target = LocoStepSpeed(owner, GetPath() != nullptr, walk, run, steering, steer, direction, dt);
    RV3Vector facing = direction;
    const float moveLength = std::sqrt(LocoDot(history.smoothedMove, history.smoothedMove));
    // Moves that cancel out leave an average that is no unit vector and gives no direction to
    // face; the unit then keeps its present facing.
    const bool unitMove = std::fabs(moveLength - 1.0f) < 1e-3f;
    if (style == KVUnitMode::StyleShip) {
        facing = steering > 0.5f || GetPath() ? steer : targets.facingTarget;
    } else if (style == KVUnitMode::StylePhalangite && stance.combatStance && current != A::Walk && current != A::Run) {
        // In the combat gaits a phalangite faces the front, not the way it walks, so it can step
        // sideways or back with its body still towards the front.
        facing = owner && !moving ? brigadeFacing : targets.facingTarget;
    } else if (unitMove) {
        facing = history.smoothedMove;
    }
    if (style == KVUnitMode::StyleShip) {
        // A ship turns before it sails: 0.99 along its wanted facing gives half the speed, and
        // 0.98, about 11 degrees off, or less gives none. The current speed is then set to 0 at
        // once, before Accelerate is called.
        target *= std::max(0.0f, LocoDot(facing, direction) - 0.98f) / 0.02f;
        if (target <= 0.0f) SetCurrentSpeed(0.0f);
    }
    const float speed = Accelerate(target, dt);
    SetCurrentSpeed(speed);
    const float normal = currentAction ? currentAction->defaultSpeed : 0.0f;
    animation.speed = normal > 0.0f ? std::fabs(speed / normal) : 1.0f;
    const float facingLength = std::sqrt(LocoDot(facing, facing));
    if (std::fabs(facingLength - 1.0f) < 1e-3f) {
        // A frame of no time adds nothing to the facings, so a halted clock does not fill the
        // history with repeats.
        if (dt > 0.0f) {
            PushRecentFacing(facing);
            AverageRecentFacings();
        }
        if (LocoDot(facing, direction) >= 0.9995f) SetDirection(history.smoothedFacing);
        else TurnTowards(history.smoothedFacing);
    }
    // The distance left caps the step: with 0.05 to go, moving straight at the target, a frame
    // worth 0.12 still covers 0.05. The floor of 0.3 lets a unit whose move points aside creep on
    // instead of stopping dead.
    const float length = std::min(steering * std::max(0.3f, LocoDot(steer, history.smoothedMove)), speed * dt);
    if (length > 0.0f) StepTo(RV3Vector(position.x + length * history.smoothedMove.x, position.y + length * history.smoothedMove.y));
}
