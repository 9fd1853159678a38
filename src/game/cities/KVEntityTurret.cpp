/*
 * Runs a catapult mounted on an owning object: it picks an enemy unit, turns toward it, deals the
 * damage and sends off a missile. Init has to supply owner, place, facing and arc before Think can
 * choose sensibly. Think chooses the target first, then aims, then works out ready, because the
 * later steps read the target, direction and distance that ChooseTarget leaves behind. Fire is a
 * separate call that tests its own conditions again. A hidden turret skips matrices, animation and
 * aiming, but still chooses targets and can deal damage.
 */
#include "game/cities/KVEntityTurret.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/sound/RV3SoundHandle3D.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Status = KVWorldFactions::FactionRelation::Status;

// The search times are in the unit of Think's dt, which is game days, as its conversion through
// msecInDay shows. The cap must stay above kSearchInterval, because DamageTarget sets the timer to
// the cap to force a search.
constexpr float kMaxSearchTimer = 3.0f;
constexpr float kSearchInterval = 0.5f;
constexpr float kIdleSearchTime = 0.3f;
// Radians per second, that is 45 degrees.
constexpr float kMinTurnRate = std::numbers::pi_v<float> / 4.0f;
constexpr float kAimSlack = 0.01f;
constexpr float kReadyAim = 0.95f;
constexpr float kFireAim = 0.99f;
// A killed unit must lie below kGone, since KeepsTarget drops a target only when its health is
// under that limit.
constexpr float kKilled = -51.0f;
constexpr float kGone = -50.0f;
constexpr float kSoundDistanceSquared = 225.0f;
constexpr double kFireSoundDelayMs = 100.0;
constexpr double kRewindSoundDelayMs = 500.0;
constexpr int32_t kForestBuff = 31;
// The skeleton's play word: stopped, playing once.
constexpr int32_t kSkeletonStopped = RV3EntitySkeleton::kModeStopped;
constexpr int32_t kSkeletonPlaying = RV3EntitySkeleton::kModePlayOnce;
constexpr int32_t kSkeletonTime = 513, kSkeletonState = 514;

float TurretDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

RV3Vector TurretRotated(const RV3Vector& v, float angle) {
    // A positive angle turns x toward y: (1, 0) turned by a quarter circle becomes (0, 1).
    const float c = std::cos(angle), s = std::sin(angle);
    return RV3Vector(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Moves the angle toward its goal at the larger of the gap and the least rate per second, never past it.
float TurnTurretToward(float angle, float goal, float seconds) {
    const float gap = goal - angle;
    // A wide gap closes in proportion and a narrow one at the least rate. Over 0.1 seconds a gap
    // of 2 radians moves 0.2, while a gap of 0.1 moves about 0.079. With zero seconds the angle
    // stays put.
    const float step = std::max(std::fabs(gap), kMinTurnRate) * seconds;
    if (std::fabs(gap) <= step) return goal;
    return angle + (gap > 0.0f ? step : -step);
}

// The row-vector rotation by yaw about the vertical, after pitch about the side axis.
gfx9::D3DXMATRIX TurretYawPitch(float yawAngle, float pitchAngle) {
    gfx9::D3DXMATRIX yawMatrix, pitchMatrix, out;
    const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f), side(1.0f, 0.0f, 0.0f);
    gfx9::D3DXMatrixRotationAxis(&yawMatrix, &up, yawAngle);
    gfx9::D3DXMatrixRotationAxis(&pitchMatrix, &side, pitchAngle);
    gfx9::D3DXMatrixMultiply(&out, &pitchMatrix, &yawMatrix);
    return out;
}

void ScaleAndPlaceTurret(gfx9::D3DXMATRIX& m, float scale, float x, float y, float z) {
    // Only the rotation part is scaled. The position goes into the last row afterwards, so the
    // scale does not move the turret.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) m.m[row][column] *= scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
}

void SetTurretMeshMatrix(const std::unique_ptr<RV3EntityBase>& entity, const gfx9::D3DXMATRIX& m) {
    if (auto* mesh = dynamic_cast<RV3EntityMesh*>(entity.get())) mesh->SetWorldMatrix(&m.m[0][0]);
}

std::unique_ptr<RV3EntityBase> MakeTurretEntity(RV3App* app, const RV3EntityTypeKey& key, uint32_t classId) {
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    // Null covers both a missing entity manager and a key with no names at all, which lets
    // optional parts stay unset.
    if (!entities || (key.className.empty() && key.typeName.empty())) return nullptr;
    return entities->CreateEntity(key.className, key.typeName, classId);
}

[[noreturn]] void RaiseTurretMissing(const char* what, const RV3EntityTypeKey& key, int line) {
    throw RV3Exception(FormatString("Unable to create turret %s (%s, %s)", what, key.className.c_str(),
                                    key.typeName.c_str()),
                       "KVEntityTurret", line);
}

}  // namespace

