// The two combat kinds of a unit's locomotion: fighting in the line, edging towards an enemy just
// ahead of the brigade's front, and swarming, closing with its own target.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVLogisticCurve.h"

namespace {

using A = KVUnitAction;

float CombatDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

bool IsCombatWalkKind(int32_t t) { return t == A::Walk || t == A::WalkCombat || t == A::WalkDefend; }
bool IsCombatRunKind(int32_t t) { return t == A::Run || t == A::RunCombat || t == A::RunAttackMelee; }
bool IsCombatShuffleKind(int32_t t) { return t == A::Shuffle || t == A::ShuffleCombat; }
// A previous action of one of these kinds lets a walking or running swarmer move on at once.
bool IsCombatMovingKind(int32_t t) { return IsCombatWalkKind(t) || IsCombatRunKind(t) || IsCombatShuffleKind(t); }

// The brigade presses its own order on the target's brigade: its units then do not mark
// themselves engaged.
bool OrderedAgainst(const KVBrigade& owner, const KVEntityCommand* command, const KVEntityUnit& target) {
    const KVBrigade* theirs = target.brigade.Get();
    return owner.HasAttackCommand() && command && theirs && command->GetTargetId() == theirs->GetID();
}

}  // namespace

// Steps towards the enemy only while it is out of reach, in front and close to the brigade's line;
// otherwise the unit just turns to its desired facing and stops counting as engaged. The combat
// target must be updated before its distance and offset are read below.
void KVEntityUnit::LocomoteLineFight(int32_t key) {
    KVBrigade* owner = brigade.Get();
    const float dt = GetFrameAge();
    targets.steerTarget = 0;
    UpdateFormationTargets();
    UpdateSeparation();
    UpdateCombatTarget();
    blocking.settled = targets.moveTargetDistance <= 0.3f && !IsPathing();
    const KVUnitMode* current = GetCurrentMode();
    const float reach = current ? current->meleeRange : 0.3f;
    const float shuffle = current ? current->shuffleSpeed : 2.0f;
    KVEntityUnit* target = combatTarget.unit.Get();
    RV3Vector front(0, 1);
    if (owner) owner->GetDirection(front);
    // For unit vectors 0.707 is the cosine of 45 degrees, so the enemy must lie within that angle
    // of the brigade's front.
    if (owner && target && combatTarget.distance > reach && CombatDot(front, combatTarget.offset) > 0.707f) {
        const RV3Vector at = owner->GetPosition();
        const RV3Vector ahead(target->position.x - at.x, target->position.y - at.y);
        // Measured along the front from the brigade's position, so sideways distance does not
        // count. With the front at (0, 1), an enemy at (5, 0.8) relative to the brigade is
        // approached, while one at (5, 2) is left alone and the line does not break up to chase
        // it.
        if (CombatDot(ahead, front) < 1.0f) {
            float probe = 0.1f;
            if (!IsMoveBlocked(position, probe, combatTarget.offset, true)) {
                // Movement waits until the shuffle is the current key; before that the unit only
                // asks for the action and stays in place.
                if (!IsCombatShuffleKind(key)) {
                    AskFor(CombatVariant(A::Shuffle));
                } else {
                    TurnTowards(combatTarget.offset);
                    const float speed = Accelerate(shuffle, dt);
                    SetCurrentSpeed(speed);
                    // Playback follows the real speed: 0.5 of a shuffle speed of 2.0 plays at
                    // 0.25. The floor of 0.1 keeps the animation from freezing while the unit
                    // speeds up.
                    animation.speed = std::max(0.1f, shuffle > 0.0f ? speed / shuffle : 0.0f);
                    const float length = speed * dt;
                    if (!StepTo(RV3Vector(position.x + length * combatTarget.offset.x, position.y + length * combatTarget.offset.y)))
                        AskFor(CombatVariant(A::Idle));
                }
            } else {
                AskFor(CombatVariant(A::Idle));
            }
            // The order is read from the group leader here, whereas the swarm reads the brigade's
            // own running command.
            const KVBrigade* head = owner->GetGroupLeader(0);
            if (OrderedAgainst(*owner, head ? head->GetRunningCommand() : nullptr, *target))
                SetFlags(GetFlags() & ~kFlagEngaged);
            else
                SetFlags(GetFlags() | kFlagEngaged);
            // Leaving here keeps the engaged flag just set; falling through would clear it and
            // turn the unit to its formation facing.
            return;
        }
    }
    RV3Vector facing;
    GetDesiredFacing(facing);
    const bool phalangite = GetMoveStyle() == KVUnitMode::StylePhalangite;
    const bool leadsIntoShuffle = target && IsCombatShuffleKind(key) && currentAction && currentAction->nextType == A::Shuffle;
    FaceWithThreshold(facing, 0.5f, key, phalangite || leadsIntoShuffle);
    SetFlags(GetFlags() & ~kFlagEngaged);
}

