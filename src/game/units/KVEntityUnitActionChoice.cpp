// What a unit does next, decided from the type of the action it plays: mode switches as its brigade
// routs, surrenders, is enslaved or rebels; dying; idle pastimes; melee blows, paired where both
// sides agree; ranged attacks, whose damage is dealt at the release frame.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/units/KVUnitStates.h"
#include "game/world/KVTuning.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "platform/CrtRand.h"

namespace {

using A = KVUnitAction;
using Captive = KVBrigade::BrigadeCaptiveState;
using kvunitstate::IsDyingOrDead;
using kvunitstate::kKilledOutright;
using kvunitstate::RoutsOrSurrenders;

// Health given to a unit that a shot kills, and to a general whose brigade routs or surrenders. It
// is a fixed value, whatever health was left.
constexpr float kKilledByMissile = -51.0f;
constexpr float kMissileSpeed = 35.0f;
constexpr float kSiegeMissileSpeed = 50.0f;
// Passed to LaunchAtAngle when Launch reports that it could not reach the aimed point, so that a
// shot is still seen leaving the unit.
constexpr float kFallbackElevation = 30.0f;

float ChoiceDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }
// A zero vector comes back unchanged instead of dividing by zero, so callers may pass two
// coinciding points. (3, 4) becomes (0.6, 0.8).
RV3Vector Normalised(const RV3Vector& v) {
    const float length = std::sqrt(ChoiceDot(v, v));
    return length > 0.0f ? RV3Vector(v.x / length, v.y / length) : v;
}

// ChooseFromIdle uses this to tell whether UpdateLocomotion has set the unit moving, in which case
// no pastime or attack is considered. A new movement action has to be added here as well as to the
// switch in ChooseAction.
bool IsMovingType(int32_t t) {
    return t == A::Walk || t == A::WalkCombat || t == A::WalkDefend || t == A::Run || t == A::RunCombat ||
           t == A::Shuffle || t == A::ShuffleCombat || t == A::RunAttackMelee;
}
bool IsType(const KVUnitAction* action, int32_t type) { return action && action->type == type; }

// (rand() mod 1000) / 1000, a fresh draw each time.
float ChoiceDraw() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }

// The command the brigade's group leader runs, or null.
KVEntityCommand* LeaderCommand(KVBrigade& brigade) {
    KVBrigade* leader = brigade.GetGroupLeader(0);
    return leader ? leader->GetRunningCommand() : nullptr;
}
// Gives -1 for a missing command or a command without a type, so callers can compare kinds without
// testing for null first.
int32_t KindOf(const KVEntityCommand* command) {
    return command && command->GetCommandType() ? command->GetCommandType()->GetCommandType() : -1;
}

// The point of the leader's ranged-attack order; false without one.
bool CommandPoint(KVBrigade& brigade, RV3Vector& point) {
    // The kind test also rules out a null command, which is why the pointer is used below without
    // a test of its own.
    KVEntityCommand* command = LeaderCommand(brigade);
    if (KindOf(command) != KVEntityCommandType::kAttackRange) return false;
    KVEntityCommand::VariableData data{};
    // An attack order that has no missile target set counts as no order, and the unit falls back
    // to its own combat target.
    if (!command->GetVariable(KVEntityCommandType::kMissileTarget, data)) return false;
    point = RV3Vector(data.point[0], data.point[1]);
    return true;
}

// Returns a reference, so the fallback is a static that outlives the call. A temporary here would
// leave the caller with a dangling name.
const std::string& SkeletonTypeName(const KVEntityUnit& unit) {
    static const std::string none;
    const KVUnitMode* mode = unit.GetCurrentMode();
    return mode && mode->skeletonType ? mode->skeletonType->GetTypeName() : none;
}

}  // namespace