KVEntityTurret::KVEntityTurret(RV3App* app, KVEntityTurretType* type) : KVWorldObject(app), RV3EntityBase(type) {
    gfx9::D3DXMatrixIdentity(&bowMatrix);
    // Without a type the turret has no meshes and no skeleton, so the other methods test for those
    // before use.
    if (!type) return;
    baseMeshes[0] = MakeTurretEntity(app, type->baseMesh, kRV3ClassOBJM);
    baseMeshes[1] = MakeTurretEntity(app, type->baseMeshLow, kRV3ClassOBJM);
    bowMeshes[0] = MakeTurretEntity(app, type->bowMesh, kRV3ClassOBJM);
    bowMeshes[1] = MakeTurretEntity(app, type->bowMeshLow, kRV3ClassOBJM);
    // Only the first mesh of each pair is required. A missing low mesh stays null and is skipped
    // wherever the pairs are walked.
    if (!baseMeshes[0]) RaiseTurretMissing("base mesh", type->baseMesh, 105);
    if (!bowMeshes[0]) RaiseTurretMissing("bow mesh", type->bowMesh, 108);
    skeleton = MakeTurretEntity(app, type->skeletonEntity, kRV3ClassSKEL);
    auto* bones = dynamic_cast<RV3EntitySkeleton*>(skeleton.get());
    // The cast also rejects an entity of the wrong class. The throw never returns, so bones is
    // valid below.
    if (!bones) RaiseTurretMissing("skeleton", type->skeletonEntity, 112);
    bones->SetMode(kSkeletonStopped);
}

KVEntityTurret::~KVEntityTurret() = default;

// The unchecked cast holds because the constructor accepts no other kind of type; a null type
// stays null.
KVEntityTurretType* KVEntityTurret::GetTurretType() const { return static_cast<KVEntityTurretType*>(m_type); }

RV3PtrListIterTypes::tracked_iterator<KVWorldObject> KVEntityTurret::GetTracked() {
    return RV3PtrListIterTypes::tracked_iterator<KVWorldObject>(selfRef);
}

float KVEntityTurret::GetConditionValue(int code) {
    if (code == kShotSound) {
        // The shot sound's condition holds while the skeleton is playing, so it lasts as long as
        // the firing animation.
        const auto* bones = dynamic_cast<const RV3EntitySkeleton*>(skeleton.get());
        const int32_t mode = bones ? bones->GetMode() : kSkeletonStopped;
        return mode == RV3EntitySkeleton::kModePlayOnce || mode == RV3EntitySkeleton::kModeLoop ? 1.0f : 0.0f;
    }
    if (code == kPivotSound)
        return std::fabs(pitch - targetPitch) > kAimSlack || std::fabs(yaw - targetYaw) > kAimSlack ? 1.0f : 0.0f;
    return 0.0f;
}

int KVEntityTurret::PositionSound(RV3SoundHandle3D& sound) {
    sound.SetPosition(GetPosition3D(0, 0));
    return 1;
}

int KVEntityTurret::Init(const CmdObjectRef& ownerRef, const RV3Vector& point, float baseHeight, float arcAngle,
                         const RV3Vector& outward) {
    // The owner has to be stored first, since the range below depends on what kind of object it
    // is.
    owner = ownerRef;
    position = point;
    const KVEntityTurretType* type = GetTurretType();
    // The type's own base height is added here and taken off again in GetBaseHeight, so callers
    // deal only in the height of the ground or wall beneath.
    height = (type ? type->baseHeight : 0.0f) + baseHeight;
    // The arc is kept as a cosine to compare with dot products, so arcAngle is the reach to either
    // side. A third of pi gives 0.5 and admits targets up to 60 degrees left or right of outward,
    // which must have length 1.
    arcCos = std::cos(arcAngle);
    facing = outward;
    facingAngle = std::atan2(facing.y, facing.x);
    const KVWorldContext* world = GetWorld();
    const KVCmdObject* holder = owner.Get();
    if (world) {
        const bool city = holder && holder->IsKindOf(kTypeCity);
        // Any owner other than a city, or none, gets the fort range. The value is taken once and
        // does not follow later tuning changes.
        range = city ? world->Rules().GetTuning().cityCatapultRange : world->Rules().GetTuning().fortCatapultRange;
    }
    dirty = true;
    return 1;
}

