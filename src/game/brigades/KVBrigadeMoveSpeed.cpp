#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

// A ship stops from full speed at this deceleration; its stopping distance is v² / (2 x 25).
constexpr float kShipDeceleration = 25.0f;
constexpr float kMinBrakedSpeed   = 0.1f;
// A ship moves at half speed with this many units aboard, and in between in proportion.
constexpr float kShipFullLoad = 60.0f;
// Followers may run this much faster than their leader to take their places.
constexpr float kCatchUpFactor = 1.25f;
// Units whose condition values 2 or 3 fall below these are worn out (a dummy waits for worn
// followers only below the first).
constexpr float kWornFollower = 0.05f;
constexpr float kWornUnits    = 0.2f;
constexpr int   kMaxFollowersWaitedFor = 100000;

}  // namespace

float KVBrigade::GetMoveSpeed() const {
    if ((GetFlags() & kFlagUnitsCharging) != 0 || GetContainer().IsValid()) return 0.0f;

    const int32_t style = m_brigadeType ? m_brigadeType->GetMoveStyle() : 0;
    const bool    ship = style == kStyleShip;
    const bool    sprinting = IsSprinting();
    const bool    fleeing = IsRoutingOrSurrendered();
    RV3Vector     pos, goal, facing;
    GetPosition2D(pos);
    GetMoveTarget(goal);
    GetDirection(facing);

    float v = m_walkSpeed;
    if (fleeing) {
        v = m_runSpeed;
    } else if (style == KVBrigadeType::kMoveStyleCavalry) {
        v = sprinting ? m_runSpeed * 1.25f : m_runSpeed;
    } else {
        const bool moving = GetCurrentSpeed() > 0.0f || pos.DistanceSquared(goal) > 0.1f;
        if (moving && sprinting) v = m_runSpeed;
    }

    const KVBrigade* leader = GetGroupLeader(0);
    const bool grouped = IsGrouped(0);
    const bool catchingUp = grouped && !m_dummy && m_group.outOfPlace && leader && leader->GetCurrentSpeed() > 0.0f;

    if (ship) {
        const float aboard = static_cast<float>(CountContainedUnits(true));
        v *= 0.5f + 0.5f * (1.0f - std::min(aboard / kShipFullLoad, 1.0f));
        if (!catchingUp) {
            const float            stopping = v * v / (2.0f * kShipDeceleration);
            const KVEntityCommand* pending = GetPendingCommand();
            const bool chasing = pending && ((leader && leader->HasAttackCommand()) || pending->IsTargetMoving());
            const RV3PathSegment* path = GetPath();
            const float           travelled = GetPathPosition();
            if (path && chasing) {
                v = std::max(kMinBrakedSpeed, path->MaxSpeedAhead(travelled, travelled + stopping, v,
                                                                  4.0f * std::numbers::pi_v<float>, -kShipDeceleration));
            } else if (path) {
                const float toEnd = GetPathLength();
                if (travelled + 0.75f * stopping >= toEnd)
                    v = std::max(kMinBrakedSpeed,
                                 std::min(v, std::sqrt(2.0f * kShipDeceleration * std::max(0.0f, toEnd - travelled))));
            } else if (!chasing) {
                const float d = pos.Distance(goal);
                if (d > 0.0f) v = std::max(kMinBrakedSpeed, std::min(v, std::sqrt(2.0f * kShipDeceleration * d)));
            }
        }
    }

    if (m_dummy) {
        // The head of a group waits for the followers still on their way to their places.
        float gaps = 0.0f;
        int   outOfPlace = 0;
        bool  worn = false, wornArrived = false;
        int   walked = 0;
        for (const KVBrigade* f = GetFollower(0); f && f != this && walked < kMaxFollowersWaitedFor; f = f->GetFollower(0), ++walked) {
            if (!f->m_group.outOfPlace) continue;
            RV3Vector at, slot;
            f->GetPosition2D(at);
            f->GetMoveTarget(slot);
            gaps += std::max(0.0f, at.Distance(slot) - 0.1f);
            ++outOfPlace;
            const bool fWorn = f->m_combat.brigadeHitTimer < kWornFollower || f->m_combat.otherHitTimer < kWornFollower;
            worn = worn || fWorn;
            wornArrived = wornArrived || (fWorn && f->m_group.arrived);
        }
        if (outOfPlace == 0 || wornArrived) return std::max(0.0f, v);
        if (worn) return 0.0f;
        const float k = 1.0f + gaps / static_cast<float>(outOfPlace) / (sprinting ? 4.0f : 2.0f);
        return k > 3.0f ? 0.0f : std::max(0.0f, v / k);
    }

    if (catchingUp) {
        const float L = leader->GetCurrentSpeed();
        const RV3Vector toSlot(goal.x - pos.x, goal.y - pos.y);
        if (toSlot.x * facing.x + toSlot.y * facing.y > 0.0f && L < kCatchUpFactor * v) {
            const float d = pos.Distance(goal);
            v = ship ? L + std::min(0.25f * d * L, kCatchUpFactor * v - L)
                     : L + (kCatchUpFactor * v - L) * std::min(2.0f * d, 1.0f);
        }
    }
    if (!sprinting && !fleeing && (m_combat.brigadeHitTimer < kWornUnits || m_combat.otherHitTimer < kWornUnits))
        v *= 0.5f;

    float gap = 0.0f;
    GetUnitsInPlace(&gap);
    if (gap > 0.1f) {
        if (ship) {
            v *= std::min(std::max(2.0f - gap, 0.0f) / 1.9f, 1.0f);
        } else if (m_unitCount == 1) {
            v /= 1.0f + 3.0f * std::max(gap - 0.3f, 0.0f);
        } else {
            const KVEntityFormation* formation = GetFormation();
            float s = std::min(formation->GetColSpace(), formation->GetRowSpace()) * (sprinting || fleeing ? 2.0f : 1.0f);
            if (s > 0.0f) v /= 1.0f + std::min(std::max(gap - s, 0.0f) / s, 0.2f);
        }
    }
    return std::max(0.0f, v);
}

bool KVBrigade::NeedsToMove(float distance) const {
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandKind() == KVEntityCommandType::kAttack &&
        pending->HasVariable(KVEntityCommandType::kEngagedEnemy))
        return false;
    return distance > 0.3f;
}

float KVBrigade::GetUnitsInPlace(float* averageGap) const {
    if (averageGap) *averageGap = 0.0f;
    if (!AreUnitsCached()) return 1.0f;
    uint32_t units = 0, inPlace = 0;
    float    remaining = 0.0f;
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        ++units;
        if (unit->blocking.settled) ++inPlace;
        else remaining += unit->targets.moveTargetDistance;
    }
    if (units == 0) return 1.0f;
    if (averageGap) *averageGap = remaining / static_cast<float>(units);
    return static_cast<float>(inPlace) / static_cast<float>(units);
}
