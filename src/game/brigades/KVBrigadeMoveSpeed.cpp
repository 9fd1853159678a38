/*
 * Works out how fast a brigade moves at the moment. GetMoveSpeed takes a walking or running base
 * speed and passes it through the steps of MoveSpeed, each of which reshapes the result of the one
 * before, so their order matters. A group's dummy head leaves early with a speed that depends on
 * its followers, while other brigades may speed up to reach their place and then slow down for
 * their own units. GetUnitsInPlace supplies the average gap for that last step.
 */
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

// The pieces of the speed, in the order they shape it.
struct KVBrigade::MoveSpeed {
    static float Base(const KVBrigade& b, int32_t style, bool sprinting, bool fleeing, const RV3Vector& pos,
                      const RV3Vector& goal);
    // A ship is slowed by its load and, unless it catches up with its group, brakes to stop at
    // the end of its way.
    static float Ship(const KVBrigade& b, float v, bool catchingUp, const KVBrigade* leader, const RV3Vector& pos,
                      const RV3Vector& goal);
    // The head of a group waits for the followers still on their way to their places.
    static float GroupHead(const KVBrigade& b, float v, bool sprinting);
    static float CatchUp(float v, bool ship, const KVBrigade& leader, const RV3Vector& pos, const RV3Vector& goal,
                         const RV3Vector& facing);
    // Units out of their places slow the brigade until they have closed up.
    static float WaitForUnits(const KVBrigade& b, float v, bool ship, bool sprinting, bool fleeing);
};

// Fleeing overrides style and sprint. Cavalry runs even without sprinting and gains a quarter when
// it does.
float KVBrigade::MoveSpeed::Base(const KVBrigade& b, int32_t style, bool sprinting, bool fleeing, const RV3Vector& pos,
                                 const RV3Vector& goal) {
    if (fleeing) return b.m_runSpeed;
    if (style == KVBrigadeType::kMoveStyleCavalry) return sprinting ? b.m_runSpeed * 1.25f : b.m_runSpeed;
    // A standing brigade within about 0.32 of its goal (the root of 0.1) gets walking speed even
    // when sprinting.
    const bool moving = b.GetCurrentSpeed() > 0.0f || pos.DistanceSquared(goal) > 0.1f;
    return moving && sprinting ? b.m_runSpeed : b.m_walkSpeed;
}

float KVBrigade::MoveSpeed::Ship(const KVBrigade& b, float v, bool catchingUp, const KVBrigade* leader,
                                 const RV3Vector& pos, const RV3Vector& goal) {
    const float aboard = static_cast<float>(b.CountContainedUnits(true));
    // With 30 units aboard the factor is 0.75; the inner minimum keeps loads above 60 from pushing
    // it below one half.
    v *= 0.5f + 0.5f * (1.0f - std::min(aboard / kShipFullLoad, 1.0f));
    if (catchingUp) return v;
    const float            stopping = v * v / (2.0f * kShipDeceleration);
    const KVEntityCommand* pending = b.GetPendingCommand();
    // Without a pending command the ship isn't chasing, even if its leader attacks. A chasing ship
    // isn't braked for the end of its path, and without a path it isn't braked at all.
    const bool chasing = pending && ((leader && leader->HasAttackCommand()) || pending->IsTargetMoving());
    const RV3PathSegment* path = b.GetPath();
    const float           travelled = b.GetPathPosition();
    if (path && chasing) {
        v = std::max(kMinBrakedSpeed, path->MaxSpeedAhead(travelled, travelled + stopping, v,
                                                          4.0f * std::numbers::pi_v<float>, -kShipDeceleration));
    } else if (path) {
        const float toEnd = b.GetPathLength();
        // Braking starts once the way left is down to three quarters of the stopping distance. At
        // speed 10 that distance is 2, so with 1.5 left the speed drops to sqrt(50 * 1.5), about
        // 8.7. The lower bound keeps the ship creeping on instead of stalling short of the end.
        if (travelled + 0.75f * stopping >= toEnd)
            v = std::max(kMinBrakedSpeed,
                         std::min(v, std::sqrt(2.0f * kShipDeceleration * std::max(0.0f, toEnd - travelled))));
    } else if (!chasing) {
        const float d = pos.Distance(goal);
        if (d > 0.0f) v = std::max(kMinBrakedSpeed, std::min(v, std::sqrt(2.0f * kShipDeceleration * d)));
    }
    return v;
}