float KVEntityTurret::GetBaseHeight() const {
    const KVEntityTurretType* type = GetTurretType();
    return height - (type ? type->baseHeight : 0.0f);
}

void KVEntityTurret::SetBaseHeight(float baseHeight) {
    const KVEntityTurretType* type = GetTurretType();
    const float wanted = baseHeight + (type ? type->baseHeight : 0.0f);
    // An unchanged height leaves the matrices alone and spares a rebuild.
    if (height == wanted) return;
    height = wanted;
    dirty = true;
}

// Meshes cache per shader: the old whole-type cache raises for them.
void KVEntityTurret::CreateMeshes(RV3Shader* shader) {
    for (auto* pair : {&baseMeshes, &bowMeshes})
        for (const auto& entity : *pair)
            if (auto* mesh = dynamic_cast<RV3EntityMesh*>(entity.get()))
                if (RV3EntityMeshType* type = mesh->GetMeshType()) type->CacheResources(false, shader);
}

// The tick.

void KVEntityTurret::Think(float dt) {
    // The matrices are built from the angles of the previous tick, because Aim runs later and
    // marks them dirty again. A change made while hidden keeps the flag until the turret is shown.
    if (dirty && shown) UpdateMatrices();
    if (shown) {
        const float ms = KVTuning::Of(GetWorld()).msecInDay * dt;
        if (skeleton) skeleton->Think(ms);
        for (auto* pair : {&baseMeshes, &bowMeshes})
            for (const auto& mesh : *pair)
                if (mesh) mesh->Think(ms);
    }
    searchTimer = std::min(searchTimer + dt, kMaxSearchTimer);
    ChooseTarget();
    if (shown) Aim();
    ready = ComputeReady();
}

// A hidden turret does not run Aim, so its direction would be out of date; it counts as aimed
// instead.
bool KVEntityTurret::AimedWithin(float cosine) const { return !shown || TurretDot(aimDir, targetDir) > cosine; }

bool KVEntityTurret::ComputeReady() const {
    // The extra 1 matches the leeway in KeepsTarget and Fire, so a target that drifts just past
    // the range does not stop the turret.
    return supplyState == kSupplied && target.IsValid() && targetDistance <= range + 1.0f && AimedWithin(kReadyAim);
}

void KVEntityTurret::ChooseTarget() {
    // Losing supply drops the target at once, whatever the search timer says.
    if (supplyState != kSupplied) target.Reset();
    if (KVEntityUnit* unit = target.Get()) {
        // Distance and direction are refreshed before KeepsTarget is asked, because it judges the
        // target by these fields.
        targetDir = position.DirectionTo(unit->position, &targetDistance);
    } else {
        targetDistance = 0.0f;
        targetDir = RV3Vector(0.0f, 0.0f);
    }
    // Between searches the present target stays even if it no longer qualifies; it is judged again
    // only once the interval has passed.
    if (supplyState != kSupplied || searchTimer <= kSearchInterval) return;
    if (const KVEntityUnit* unit = target.Get(); unit && KeepsTarget(*unit)) return;
    SearchTarget();
}

bool KVEntityTurret::KeepsTarget(const KVEntityUnit& unit) const {
    const KVBrigade* brigade = unit.brigade.Get();
    const KVCmdObject* holder = owner.Get();
    // The limits are looser than in SearchTarget: with a range of 10, a unit is picked below 10
    // and kept below 11, which stops the turret from switching back and forth at the edge. A unit
    // under a scripted action is let go.
    return !unit.scriptedAction && unit.health >= kGone && brigade &&
           brigade->GetCaptiveState() != Captive::Surrendered &&
           (!holder || brigade->GetFactionIndex() != holder->GetFactionIndex()) && targetDistance < range + 1.0f &&
           TurretDot(facing, targetDir) >= arcCos;
}

