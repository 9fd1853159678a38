/*
 * Places a towed unit behind the one that pulls it and leaves wave marks along a unit's way. The
 * towed unit's place is worked out afresh from the hitch point and its last position, so the swing
 * carries over from call to call through that position alone. The trail keeps the last mark in
 * trailPoint and adds a wave only after enough distance.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVEntityWaveParticles.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "platform/CrtRand.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Beyond this trailing angle the towed unit is left on the line it was found on.
constexpr float kStraightEnough = 3.106686f;
constexpr uint32_t kMoverShip = 0x01;
constexpr uint32_t kMoverLand = 0x02;
// A wake mark is left once the unit is 0.15 from the last one (compared squared).
constexpr float kTrailSpacingSquared = 0.0225f;

float HitchDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

void KVEntityUnit::PlaceHingedUnit(LinkedUnitEntry& linked, bool straight) {
    if (!linked.link || !linked.link->hinge) return;
    KVEntityUnit* towed = linked.unit.Get();
    if (!towed) return;
    const RV3Vector d = direction;
    const RV3Vector n(-d.y, d.x);
    const auto&     parentOffset = linked.link->parentOffset;
    const auto&     childOffset = linked.link->childOffset;
    const RV3Vector hitch(position.x + parentOffset[0] * n.x + parentOffset[1] * d.x,
                          position.y + parentOffset[0] * n.y + parentOffset[1] * d.y);
    RV3Vector b = hitch.DirectionTo(towed->position);
    // Rounding can carry the product just past 1, where acos has no value, hence the clamp. The
    // floor of a right angle keeps the towed unit from standing ahead of the hitch.
    float     angle = std::max(std::acos(std::clamp(HitchDot(b, d), -1.0f, 1.0f)), kPi / 2.0f);
    if (straight) {
        b = RV3Vector(-d.x, -d.y);
    } else {
        // The frame's game time is 0 while the game is paused: the towed unit then keeps its angle.
        const KVWorldContext* world = GetWorld();
        const float           frameMs = world ? world->Clock().GetFrameTime().gameMs : 0.0f;
        // The angle opens towards a straight line with speed and time: 100 ms at speed 5 add 0.05
        // pi, or 9 degrees. A standing unit does not swing its load.
        angle = std::min(angle + frameMs / 1000.0f * GetCurrentSpeed() / 10.0f * kPi, kPi);
        if (angle < kStraightEnough) {
            // The side it already trails on is kept, so the load does not jump across the line of
            // travel.
            const float side = HitchDot(b, n) > 0.0f ? 1.0f : -1.0f;
            b = RV3Vector(std::cos(angle) * d.x + side * std::sin(angle) * n.x,
                          std::cos(angle) * d.y + side * std::sin(angle) * n.y);
            b.Normalize();
        }
    }
    // With b as (0, -1) and a child offset of (0, 1), the place is one unit below the hitch.
    RV3Vector place(hitch.x + childOffset[0] * b.y + childOffset[1] * b.x,
                    hitch.y - childOffset[0] * b.x + childOffset[1] * b.y);
    if (const KVNavigationHost* host = GetNavigation();
        host && host->IsPointBlocked(place, towed->pathRegion, IsWaterUnit() ? kMoverShip : kMoverLand))
        place = position;
    // The fields are written directly, so the change mark, region and cell must be brought up to
    // date here, after the position.
    towed->position = place;
    towed->direction = RV3Vector(-b.x, -b.y);
    towed->height = height;
    towed->positionChanged = true;
    towed->UpdateRegion();
    towed->UpdateCell();
}

void KVEntityUnit::LeaveTrail() {
    const bool      water = IsWaterUnit();
    // The mark lies 1 ahead of a water unit's position and just behind that of a land unit.
    const float     reach = water ? 1.0f : -0.05f;
    const RV3Vector mark(position.x + reach * direction.x, position.y + reach * direction.y);
    const RV3Vector apart(mark.x - trailPoint.x, mark.y - trailPoint.y);
    if (HitchDot(apart, apart) < kTrailSpacingSquared) return;
    // The mark is stored before the wave type is looked up, so the spacing runs on even when there
    // is no wave to add.
    trailPoint = mark;
    using namespace KVSession;
    auto* waves = dynamic_cast<KVEntityWaveParticlesType*>(
        KVTuning::Of(GetWorld()).particleTypes[water ? kParticlesShipMovementWaves : kParticlesMovementWaves]);
    if (!waves) return;
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    // The wave drifts along the unit's facing; the size rides in the velocity's speed factor.
    const float point[2] = {mark.y, mark.x};
    // The middle value runs from 0.005 to just under 0.025; an r of 0.5 gives 0.015. Both arrays
    // carry y before x.
    const float velocity[3] = {direction.y, 0.005f + 0.02f * r, direction.x};
    waves->AddWave(point, velocity);
}