// Picks one handler by action type, and the handler requests the next action through AskFor,
// SetNextAction or SetMode. The handlers take the brigade by reference, so the null test has to
// come before the switch.
void KVEntityUnit::ChooseAction() {
    animation.speed = 1.0f;
    KVBrigade* const own = brigade.Get();
    if (!own) {
        // A man still falling as his brigade goes (it broke up, or its last men fell with him)
        // ends his fall: nothing else would ever lay him down, and his body would stand among
        // the dying for the rest of the game.
        if (currentAction && currentAction->type == KVUnitAction::Dying)
            SetNextAction(KVUnitAction::Dead, currentAction->variant, false);
        // Without a brigade, any action other than Dying is left as it is.
        return;
    }
    int32_t key = -1;
    // An action flagged thinkLikeNext is judged by the type it leads to, so the unit can already
    // decide as if it were in that next state. Without the flag or a next type, the action's own
    // type decides.
    if (currentAction) key = currentAction->nextType != -1 && currentAction->thinkLikeNext ? currentAction->nextType : currentAction->type;

    switch (key) {
        // With no action to follow on from, the current and next action are both set directly to
        // an idle, and the start time is reset to match.
        case -1:
            if (currentAction) currentAction->NoteLeft(GetID());
            currentAction = nextAction = PickAction(GetCurrentMode(), A::Idle);
            actionStartTime = RealClock();
            return;
        case A::Idle:
        case A::IdleCombat: ChooseFromIdle(*own, key); return;
        case A::Walk: case A::WalkCombat: case A::WalkDefend: case A::Run: case A::RunCombat:
        case A::Shuffle: case A::ShuffleCombat: case A::RunAttackMelee: UpdateLocomotion(key); return;
        // Each one-off action ends in the idle that suits the stance, and the idle handler then
        // makes the real decision on a later pass.
        case A::Stop: AskFor(CombatVariant(A::Idle)); return;
        case A::IdleCrouch: ChooseFromCrouch(*own); return;
        case A::DefendMelee:
            SetCurrentSpeed(0.0f);
            AskFor(CombatVariant(A::Idle));
            return;
        case A::DefendRange: AskFor(A::IdleCrouch); return;
        // The pause after a blow is random, from 0.02 to just under 0.06, so that a line of men
        // does not strike in step. A draw of 0.5 gives 0.04.
        case A::AttackMelee:
            SetCurrentSpeed(0.0f);
            stance.attackCooldown = 0.02f + 0.04f * ChoiceDraw();
            AskFor(A::IdleCombat);
            return;
        case A::AttackRange: ReleaseMissile(*own); return;
        // Dead follows both Dying and Dead, so a body stays down. The variant is carried over so
        // that the lying pose matches the fall that led to it.
        case A::Dying:
        case A::Dead: SetNextAction(A::Dead, currentAction->variant, false); return;
        case A::Routed:
            // The mode changes here, once the Routed action is playing, and not when the rout is
            // noticed. The test keeps a unit already in Routing mode from being switched again.
            if (mode != KVUnitMode::Routing) SetMode(KVUnitMode::Routing, A::Idle);
            AskFor(own->GetCaptiveState() == Captive::Surrendered ? A::SurrenderIdle : A::Idle);
            return;
        case A::SurrenderIdle: ChooseFromSurrender(*own); return;
        case A::Rebel: AskFor(A::IdleCombat); return;
        case A::Dismounted: ChooseFromDismounted(*own); return;
        case A::SwordDrawn:
            // The mode is changed first, so that the idle requested next is chosen for the unit's
            // new way of fighting.
            if (mode != KVUnitMode::FootSword) SetMode(KVUnitMode::FootSword, -1);
            AskFor(CombatVariant(A::Idle));
            return;
        case A::SwordSheathed:
            if (mode != KVUnitMode::Foot) SetMode(KVUnitMode::Foot, -1);
            AskFor(CombatVariant(A::Idle));
            return;
        case A::Work:
            targets.steerTarget = 0;
            // Work is broken off by close contact or a recent hit. Otherwise locomotion has the
            // first say: if it answers with anything but Work, that choice stands and nothing is
            // requested over it.
            if (contact.timer < 0.05f || contact.HitWithin(0.2f)) AskFor(A::Idle);
            else if (UpdateLocomotion(A::Work) == A::Work) AskFor(own->IsLeaderWorking() ? A::Work : A::Idle);
            return;
        case A::Camp:
            targets.steerTarget = 0;
            // Unlike Work, an undisturbed camp does not request itself again; it only lets
            // locomotion run.
            if (own->IsCamping() && !contact.HitWithin(0.2f) && contact.timer >= 0.05f) UpdateLocomotion(A::Camp);
            else AskFor(A::Idle);
            return;
        case A::CargoPickUp: AskFor(A::Idle); return;
        case A::CargoDropped:
            // The load can be dropped by a free man or by a slave, so the captive state decides
            // which unladen mode he returns to.
            SetMode(own->GetCaptiveState() == Captive::Slave ? KVUnitMode::Slave : KVUnitMode::Foot, A::Idle);
            return;
        case A::Taunt: ChooseFromTaunt(*own); return;
        case A::Dance:
            if (own->IsLeaderDancing()) AskFor(A::Dance);
            else AskFor(CombatVariant(A::Idle));
            return;
        // Types without a case of their own, such as Mounted, end here.
        default: AskFor(CombatVariant(A::Idle)); return;
    }
}

// The tests run in order. Health below zero goes straight to Dead with the surrender variant,
// skipping Dying. An enslaved man takes two passes: the first switches him to Slave mode, still in
// SurrenderIdle, and the next finds that mode and asks for Idle. A rebel also passes through Slave
// mode, because ChooseStateChange starts a rebellion only from there.
void KVEntityUnit::ChooseFromSurrender(KVBrigade& own) {
    if (health < 0.0f) SetNextAction(A::Dead, "surrender", false);
    else if (mode == KVUnitMode::Slave) AskFor(A::Idle);
    else if (own.GetCaptiveState() == Captive::Slave || own.GetCaptiveState() == Captive::Rebel)
        SetMode(KVUnitMode::Slave, A::SurrenderIdle);
    else AskFor(own.GetCaptiveState() == Captive::Surrendered ? A::SurrenderIdle : A::Idle);
}