bool KVEntityTurret::IsEnemyBrigade(KVBrigade& brigade, int32_t ownFaction) const {
    const Captive captive = brigade.GetCaptiveState();
    // Dummies, prisoners, brigades inside something, faction 0 and caravans are ruled out before
    // the relation is looked up. After that only a Hostile status counts, so neutral brigades are
    // spared.
    if (brigade.IsDummy() || captive == Captive::Surrendered || captive == Captive::Slave) return false;
    if (brigade.GetContainer().IsValid() || brigade.GetFactionIndex() == 0) return false;
    if (brigade.IsOfSubclass(KVBrigadeType::Subclass::Caravan)) return false;
    KVWorldContext* world = GetWorld();
    if (!world) return false;
    return world->Factions().GetFactionRelation(static_cast<uint32_t>(brigade.GetFactionIndex()), static_cast<uint32_t>(ownFaction))
               .status == Status::Hostile;
}

// The brigades that stand in the turret's world patch and the eight around it (a catapult's reach
// is shorter than a patch), found through the units in their cells, each once, in patch and cell
// order.
void KVEntityTurret::SearchTarget() {
    // The old target is cleared up front, so a search that finds nothing leaves no stale distance
    // or direction. Resetting the timer starts the next interval.
    target.Reset();
    targetDistance = 0.0f;
    targetDir = RV3Vector(0.0f, 0.0f);
    searchTimer = 0.0f;
    KVWorldContext* world = GetWorld();
    const KVCmdObject* holder = owner.Get();
    if (!world) return;
    const int32_t ownFaction = holder ? holder->GetFactionIndex() : 0;
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    world->Ground().GetPatchCell(position.x, position.y, column, row, cell, 1);
    std::vector<KVBrigade*> seen;
    float best = 0.0f;
    KVEntityUnit* winner = nullptr;
    for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            // The casts rely on unsigned wraparound: adding a converted -1 subtracts one from the
            // column or row. A null patch is skipped.
            const KVWorldPatch* patch =
                world->Ground().GetWorldPatch(column + static_cast<uint32_t>(dx), row + static_cast<uint32_t>(dz));
            if (!patch) continue;
            for (uint32_t c = 0; c < KVWorldPatch::kUnitCellCount; ++c)
                for (KVEntityUnit* standing : patch->GetUnitsInCell(c)) {
                    KVBrigade* brigade = standing->brigade.Get();
                    if (!brigade || std::find(seen.begin(), seen.end(), brigade) != seen.end()) continue;
                    // Noted before the tests, so a rejected brigade is not examined again for each
                    // of its other units.
                    seen.push_back(brigade);
                    if (!IsEnemyBrigade(*brigade, ownFaction)) continue;
                    // A coarse test on the whole brigade that avoids the search for its nearest
                    // unit. With a footprint of 3 and a range of 10, a brigade farther than 12.5
                    // is passed over.
                    if (position.Distance(brigade->GetPosition()) > brigade->GetFootprintRadius() + range - 0.5f)
                        continue;
                    const bool general = brigade->IsOfSubclass(KVBrigadeType::Subclass::General);
                    float squared = 0.0f;
                    KVEntityUnit* nearest =
                        brigade->FindClosestUnit(position, RV3Vector(0.0f, 0.0f), &squared, general ? 1 : 5);
                    if (!nearest) continue;
                    float d = 0.0f;
                    const RV3Vector toward = position.DirectionTo(nearest->position, &d);
                    // The exact test on the unit itself, for distance and for the firing arc.
                    if (d >= range || TurretDot(facing, toward) < arcCos) continue;
                    // The best target stands at three quarters of the range, not closest. With a
                    // range of 20 the ideal is 15, so a unit at 14 scores 1 and beats one at 5,
                    // which scores 10.
                    const float score = std::fabs(d - 0.75f * range);
                    if (!winner || score < best) {
                        winner = nearest;
                        best = score;
                        targetDistance = d;
                        targetDir = toward;
                    }
                    // Within half a unit of the ideal is good enough and ends the search early.
                    // The winner is set by now, because the first candidate to get this far is
                    // always taken.
                    if (best < 0.5f) {
                        target = winner->TrackSelf();
                        return;
                    }
                }
        }
    if (winner) target = winner->TrackSelf();
}

