/*
 * Chooses the direction a unit should face, turns it there at a limited rate and smooths its
 * recent moves and facings. The choice runs through a fixed list of cases, from special brigades
 * and recent pushes to combat, and falls back on the facing its formation wants. Turning changes
 * the heading itself and marks the position as changed, so the drawing matrices are rebuilt. The
 * smoothing keeps short histories, which must be averaged again after new entries before the
 * smoothed values reflect them.
 */
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"

namespace {

using Subclass = KVBrigadeType::Subclass;

bool FacingHasSubclass(const KVBrigade& brigade, Subclass subclass) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetSubclass() == subclass;
}

float FacingDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

// The band allows about one percent of error in the length, and a zero vector fails it.
bool FacingIsUnitVector(const RV3Vector& v) {
    const float squared = FacingDot(v, v);
    return squared >= 0.98f && squared <= 1.02f;
}

void FacingPush(std::list<std::pair<float, float>>& history, const RV3Vector& v) {
    // The newest entry stands in front and the sixth pushes out the oldest, so an average covers
    // at most five.
    history.emplace_front(v.x, v.y);
    if (history.size() > 5) history.pop_back();
}

// A catapult faces the point its leader's running order throws at; false without one.
bool FacingMissileTarget(const KVBrigade& leader, const RV3Vector& position, RV3Vector& out) {
    const KVEntityCommand* running = leader.GetRunningCommand();
    KVEntityCommand::VariableData point{};
    if (!running || !running->GetVariable(KVEntityCommandType::kMissileTarget, point)) return false;
    out = position.DirectionTo(RV3Vector(point.point[0], point.point[1]));
    return true;
}

// At work on an object (a capture, a siege, or the group head's work order) the unit faces the
// object; a dummy leader's units keep the facing their formation wants. False for other orders.
bool FacingWorkObject(const KVBrigade& leader, const RV3Vector& position, const RV3Vector& planned, RV3Vector& out) {
    const KVEntityCommand* running = leader.GetRunningCommand();
    // Without a running order this is a default handle, which the validity test below turns away.
    const auto object = running ? running->GetTarget().GetObject() : decltype(running->GetTarget().GetObject())();
    if (!object.IsValid()) return false;
    const KVBrigade* const     head = leader.GetGroupLeader(0);
    const KVEntityCommand*     headCommand = head ? head->GetRunningCommand() : nullptr;
    const KVEntityCommandType* headType = headCommand ? headCommand->GetCommandType() : nullptr;
    if (!leader.HasCaptureCommand() && !leader.IsGroupSieging() && !(headType && headType->IsWork())) return false;
    out = leader.IsDummy() ? planned : position.DirectionTo(object->GetPosition());
    return true;
}

// The unit vector of the sum of the entries (the sum itself when that is zero), and the sum's
// length per entry.
RV3Vector FacingAverage(const std::list<std::pair<float, float>>& history, float* magnitude) {
    RV3Vector sum(0, 0);
    for (const auto& [x, y] : history) sum = RV3Vector(sum.x + x, sum.y + y);
    // Entries (1, 0) and (0, 1) sum to a length of 1.414, giving the direction (0.707, 0.707) and
    // a magnitude of 0.707. Opposite entries cancel out, so a low magnitude shows unsteady
    // movement.
    const float length = std::sqrt(FacingDot(sum, sum));
    if (magnitude) *magnitude = history.empty() ? 0.0f : length / static_cast<float>(history.size());
    if (length != 0.0f) sum = RV3Vector(sum.x / length, sum.y / length);
    return sum;
}

}  // namespace