void KVEntityUnit::ChooseFromDismounted(KVBrigade& own) {
    AskFor(A::Idle);
    const KVBrigadeType* type = own.GetBrigadeType();
    const bool generals = type && type->GetSubclass() == KVBrigadeType::Subclass::General;
    // Riders in a general's or a cavalry brigade keep their mode. A brigade without a type counts
    // as neither, so its unit goes to Foot.
    if (!generals && !(type && type->GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry)) SetMode(KVUnitMode::Foot, -1);
}

// A target within reach of a blow, or, for a brigade that can shoot, of a missile.
bool KVEntityUnit::TargetInReach(const KVBrigade& own, float meleeReach) const {
    // Without a target, or when the unit cannot fight, nothing is in reach, however small the
    // stored distance is.
    if (!combatTarget.unit.Get() || !CanFight()) return false;
    if (combatTarget.distance <= meleeReach) return true;
    const KVBrigadeType* type = own.GetBrigadeType();
    return own.IsAvailable() && type && combatTarget.distance <= type->GetMissileRange();
}

// Runs a fixed order of priorities: an agreed paired action, then death, changes of mode,
// movement, pastimes and last the attacks. Each step that applies ends the pass, except the
// pastime, which an attack may still replace.
void KVEntityUnit::ChooseFromIdle(KVBrigade& own, int32_t key) {
    const float dt = GetFrameAge();
    SetCurrentSpeed(0.0f);
    // Once a pair is agreed, the partner relies on this unit being in place on time, so nothing
    // else may be decided until then.
    if (pendingSync) {
        ApproachPendingSync(dt);
        return;
    }
    if (IsDyingOrDead(nextAction)) return;
    if (ChooseStateChange(own)) return;

    const KVEntityUnit* target = combatTarget.unit.Get();
    // Two units are locked when each targets the other within 4.0 and the opponent still lives. A
    // locked man whose health has run out stays on his feet, so that StartMeleeAttack on the other
    // side can find him and play the paired killing blow.
    const bool locked = target && target->health > 0.0f && target->combatTarget.unit.Get() == this && combatTarget.distance <= 4.0f &&
                        !IsWaterUnit();
    // A unit at or below kKilledOutright falls at once, even when locked. Between that value and
    // zero it falls only if no opponent is there to finish it.
    if (health <= kKilledOutright || (health <= 0.0f && !locked)) {
        SetDyingAction();
        return;
    }
    if (IsMovingType(UpdateLocomotion(key))) return;
    ChoosePastime(own);
    // True also means that a blow is possible but still cooling down, so a unit in melee does not
    // turn to shooting between blows.
    if (StartMeleeAttack(own, dt)) return;
    StartRangedAttack(own, dt);
}

// Walks and turns into the place and facing of the pending paired action, in time for its start.
void KVEntityUnit::ApproachPendingSync(float dt) {
    const RV3Vector to = pendingSync->position;
    const float     t = pendingSync->delay;
    // The threshold is a squared distance: 0.0025 is 0.05 squared. Further away than that, with
    // time left, the unit shuffles instead of being moved directly.
    if (position.DistanceSquared(to) > 0.0025f && t > 0.05f) {
        AskFor(CombatVariant(A::Shuffle));
        return;
    }
    const float d = std::sqrt(position.DistanceSquared(to));
    RV3Vector   step = to;
    if (t - 0.01f > dt && d > 0.0f) {
        // Spreads the remaining distance over the remaining time, aiming to arrive 0.01 early.
        // With dt 0.1 and t 0.51 the unit covers a fifth of the way this frame. When less than a
        // frame is left, step keeps the full target position.
        const float share = dt / (t - 0.01f);
        step = RV3Vector(position.x + (to.x - position.x) * share, position.y + (to.y - position.y) * share);
    }
    const KVNavigationHost* host = GetNavigation();
    // A blocked step is skipped and the unit stays where it is. Without a navigation host the step
    // is taken unchecked.
    if (!host || !host->IsPointBlocked(step, pathRegion, GetMoverFlags())) SetPosition(step);
    const float c = ChoiceDot(pendingSync->direction, direction);
    // A cosine of 0.98 is about 11 degrees. A larger error is shown as a shuffle while more than
    // 0.25 remains; after that, or for smaller errors, the unit turns while idling.
    if (c < 0.98f && t > 0.25f) {
        AskFor(CombatVariant(A::Shuffle));
    } else if (c < 0.999f) {
        if (t - 0.01f > dt)
            SetDirection(RotateTowards(direction, pendingSync->direction,
                                       std::numbers::pi_v<float> * KVTuning::Of(GetWorld()).msecInDay * 0.5f, dt));
        else
            SetDirection(pendingSync->direction);
        // The facing was written directly, so the change has to be flagged here.
        positionChanged = true;
        AskFor(CombatVariant(A::Idle));
    } else {
        AskFor(CombatVariant(A::Idle));
    }
}