void KVEntityTurret::Aim() {
    const KVEntityUnit* unit = target.Get();
    if (supplyState == kIdle) {
        targetYaw = facingAngle;
        targetPitch = kRaisedPitch;
    } else if (supplyState == kOutOfSupply) {
        // Only the pitch gets a new goal; the yaw goal stays where it was.
        targetPitch = kRaisedPitch;
    } else if (unit) {
        // acos gives only the size of the angle, so the cross product supplies the side. Facing
        // (1, 0) with the target toward (0, 1) gives a cross of -1, a sign of +1 and a yaw of a
        // quarter turn.
        const float cross = targetDir.x * facing.y - targetDir.y * facing.x;
        const float s = cross >= 0.0f ? -1.0f : 1.0f;
        // The clamp keeps a rounding error just beyond 1 from making acos return NaN.
        targetYaw = s * std::acos(std::clamp(TurretDot(facing, targetDir), -1.0f, 1.0f));
        const KVEntityTurretType* type = GetTurretType();
        const float pivot = height + (type ? type->pivotOffset * type->scale : 0.0f);
        // Elevation above the horizontal, seen from the pivot: a unit level with it gives 0, one
        // as much higher as it is distant gives 45 degrees, and a lower one is held at 0.
        targetPitch = std::max(0.0f, std::numbers::pi_v<float> / 2.0f - std::atan2(targetDistance, unit->height - pivot));
    } else if (searchTimer > kIdleSearchTime) {
        // Straight after a search the old goals stand for a moment; only then does an empty turret
        // swing back to its facing.
        targetYaw = 0.0f;
        targetPitch = 0.0f;
    }
    const KVWorldContext* world = GetWorld();
    // Turning follows the game clock's frame time, not Think's dt, so the rate is per second of
    // game time.
    const float seconds = world ? world->Clock().GetFrameTime().gameMs / 1000.0f : 0.0f;
    yaw = TurnTurretToward(yaw, targetYaw, seconds);
    // yaw is relative to facing, so the aim is the facing vector turned by it.
    aimDir = TurretRotated(facing, yaw);
    pitch = TurnTurretToward(pitch, targetPitch, seconds);
    if (std::fabs(yaw - targetYaw) > kAimSlack || std::fabs(pitch - targetPitch) > kAimSlack)
        if (const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed()) sounds->PlayObjectSound(kPivotSound, *this, 1.0f);
    dirty = true;
}

// The shot.

bool KVEntityTurret::Fire() {
    KVEntityUnit* unit = target.Get();
    // This repeats the supply and range checks of ComputeReady, because the state may have changed
    // since ready was last set.
    if (supplyState != kSupplied || !unit || targetDistance > range + 1.0f) return false;
    if (shown && TurretDot(aimDir, targetDir) < kFireAim) return false;
    // DamageTarget may choose a new target on a kill, so the rest of the shot works with the unit
    // held here and not with target.
    const bool killed = DamageTarget(*unit);
    if (auto* bones = dynamic_cast<RV3EntitySkeleton*>(skeleton.get())) {
        // The animation is rewound before it is set playing, so each shot shows it from the start.
        bones->SetFloatProperty(kSkeletonTime, 0.0f);
        bones->SetIntProperty(kSkeletonState, 0);
        bones->SetMode(kSkeletonPlaying);
    }
    QueueShotSounds();
    bool launched = true;
    // The missile is made only if the turret or the unit can be seen. Otherwise the hit stands by
    // itself and the shot counts as launched.
    if (shown || unit->IsDrawn(kAnyDetail)) launched = LaunchMissile(*unit, killed);
    if (KVWorldContext* world = GetWorld()) lastFireDay = world->Clock().GetGameDay();
    // Worked out afresh, since a kill may have changed the target and its distance.
    ready = ComputeReady();
    return launched;
}

bool KVEntityTurret::DamageTarget(KVEntityUnit& unit) {
    const KVWorldContext* world = GetWorld();
    const float D = world ? world->Rules().GetTuning().catapultUnitDamage : 0.0f;
    const KVUnitMode* mode = unit.GetCurrentMode();
    // Ships take the plain damage, with no hit registered and no defence applied, and are never
    // reported as killed.
    if (mode && mode->moveStyle == KVUnitMode::StyleShip) {
        unit.health -= D;
        return false;
    }
    unit.RegisterHit(0.0f, unit.position.DirectionTo(position), this);
    KVBrigade* brigade = unit.brigade.Get();
    // Defence is a fraction taken off, and each halving applies to what is left: 40 damage against
    // 0.25 gives 30, half damage makes it 15, and the buff as well makes it 7.5.
    float damage = D * (1.0f - (brigade ? brigade->GetMissileDefence() : 0.0f));
    if (brigade) {
        if (brigade->HasHalfDamage()) damage *= 0.5f;
        if (brigade->HasBuff(kForestBuff)) damage *= 0.5f;
    }
    if (unit.health < damage) {
        unit.health = kKilled;
        // A full timer lets ChooseTarget search at once. The health just set makes KeepsTarget
        // refuse the dead unit.
        searchTimer = kMaxSearchTimer;
        ChooseTarget();
        return true;
    }
    unit.health -= damage;
    return false;
}