// Refreshes the target and the smoothed approach first, then hands over by action key: shuffling,
// standing, or walking and running. Those three handlers read the smoothed values, so the approach
// has to be updated before any of them runs.
void KVEntityUnit::LocomoteSwarm(int32_t key) {
    KVBrigade* owner = brigade.Get();
    const float dt = GetFrameAge();
    targets.steerTarget = 0;
    UpdateSeparation();
    UpdateCombatTarget();
    // A swarming unit holds no place in the formation, so it counts as settled whatever its
    // distance from its slot.
    blocking.settled = true;
    const KVUnitMode* current = GetCurrentMode();
    const float reach = current ? current->meleeRange : 0.3f;
    const float shuffle = current ? current->shuffleSpeed : 2.0f;
    const bool phalangite = GetMoveStyle() == KVUnitMode::StylePhalangite;
    KVEntityUnit* target = combatTarget.unit.Get();
    if (!target || !owner) {
        RV3Vector facing;
        GetDesiredFacing(facing);
        FaceWithThreshold(facing, 0.5f, key, phalangite);
        SetFlags(GetFlags() & ~kFlagEngaged);
        return;
    }
    if (OrderedAgainst(*owner, owner->GetRunningCommand(), *target)) SetFlags(GetFlags() & ~kFlagEngaged);
    else SetFlags(GetFlags() | kFlagEngaged);
    // Runs ahead of the idle checks below, so the recent moves keep being recorded even in frames
    // where the unit is told to stand.
    UpdateSwarmApproach(*owner, *target, reach);

    using State = KVBrigade::BrigadeCaptiveState;
    const State captive = owner->GetCaptiveState();
    // A captive or routing brigade stops its units here, except those whose own mode is already
    // routing.
    if (health < -10.0f || (mode != KVUnitMode::Routing && (captive == State::Routing || captive == State::Surrendered))) {
        AskFor(CombatVariant(A::Idle));
        return;
    }
    if (IsCombatShuffleKind(key)) {
        SwarmShuffle(key, reach, shuffle, dt);
        return;
    }
    if (!IsCombatWalkKind(key) && !IsCombatRunKind(key)) {
        SwarmFromStill(reach);
        return;
    }
    SwarmWalkOrRun(key, *owner, *target, reach, dt);
}

// Archers blocked inside their range hold back; fighters close to their reach. The step towards
// the target, pushed by the crowd, enters the smoothed move.
void KVEntityUnit::UpdateSwarmApproach(const KVBrigade& owner, const KVEntityUnit& target, float reach) {
    const KVBrigade* theirs = target.brigade.Get();
    const KVBrigadeType* type = owner.GetBrigadeType();
    const float range = type ? type->GetMissileRange() : 0.0f;
    // Stays zero for an invulnerable enemy, a shooter holding back or a unit already close enough.
    // The zero step is still pushed below, so old movement does not linger in the average.
    swarmApproach = 0.0f;
    if (!(theirs && theirs->IsInvulnerable())) {
        // With a reach of 0.3 and a range of 20, a blocked archer holds back between 0.8 and 19.5.
        // Nearer or farther than that it may close in like a fighter, if its type has a melee
        // attack.
        const bool shooting = owner.IsAvailable() && (blocking.blocked || GetBlockedAge() < 0.1f) &&
                              combatTarget.distance > reach + 0.5f && combatTarget.distance < range - 0.5f;
        using State = KVBrigade::BrigadeCaptiveState;
        const State state = owner.GetCaptiveState();
        const bool melee = type && type->GetMeleeAttack() > 0.0f && state != State::Routing &&
                           state != State::Surrendered && state != State::Slave;
        if (!shooting && melee && combatTarget.distance > reach - 0.2f)
            swarmApproach = LogisticCurve(reach + 0.05f, reach - 0.05f, combatTarget.distance);
    }
    RV3Vector step(swarmApproach * combatTarget.offset.x, swarmApproach * combatTarget.offset.y);
    const float length = std::sqrt(CombatDot(step, step));
    if (length > 0.0f && pushes.separationStrength > 0.0f) {
        // A negative product means the crowd pushes against the step. A step of 0.5 with a product
        // of -0.6 and a strength of 0.5 becomes 0.5 + 0.3 = 0.8; a push from behind or the side
        // leaves it as it is.
        const float e = CombatDot(RV3Vector(step.x / length, step.y / length), pushes.separation);
        if (e < 0.0f) {
            // Pushed back by the crowd, the unit takes a longer step, not a shorter one.
            const float longer = std::max(0.0f, length - e * pushes.separationStrength);
            step = RV3Vector(step.x / length * longer, step.y / length * longer);
        }
    }
    PushRecentMove(step);
    AverageRecentMoves();
}