// The changes of mode and state an idle unit answers first: held in a container, a general's end
// in a rout, routing, surrender, rebellion, cargo, dismounting and mounting. True when one applied.
bool KVEntityUnit::ChooseStateChange(KVBrigade& own) {
    // The order matters: the first matching change returns, and the later ones wait for another
    // pass. Being held in a container comes first, so a contained unit makes no other change.
    const KVUnitMode* const current = GetCurrentMode();
    const KVEntityUnitType* type = GetUnitType();
    const KVBrigadeType*    ownType = own.GetBrigadeType();
    if (own.GetContainer().IsValid()) {
        AskFor(A::Idle);
        return true;
    }
    const bool general = type && type->general;
    // A general does not rout or surrender with the brigade. This has to precede the routing test
    // below, which would otherwise send him running.
    if (general && RoutsOrSurrenders(own)) {
        health = kKilledByMissile;
        SetDyingAction();
        return true;
    }
    const bool cavalryStyle = current && current->moveStyle == KVUnitMode::StyleCavalry;
    // Only the action is requested here; the Routed case in ChooseAction makes the switch of mode.
    // Units moving in cavalry style do not take this path.
    if (mode != KVUnitMode::Routing && RoutsOrSurrenders(own) && !cavalryStyle) {
        AskFor(A::Routed);
        return true;
    }
    // Surrender is reached from Routing mode, so a brigade that gives up without fleeing still
    // passes through Routed first.
    if (mode == KVUnitMode::Routing && own.GetCaptiveState() == Captive::Surrendered) {
        AskFor(A::SurrenderIdle);
        return true;
    }
    if (mode == KVUnitMode::Slave && own.GetCaptiveState() == Captive::Rebel) {
        SetMode(KVUnitMode::Rebel, A::Rebel);
        return true;
    }
    // The cargo flag says what the unit should carry and the mode what it is shown carrying; the
    // tests below bring the mode into line with the flag.
    const bool cargo = (GetFlags() & kFlagCargo) != 0;
    if (ownType && ownType->CarriesCargo()) {
        if (mode == KVUnitMode::Foot && type && type->GetMode(KVUnitMode::FootPack) && cargo) {
            SetMode(KVUnitMode::FootPack, A::CargoPickUp);
            return true;
        }
        // Here the action comes before the mode: the unit plays CargoDropped while still in pack
        // mode, and ChooseAction switches the mode afterwards. Picking up works the other way
        // round, with the mode set first.
        if (mode == KVUnitMode::FootPack && !cargo) {
            AskFor(A::CargoDropped);
            return true;
        }
    }
    if (own.GetCaptiveState() == Captive::Slave && mode == KVUnitMode::Slave && cargo) {
        SetMode(KVUnitMode::SlavePack, A::CargoPickUp);
        return true;
    }
    const bool cavalryBrigade = ownType && ownType->GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry;
    if (blocking.settled && general) {
        const bool generals = ownType && ownType->GetSubclass() == KVBrigadeType::Subclass::General;
        // Dismounting needs a brigade that is not cavalry and mounting below needs one that is, so
        // a general cannot swing between the two.
        if (!generals && mode == KVUnitMode::Horseback && !cavalryBrigade) {
            AskFor(A::Dismounted);
            return true;
        }
    }
    // The type pointer needs no test here, since general is true only when there is a type.
    if (general && mode == KVUnitMode::Foot && type->GetMode(KVUnitMode::Horseback) && cavalryBrigade) {
        SetMode(KVUnitMode::Horseback, A::Mounted);
        return true;
    }
    return false;
}