void KVEntityTurret::QueueShotSounds() {
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    const RV3App* app = GetApp();
    const RV3Camera* camera = app ? app->GetGameCamera() : nullptr;
    const KVEntityTurretType* type = GetTurretType();
    if (!sounds || !camera || !type) return;
    const auto& eye = camera->GetPosition();
    // World axes differ from map axes: map y runs along the camera's x, map x along its z, and
    // height is y.
    const float dx = position.y - eye.x, dy = height - eye.y, dz = position.x - eye.z;
    // The limit is squared and so needs no root: sounds are queued only closer than 15 units.
    if (dx * dx + dy * dy + dz * dz >= kSoundDistanceSquared) return;
    const double now = sounds->GetSoundTimeMs();
    if (type->fireSound) sounds->QueueGroupSoundEvent(*this, kShotSound, now + kFireSoundDelayMs, type->fireSound);
    if (type->rewindSound) sounds->QueueGroupSoundEvent(*this, kShotSound, now + kRewindSoundDelayMs, type->rewindSound);
}

bool KVEntityTurret::LaunchMissile(KVEntityUnit& unit, bool killed) {
    KVWorldContext* world = GetWorld();
    const KVEntityTurretType* type = GetTurretType();
    if (!world || !type) return false;
    std::unique_ptr<RV3EntityBase> made = MakeTurretEntity(GetApp(), type->missileEntity, KVEntityMissileType::kClassId);
    // Ownership moves only after the cast succeeds. If it fails, made still holds the entity and
    // destroys it on return.
    auto* missile = dynamic_cast<KVEntityMissile*>(made.get());
    if (!missile) return false;
    made.release();
    KVEntityMissile& flying = *world->Lists().AddMissile(std::unique_ptr<KVEntityMissile>(missile)).Get();
    // The result is dropped, but the call advances the shared random sequence, so removing it
    // would change the offsets below.
    plat::crt::rand();
    // Runs from -1 to 0.999, which scatters the aim point by at most 0.05 along each axis.
    const float u = static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f;
    const float v = static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f;
    const KVEntityMissile::Vector to{unit.position.x + u * 0.05f, unit.position.y + v * 0.05f, unit.height + 0.2f};
    const KVEntityMissile::Vector from{position.x, position.y, height + type->pivotOffset * type->scale};
    // If no flight to the aim point can be set up, the missile leaves along the present aim
    // instead. Its pitch is passed in degrees, so half a radian becomes about 28.6.
    if (!flying.Launch(from, unit.pathRegion, to, kMissileSpeed, KVEntityMissile::kFreeFlight))
        flying.LaunchAtAngle(from, unit.pathRegion, aimDir, pitch * 180.0f / std::numbers::pi_v<float>, kMissileSpeed);
    const KVUnitMode* mode = unit.GetCurrentMode();
    if (killed && !(mode && mode->moveStyle == KVUnitMode::StyleShip) && unit.HasAnimation(KVUnitAction::Dead)) {
        // The dying unit is turned to face away from the turret before the animation is set.
        unit.direction = position.DirectionTo(unit.position);
        unit.SetNextAction(KVUnitAction::Dead, "", true);
    }
    return true;
}

void KVEntityTurret::UpdateMatrices() {
    const KVEntityTurretType* type = GetTurretType();
    const float scale = type ? type->scale : 1.0f;
    // The bow sits at the pivot, whose offset grows with the scale. Aim and LaunchMissile use the
    // same sum, so the three must agree.
    const float pivot = height + (type ? type->pivotOffset * scale : 0.0f);
    gfx9::D3DXMATRIX base;
    gfx9::D3DXMatrixIdentity(&base);
    ScaleAndPlaceTurret(base, scale, position.y, height, position.x);
    for (const auto& mesh : baseMeshes) SetTurretMeshMatrix(mesh, base);
    const float pi = std::numbers::pi_v<float>;
    // The stored matrix uses the negated angles and has neither scale nor position, unlike the one
    // given to the meshes. The half turn is in both, so it must be changed in both.
    bowMatrix = TurretYawPitch(-facingAngle - yaw - pi, -pitch);
    gfx9::D3DXMATRIX bow = TurretYawPitch(facingAngle + yaw + pi, pitch);
    ScaleAndPlaceTurret(bow, scale, position.y, pivot, position.x);
    for (const auto& mesh : bowMeshes) SetTurretMeshMatrix(mesh, bow);
    dirty = false;
}
