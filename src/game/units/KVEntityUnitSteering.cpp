/*
 * Works out where a unit should stand and what pushes on it: a spot in its brigade's formation, a
 * push away from nearby enemies and a push away from region edges it may not cross.
 * UpdateFormationTargets reads the brigade's formations, or its collision system when there is
 * one, and fills the unit's targets. UpdateSeparation and UpdateRegionAvoidance each clear and
 * refill their own part of the pushes, as a direction plus a strength, so neither needs the other
 * to have run. SignedAngle and RotateTowards turn one direction towards another at a limited rate.
 */
#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVLogisticCurve.h"
#include "game/world/KVUnitCellSpiral.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

float SteerDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }
RV3Vector SteerPlus(const RV3Vector& a, const RV3Vector& b) { return RV3Vector(a.x + b.x, a.y + b.y); }
RV3Vector SteerMinus(const RV3Vector& a, const RV3Vector& b) { return RV3Vector(a.x - b.x, a.y - b.y); }
RV3Vector SteerTimes(const RV3Vector& a, float k) { return RV3Vector(a.x * k, a.y * k); }
bool SteerIsZero(const RV3Vector& v) { return v.x == 0.0f && v.y == 0.0f; }

bool SteerIsHidden(const KVWorldObject& object) { return (object.GetFlags() & KVEntityUnit::kFlagHidden) != 0; }

using Captive = KVBrigade::BrigadeCaptiveState;

// Either attack value of the type above 0, held neither as surrendered, slave nor rebel.
bool SteerMayFight(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    if (!type || !(type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f)) return false;
    const Captive state = brigade.GetCaptiveState();
    return state != Captive::Surrendered && state != Captive::Slave && state != Captive::Rebel;
}

// Melee damage above 0 and the brigade normal or routing.
bool SteerFightsInMelee(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    const Captive        state = brigade.GetCaptiveState();
    return type && type->GetMeleeAttack() > 0.0f && (state == Captive::Normal || state == Captive::Routing);
}

// -1 stands for having no action, so callers can compare types without a null test of their own.
int32_t SteerActionType(const KVEntityUnit& unit) { return unit.currentAction ? unit.currentAction->type : -1; }

// A phalangite out of its combat stance, or in it but only standing or walking: it keeps its
// normal shape against the enemy.
bool SteerIsHolding(const KVEntityUnit& unit) {
    if (unit.GetMoveStyle() != KVUnitMode::StylePhalangite) return false;
    const int32_t type = SteerActionType(unit);
    return !unit.stance.combatStance || type == KVUnitAction::Idle || type == KVUnitAction::Walk ||
           type == KVUnitAction::Run || type == KVUnitAction::Shuffle;
}

// Any stance other than 1 gives shape 0, the normal one; a unit without a mode gets a
// default-constructed shape.
KVUnitBlockShape SteerShapeOf(const KVEntityUnit& unit, int32_t stance) {
    const KVUnitMode* mode = unit.GetCurrentMode();
    return mode ? mode->blockShapes[stance == 1 ? 1 : 0] : KVUnitBlockShape();
}

// A null formation counts as having no positions and so throws for every index. Once this returns,
// the caller may dereference the formation and read the slot.
void SteerCheckIndex(int32_t index, const KVEntityFormation* formation) {
    const auto count = formation ? static_cast<int32_t>(formation->GetPositions().size()) : 0;
    if (index >= 0 && index < count) return;
    RV3_THROW(RV3Exception,
              FormatString("Formation index (%d) exceeds number of positions (%d).", static_cast<int>(index),
                           static_cast<int>(count)),
              "KVEntityUnitVectors");
}

// The slot's place in the formation's local frame: lateral x, forward y.
RV3Vector SteerSlotOf(const KVEntityFormation& formation, int32_t index) {
    const KVEntityFormation::FormationPos& slot = formation.GetPosition(static_cast<uint32_t>(index));
    return SteerPlus(slot.offset, slot.jitter);
}

}  // namespace