// What a standing unit passes the time with: crouching under missiles, camping, working, taunting
// a besieged enemy, dancing, or the combat stance's idle.
void KVEntityUnit::ChoosePastime(KVBrigade& own) {
    const KVUnitMode* const current = GetCurrentMode();
    const float meleeRange = current ? current->meleeRange : 0.0f;
    // Setting this skips the remaining pastimes. The caller goes on to try the attacks in either
    // case.
    bool        attacks = false;  // the pastimes are done with: on to the attacks
    if (contact.HitWithin(0.4f) && !TargetInReach(own, meleeRange + 0.05f) && !RoutsOrSurrenders(own) && contact.HitWithin(0.2f)) {
        // Crouching needs a push within 45 degrees of the unit's facing and more than 2.0 since
        // the last crouch began. If either fails, the other pastimes are still skipped, so nobody
        // camps or dances under fire.
        if (ChoiceDot(contact.pushDirection, direction) > 0.707f && RealClock() - actionTypeStartTimes[A::IdleCrouch] > 2.0 &&
            HasAnimation(A::IdleCrouch))
            AskFor(A::IdleCrouch);
        attacks = true;
    }
    const bool quietHere = contact.timer >= 0.1f && !contact.HitWithin(0.2f);
    if (!attacks && own.IsCamping() && own.HasArrived() && blocking.settled && quietHere && HasAnimation(A::Camp)) {
        // A unit about to stand in combat idle is sent to the plain Idle first and camps on a
        // later pass. Work below does the same.
        AskFor(IsType(nextAction, A::IdleCombat) ? A::Idle : A::Camp);
        attacks = true;
    }
    bool toStance = false;  // straight to the combat stance's idle, skipping the taunt and dance
    bool toTaunt = !attacks;
    // Three outcomes: settled and quiet, the unit works; not settled, it goes straight to its
    // stance; settled but disturbed, it falls through to the taunt test.
    if (!attacks && own.IsLeaderWorking() && HasAnimation(A::Work) && own.HasArrived()) {
        if (blocking.settled && quietHere) {
            AskFor(IsType(nextAction, A::IdleCombat) ? A::Idle : A::Work);
            attacks = true;
            toTaunt = false;
        } else if (!blocking.settled) {
            toStance = true;
            toTaunt = false;
        }
    }
    if (toTaunt && blocking.settled && stance.combatStance) {
        KVBrigade* leader = own.GetGroupLeader(0);
        // Taunting is for a brigade that cannot move, whose leader has arrived at a siege or
        // capture.
        if (!own.CanMove() && leader && leader->HasArrived() &&
            (leader->IsGroupSieging() || leader->HasCaptureCommand()) && HasAnimation(A::Taunt) && quietHere) {
            AskFor(A::Taunt);
            attacks = true;
        } else {
            toStance = true;
        }
    }
    if (!attacks && !toStance && !stance.combatStance && own.IsLeaderDancing() && HasAnimation(A::Dance)) {
        AskFor(A::Dance);
        attacks = true;
    }
    // An attack or defence already lined up must not be overwritten by the idle.
    if (!attacks && stance.combatStance && !IsType(nextAction, A::AttackMelee) && !IsType(nextAction, A::AttackRange) &&
        !IsType(nextAction, A::DefendMelee))
        AskFor(A::IdleCombat);
}

// False means that no blow is possible, leaving the unit free to shoot. True means that melee has
// claimed the pass, even if the blow is only cooling down.
bool KVEntityUnit::StartMeleeAttack(KVBrigade& own, float dt) {
    const KVUnitMode* const current = GetCurrentMode();
    const KVBrigadeType*    ownType = own.GetBrigadeType();
    KVEntityUnit* const     target = combatTarget.unit.Get();
    KVBrigade* const        theirs = target ? target->brigade.Get() : nullptr;
    // A non-null brigade on the other side implies a target, so the tests after it may read the
    // target directly. The target must also be alive or at least not yet falling, within range,
    // and within about 11 degrees of straight ahead.
    if (!current || !ownType || ownType->GetBuildValues().meleeDamagePerDay == 0.0f || health <= 0.0f || pendingSync ||
        IsType(nextAction, A::AttackMelee) || IsDyingOrDead(nextAction) || !theirs ||
        IsDyingOrDead(target->currentAction) || combatTarget.distance > current->meleeRange ||
        ChoiceDot(combatTarget.offset, direction) < 0.98f || current->moveStyle == KVUnitMode::StyleShip)
        return false;

    // The cooldown is shared with StartRangedAttack. That function runs only when this one has
    // returned false above, so it is counted down at most once per pass.
    stance.attackCooldown = std::max(0.0f, stance.attackCooldown - dt);
    if (stance.attackCooldown > 0.0f) return true;
    if (KVUnitAction* blow = PickAction(current, A::AttackMelee)) {
        const bool facing = ChoiceDot(direction, target->direction) < -0.707f;
        bool       paired = false;
        // A pair needs both units to target each other at nearly the exact melee range. Longer
        // distances were refused above, so a range of 1.0 pairs only between 0.8 and 1.0. A moving
        // enemy brigade pairs only if its man faces the attacker.
        if ((!theirs->IsMoving() || facing) && target->combatTarget.unit.Get() == this &&
            std::fabs(combatTarget.distance - current->meleeRange) < 0.2f && !theirs->IsInvulnerable()) {
            // A living opponent is matched with a defence. One whose health has run out, kept
            // standing by the lock in ChooseFromIdle, is matched with a move that ends in Dead.
            const KVUnitActionSync* s = target->health > 0.0f
                                            ? blow->FindSyncAction(A::DefendMelee, -1, SkeletonTypeName(*target))
                                            : blow->FindSyncAction(A::IdleCombat, A::Dead, SkeletonTypeName(*target));
            if (s) {
                const RV3Vector f = combatTarget.offset;
                // The action's offsets are stored relative to the attacker: index 1 runs along the
                // line to the target and index 0 to its left. Facing (1, 0), an offset of 0.1 and
                // 0.9 puts the partner at x + 0.9, y + 0.1.
                const RV3Vector side(-f.y, f.x);
                const RV3Vector place(position.x + s->position[1] * f.x + s->position[0] * side.x,
                                      position.y + s->position[1] * f.y + s->position[0] * side.y);
                const RV3Vector facingThere = Normalised(RV3Vector(s->direction[1] * f.x + s->direction[0] * side.x,
                                                                   s->direction[1] * f.y + s->direction[0] * side.y));
                float time = s->time;
                // The partner is asked first and may refuse. Only after it accepts is this unit's
                // half recorded, so a refusal leaves no pending action and the plain blow is used.
                if (target->StartSyncedAction(this, s->actionType, s->variant, s->nextActionType, s->nextVariant, place,
                                              facingThere, time)) {
                    pendingSync = std::make_unique<PendingSync>();
                    pendingSync->partner = target->TrackSelf();
                    pendingSync->actionType = blow->type;
                    pendingSync->variant = blow->variant;
                    pendingSync->position = position;
                    pendingSync->direction = combatTarget.offset;
                    // The delay is however much the time has grown past the action's own. If 0.5
                    // comes back as 0.8, this unit waits 0.3 so that both halves meet.
                    pendingSync->delay = time - s->time;
                    paired = true;
                }
            }
        }
        // A paired blow is not set as the next action here; it waits in pendingSync while
        // ApproachPendingSync moves the unit into place.
        if (!paired) nextAction = blow;
    }
    // The wait before the pair starts is added to the pause. A delay of 0.3 and a draw of 0.5 give
    // 0.34.
    stance.attackCooldown = (pendingSync ? pendingSync->delay : 0.0f) + 0.02f + 0.04f * ChoiceDraw();
    return true;
}