// Followers form a ring that may lead back to the head, which ends the walk; the step count guards
// against a ring that doesn't.
float KVBrigade::MoveSpeed::GroupHead(const KVBrigade& b, float v, bool sprinting) {
    float gaps = 0.0f;
    int   outOfPlace = 0;
    bool  worn = false, wornArrived = false;
    int   walked = 0;
    for (const KVBrigade* f = b.GetFollower(0); f && f != &b && walked < kMaxFollowersWaitedFor;
         f = f->GetFollower(0), ++walked) {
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
    // One worn follower that has arrived lifts the wait altogether, even with others still out of
    // place. Otherwise a single worn one halts the group.
    if (outOfPlace == 0 || wornArrived) return std::max(0.0f, v);
    if (worn) return 0.0f;
    // An average gap of 2 halves the speed on the march (k = 2), and a gap above 4 stops the head.
    // Sprinting doubles these gaps to 4 and 8.
    const float k = 1.0f + gaps / static_cast<float>(outOfPlace) / (sprinting ? 4.0f : 2.0f);
    return k > 3.0f ? 0.0f : std::max(0.0f, v / k);
}

float KVBrigade::MoveSpeed::CatchUp(float v, bool ship, const KVBrigade& leader, const RV3Vector& pos,
                                    const RV3Vector& goal, const RV3Vector& facing) {
    const float L = leader.GetCurrentSpeed();
    const RV3Vector toSlot(goal.x - pos.x, goal.y - pos.y);
    // Speed changes only if the place lies ahead and the leader is slower than the catch-up limit;
    // a brigade that has overshot keeps its speed.
    if (toSlot.x * facing.x + toSlot.y * facing.y > 0.0f && L < kCatchUpFactor * v) {
        const float d = pos.Distance(goal);
        // The speed blends from the leader's up to the limit as the distance grows. With v = 4 and
        // L = 2 the limit is 5: on land a distance of 0.25 gives 3.5 and 0.5 or more gives 5,
        // while a ship at distance 2 gets 3.
        v = ship ? L + std::min(0.25f * d * L, kCatchUpFactor * v - L)
                 : L + (kCatchUpFactor * v - L) * std::min(2.0f * d, 1.0f);
    }
    return v;
}

float KVBrigade::MoveSpeed::WaitForUnits(const KVBrigade& b, float v, bool ship, bool sprinting, bool fleeing) {
    float gap = 0.0f;
    b.GetUnitsInPlace(&gap);
    if (gap <= 0.1f) return v;
    // Ships slow down in proportion and stop at a gap of 2: a gap of 1.05 gives half speed.
    if (ship) return v * std::min(std::max(2.0f - gap, 0.0f) / 1.9f, 1.0f);
    // A lone unit has no formation spacing to measure by, so fixed numbers serve: a gap of 1.3
    // quarters the speed.
    if (b.m_unitCount == 1) return v / (1.0f + 3.0f * std::max(gap - 0.3f, 0.0f));
    const KVEntityFormation* formation = b.GetFormation();
    float s = std::min(formation->GetColSpace(), formation->GetRowSpace()) * (sprinting || fleeing ? 2.0f : 1.0f);
    // Gaps up to one spacing cost nothing, and the slowdown never exceeds a divisor of 1.2. The
    // test on s also prevents a division by zero.
    if (s > 0.0f) v /= 1.0f + std::min(std::max(gap - s, 0.0f) / s, 0.2f);
    return v;
}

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

    float v = MoveSpeed::Base(*this, style, sprinting, fleeing, pos, goal);
    const KVBrigade* leader = GetGroupLeader(0);
    const bool grouped = IsGrouped(0);
    // The leader must be moving, since CatchUp builds on its speed; behind a standing leader the
    // brigade keeps its own pace.
    const bool catchingUp = grouped && !m_dummy && m_group.outOfPlace && leader && leader->GetCurrentSpeed() > 0.0f;
    if (ship) v = MoveSpeed::Ship(*this, v, catchingUp, leader, pos, goal);
    // Returns before the steps below, so a dummy is neither sped up nor slowed for units of its
    // own.
    if (m_dummy) return MoveSpeed::GroupHead(*this, v, sprinting);

    if (catchingUp) v = MoveSpeed::CatchUp(v, ship, *leader, pos, goal, facing);
    if (!sprinting && !fleeing && (m_combat.brigadeHitTimer < kWornUnits || m_combat.otherHitTimer < kWornUnits))
        v *= 0.5f;
    return std::max(0.0f, MoveSpeed::WaitForUnits(*this, v, ship, sprinting, fleeing));
}

// An attacker that has engaged an enemy stays put whatever the distance.
bool KVBrigade::NeedsToMove(float distance) const {
    const KVEntityCommand* pending = GetPendingCommand();
    if (pending && pending->GetCommandKind() == KVEntityCommandType::kAttack &&
        pending->HasVariable(KVEntityCommandType::kEngagedEnemy))
        return false;
    return distance > 0.3f;
}

// Returns the share of units in place. Without cached or live units it reports 1 and a gap of 0,
// so WaitForUnits doesn't slow the brigade.
float KVBrigade::GetUnitsInPlace(float* averageGap) const {
    if (averageGap) *averageGap = 0.0f;
    if (!AreUnitsCached()) return 1.0f;
    uint32_t units = 0, inPlace = 0;
    float    remaining = 0.0f;
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        ++units;
        // Settled units add no distance but still count in the average: of 10 units, two that are
        // 5 away give a gap of 1.
        if (unit->blocking.settled) ++inPlace;
        else remaining += unit->targets.moveTargetDistance;
    }
    if (units == 0) return 1.0f;
    if (averageGap) *averageGap = remaining / static_cast<float>(units);
    return static_cast<float>(inPlace) / static_cast<float>(units);
}