// Both vectors must have unit length, because their dot product is taken as a cosine. The clamp
// stops a rounding excess such as 1.0000001 from turning acos into NaN. The result is positive
// when b lies counter-clockwise of a: (1,0) to (0,1) gives +1.57, the reverse -1.57.
float SignedAngle(const RV3Vector& a, const RV3Vector& b) {
    const float angle = std::acos(std::clamp(SteerDot(a, b), -1.0f, 1.0f));
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

// With rate 2 and dt 0.1 the turn is at most 0.2 radians: a target 1.57 away is approached by 0.2,
// one 0.05 away is reached without overshoot. rate * dt must not be negative, or the clamp bounds
// would cross.
RV3Vector RotateTowards(const RV3Vector& direction, const RV3Vector& target, float rate, float dt) {
    const float limit = rate * dt;
    const float theta = std::clamp(SignedAngle(direction, target), -limit, limit);
    const float c = std::cos(theta), s = std::sin(theta);
    return RV3Vector(direction.x * c - direction.y * s, direction.x * s + direction.y * c);
}

void KVEntityUnit::UpdateFormationTargets() {
    RV3ProfileScope section("unitsteering", __LINE__);
    KVBrigade* const ownerRef = brigade.Get();
    if (!ownerRef) return;
    KVBrigade& owner = *ownerRef;
    // A hidden unit is parked on its brigade with zero distances and marked settled, so it has
    // nowhere left to go.
    if (SteerIsHidden(*this)) {
        targets.moveTarget = targets.formationSpot = owner.GetPosition();
        targets.moveTargetDirection = targets.formationSpotDirection = RV3Vector(0, 0);
        targets.moveTargetDistance = targets.formationSpotDistance = 0.0f;
        targets.facingTarget = RV3Vector(0, 1);
        blocking.settled = true;
        return;
    }
    // With a collision system the object there decides the place, so slots and formation indices
    // are not consulted. Such a unit must have an object registered under its own ID.
    if (KVCollisionSystem* system = owner.GetCollisionSystem()) {
        const KVCollisionObject* object = system->FindObject(static_cast<int32_t>(GetID()));
        if (!object)
            RV3_THROW(RV3Exception,
                      FormatString("Collision object missing for unit (%d) in brigade (%d)", static_cast<int>(GetID()),
                                   static_cast<int>(owner.GetID())),
                      "KVEntityUnitVectors");
        targets.moveTarget = targets.formationSpot = object->position;
        targets.moveTargetDirection = targets.formationSpotDirection = position.DirectionTo(object->position, &targets.moveTargetDistance);
        targets.formationSpotDistance = targets.moveTargetDistance;
        owner.GetDirection(targets.facingTarget);
        return;
    }

    // Both formations are checked before either slot is read: the target formation may have
    // fewer places than the one the brigade stands in.
    const KVEntityFormation* current = owner.GetFormation();
    SteerCheckIndex(targets.formationIndex, current);
    const bool ownerHidden = SteerIsHidden(owner);
    // A hidden brigade's target formation is neither checked nor read; its spot falls back to the
    // brigade position below.
    const KVEntityFormation* target = ownerHidden ? nullptr : owner.GetTargetFormation();
    if (!ownerHidden) SteerCheckIndex(targets.formationIndex, target);

    const RV3Vector slot = SteerSlotOf(*current, targets.formationIndex);
    // GetFormationOffset takes the forward part before the lateral one, hence slot.y ahead of
    // slot.x.
    targets.moveTarget = owner.GetFormationOffset(0, targets.formationIndex, slot.y, slot.x);

    // The path distance comes from the group's leader when there is one, so grouped brigades
    // switch to their final places by the same measure.
    KVBrigade* leading = owner.GetGroupLeader(0);
    if (!leading) leading = &owner;
    const float d = leading->GetRemainingPathDistance();
    const KVBrigadeType* type = owner.GetBrigadeType();
    const bool close = d < 3.0f && !(type && type->GetSubclass() == KVBrigadeType::Subclass::Caravan) &&
                       !owner.IsTargetMoving() && GetMoveStyle() != KVUnitMode::StyleShip;

    // This also overwrites the move target just computed from the slot.
    if (ownerHidden) {
        targets.formationSpot = targets.moveTarget = owner.GetPosition();
    } else {
        const RV3Vector spot = SteerSlotOf(*target, targets.formationIndex);
        // Near the end of the path the spot lies in the target formation's own frame. Otherwise it
        // stays in the current frame, moved ahead by the remaining distance but at most 3: with d
        // = 10 it is 3 ahead, with d = 2 for a caravan 2 ahead.
        targets.formationSpot = close ? owner.GetFormationOffset(1, targets.formationIndex, spot.y, spot.x)
                              : owner.GetFormationOffset(0, targets.formationIndex, spot.y + std::min(d, 3.0f), spot.x);
    }

    KVMobileObject::Think();

    // Measured only after KVMobileObject::Think(), so directions and distances belong to the
    // position as that call leaves it.
    targets.moveTargetDirection = position.DirectionTo(targets.moveTarget, &targets.moveTargetDistance);
    targets.formationSpotDirection = position.DirectionTo(targets.formationSpot, &targets.formationSpotDistance);

    const RV3Vector local = current->GetPosition(static_cast<uint32_t>(targets.formationIndex)).dir;
    const RV3Vector forward = owner.GetFormationDirection(0, targets.moveTarget);
    // A slot facing (0,1) looks straight along the formation, so forward serves as it is, without
    // rotation or normalising.
    if (local.x == 0.0f && local.y == 1.0f) {
        targets.facingTarget = forward;
    } else {
        // side is forward turned a quarter counter-clockwise. With forward (0,1) it is (-1,0), so
        // a slot direction of (1,0) faces (-1,0).
        const RV3Vector side(-forward.y, forward.x);
        targets.facingTarget = SteerPlus(SteerTimes(side, local.x), SteerTimes(forward, local.y));
        targets.facingTarget.Normalize();
    }
}

// Sums a push from each enemy within reach. The direction is normalised at the end, while the
// strength keeps the largest single push, at most 1.1, so a crowd does not add up. Opposite pushes
// can cancel to a zero direction and still leave a strength.
void KVEntityUnit::UpdateSeparation() {
    RV3ProfileScope section("unitsteering", __LINE__);
    pushes.separation = RV3Vector(0, 0);
    pushes.separationStrength = 0.0f;
    const KVBrigade* owner = brigade.Get();
    if (!owner || SteerIsHidden(*owner)) return;

    // A unit that cannot fight or is routing heeds only enemies behind it, see the angle test
    // below.
    const bool restricted = !SteerMayFight(*owner) || mode == KVUnitMode::Routing;
    const bool holding = SteerIsHolding(*this);
    const int32_t faction = owner->GetFactionIndex();
    const bool ownMelee = SteerFightsInMelee(*owner);

    KVUnitCellSpiral spiral(cellLink.patch, cellLink.index, KVWorldPatch::kUnitCellsPerSide);
    constexpr uint32_t kSide = 7;  // three cells round the unit's own
    // Only enemies push. In a packed army most units around are friends: they are passed by their
    // brigade alone, the last friendly brigade met remembered, before anything of the unit is read.
    const KVBrigade* friendly = owner;
    spiral.ForEachUnit(kSide, [&](KVEntityUnit* other) {
        const KVBrigade* theirs = other->brigade.Get();
        if (!theirs || theirs == friendly) return false;
        if (theirs->GetFactionIndex() == faction) {
            friendly = theirs;
            return false;
        }
        if (other == this) return false;
        // Units riding on this one overlap it by design and must not push it.
        if (const KVEntityUnit* parent = other->parentUnit.Get(); parent == this) return false;
        if (SteerIsHidden(*other)) return false;
        const int32_t type = SteerActionType(*other);
        if (type == KVUnitAction::Dead || type == KVUnitAction::SurrenderIdle) return false;
        const Captive state = theirs->GetCaptiveState();
        if (state == Captive::Surrendered || state == Captive::Slave) return false;
        if (theirs->GetBrigadeType() && theirs->GetBrigadeType()->GetSubclass() == KVBrigadeType::Subclass::Sheep)
            return false;
        // At least one of the two brigades has to fight in melee, otherwise they may pass close by
        // each other.
        if (!ownMelee && !SteerFightsInMelee(*theirs)) return false;

        // Both units are measured in the same stance: one holding unit is enough to put both in
        // their normal shapes.
        const int32_t stance = !holding && !SteerIsHolding(*other) ? 1 : 0;
        RV3Vector mine, at;
        GetShapeCentre(mine, stance, position, direction);
        other->GetShapeCentre(at, stance, other->position, other->direction);
        float           dist = 0.0f;
        const RV3Vector toE = mine.DirectionTo(at, &dist);
        const KVUnitBlockShape a = SteerShapeOf(*this, stance), b = SteerShapeOf(*other, stance);
        // Each shape counts as half its length plus its radius. Two units of length 1 and radius
        // 0.5 have a reach of 2, and with f = 1.5 the push is considered up to a distance of 3.
        const float reach = 0.5f * a.length + a.radius + 0.5f * b.length + b.radius;
        const float f = 1.5f + 0.5f * LogisticCurve(18.0f, 9.0f, other->GetCurrentSpeed());

        // -0.707 is the cosine of 135 degrees, so only enemies within 45 degrees of straight
        // behind pass.
        if (restricted && SteerDot(direction, toE) > -0.707f) return false;
        if (dist > f * reach) return false;
        // Coinciding centres give no direction to push along. Only the unit with the lower ID is
        // sent along x, so the two part instead of moving the same way.
        if (dist <= 0.0f) {
            if (GetID() < other->GetID()) pushes.separation = SteerPlus(pushes.separation, RV3Vector(1, 0));
            return false;
        }
        const float gap = dist - reach;
        // Overlapping shapes push with full weight; beyond contact the weight follows the curve
        // over a gap of 0.2 * f.
        const float w = gap < 0.0f ? 1.0f : LogisticCurve(0.0f, 0.2f * f, gap);
        pushes.separation = SteerPlus(pushes.separation, SteerTimes(toE, -w * 1.1f));
        pushes.separationStrength = std::max(pushes.separationStrength, w * 1.1f);
        return false;
    });
    if (!SteerIsZero(pushes.separation)) pushes.separation.Normalize();
}

void KVEntityUnit::UpdateRegionAvoidance() {
    RV3ProfileScope section("unitsteering", __LINE__);
    pushes.regionAvoidance = RV3Vector(0, 0);
    pushes.regionAvoidanceStrength = 0.0f;
    const KVBrigade* owner = brigade.Get();
    if (!pathRegion || !owner || SteerIsHidden(*owner)) return;

    const float    r = SteerShapeOf(*this, 0).radius;
    const uint32_t passable = IsWaterUnit() ? KVPathRegion::kWater : KVPathRegion::kLand;
    // A region is closed to the unit if it lacks the unit's own kind of surface, and a city is
    // closed to every unit.
    auto forbidden = [passable](const KVPathRegion& region) {
        return (region.GetFlags() & passable) == 0 || (region.GetFlags() & KVPathRegion::kCity) != 0;
    };

    // Inside a closed region the unit is driven out from the centre; exactly on the centre, x is
    // the arbitrary way out.
    if (forbidden(*pathRegion)) {
        const RV3Vector away = pathRegion->GetCentre().DirectionTo(position);
        pushes.regionAvoidance = SteerPlus(pushes.regionAvoidance, SteerIsZero(away) ? RV3Vector(1, 0) : away);
    }
    const uint32_t count = pathRegion->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const KVPathRegionEdge* edge = pathRegion->GetEdge(i);
        // An edge with no neighbour counts as a barrier, just like one leading to a closed region.
        if (edge->neighbour && !forbidden(*edge->neighbour)) continue;
        const RV3Vector& start = pathRegion->GetPoint(i);
        // On the last pass i + 1 equals the count, so GetPoint has to accept that index as the end
        // of the last edge.
        const RV3Vector& end = pathRegion->GetPoint(i + 1);
        const RV3Vector  along = SteerMinus(end, start);
        const float      lengthSquared = SteerDot(along, along);
        // s is where the unit projects onto the edge, held between its ends. For an edge from
        // (0,0) to (4,0) and a unit at (1,2), s is 4 / 16 = 0.25 and the nearest point (1,0). An
        // edge of no length uses its start, avoiding a division by zero.
        const float      s = lengthSquared > 0.0f ? std::clamp(SteerDot(SteerMinus(position, start), along) / lengthSquared, 0.0f, 1.0f)
                                                  : 0.0f;
        const RV3Vector q = SteerPlus(start, SteerTimes(along, s));
        float           t = 0.0f;
        RV3Vector       a = q.DirectionTo(position, &t);
        // Exactly on the edge there is no direction away from it, so the edge's left-hand normal
        // is used; that points inward when the points run counter-clockwise.
        if (t == 0.0f) {
            const RV3Vector unitAlong = start.DirectionTo(end);
            pushes.regionAvoidance = SteerPlus(pushes.regionAvoidance, RV3Vector(-unitAlong.y, unitAlong.x));
        } else if (t < 1.5f * r) {
            const float w = LogisticCurve(0.5f * r, 1.5f * r, t);
            // From outside the region, the direction away from the edge would drive the unit
            // further out, so it is reversed to lead back in.
            if (SteerDot(SteerMinus(pathRegion->GetCentre(), q), a) < 0.0f && !pathRegion->Contains(position)) a = SteerTimes(a, -1.0f);
            pushes.regionAvoidance = SteerPlus(pushes.regionAvoidance, SteerTimes(a, w));
        }
    }
    // The strength is the length of the summed pushes and must be taken before normalising. Unlike
    // separation, several close edges add up here.
    pushes.regionAvoidanceStrength = std::sqrt(SteerDot(pushes.regionAvoidance, pushes.regionAvoidance));
    if (pushes.regionAvoidanceStrength != 0.0f) pushes.regionAvoidance.Normalize();
}