void KVEntityUnit::StartRangedAttack(KVBrigade& own, float dt) {
    const KVBrigadeType* ownType = own.GetBrigadeType();
    if (!CanFight() || !own.IsAvailable() || !HasAnimation(A::AttackRange) || IsType(nextAction, A::AttackRange) ||
        !ownType)
        return;
    // Crowding slows the rate of fire: a crowding of 1 halves the speed at which the cooldown runs
    // down.
    stance.attackCooldown = std::max(0.0f, stance.attackCooldown - dt / (own.GetCrowding() + 1.0f));
    if (stance.attackCooldown > 0.0f) return;
    const float range = ownType->GetMissileRange();
    bool        shoot = false;
    RV3Vector   point;
    const KVEntityUnit* target = combatTarget.unit.Get();
    const KVUnitMode*   current = GetCurrentMode();
    const float         meleeRange = current ? current->meleeRange : 0.0f;
    // A leader's order to shoot at a point takes precedence. While it stands, the unit's own
    // target is not considered, even when the point is out of range or off to the side.
    if (CommandPoint(own, point)) {
        shoot = ChoiceDot(direction, Normalised(RV3Vector(point.x - position.x, point.y - position.y))) >= 0.98f &&
                position.DistanceSquared(point) < range * range;
    } else if (target && combatTarget.distance > 2.0f * meleeRange && health > 0.0f && target->brigade.Get() &&
               ChoiceDot(combatTarget.offset, direction) >= 0.98f) {
        point = target->position;
        if (target->brigade.Get()->IsMoving()) {
            // Moves the point ahead along the target's path. At distance 30 and speed 0.5 the lead
            // is 5. The moved point serves only the range test; ShootAt later uses the target's
            // real position.
            const float lead = combatTarget.distance / 3.0f * target->GetCurrentSpeed();
            point = RV3Vector(point.x + lead * target->direction.x, point.y + lead * target->direction.y);
        }
        shoot = position.DistanceSquared(point) < range * range;
    }
    if (!shoot) return;
    AskFor(A::AttackRange);
    // Arms the coming action for a single shot; ReleaseMissile sets the flag again once it has
    // fired.
    missileReleased = false;
    const KVEntityFaction* faction = own.GetFaction();
    stance.attackCooldown = 0.5f * (faction ? faction->GetFiringDelay() : 0.0f) + 0.1f + 0.1f * ChoiceDraw();
}

// The missile's start: the type's launch offset turned with the unit's facing.
std::array<float, 3> KVEntityUnit::MissileLaunchPoint() const {
    const KVEntityUnitType* type = GetUnitType();
    const std::array<float, 3> offset = type ? type->missileLaunchOffset : std::array<float, 3>{0, 0, 0};
    // The half turn is added because the launch offset is laid out facing backwards. For a unit
    // facing (1, 0), an offset of (0.2, 1.5, -0.4) lands at x - 0.2, y + 0.4 and height + 1.5.
    const float angle = std::atan2(direction.y, direction.x) + std::numbers::pi_v<float>;
    const float c = std::cos(angle), s = std::sin(angle);
    return {position.x + offset[0] * c - offset[2] * s, position.y + offset[0] * s + offset[2] * c, height + offset[1]};
}

