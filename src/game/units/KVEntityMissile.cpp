/*
 * Carries a missile from launch to its end. Launch or LaunchAtAngle fills in position, velocity
 * and impact kind; Think then hands each step to Fly, which integrates the arc, refreshes the
 * cached patch and region, and ends the flight. An aimed missile ends by time in Arrive, a free
 * one by touching a unit or the ground in TestGround. The heading used for the tip test and the
 * particles comes from UpdateDrawMatrix, so that has to run between flight steps. Missiles that
 * stick or make a siege impact rest for a while before they finish.
 */
#include "game/units/KVEntityMissile.h"

#include <cmath>
#include <numbers>

#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntitySplinterParticles.h"
#include "game/world/KVEntityStoneImpactParticles.h"
#include "game/world/KVPatchCellRef.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldPatch.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/sound/RV3SoundHandle3D.h"

namespace {

// Sound event 24, "battleactions", carries every impact sound; it is due this long after now.
constexpr int32_t kImpactSoundEvent = 24;
constexpr double kImpactSoundDelayMs = 100.0;
constexpr float kHeadingLength = 0.075f;
constexpr float kRestDays = 0.5f;
constexpr int kStoneChips = 30;

float MissileLength(const KVEntityMissile::Vector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

KVEntityMissile::Vector MissileNormalised(const KVEntityMissile::Vector& v) {
    const float length = MissileLength(v);
    if (length <= 0.0f) return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

KVEntityMissile::Vector MissileCross(const KVEntityMissile::Vector& a, const KVEntityMissile::Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A vector of the map's order in the drawing order (map y, height, map x).
void MissileDrawOrder(const KVEntityMissile::Vector& v, float out[3], float scale = 1.0f) {
    // The axes are rotated, not mirrored: (1, 2, 3) becomes (2, 3, 1), so handedness is kept for a
    // positive scale.
    out[0] = v[1] * scale;
    out[1] = v[2] * scale;
    out[2] = v[0] * scale;
}

RV3EntityBaseType* FindParticleType(RV3App* app, const char* className, const char* typeName, uint32_t classId) {
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    return entities ? entities->FindEntityType(className, typeName, classId) : nullptr;
}

}  // namespace

KVEntityMissile::KVEntityMissile(RV3App* app, KVEntityMissileType* type) : KVWorldObject(app), RV3EntityBase(type) {
    if (type) type->ResolveMesh();
}

KVEntityMissile::~KVEntityMissile() = default;

KVEntityMissileType* KVEntityMissile::GetMissileType() const { return static_cast<KVEntityMissileType*>(m_type); }

RV3PtrListIterTypes::tracked_iterator<KVWorldObject> KVEntityMissile::GetTracked() {
    return RV3PtrListIterTypes::tracked_iterator<KVWorldObject>(missileListLink);
}

int KVEntityMissile::PositionSound(RV3SoundHandle3D& sound) {
    sound.SetPosition(GetPosition3D(0, 0));
    return 1;
}

// Solves the flight parabola for the tangent of the elevation. With v = 50, d = 10 and h = 0 the
// root is about 2165 and g * d is 1250, which gives tangents 3.73 and 0.27, or 75 and 15 degrees;
// 15 is returned. d must be above zero, which Launch checks first.
float KVEntityMissile::SolveLaunchAngle(float d, float h, float v) {
    const float v2 = v * v;
    const float disc = v2 * v2 - kGravity * (kGravity * d * d + 2.0f * h * v2);
    // A negative discriminant means the speed is too low for any angle; on level ground that is d
    // beyond v2 / g, or 20 units at speed 50.
    if (disc < 0.0f) return std::numbers::pi_v<float>;
    const float root = std::sqrt(disc);
    const float high = std::atan((v2 + root) / (kGravity * d));
    const float low = std::atan((v2 - root) / (kGravity * d));
    return std::min(high, low);
}

bool KVEntityMissile::Launch(const Vector& from, KVPathRegion* region, const Vector& to, float speed, int32_t kind) {
    pathRegion = region;
    impactKind = kind;
    const float dx = to[0] - from[0], dy = to[1] - from[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0f)) return false;
    const float theta = SolveLaunchAngle(d, to[2] - from[2], speed);
    // Pi, the sign for out of reach, fails this test, and so does a vertical shot, whose flight
    // time would be unbounded.
    if (!(theta < 1.5707964f)) return false;
    const float horizontal = speed * std::cos(theta);
    // The horizontal speed stays constant in flight, so distance over it is the arrival time: 10
    // units at speed 50 and 15 degrees take 10 / 48.3, about 0.207 days.
    flightTime = d / horizontal;
    velocity = {dx / d * horizontal, dy / d * horizontal, speed * std::sin(theta)};
    position = from;
    targetPoint = to;
    return true;
}

bool KVEntityMissile::LaunchAtAngle(const Vector& from, KVPathRegion* region, const RV3Vector& direction,
                                    float angleDegrees, float speed) {
    const float theta = angleDegrees / 180.0f * std::numbers::pi_v<float>;
    position = from;
    pathRegion = region;
    const Vector aim = MissileNormalised({direction.x, direction.y, std::sin(theta)});
    velocity = {aim[0] * speed, aim[1] * speed, aim[2] * speed};
    const float range = speed * std::cos(theta) * (2.0f * speed * std::sin(theta) / kGravity);
    targetPoint = {from[0] + range * direction.x, from[1] + range * direction.y, from[2]};
    // Free flight makes Fly look for units and ground on the way down, so the flight time is not
    // consulted and stays zero.
    impactKind = kFreeFlight;
    flightTime = 0.0f;
    return true;
}

// Walks the ring from its head until it comes back round or a link is null; an empty cell gives
// null at once.
KVEntityUnit* KVEntityMissile::HitTestCell(KVEntityUnit* head) const {
    KVEntityUnit* unit = head;
    while (unit) {
        const auto isDying = [](const KVUnitAction* action) {
            return action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead);
        };
        // Checking the next action too spares a unit that is about to start dying. The missile
        // must also be lower than 0.375 above the unit's height.
        if (!isDying(unit->currentAction) && !isDying(unit->nextAction) && position[2] < unit->height + 0.375f) {
            // The target is a circle of radius 0.225 centred 0.1 ahead of the unit along its
            // facing. An offset of (0.2, 0.1) gives 0.05 and hits; (0.2, 0.11) gives 0.0521 and
            // misses.
            const float dx = position[0] - (unit->position.x + 0.1f * unit->direction.x);
            const float dy = position[1] - (unit->position.y + 0.1f * unit->direction.y);
            if (dx * dx + dy * dy < 0.050624996f) return unit;
        }
        unit = unit->cellLink.next;
        if (unit == head) break;
    }
    return nullptr;
}

void KVEntityMissile::UpdateDrawMatrix() {
    if (!moved) return;
    heading = MissileNormalised(velocity);
    drawSide = MissileNormalised(MissileCross(heading, {0.0f, 1.0f, 0.0f}));
    drawUp = MissileNormalised(MissileCross(heading, drawSide));
    for (Vector* axis : {&heading, &drawSide, &drawUp})
        for (float& c : *axis) c *= kHeadingLength;
    const Vector* rows[3] = {&drawUp, &heading, &drawSide};
    for (int row = 0; row < 3; ++row) {
        MissileDrawOrder(*rows[row], &drawMatrix[static_cast<size_t>(row) * 4]);
        drawMatrix[static_cast<size_t>(row) * 4 + 3] = 0.0f;
    }
    MissileDrawOrder(position, &drawMatrix[12]);
    drawMatrix[15] = 1.0f;
    moved = false;
}

void KVEntityMissile::Think(float dt) {
    if (state == kFlying) {
        Fly(dt);
        return;
    }
    if (state == kStuck || state == kStruck) {
        restTime += dt;
        if (restTime > kRestDays) state = kFinished;
    }
}

void KVEntityMissile::Fly(float dt) {
    age += dt;
    if (velocity[0] == 0.0f && velocity[1] == 0.0f && velocity[2] == 0.0f) return;
    position[0] += velocity[0] * dt;
    position[1] += velocity[1] * dt;
    // The height uses the velocity from before the step, which with the half g dt squared term is
    // exact for constant gravity whatever dt is; so the velocity must be updated afterwards. With
    // 12.94 upwards and dt 0.01 the missile rises 0.1294 - 0.00625 = 0.1232 and slows by 1.25.
    position[2] += velocity[2] * dt - 0.5f * kGravity * dt * dt;
    velocity[2] -= kGravity * dt;
    moved = true;
    // This has to come before FindRegion, which reads worldPatch without a check.
    if (!FindPatch()) return;
    const KVWorldContext* world = GetWorld();
    const float ground = world->Ground().GetTerrainHeight(position[0], position[1]);
    FindRegion();
    if (impactKind != kFreeFlight) {
        if (age > flightTime) Arrive();
        return;
    }
    // A free missile is tested while it falls within 0.4 of the ground, just above the 0.375 that
    // HitTestCell allows over a unit's height.
    if (velocity[2] < 0.0f && ground + 0.4f > position[2]) TestGround(ground);
}

// A missile off the patches has nothing to land on or strike: it ends where it is, so that a stray
// one can neither stop the frame nor fly on for ever.
bool KVEntityMissile::FindPatch() {
    const KVWorldContext* world = GetWorld();
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    if (world) world->Ground().GetPatchCell(position[0], position[1], column, row, cell, KVWorldPatch::kUnitCellsPerSide);
    if (!worldPatch || worldPatch->gridX != column || worldPatch->gridZ != row)
        worldPatch = world ? world->Ground().GetWorldPatch(column, row) : nullptr;
    if (worldPatch) return true;
    plat::DebugOutput(FormatString("Missile patch not found. (%.2f, %.2f) (%d, %d)\n", static_cast<double>(position[0]),
                                   static_cast<double>(position[1]), static_cast<int>(column),
                                   static_cast<int>(row)));
    state = kFinished;
    return false;
}

// If no region of the patch contains the point, the previous region is kept.
void KVEntityMissile::FindRegion() {
    const RV3Vector point(position[0], position[1]);
    if (pathRegion && pathRegion->Contains(point)) return;
    for (KVPathRegion* region : worldPatch->pathRegions)
        if (region->Contains(point)) {
            pathRegion = region;
            return;
        }
}

// Vanishing missiles end without sound or particles; for others the chips get the reversed heading
// and the missile rests as struck. It stops where the last step left it, which can be slightly
// past targetPoint.
void KVEntityMissile::Arrive() {
    if (impactKind == kVanish) {
        state = kFinished;
        return;
    }
    QueueImpactSound(GetMissileType() ? GetMissileType()->impactBuildingSound : nullptr);
    if (auto* chips = dynamic_cast<KVEntityStoneImpactParticlesType*>(
            FindParticleType(GetApp(), "stoneimpactparticles", "stoneimpactparticles", kRV3ClassUNKN))) {
        float at[3], back[3];
        MissileDrawOrder(position, at);
        MissileDrawOrder(heading, back, -1.0f);
        for (int i = 0; i < kStoneChips; ++i) chips->AddParticle(at, back);
    }
    state = kStruck;
}

void KVEntityMissile::TestGround(float ground) {
    // Units come first, so a missile that reaches both a unit and the ground in one step counts as
    // a hit.
    if (KVEntityUnit* unit = HitTestAround()) {
        Strike(*unit);
        return;
    }
    // The tested point is the tip, 0.22 ahead of the position along the heading. Falling at 45
    // degrees, heading[2] is about -0.053 and the tip lies 0.156 lower, so the missile sticks once
    // its position is less than 0.156 above the ground. Until then it flies on.
    if (ground > position[2] + heading[2] * 0.22f / kHeadingLength) {
        state = kStuck;
        QueueImpactSound(GetMissileType() ? GetMissileType()->impactGroundSound : nullptr);
    }
}

// The cell under the missile, then its neighbour across the nearer edge in y, then the one across
// the nearer edge in x, then the diagonal between those two.
KVEntityUnit* KVEntityMissile::HitTestAround() const {
    const KVWorldContext*   world = GetWorld();
    const RV3TerrainEngine* terrain = world ? world->Ground().GetTerrain() : nullptr;
    if (!terrain || !worldPatch) return nullptr;
    constexpr uint32_t n = KVWorldPatch::kUnitCellsPerSide;
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(position[0], position[1], column, row, cell, n);
    const float     width = static_cast<float>(terrain->samplesX - 1) * terrain->spacing / static_cast<float>(n);
    const float     depth = static_cast<float>(terrain->samplesY - 1) * terrain->spacing / static_cast<float>(n);
    const RV3Vector origin = worldPatch->GetCellOrigin(static_cast<uint32_t>(cell), n);
    // Place inside the cell as a fraction of its size. With fx 0.8 and fy 0.3 the nearer edges are
    // east and north, so the cells tried are self, north, east and north-east.
    const float     fx = width > 0.0f ? (position[0] - origin.x) / width : 0.0f;
    const float     fy = depth > 0.0f ? (position[1] - origin.y) / depth : 0.0f;
    const int       alongY = fy <= 0.5f ? KVPatchCellRef::kNorth : KVPatchCellRef::kSouth;
    const int       alongX = fx <= 0.5f ? KVPatchCellRef::kWest : KVPatchCellRef::kEast;
    int             diagonal = KVPatchCellRef::kNorthWest;
    if (alongY == KVPatchCellRef::kNorth) diagonal = alongX == KVPatchCellRef::kWest ? KVPatchCellRef::kNorthWest : KVPatchCellRef::kNorthEast;
    else diagonal = alongX == KVPatchCellRef::kWest ? KVPatchCellRef::kSouthWest : KVPatchCellRef::kSouthEast;

    const KVPatchCellRef here{worldPatch, static_cast<uint32_t>(cell), n};
    for (int direction : {static_cast<int>(KVPatchCellRef::kSelf), alongY, alongX, diagonal}) {
        KVPatchCellRef neighbour;
        neighbour.n = n;
        if (!here.GetNeighbour(direction, &neighbour)) continue;
        if (KVEntityUnit* unit = HitTestCell(neighbour.patch->GetUnitInCell(neighbour.index))) return unit;
    }
    return nullptr;
}

void KVEntityMissile::Strike(KVEntityUnit& unit) {
    state = kFinished;
    if (auto* splinters = dynamic_cast<KVEntitySplinterParticlesType*>(
            FindParticleType(GetApp(), "splinterparticles", "javelinparticles", KVEntitySplinterParticlesType::kClassId))) {
        float at[3], along[3];
        MissileDrawOrder(position, at);
        MissileDrawOrder(heading, along);
        splinters->Burst(at, along);
    }
    unit.PlayImpactSounds(static_cast<float>(kImpactSoundDelayMs));
}

// The event is due 100 ms after the present clock time, with the missile itself passed as the
// sounding object. Without a group or installed sound names the impact is silent.
void KVEntityMissile::QueueImpactSound(KVSoundGroup* group) {
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    if (!group || !sounds) return;
    sounds->QueueGroupSoundEvent(*this, kImpactSoundEvent, static_cast<double>(plat::MsecNow()) + kImpactSoundDelayMs,
                                 group);
}