void KVEntityUnit::SwarmShuffle(int32_t key, float reach, float shuffle, float dt) {
    int32_t choice = CombatVariant(A::Idle);
    if (history.smoothedApproach <= 0.05f || combatTarget.distance <= reach) {
        SetBlocked(false);
    } else {
        float speed = 0.0f;
        if (ShuffleSpeed(shuffle, dt, speed)) {
            animation.speed = std::max(0.1f, shuffle > 0.0f ? speed / shuffle : 0.0f);
            // The smoothed approach scales the stride: 0.5 gives the plain speed times time, and
            // from 0.8 upwards the factor stays at 1.6.
            float stride = speed * dt * std::min(1.6f, 2.0f * history.smoothedApproach);
            // With no time passed the stride is zero and would prove nothing, so the blocked state
            // is left alone.
            if (dt > 0.0f) {
                float probe = stride;
                SetBlocked(IsMoveBlocked(position, probe, direction, true));
            }
            if (stride > 0.0f) StepTo(RV3Vector(position.x + stride * direction.x, position.y + stride * direction.y));
        }
        // With a reach of 0.3, a target at 0.8 leaves a gap of 0.5 and calls for a walk, while one
        // at 0.6 keeps the shuffle. A block that has lasted over 0.5 overrides both with idle.
        choice = combatTarget.distance - reach > 0.4f ? CombatVariant(A::Walk) : key;
        if (blocking.blocked && GetBlockedAge() > 0.5f) choice = CombatVariant(A::Idle);
    }
    // About 2.6 degrees off is still too far: the unit goes on turning in its present action and
    // the choice made above is dropped for this frame. Once closer than that, the direction snaps
    // onto the target.
    if (CombatDot(combatTarget.offset, direction) < 0.999f) {
        TurnTowards(combatTarget.offset);
        KeepAction();
    } else {
        SetDirection(combatTarget.offset);
        if (choice == key) KeepAction();
        else AskFor(choice);
    }
}

void KVEntityUnit::SwarmFromStill(float reach) {
    // Starting needs a smoothed approach above 0.4, while a walking unit stops only below 0.2; the
    // gap keeps it from flickering between standing and moving.
    if (history.smoothedApproach > 0.4f && combatTarget.distance > reach) {
        float probe = 0.05f * history.smoothedApproach;
        if ((blocking.blocked && GetBlockedAge() <= 0.1f) || IsMoveBlocked(position, probe, history.smoothedMove, true)) return;
        SetBlocked(false);
        AskFor(CombatVariant(combatTarget.distance - reach > 0.4f ? A::Walk : A::Shuffle));
    } else if (RealClock() - actionStartTime > 0.5 && CombatDot(direction, combatTarget.offset) < 0.99f) {
        AskFor(CombatVariant(A::Shuffle));
    } else if (history.smoothedApproach < 0.2f) {
        SetBlocked(false);
    }
}