// Throws when no missile can be made, so callers use the result without testing it. The line
// argument only goes into the exception.
KVEntityMissile* KVEntityUnit::MakeMissile(int32_t line) {
    const KVEntityUnitType*   type = GetUnitType();
    RV3App*                   app = GetApp();
    KVWorldContext*           world = GetWorld();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    const RV3EntityTypeKey    key = type ? type->missileEntity : RV3EntityTypeKey{};
    std::unique_ptr<RV3EntityBase> made;
    try {
        if (entities) made = entities->CreateEntity(key.className, key.typeName, KVEntityMissileType::kClassId);
    } catch (const RV3Exception&) {
        // A failure while creating is turned into an empty pointer, so every kind of failure leads
        // to the one exception below, which names the entity.
        made.reset();
    }
    auto* missile = dynamic_cast<KVEntityMissile*>(made.get());
    if (!missile || !world)
        throw RV3Exception(FormatString("Unable to create unit missile: %s, %s", key.className.c_str(), key.typeName.c_str()),
                           "KVEntityUnit", line);
    // Released only after the checks, so a wrong type of entity is still freed by the throw. From
    // here the world's list owns the missile and the caller merely borrows it.
    made.release();
    return world->Lists().AddMissile(std::unique_ptr<KVEntityMissile>(missile)).Get();
}

void KVEntityUnit::ReleaseMissile(KVBrigade& own) {
    SetCurrentSpeed(0.0f);
    const KVEntityUnitType* type = GetUnitType();
    // The launch frame counts from the first state of the action: first state 100 and launch frame
    // 12 give 112. The test below uses >=, so a frame skipped by the animation does not lose the
    // shot.
    const uint32_t launchFrame = currentAction->firstState + static_cast<uint32_t>(type ? type->missileLaunchFrame : 0);
    if (!missileReleased && animation.nextState >= launchFrame) {
        RV3Vector point;
        // The order is read again at the moment of release, so a shot begun under an order that
        // has since ended goes to the unit's own target instead.
        if (CommandPoint(own, point)) {
            const KVTarget& aim = LeaderCommand(own)->GetTarget();
            // Siege damage lands at release and does not depend on a missile being made or on
            // where it comes down.
            if (aim.IsObjectOfKind(KVWorldObject::kTypeHabitation))
                KVBrigade::LandSiegeShot(aim.GetObject().Get(), GetWorld()->Rules().GetTuning().catapultSiegeDamage);
            // A shot at a city or a building is seen wherever the crew stands: the walls it strikes are.
            const bool atWalls = aim.IsObjectOfKind(KVWorldObject::kTypeCity) || aim.IsObjectOfKind(KVWorldObject::kTypeBuilding);
            if (stateEffectsOn || atWalls) {
                KVEntityMissile* missile = MakeMissile(1665);
                const KVEntityMissile::Vector to{point.x, point.y, GetWorld()->Ground().GetTerrainHeight(point.x, point.y)};
                if (!missile->Launch(MissileLaunchPoint(), pathRegion, to, kSiegeMissileSpeed, KVEntityMissile::kSiegeImpact))
                    missile->LaunchAtAngle(MissileLaunchPoint(), pathRegion, combatTarget.offset, kFallbackElevation,
                                           kSiegeMissileSpeed);
            }
        } else if (KVEntityUnit* target = combatTarget.unit.Get()) {
            ShootAt(own, *target);
        }
        // Set even when the target has vanished and nothing was fired, so the action does not try
        // again on its later frames.
        missileReleased = true;
        stance.attackCooldown = 0.1f + 0.1f * ChoiceDraw();
    }
    AskFor(CombatVariant(A::Idle));
}