// The first case that fits decides, so the order of the tests is their priority and moving one
// changes behaviour.
void KVEntityUnit::GetDesiredFacing(RV3Vector& out) const {
    KVBrigade* const owner = brigade.Get();
    KVBrigade* const leader = owner ? owner->GetGroupLeader(0) : nullptr;
    const KVUnitMode* current = GetCurrentMode();
    const int32_t     style = GetMoveStyle();
    // The fallback angle 0.94 is a cosine, about 20 degrees.
    const float       meleeRange = current ? current->meleeRange : 0.3f;
    const float       meleeAngle = current ? current->meleeAngle : 0.94f;
    const KVEntityUnit* target = combatTarget.unit.Get();

    if (owner && FacingHasSubclass(*owner, Subclass::Sheep)) {
        out = direction;
        return;
    }
    // A ship under way keeps its heading, so neither a target nor a push can turn it through this
    // choice.
    if (style == KVUnitMode::StyleShip && owner && owner->IsMoving()) {
        out = direction;
        return;
    }
    if (pendingSync) {
        out = pendingSync->direction;
        return;
    }
    // A leader is found only through an owner, so testing the leader covers both.
    if (leader && FacingHasSubclass(*owner, Subclass::Catapult) && FacingMissileTarget(*leader, position, out)) return;
    // A fresh push turns the unit unless its target is within half a unit beyond melee range,
    // where fighting comes first. Ships are left out.
    if ((contact.hitAgeFromBrigades < 0.4f || contact.hitAgeFromOthers < 0.4f) && contact.timer >= 0.2f &&
        !(target && combatTarget.distance <= meleeRange + 0.5f) && style != KVUnitMode::StyleShip) {
        out = contact.pushDirection;
        return;
    }
    // Facing the work waits until the unit has gone 0.2 without a hit from either side and the
    // leader has arrived.
    if (contact.hitAgeFromBrigades >= 0.2f && contact.hitAgeFromOthers >= 0.2f && contact.timer >= 0.2f && leader &&
        leader->HasArrived() && FacingWorkObject(*leader, position, targets.facingTarget, out))
        return;
    if (style == KVUnitMode::StylePhalangite) {
        if (target && meleeRange > combatTarget.distance) {
            // Within reach the unit holds its heading while the target lies inside the melee
            // angle, and turns only when it slips out.
            out = meleeAngle > FacingDot(direction, combatTarget.offset) ? combatTarget.offset : direction;
            return;
        }
        RV3Vector facing;
        if (owner) owner->GetDirection(facing);
        // The brigade's direction counts only in an engagement and when it has about unit length;
        // otherwise the formation's facing is used.
        out = owner && owner->GetEngagedEnemy() && FacingIsUnitVector(facing) ? facing : targets.facingTarget;
        return;
    }
    // Catapults pass this test even without combat stance, so they can still turn to a target
    // below.
    if ((!stance.combatStance || (owner && owner->IsCamping())) && !(owner && FacingHasSubclass(*owner, Subclass::Catapult))) {
        out = targets.facingTarget;
        return;
    }
    if (target) {
        out = combatTarget.offset;
        return;
    }
    // With an enemy engaged but no target of its own, the unit looks along its brigade's direction
    // while the brigades are more than 2 apart (4 squared). Closer than that it takes the
    // formation's facing.
    if (KVBrigade* const enemy = owner ? owner->GetEngagedEnemy() : nullptr;
        enemy && (enemy->IsCombatant() || owner->HasAttackCommand()) &&
        owner->GetPosition().DistanceSquared(enemy->GetPosition()) > 4.0f) {
        owner->GetDirection(out);
        return;
    }
    out = targets.facingTarget;
}

void KVEntityUnit::TurnTowards(const RV3Vector& wanted) {
    constexpr float pi = std::numbers::pi_v<float>;
    const int32_t   style = GetMoveStyle();
    const float     dt = GetFrameAge();
    float           rate = 4.0f * pi;
    if (style != KVUnitMode::StyleShip) {
        // Vehicles turn slowest on land, then cavalry, then all other styles. The random factor
        // adds up to 0.3 per unit of it, so 0.5 gives 1.15 times the rate and a group does not
        // turn in step.
        rate = style == KVUnitMode::StyleVehicle ? 8.0f * pi : style == KVUnitMode::StyleCavalry ? 12.0f * pi : 20.0f * pi;
        rate *= 1.0f + 0.3f * randomFactor;
    }
    // The angle has to be taken before the heading changes, as turnSide below needs the side of
    // the turn that was asked for.
    const float a = SignedAngle(direction, wanted);
    // A zero heading has no angle to turn from, so the wanted one is taken at once.
    if (direction.x == 0.0f && direction.y == 0.0f) direction = wanted;
    else direction = RotateTowards(direction, wanted, rate, dt);
    // Rounding would otherwise build up over many turns, and the dot products elsewhere are
    // compared with cosines and need unit length.
    direction.Normalize();
    positionChanged = true;
    if (style != KVUnitMode::StyleShip) {
        // An angle of exactly 0 counts as the negative side.
        turnSide = a > 0.0f ? 1.0f : -1.0f;
        const KVWorldContext* world = GetWorld();
        turnTime = world ? world->Clock().GetGameDay() : 0.0f;
    }
}

void KVEntityUnit::MoveHistory::PushMove(const RV3Vector& step) { FacingPush(recentMoves, step); }

// The mean length of the steps goes into smoothedApproach along with the direction.
void KVEntityUnit::MoveHistory::AverageMoves() { smoothedMove = FacingAverage(recentMoves, &smoothedApproach); }

void KVEntityUnit::MoveHistory::PushFacing(const RV3Vector& facing) { FacingPush(recentFacings, facing); }

void KVEntityUnit::MoveHistory::AverageFacings() { smoothedFacing = FacingAverage(recentFacings, nullptr); }

void KVEntityUnit::PushRecentMove(const RV3Vector& step) { history.PushMove(step); }

void KVEntityUnit::AverageRecentMoves() { history.AverageMoves(); }

// Only the entries go; smoothedMove and smoothedApproach keep their values until the next
// averaging, which then yields zero for both.
void KVEntityUnit::ClearRecentMoves() { history.recentMoves.clear(); }

void KVEntityUnit::PushRecentFacing(const RV3Vector& facing) { history.PushFacing(facing); }

void KVEntityUnit::AverageRecentFacings() { history.AverageFacings(); }

void KVEntityUnit::ClearRecentFacings() { history.recentFacings.clear(); }
