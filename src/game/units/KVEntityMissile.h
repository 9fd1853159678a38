#pragma once
// The visible projectile of a ranged attack (object type 21): an arrow, javelin or stone that flies
// a ballistic arc under a gravity of 125 units per day squared, then sticks in the ground, strikes a
// unit or arrives at its target, with the matching sounds and particles. The shooter settled the
// damage before it let go; the missile only shows it. The game's list of missiles owns every
// missile; the game thinks them every frame and deletes those that are finished.
//
// Vectors of three floats here are (map x, map y, height); the drawing order of the world is
// (map y, height, map x). Time is game days.
//
// A missile is entered with KVWorldLists::AddMissile, which gives it an ID from the missile
// space. KVGame::ThinkMissiles, a phase of the world step, thinks them with the scaled frame time
// in days; clearing the world deletes them all. A missile that leaves the world patches ends where
// it is and says so on the debug output.

#include <array>
#include <cstdint>

#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityBase.h"

class KVEntityMissileType;
class KVEntityUnit;
class KVPathRegion;
class KVSoundGroup;

class KVEntityMissile : public KVWorldObject, public RV3EntityBase {
public:
    using Vector = std::array<float, 3>;
    using MissileRef = RV3PtrListIterTypes::tracked_iterator<KVEntityMissile>;

    static constexpr float kGravity = 125.0f;

    enum ImpactKind : int32_t { kFreeFlight = 0, kVanish = 1, kSiegeImpact = 2 };
    enum State : int32_t { kFlying = 0, kStuck = 1, kStruck = 2, kFinished = 3 };

    // A missile of the type at rest; the first missile of a type resolves the type's mesh.
    KVEntityMissile(RV3App* app, KVEntityMissileType* type);
    ~KVEntityMissile() override;

    bool IsKindOf(int code) const override { return code == kTypeMissile; }
    int GetObjectType() const override { return kTypeMissile; }
    RV3PtrListIterTypes::tracked_iterator<KVWorldObject> GetTracked() override;
    float GetConditionValue(int) override { return 1.0f; }
    RV3Vector3D GetPosition3D(int32_t, int32_t) override { return RV3Vector3D(position[1], position[2], position[0]); }
    int PositionSound(RV3SoundHandle3D& sound) override;

    // Ballistic launch from `from` towards `to` at speed; false, with only the region and the impact
    // kind stored, when the target lies at no horizontal distance or out of reach.
    bool Launch(const Vector& from, KVPathRegion* region, const Vector& to, float speed, int32_t kind);
    // Launch at a fixed elevation (degrees) along a map direction, landing where flat ground would
    // take it; always true.
    bool LaunchAtAngle(const Vector& from, KVPathRegion* region, const RV3Vector& direction, float angleDegrees,
                       float speed);
    // The flatter of the two elevations that reach a point at that distance and height difference;
    // pi when none does.
    static float SolveLaunchAngle(float distance, float heightDifference, float speed);
    // The first unit of the cell's ring the missile touches (dying and dead units never), or null.
    KVEntityUnit* HitTestCell(KVEntityUnit* cellHead) const;
    // Rebuilds the heading, the two side axes and the drawing matrix after a flight step.
    void UpdateDrawMatrix();
    // One step of flight and impact over dt game days.
    void Think(float dt) override;

    KVEntityMissileType* GetMissileType() const;

    MissileRef            missileListLink;
    std::array<float, 16> drawMatrix{};
    bool                  moved = false;
    Vector                velocity{0, 0, 0};  // units per day
    Vector                position{0, 0, 0};
    Vector                heading{0, 0, 0};   // length 0.075
    Vector                drawSide{0, 0, 0}, drawUp{0, 0, 0};
    Vector                targetPoint{0, 0, 0};
    float                 flightTime = 0.0f;
    float                 age = 0.0f;
    KVWorldPatch*         worldPatch = nullptr;  // cached; the game's
    KVPathRegion*         pathRegion = nullptr;  // cached; the game's
    int32_t               impactKind = kFreeFlight;
    int32_t               state = kFlying;
    float                 restTime = 0.0f;

private:
    void Fly(float dt);
    // False, with the missile finished, when no world patch lies under it.
    bool FindPatch();
    void FindRegion();
    void Arrive();
    void TestGround(float ground);
    KVEntityUnit* HitTestAround() const;
    void Strike(KVEntityUnit& unit);
    void QueueImpactSound(KVSoundGroup* group);
};