// The outcome is settled before the missile exists: health is changed first, and the rest only
// shows it. A shot nobody sees therefore does the same damage.
void KVEntityUnit::ShootAt(KVBrigade& own, KVEntityUnit& target) {
    target.RegisterHit(0.0f, Normalised(RV3Vector(position.x - target.position.x, position.y - target.position.y)), this);
    const float damage = GetMissileDamage(target);
    KVWorldContext* world = GetWorld();
    // The credit is the full damage of the shot, even when the target had less health left.
    if (world && world->Factions().IsPlayerFaction(own.GetFactionIndex())) AddDamageCredit(target.brigade.Get(), damage);
    bool killed = false;
    KVEntityUnit* mount = target.parentUnit.Get();
    // Damage equal to the remaining health leaves the target at zero, which does not count as
    // killed here. ChooseFromIdle then decides when it falls.
    if (damage <= target.health) {
        target.health -= damage;
        // A mount's health is pulled down to the rider's but never raised. When the rider is
        // killed below, the mount is killed outright with him.
        if (mount) mount->health = std::min(mount->health, target.health);
    } else {
        target.health = kKilledByMissile;
        if (mount) mount->health = kKilledOutright;
        killed = true;
    }
    if (!stateEffectsOn && !target.stateEffectsOn) return;
    KVEntityMissile* missile = MakeMissile(1735);
    const KVEntityMissile::Vector from = MissileLaunchPoint();
    const KVEntityMissile::Vector to{target.position.x, target.position.y, target.height + 0.2f};
    // A missile that kills vanishes on arrival, while the others end in free flight.
    const bool launched = missile->Launch(from, pathRegion, to, kMissileSpeed,
                                          killed ? KVEntityMissile::kVanish : KVEntityMissile::kFreeFlight);
    // A shot launched at the fallback angle has no timed arrival to match, so the paired fall is
    // skipped.
    if (!launched) {
        missile->LaunchAtAngle(from, pathRegion, combatTarget.offset, kFallbackElevation, kMissileSpeed);
        return;
    }
    const KVUnitMode* theirMode = target.GetCurrentMode();
    if (!killed || !theirMode || theirMode->moveStyle == KVUnitMode::StyleShip || !currentAction) return;
    const int32_t standing = target.HasAnimation(A::IdleCombat) ? A::IdleCombat : A::Idle;
    const KVUnitActionSync* s = currentAction->FindSyncAction(standing, A::Dead, SkeletonTypeName(target));
    // With no matching fall, the target is left to die by its own choice from the health set
    // above.
    if (!s) return;
    const RV3Vector f = combatTarget.offset;
    const RV3Vector side(-f.y, f.x);
    const RV3Vector facing = Normalised(RV3Vector(s->direction[1] * f.x + s->direction[0] * side.x,
                                                  s->direction[1] * f.y + s->direction[0] * side.y));
    // The fall is timed to the missile's arrival: an action time of 0.2 and a flight of 0.6 start
    // it at 0.8. The target falls where it stands, so its own position is passed as the place.
    float time = s->time + missile->flightTime;
    target.StartSyncedAction(this, s->actionType, s->variant, s->nextActionType, s->nextVariant, target.position, facing,
                             time);
}

void KVEntityUnit::ChooseFromCrouch(KVBrigade& own) {
    targets.steerTarget = 0;
    UpdateFormationTargets();
    UpdateCombatTarget();
    // A pending pair is served only from the idle handler, so the unit has to stand up first.
    if (pendingSync) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    // After 3.0 in the crouch, a unit turned more than 45 degrees from its wanted facing gets up,
    // so that it can turn.
    if (RealClock() - actionStartTime > 3.0 && ChoiceDot(targets.facingTarget, direction) < 0.707f) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    if (UpdateLocomotion(A::IdleCrouch) != A::IdleCrouch) return;
    const KVUnitMode*    current = GetCurrentMode();
    const KVBrigadeType* ownType = own.GetBrigadeType();
    const float          meleeRange = current ? current->meleeRange : 0.0f;
    const KVEntityUnit*  target = combatTarget.unit.Get();
    const bool near = target && (combatTarget.distance < 2.0f * meleeRange ||
                                 (own.IsAvailable() && ownType && combatTarget.distance < ownType->GetMissileRange()));
    // The distance follows whichever target the unit is now steering for, since the updates above
    // may have changed the zero set at the start.
    const float steerDistance = targets.steerTarget == 0 ? targets.moveTargetDistance : targets.formationSpotDistance;
    const Captive state = own.GetCaptiveState();
    // Staying down accepts a hit within 0.6, while going down needs one within 0.2, so the unit
    // does not bob up between missiles.
    const bool stay = contact.HitWithin(0.6f) && contact.timer >= 0.05f && !own.IsSprinting() && steerDistance <= 0.3f &&
                      health >= 0.0f && state != Captive::Routing && state != Captive::Surrendered &&
                      state != Captive::Slave && !near;
    AskFor(stay ? A::IdleCrouch : CombatVariant(A::Idle));
}

void KVEntityUnit::ChooseFromTaunt(KVBrigade& own) {
    targets.steerTarget = 0;
    UpdateFormationTargets();
    // Contact, a hit or lost health end the taunt at once, before the minimum time below is
    // considered.
    if (contact.timer < 0.05f || contact.HitWithin(0.2f) || health <= 0.0f) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    // An undisturbed taunt plays for at least 1.0 before its reason is checked again.
    if (RealClock() - actionStartTime < 1.0) return;
    KVBrigade* leader = own.GetGroupLeader(0);
    const bool keeps = own.IsLeaderTaunting() || (leader && (leader->IsGroupSieging() || leader->HasCaptureCommand()));
    if (!keeps) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    // Repeats the taunt only if locomotion has nothing else to do; otherwise its choice stands.
    if (UpdateLocomotion(A::Taunt) == A::Taunt) AskFor(A::Taunt);
}