// Walk or run key: the action, then the pace that keeps up with a target falling back.
void KVEntityUnit::SwarmWalkOrRun(int32_t key, const KVBrigade& owner, const KVEntityUnit& target, float reach, float dt) {
    const KVBrigade* theirs = target.brigade.Get();
    const int32_t previous = previousAction ? previousAction->type : -1;
    const bool afterMove = !previousAction || previous == -1 || IsCombatMovingKind(previous);
    const float theirSpeed = target.GetCurrentSpeed();
    // The target moves at 1.0 or more and heads within 45 degrees of the unit's own direction, so
    // the pursuer must not drop to idle just because it has caught up.
    const bool keepsPace = theirSpeed >= 1.0f && CombatDot(target.direction, direction) >= 0.707f;
    const int32_t currentType = currentAction ? currentAction->type : -1;
    const float walk = GetWalkSpeed(), run = GetRunSpeed();
    const float speedNow = GetCurrentSpeed();
    if ((history.smoothedApproach < 0.2f || combatTarget.distance < reach - 0.05f) && !keepsPace) {
        AskFor(CombatVariant(A::Idle));
    } else if (!owner.IsSprinting() && (contact.hitAgeFromBrigades < 0.01f || contact.hitAgeFromOthers < 0.01f) && HasAnimation(A::WalkDefend)) {
        AskFor(A::WalkDefend);
    } else if (currentType == A::WalkDefend && (contact.hitAgeFromBrigades < 0.2f || contact.hitAgeFromOthers < 0.2f)) {
        AskFor(CombatVariant(A::Walk));
    } else if (IsCombatWalkKind(currentType) && speedNow > (walk + run) / 1.75f) {
        AskFor(key == A::Walk ? A::Run : A::RunCombat);
    } else if (IsCombatRunKind(currentType) && speedNow <= 1.1f * walk) {
        AskFor(key == A::Run ? A::Walk : A::WalkCombat);
    } else {
        KeepAction();
    }
    // An action may have been asked for above, but the unit does not move when it has arrived, or
    // when it came from an action that was not a moving one.
    if ((combatTarget.distance - reach <= 0.01f && history.smoothedApproach <= 0.3f) || !afterMove) return;
    float goal = walk;
    if (theirs && theirs->IsMoving() && theirSpeed > 0.0f && CombatDot(target.direction, direction) > 0.0f) {
        // With a reach of 1.0 and a target moving off at 3.0, a gap of 0.85 matches that speed,
        // 0.7 slows down but never below 1.0, and 1.5 goes faster than the target to close in.
        if (combatTarget.distance <= reach - 0.1f)
            goal = combatTarget.distance >= reach - 0.2f
                       ? theirSpeed
                       : std::max(1.0f, theirSpeed - 6.0f * LogisticCurve(0.5f, 0.0f, reach - combatTarget.distance));
        else
            goal = theirSpeed + 1.0f + 6.0f * LogisticCurve(0.5f, 0.0f, combatTarget.distance - reach + 0.1f);
    }
    const float speed = Accelerate(goal, dt);
    SetCurrentSpeed(speed);
    const float normal = currentAction ? currentAction->defaultSpeed : 0.0f;
    animation.speed = normal > 0.0f ? std::max(0.1f, speed / normal) : 1.0f;
    const float moveLength = std::sqrt(CombatDot(history.smoothedMove, history.smoothedMove));
    // The smoothed move serves as a facing only when its length is 1 within 0.001; a shorter
    // average is no clear heading, so the unit keeps its direction.
    const RV3Vector facing = std::fabs(moveLength - 1.0f) < 1e-3f ? history.smoothedMove : direction;
    if (CombatDot(facing, facing) > 0.95f) {
        if (CombatDot(facing, direction) >= 0.9995f) SetDirection(facing);
        else TurnTowards(facing);
    }
    // The stride never exceeds the remaining gap plus 0.1, scaled by how well the move points at
    // the target. For a reach of 0.3, a distance of 1.0 and a product of 0.5 that is 0.4, so a
    // frame's travel of 0.3 is used whole.
    const float stride =
        std::min(std::max(0.0f, combatTarget.distance - reach + 0.1f) * CombatDot(combatTarget.offset, history.smoothedMove), speed * dt);
    if (dt > 0.0f) {
        float probe = stride;
        SetBlocked(IsMoveBlocked(position, probe, direction, true));
    }
    if (stride > 0.01f && StepTo(RV3Vector(position.x + stride * history.smoothedMove.x, position.y + stride * history.smoothedMove.y)))
        return;
    // Reached when the stride was too short or the step failed; the delay of 0.1 lets a brief jam
    // pass without breaking the walk.
    if (dt > 0.0f && GetBlockedAge() > 0.1f) AskFor(CombatVariant(A::Idle));
}
