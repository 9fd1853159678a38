#pragma once
// A catapult on a city's wall tower or on a fort (object type 20). Its owner makes it, enters it in
// the game's turret list (which owns it and fills its list reference), places it with Init, sets
// its shown flag and supply state and lets it think every tick, and asks it to fire when the
// owner's garrison volley is due. The turret picks an enemy unit inside its range and firing arc,
// turns its bow toward it at a bounded rate, and fires a missile that deals catapult damage.
//
// Map points are (a, b); the drawing order of the world is (b, height, a). Time is game days,
// except the bow's turn, which runs per second of the game's frame time.

#include <array>
#include <cstdint>
#include <memory>

#include "game/world/KVWorldObject.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"

class KVBrigade;
class KVEntityTurretType;
class KVEntityUnit;
class RV3Shader;

class KVEntityTurret : public KVWorldObject, public RV3EntityBase {
public:
    using TurretRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>;
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    using UnitRef = RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>;

    enum SupplyState : int32_t { kIdle = 0, kSupplied = 1, kOutOfSupply = 2 };
    // The bow's rest elevation while idle or out of supply: 72 degrees.
    static constexpr float kRaisedPitch = 1.2566371f;
    static constexpr float kMissileSpeed = 35.0f;
    // Sound classes: the bow's pivot, the shot and its rewind.
    static constexpr int32_t kPivotSound = 7;
    static constexpr int32_t kShotSound = 24;

    // A turret of the type with its two mesh pairs and its skeleton (stopped); raises "Unable to
    // create turret base mesh (%s, %s)", "... bow mesh ..." or "... skeleton ..." with the names
    // of the reference that made nothing. Without a type (a test holding state only) it has none.
    explicit KVEntityTurret(RV3App* app, KVEntityTurretType* type = nullptr);
    ~KVEntityTurret() override;

    bool IsKindOf(int code) const override { return code == kTypeTurret; }
    int GetObjectType() const override { return kTypeTurret; }
    RV3PtrListIterTypes::tracked_iterator<KVWorldObject> GetTracked() override;
    // 24 ("battleactions"): 1 while the shot plays; 7 ("turretpivot"): 1 while the bow turns; else 0.
    float GetConditionValue(int code) override;
    RV3Vector GetPosition() const override { return position; }
    RV3Vector3D GetPosition3D(int32_t, int32_t) override { return RV3Vector3D(position.y, height, position.x); }
    int PositionSound(RV3SoundHandle3D& sound) override;

    // Places the turret for its owner: at the point, on a base of that height (plus the type's),
    // with a firing arc of arcAngle either side of the outward facing; the range is the city's or
    // the fort's catapult range by the owner's kind. 1.
    int Init(const CmdObjectRef& owner, const RV3Vector& point, float baseHeight, float arcAngle,
             const RV3Vector& facing);
    // The base height without the type's.
    float GetBaseHeight() const;
    void SetBaseHeight(float baseHeight);
    // Readies the meshes for the shader the owner draws them with (null: their parameters only,
    // the geometry waits for the draw).
    void CreateMeshes(RV3Shader* shader);

    // Builds the matrices when they are stale and shown, plays the animation, chooses a target and
    // (shown) aims at it; dt in game days. The ready flag.
    void Think(float dt) override;
    // The shot at the target when it is ready: the damage, the animation, the sounds and (when
    // seen) a missile. False when it does not shoot or no missile could be made.
    bool Fire();
    // The base and bow matrices from the place and the bow's angles.
    void UpdateMatrices();

    KVEntityTurretType* GetTurretType() const;
    KVCmdObject* GetOwner() const { return owner.Get(); }
    KVEntityUnit* GetTarget() const { return target.Get(); }
    bool IsReady() const { return ready; }

    TurretRef            selfRef;
    float                range = 5.0f;
    float                yaw = 0.0f;
    float                targetYaw = 0.0f;
    RV3Vector            aimDir{0.0f, 0.0f};
    float                pitch = 0.0f;
    float                targetPitch = 0.0f;
    RV3Vector            position{0.0f, 0.0f};
    float                height = 0.0f;
    gfx9::D3DXMATRIX     bowMatrix{};
    bool                 dirty = true;
    bool                 shown = false;
    float                arcCos = -1.0f;
    RV3Vector            facing{-1.0f, 0.0f};
    float                facingAngle = 0.0f;
    bool                 ready = false;
    float                lastFireDay = 0.0f;
    // Base mesh and bow mesh, each full and low detail.
    std::array<std::unique_ptr<RV3EntityBase>, 2> baseMeshes;
    std::array<std::unique_ptr<RV3EntityBase>, 2> bowMeshes;
    std::unique_ptr<RV3EntityBase> skeleton;
    CmdObjectRef         owner;
    float                searchTimer = 0.0f;
    UnitRef              target;
    float                targetDistance = 0.0f;
    RV3Vector            targetDir{0.0f, 0.0f};
    int32_t              supplyState = kSupplied;

private:
    // Drops, keeps or replaces the target (see Think).
    void ChooseTarget();
    // Whether the current target may be kept without a new search.
    bool KeepsTarget(const KVEntityUnit& unit) const;
    // Whether a brigade may be shot at by this owner's turret.
    bool IsEnemyBrigade(KVBrigade& brigade, int32_t ownFaction) const;
    void SearchTarget();
    void Aim();
    // The catapult's damage to the target; true when the shot killed it.
    bool DamageTarget(KVEntityUnit& unit);
    void QueueShotSounds();
    bool LaunchMissile(KVEntityUnit& unit, bool killed);
    bool ComputeReady() const;
    bool AimedWithin(float cosine) const;
};
