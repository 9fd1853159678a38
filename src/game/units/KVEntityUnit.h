#pragma once
// One soldier, rider, ship, cart or animal of a brigade: a world object with a position and a
// facing, a skeleton that plays the actions of its unit type in its current mode, and the per-unit
// state that the brigade's formation, the unit update and combat work on. The game's list of units
// owns every unit; brigades, targets, partners and linked units are tracked references, which read
// as empty once their object is gone. The unit's state is public: the unit update, combat and the
// drawing code work on it directly. Fifteen groups of it are parts of their own (the step and facing
// history, the contact with enemies, the combat target, the cell link, the animation step, the
// lean, the terrain lighting, the steering pushes, the remains, the burning, the stance, the
// fading, the blocking, the appearance, the steering targets); the rest is one flat list.
//
// Cell ring: a placed unit is listed in one unit cell of a world patch (cellLink.patch, cellLink.index); the
// patch links and unlinks it, and the unit leaves its ring when it is destroyed.
//
// A unit is made, then entered with KVWorldLists::AddUnit (its ID from the unit space and its
// place among its action's performers) and deleted with EraseUnit. Its work sits in area files
// beside it (KVEntityUnit*.cpp: steering, combat target, facing, actions, animation, locomotion,
// missiles, contact damage, drawing, the tick and the choice of the next action). What it asks of
// its brigade is declared on KVBrigade and answered in KVBrigadeUnitServices.cpp. Most of it is
// virtual because the test brigades answer it from fields a test sets
// (tests/game/units/BrigadeUnitAnswers.h) and the group plot tool answers "none"; what the brigade
// keeps itself (its protection, spread kind, speed override and charge tag) every brigade answers
// from its own state.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/units/KVEntityUnitType.h"
#include "game/units/KVMobileObject.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3Color.h"

class KVBrigade;
class KVEntityMissile;
class KVPathRegion;
class KVUnitAction;
class KVUnitDrawContext;
class KVWorldPatch;
class RV3EntityMesh;
class RV3EntitySkeleton;
class RV3Shader;

class KVEntityUnit : public RV3EntityBase, public KVMobileObject {
public:
    using UnitRef = RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>;
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;

    // The world-object flag of a unit the brigade has hidden.
    static constexpr uint32_t kFlagHidden = 2;

    // A paired or lunging action waiting to start; deleted by the next mode switch.
    struct PendingSync {
        UnitRef              partner;
        int32_t              actionType = -1;
        std::string          variant;
        int32_t              nextActionType = -1;
        std::string          nextVariant;
        RV3Vector            position;
        RV3Vector            direction;
        float                delay = 0.0f;  // at most 2
    };
    // An action forced on the unit for a time.
    struct ScriptedAction {
        KVUnitAction* action = nullptr;
        float         remaining = 0.0f;
    };
    struct LinkedUnitEntry {
        UnitRef                             unit;
        const KVEntityUnitType::LinkedUnit* link = nullptr;  // the descriptor in the parent's type
    };

    // A unit of the type in its default mode, playing the mode's first Idle action without a fixed
    // next type; raises "Error: Missing Idle Action (%s)" when there is none. A unit made without a
    // type (a test or a tool holding state only) has no mode and plays nothing.
    explicit KVEntityUnit(RV3App* app, KVEntityUnitType* type = nullptr);
    // Deletes its linked units from the game's list, leaves its cell ring and its target's attackers.
    ~KVEntityUnit() override;

    bool IsKindOf(int code) const override { return code == kTypeUnit || KVMobileObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeUnit; }
    KVEntityUnitType* GetUnitType() const { return static_cast<KVEntityUnitType*>(m_type); }
    KVUnitMode* GetCurrentMode() const { return GetUnitType() ? GetUnitType()->GetMode(mode) : nullptr; }
    // The current or the next action is dying or lying dead.
    bool HasSpecialAction() const;

    // Mobile-object answers.
    KVPathRegion* GetPathRegion() const override { return pathRegion; }
    float GetMoveSpeed() const override;
    bool IsRunning() const override;
    void GetPosition2D(RV3Vector& out) const override { out = position; }
    void GetDirection(RV3Vector& out) const override { out = direction; }
    void GetMoveTarget(RV3Vector& out) const override { out = targets.moveTarget; }
    void GetGroupPosition(RV3Vector& out) const override;
    int MoveTo(const RV3Vector& point) override;
    bool CanMove() const override;
    float GetTurnCost(const RV3Vector& d) const override { return 0.1f * (1.0f - (d.x * direction.x + d.y * direction.y)); }
    bool IsWaterUnit() const override;
    int32_t GetMoveStyle() const override;
    bool RequiresPathSearch(float) const override { return false; }
    // A way that cannot be found to a point that is itself open is jumped: the man stands there at once.
    void OnPathFailed(KVPathSearch* search) override;
    // World-object answers.
    RV3Vector GetPosition() const override { return position; }
    RV3Vector3D GetPosition3D(int32_t, int32_t) override;
    // Its object sounds are heard where it stands.
    RV3Vector3D GetSoundPosition(int32_t, KVSoundGroup*) override { return GetPosition3D(0, 0); }
    bool IsMoving() const override;
    bool IsTargetMoving() const override { return IsMoving(); }
    float GetConditionValue(int) override { return 0.0f; }

    // The world object's flags; a change of the hidden flag reaches the current action's partner
    // search.
    void SetFlags(uint32_t flags);
    // Tells the current action's partner search that the unit's animation state may have changed.
    // The unit's own operations call it; code that writes the action fields, the next state or
    // the think frame directly calls it afterwards.
    void NoteSyncState() const;

    // Switches to a mode of the type; actionType -1 keeps the type of the next (else the current)
    // action. Nothing happens for a mode the type lacks. Raises, leaving the unit as it was, when the
    // new mode has no action of that type.
    void SetMode(int32_t newMode, int32_t actionType);
    // Takes over another unit's place, light, the lower of the two healths and, for a unit of the
    // same type, its mode and animation.
    void CopyStateFrom(KVEntityUnit& source);
    void SetCombatTarget(KVEntityUnit* unit, KVBrigade* brigade);
    void ClearCombatTarget();
    // Kinds 2 and 3 (the combat kinds) raise in the routing mode; a change empties both histories.
    void SetMoveBehaviour(int32_t kind);

    // Placement. Sets the position, then the region and the cell.
    void SetPosition(const RV3Vector& point);
    // The parent's region, else the brigade's container's, else the region under the position;
    // raises "Error setting unit region. ..." when there is none (pathRegion then none).
    void UpdateRegion();
    // Enters the unit in the unit cell under its position while its brigade is live, not held in a
    // container and the unit not hidden; otherwise takes it out of the cells.
    void UpdateCell();
    // Samples the terrain light under the unit; immediate shows it at once instead of blending.
    void RefreshTerrainLight(bool immediate);

    // Contact. The centre of a block shape of the current mode placed at a position and facing.
    void GetShapeCentre(RV3Vector& out, int32_t shape, const RV3Vector& at, const RV3Vector& facing) const;
    // The distance between this unit's shape (placed as given) and the other's (where it stands),
    // less both radii; negative when they overlap.
    float GetContactGap(int32_t shape, const RV3Vector& at, const RV3Vector& facing, const KVEntityUnit& other,
                        int32_t otherShape) const;
    // The block weight for the unit's present speed.
    float GetBlockWeight() const;
    // Whether a unit ahead in the nearby cells blocks the step from `from`; a blocked step is set to 0.
    bool IsMoveBlocked(const RV3Vector& from, float& step, const RV3Vector& facing, bool blockFriends) const;
    void SetBlocked(bool flag);
    float GetBlockedAge() const;
    bool CanFight() const;
    // Registers a hit on this unit and every other unit of its cell ring.
    void RegisterHit(float hitValue, const RV3Vector& push, KVWorldObject* attacker);

    // Steering: where the unit should stand and what pushes it, recomputed every tick. All three
    // assume the unit belongs to a brigade. The formation targets also run the path following.
    // Raises "Collision object missing for unit (%d) in brigade (%d)" when the brigade's collision
    // system lacks the unit, and "Formation index (%d) exceeds number of positions (%d)." when the
    // unit's index lies beyond the brigade's current or target formation.
    void UpdateFormationTargets();
    void UpdateSeparation();
    void UpdateRegionAvoidance();

    // Keeps or drops the combat target, answers an enemy that strikes the unit, searches for a new
    // one at most every 0.15 days, and keeps the gap, direction and line of way to it up to date.
    void UpdateCombatTarget();

    // Facing: the facing the situation asks for, and the turn toward a facing at the unit's turn
    // rate for its frame age. The histories smooth the unit's steps and facings over the last five.
    void GetDesiredFacing(RV3Vector& out) const;
    void TurnTowards(const RV3Vector& wanted);
    void PushRecentMove(const RV3Vector& step);
    void AverageRecentMoves();
    void ClearRecentMoves();
    void PushRecentFacing(const RV3Vector& facing);
    void AverageRecentFacings();
    void ClearRecentFacings();

    // Action requests. The next action of a type: the named variant, or a weighted pick; with an
    // empty variant and a next action already of the type, nothing changes unless forced. Raises
    // "New unit action does not exist. ..." when the mode has none; answers 1.
    int32_t SetNextAction(int32_t type, const std::string& variant, bool force);
    // Makes the sync record of a paired action at a place and facing: false when the unit has one
    // already, the mode lacks the action or the current action's progress lies outside its states.
    // time grows by the walk there (30 a day) and what is left of the current action, and is
    // written back. Raises, changing nothing, when that comes to more than 2 days or the facing is
    // no unit vector.
    bool StartSyncedAction(KVEntityUnit* partner, int32_t type, const std::string& variant, int32_t nextType,
                           const std::string& nextVariant, const RV3Vector& place, const RV3Vector& facing, float& time);
    // Queues the current mode's missile-impact sounds, delay milliseconds late.
    void PlayImpactSounds(float delay);
    // The current mode has actions of the type.
    bool HasAnimation(int32_t type) const;
    // Dead in 76 of 100 draws or when the mode has no Dying action, else Dying.
    int32_t SetDyingAction();

    // Steps the unit through the states of its actions by its frame age: follows a partner, hurries
    // out of idling, changes action at the end of a run, starts a pending paired action, fires
    // the action's sounds and state effects; then advances the skeleton and meshes. Nothing at all
    // happens for a frame age of 0.
    void UpdateAnimation();
    // A skeleton state's step duration: a tenth of its stored duration, 0.05 outside the skeleton's
    // states, 0 without a skeleton.
    float GetStepDuration(uint32_t state) const;

    // Brigade, appearance and trail.
    // Puts a hinged linked unit behind this one, at the hitch point of the link: set straight
    // behind when asked, else swung in behind by this unit's movement over the frame. Where the
    // towed unit's place is blocked for this unit's kind of mover it stands on this unit's place.
    // Nothing for a link that is no hinge.
    void PlaceHingedUnit(LinkedUnitEntry& linked, bool straight);
    // The offset (offset + jitter) of the unit's place in its brigade's current formation, and in
    // the formation at the brigade's target; (0, 0) without a brigade. Raises "Error getting current
    // formation offset. ..." around the formation's own error.
    void GetFormationOffset(RV3Vector& out) const;
    void GetTargetFormationOffset(RV3Vector& out) const;
    // Binds the unit and its linked units to a brigade, taking the brigade's hit points and
    // choosing its shield, face and team colour by its random factor; raises "Cannot set unit
    // brigade to NULL." for none, leaving the unit as it was.
    void SetBrigade(KVBrigade* brigade);
    // Blends the team colour between the two colour sets of the faction that holds the brigade (its
    // own while the type keeps native colours) and gives it to the linked units too.
    void UpdateTeamColour();
    // Leaves a wake mark once the unit has moved 0.15 from the last one.
    void LeaveTrail();
    // The unit's place in its brigade's current formation is in the front row.
    bool IsInFrontRow() const;

    // Contact damage between ships, against the enemy ships whose combat shapes touch this unit's
    // within 7 cells. Crushing wears each of them down by the brigade type's melee damage over the
    // frame's age; ramming deals the first of them a blow from the closing speed and the angle and
    // answers whether one touched. Both honour the struck brigade's invulnerable and half-damage
    // flags and reset both units' contact timers.
    void ApplyCrushDamage();
    bool ApplyRamDamage();

    // Drawing and burning (KVEntityUnitDrawing.cpp). What the scene passes with a unit: its squared
    // distance from the camera and whether the pass draws plainly (no dirt, blood or bump).
    struct DrawRecord {
        float distanceSquared = 0.0f;
        bool  plainPass = false;
    };
    // How far the unit's figure reaches as drawn, from its mesh at the size it is drawn: the top
    // above its feet, and the farthest its mesh stands out from its middle across the ground. Zero
    // both without a mesh of any extent.
    struct DrawnExtent {
        float top = 0.0f;
        float across = 0.0f;
    };
    DrawnExtent GetDrawnExtent() const;
    // Rebuilds the world matrix, the inverse yaw and the fire and smoke placements after the unit's
    // place or pose changed.
    void UpdateWorldMatrix();
    // Chooses the mode's level of detail for the distance (plus the detail bias), making the mesh
    // instances it lacks; false when the mode has no levels.
    bool SelectLodMesh(KVUnitDrawContext& context, RV3Shader* shader, float distanceSquared);
    // Sets the constants that differ from the unit drawn just before, then draws.
    void SetDrawParameters(KVUnitDrawContext& context, RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass,
                           const DrawRecord& record);
    // The world transform, the pose (reusing the last unit's bones where they match) and the mesh.
    void DrawSkinned(KVUnitDrawContext& context, RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass);
    // How full a caravan's carts are drawn, 0 to 1; 1 for every other unit.
    float GetCargoFraction() const;
    // Fire and smoke by the damage taken, and the fire's sound.
    void UpdateBurning();
    // Moves the opacity by the fade state; fog of war fades units out and back in.
    void UpdateFade();
    // Sets the fade state, and the opacity when alpha is 0 or more (a negative alpha keeps it).
    void SetFade(int32_t mode, float alpha) {
        fading.fadeState = mode;
        if (alpha >= 0.0f) fading.fade = alpha;
    }

    gfx9::D3DXMATRIX worldMatrix;  // row vectors: the last row holds the translation
    gfx9::D3DXMATRIX inverseYaw;

    // Locomotion (KVEntityUnitLocomotion.cpp; the combat kinds in KVEntityUnitCombatLocomotion.cpp).
    // The move behaviour kinds, and the world-object flag a unit carries while it presses an enemy.
    enum MoveBehaviourKind : int32_t { kFormation = 0, kHolding = 1, kLineFight = 2, kSwarm = 3, kRamming = 4 };
    static constexpr uint32_t kFlagEngaged = 1u << 4;
    // Updates the move behaviour, then steps, turns and picks the locomotion action of the kind for
    // the action type being decided; answers the type of the next action.
    int32_t UpdateLocomotion(int32_t actionType);
    // The behaviour kind's transitions, each waiting 0.5 seconds of the real clock after the last.
    void UpdateMoveBehaviour();
    // Takes the facing exactly and ends any turn under way.
    void SetDirection(const RV3Vector& facing);
    // The brigade's walking and running speeds; 6 and 12 without a brigade.
    float GetWalkSpeed() const;
    float GetRunSpeed() const;
    // The unit waits for a path or follows one.
    bool IsPathing() const;

    // Missiles. Whether the point lies within the missile range of the brigade's type (strictly;
    // false without a brigade).
    bool IsWithinMissileRange(const RV3Vector& point) const;
    // What one missile of this unit's brigade takes off the target: the type's damage per throw
    // less the target brigade's missile defence, halved under buff 31 (cover) and again for a
    // target carrying the half-damage flag; 0 without a brigade.
    float GetMissileDamage(const KVEntityUnit& target) const;
    static constexpr int32_t kBuffMissileCover = 31;
    // Half the side of the square a blood decal covers.
    static constexpr float kBloodDecalHalfSide = 0.5f;

    // The tick (KVEntityUnitTick.cpp): override, out of the world, riding, dead or alive, then the
    // timers, health, pending paired action, the choice of action, upkeep, linked units, animation,
    // pose and sounds. The world-object flags it reads and sets: a decaying corpse, carried cargo.
    void Think() override;
    static constexpr uint32_t kFlagCargo = 1;
    static constexpr uint32_t kFlagDecaying = 1u << 6;
    // Books damage this unit's brigade dealt to a unit of the struck brigade, with the game day.
    void AddDamageCredit(KVBrigade* struck, float amount);
    // The debug override of the action-debug filter applies to this unit.
    bool IsActionOverridden() const;
    // Which ground sound kind the unit stands on: 5 shallow water, 4 wading, 3 forest, 2 long grass,
    // 1 short grass, 0 bare.
    int32_t GetGroundSoundKind() const;
    static constexpr int32_t kGroundSoundEvents[6] = {-1, 15, 14, 16, 22, 22};

    // The choice of the next action by the type of the current one (KVEntityUnitActionChoice.cpp).
    void ChooseAction();

    // The unit's parts, each the state one group of its rules keeps.
    // The smoothing of its steps and facings over the last five (KVEntityUnitFacing.cpp).
    struct MoveHistory {
        RV3Vector smoothedMove{0, 0};      // unit vector of the sum of the recent steps
        float     smoothedApproach = 0.0f; // the length of that sum over the number of steps
        std::list<std::pair<float, float>> recentMoves;    // the last step vectors, at most 5
        RV3Vector smoothedFacing{0, 0};    // unit vector of the sum of the recent facings
        std::list<std::pair<float, float>> recentFacings;  // the last facings, at most 5
        // A sixth push drops the oldest.
        void PushMove(const RV3Vector& step);
        void AverageMoves();
        void PushFacing(const RV3Vector& facing);
        void AverageFacings();
    };
    // Contact with enemies: blows struck on the unit (RegisterHit) and the touch of enemy ships.
    struct Contact {
        float     timer = 5.0f;  // days since the last contact, at most 5
        UnitRef   lastAttacker;
        // The days since the unit was last hit by a brigade and by any other attacker (the lowest
        // recent value RegisterHit recorded), rising by the frame's age within 0 to 3.
        float     hitAgeFromBrigades = 5.0f, hitAgeFromOthers = 5.0f;
        RV3Vector pushDirection{0, 0};  // the direction the last blow pushed the unit
        // Hit by either kind of attacker less than the days ago.
        bool HitWithin(float days) const { return hitAgeFromBrigades < days || hitAgeFromOthers < days; }
        // The tick's ageing of the hit ages and the contact timer.
        void Age(float dt);
    };
    // The combat target (KVEntityUnitCombatTarget.cpp): the enemy unit the unit fights, the units
    // that fight it, and the gap, direction and way to the target the search keeps up. Taking and
    // dropping a target goes through SetCombatTarget and ClearCombatTarget, which keep the
    // target's attackers in step.
    struct CombatTarget {
        float              searchTimer = 0.0f;  // days since the last search
        UnitRef            unit;
        BrigadeRef         brigade;
        float              distance = 9e9f;     // the contact gap to the target, 0 or more
        RV3Vector          offset{0, 0};        // the unit vector towards the target
        std::list<UnitRef> attackers;           // the units whose target this unit is
        bool               wayBlocked = false;  // the straight way to the target is blocked
        // The gap, direction and way of a target just taken or dropped.
        void ResetWay();
    };

    // Its place in the unit cells (KVWorldPatchUnits.cpp): the world patch whose cell table lists
    // the unit, the cell, and its neighbours in the cell's ring; the patch sets them.
    struct CellLink {
        KVWorldPatch* patch = nullptr;
        uint32_t      index = 0;
        KVEntityUnit* next  = nullptr;
        KVEntityUnit* prev  = nullptr;
    };
    // Where its animation stands within the current action (KVEntityUnitAnimation.cpp): the
    // skeleton state shown and the one it blends to, the state step's length, the time into the
    // step and the blend, and the speed the animation plays at.
    struct AnimationStep {
        uint32_t state     = 0;
        uint32_t nextState = 0;
        float    duration  = 0.2f;
        float    elapsed   = 0.0f;
        float    blend     = 0.0f;
        float    speed     = 1.0f;
    };

    // How the unit leans as it is drawn: the tilt and the sideways recoil of a blow (radians), each
    // turning towards its target as the tick runs.
    struct Lean {
        float tilt = 0.0f, tiltTarget = 0.0f;
        float recoil = 0.0f, recoilTarget = 0.0f;
    };
    // What pushes the unit off its course, recomputed each tick by UpdateSeparation and
    // UpdateRegionAvoidance (KVEntityUnitSteering.cpp): the unit vector away from the units that
    // press on it and how hard they press, and the unit vector away from the blocked regions near
    // it and how close they are. Locomotion, the combat target and the tick read them.
    struct Pushes {
        RV3Vector separation{0, 0};
        float     separationStrength = 0.0f;
        RV3Vector regionAvoidance{0, 0};
        float     regionAvoidanceStrength = 0.0f;
    };
    // What is left of a dead unit (KVEntityUnitTick.cpp): the days it has lain dead, how far it has
    // sunk into the ground once it decays (0 to 1, drawn lower by 0.4 at 1), and the dying unit's
    // progress, at 1 when it is done; the game then deletes it.
    struct Remains {
        float deadTime = 0.0f;
        float decay = 0.0f;
        float deathProgress = 0.0f;
    };
    // The fire and smoke a damaged ship is drawn with (KVEntityUnitDrawing.cpp): more fires the
    // lower its health, placed with the unit's world matrix.
    struct Burning {
        std::vector<std::unique_ptr<RV3EntityBase>> fires;
        std::unique_ptr<RV3EntityBase> smoke;
    };
    // The light of the ground under the unit that it is drawn in: the light it blends from and the
    // one sampled last, whether it is still blending, and the game day of the sample.
    struct TerrainLighting {
        RV3Color previous{1, 1, 1, 1};
        RV3Color current{1, 1, 1, 1};
        bool     blending  = false;
        float    sampleDay = 0.0f;
    };

    // How the unit stands to fight (the tick and KVEntityUnitActionChoice.cpp): the real seconds
    // before it takes its brigade's stance (set by the brigade as its formation turns to fight),
    // the stance it holds, and the days until it may strike or throw again.
    struct Stance {
        float stanceDelay = 0.0f;
        bool  combatStance = false;
        float attackCooldown = 0.0f;
    };

    // How far the unit shows (UpdateFade, KVEntityUnitDrawing.cpp): the fade state (0 steady,
    // 1 and 3 fading in fast and slow, 2 fading out, 4 fading as it nears its move target, 5 and 6
    // fading in and out with the fog of war) and the opacity it moves, 0 to 1. A rider shows as
    // its mount does.
    struct Fading {
        int32_t fadeState = 0;
        float   fade = 1.0f;
    };

    // Whether the unit is held up (the locomotion, KVEntityUnit*Locomotion.cpp): settled at its
    // place, so that it may idle, camp or taunt there; blocked by a unit ahead, with the game day
    // that last changed (SetBlocked, GetBlockedAge).
    struct Blocking {
        bool  settled = false;
        bool  blocked = false;
        float blockedTime = 0.0f;
    };

    // How the unit is drawn (KVEntityUnitDrawing.cpp): the mesh instance of the level of detail
    // chosen for its distance and the one of its mode's farthest level, both owned; and the looks
    // chosen when its brigade is set (KVEntityUnitBrigade.cpp): the team colour, shield and face.
    struct Appearance {
        std::unique_ptr<RV3EntityBase> lodMesh, farMesh;
        RV3Color teamColour{1, 1, 1, 1};
        int32_t  shieldIndex = 0, faceIndex = 0;
    };

    // Where the unit steers (UpdateFormationTargets, KVEntityUnitSteering.cpp, and the
    // locomotion): which target it steers by (0 the move target, else its formation spot), the
    // move target and the spot of its index in the brigade's formation, the distance and unit
    // vector to each, how far it has come into its place (the approach, 0 to 1), and the facing
    // the formation wants of it.
    struct Targets {
        int32_t   steerTarget = 0;
        RV3Vector moveTarget{0, 0};
        RV3Vector formationSpot{0, 0};
        int32_t   formationIndex = 0;
        float     moveTargetDistance = 0.0f, formationSpotDistance = 0.0f;
        RV3Vector moveTargetDirection{0, 0}, formationSpotDirection{0, 0};
        float     approachFactor = 0.0f;
        RV3Vector facingTarget{1, 0};
    };

    // The unit's entry in the game's list of units; empty outside a list.
    const UnitRef& TrackSelf() const { return gameListEntry; }

    BrigadeRef    brigade;
    UnitRef       gameListEntry;
    int32_t       lastThinkFrame = -1;
    RV3Vector     position{0, 0};
    float         height = 0.0f;
    RV3Vector     direction{1, 0};
    float         turnSide = 0.0f, turnTime = 0.0f;
    Lean          lean;
    Targets       targets;
    float         debugTickValue = 0.0f;  // shown in the unit's debug text; no rule sets it
    Pushes        pushes;
    MoveHistory   history;
    uint32_t      carriedOverValue = 0;  // no rule reads it: CopyStateFrom carries it over
    float         randomFactor = 0.0f;  // in [-1, 1)
    Fading        fading;
    Remains       remains;
    int32_t       groundSoundKind = 0;
    int32_t       moveBehaviour = 0;
    double        moveBehaviourTime = 0.0;
    KVPathRegion* pathRegion = nullptr;
    CellLink      cellLink;
    float         health = 0.0f;
    float         fatigue = 0.0f;
    Burning       burning;
    std::unique_ptr<RV3EntitySkeleton> skeleton;
    Appearance    appearance;
    bool          positionChanged = true;
    TerrainLighting terrainLighting;
    int32_t       mode = 0;
    KVUnitAction* previousAction = nullptr;
    KVUnitAction* currentAction = nullptr;
    KVUnitAction* nextAction = nullptr;
    double        actionStartTime = 0.0;
    std::array<double, 31> actionTypeStartTimes{};
    UnitRef       syncPartner;
    std::unique_ptr<ScriptedAction> scriptedAction;
    AnimationStep animation;
    std::unique_ptr<PendingSync> pendingSync;
    bool          stateEffectsOn = false;
    Contact       contact;
    Blocking      blocking;
    Stance        stance;
    RV3Vector     trailPoint{0, 0};
    CombatTarget  combatTarget;
    float         swarmApproach = 0.0f;
    UnitRef       parentUnit;
    std::vector<LinkedUnitEntry> linkedUnits;
    bool          missileReleased = false;

private:
    // The start times of a new action.
    void StampActionStart(const KVUnitAction* previous, const KVUnitAction& started);
    // The particle triggers of the current action at the state offset.
    void RunStateTriggers(uint32_t stateOffset);
    // Blood on the ground: a decal of the game's list under the unit (moved by the offset),
    // turned to its facing and listed by each world patch it lies on.
    void LayBloodDecal(const std::array<float, 3>& offset);
    // The animation's parts: the partner kept or found, the time advanced within the state step
    // (true when it rushed into a pending paired action), the state steps that time covers, one
    // step within the current action (true at its end or on a change of action), the change to the
    // following action, the morph-state check and the start of a pending paired action.
    void KeepSyncPartner(int32_t frame);
    bool AdvanceStateTime(float dt);
    void RunStateSteps(KVUnitMode* current, bool rushed);
    bool StepWithinAction(KVUnitMode* current);
    void EnterFollowingAction(KVUnitMode* current, KVUnitAction* action, bool scriptDone);
    void CheckMorphStates() const;
    bool StartPendingSync(KVUnitMode* current, bool rushed);

    // The steps of the behaviour kinds, and what they share.
    void LocomoteHolding(int32_t key);
    void LocomoteFormation(int32_t key);
    void LocomoteLineFight(int32_t key);
    void LocomoteSwarm(int32_t key);
    // The behaviour kinds' transitions out of formation, holding and the two combat kinds.
    struct MoveFacts;
    void LeaveFormationKind(const MoveFacts& facts);
    void LeaveHoldingKind(const MoveFacts& facts);
    void LeaveCombatKind(const MoveFacts& facts);
    // The formation kind's parts: the steering target (true when the unit holds), the approach,
    // and the steps of the shuffle and of the standing keys over the course the unit steers.
    struct FormationSteer {
        float     steering = 0.0f;  // the distance to the steering target
        RV3Vector steer;            // the direction to it
        RV3Vector wanted;           // the desired facing
        float     toDestination = 0.0f;  // the brigade's squared distance to its destination
    };
    bool ChooseSteerTarget(const KVBrigade* owner);
    void UpdateFormationApproach(const KVBrigade* owner, bool holds, float steering, const RV3Vector& steer);
    void FormationShuffle(int32_t key, float shuffle, const FormationSteer& course, float dt);
    void FormationFromStill(int32_t key, const FormationSteer& course);
    int32_t ChooseWalkOrRunAction(bool holds, float steering, const RV3Vector& steer, const RV3Vector& wanted);
    // The swarm kind's parts: the approach to the target and the steps of the shuffle, the
    // standing keys and the walk or run.
    void UpdateSwarmApproach(const KVBrigade& owner, const KVEntityUnit& target, float reach);
    void SwarmShuffle(int32_t key, float reach, float shuffle, float dt);
    void SwarmFromStill(float reach);
    void SwarmWalkOrRun(int32_t key, const KVBrigade& owner, const KVEntityUnit& target, float reach, float dt);
    // The combat target's parts: the search, the drop of a lost target and the nearest candidate.
    void SearchCombatTarget(KVBrigade& owner);
    void DropLostCombatTarget(const KVBrigade& owner, int32_t command);
    KVEntityUnit* FindTargetCandidate(KVBrigade& owner, KVBrigade* engaged, int32_t command, float& best);
    // Asks for the action type (an empty variant); Idle+ and the others by the combat stance.
    void AskFor(int32_t type);
    int32_t CombatVariant(int32_t plain) const;
    // nextAction back to currentAction, or the type it leads into.
    void KeepAction();
    // The facing step of holding and the combat kinds; noTurn leaves the turn out.
    void FaceWithThreshold(const RV3Vector& facing, float threshold, int32_t key, bool noTurn);
    // The speed of a shuffle step: towards a pending paired action, accelerated towards the
    // shuffle speed, or none (false) after an action that was not moving. A step of no time is none.
    bool ShuffleSpeed(float shuffle, float dt, float& speed);
    // Steps to the point unless it is blocked for the unit's mover kind; false when not taken.
    bool StepTo(const RV3Vector& point);
    void WalkOrRun(int32_t key, bool holds, float steering, const RV3Vector& steer, const RV3Vector& wanted, float dt);
    // The ship style's shuffle threshold for a steering direction and a facing.
    float ShipThreshold(const RV3Vector& steering, const RV3Vector& facing) const;
    // The floating text of a ram's damage over the struck ship, while its brigade is in view.
    void ShowRamDamage(const KVEntityUnit& struck, const KVBrigade& theirs, float damage) const;
    // The skeleton's state count, for the morph-state check.
    void CheckStates(uint32_t current, uint32_t next) const;
    double RealClock() const;
    float GameDay() const;

    // The tick's parts: the alive branch, a melee blow and its charge tag, a wounded general's
    // draw on its soldiers, the listener's range and the footstep sounds.
    void ThinkAlive(float dt);
    void ThinkByState(bool overridden, KVEntityUnit* parent, float dt);
    void UpdateHealth(KVBrigade* own, float maxHealth, float healthAtStart, float dt);
    void KeepPendingSync(KVBrigade* own, const KVUnitMode* current, float dt);
    void StrikeInMelee(KVEntityUnit& target, float dt);
    void ShowChargeTag(KVBrigade& own, float charge, bool blocked) const;
    void DrawHealthFromSoldiers(KVBrigade& own);
    bool IsNearListener() const;
    void PlayGroundSounds();
    // The choice's parts by the current action's type, the two attacks and the missile's release.
    bool TargetInReach(const KVBrigade& own, float meleeReach) const;
    void ChooseFromIdle(KVBrigade& own, int32_t key);
    void ChooseFromCrouch(KVBrigade& own);
    void ChooseFromTaunt(KVBrigade& own);
    void ChooseFromSurrender(KVBrigade& own);
    void ChooseFromDismounted(KVBrigade& own);
    void ApproachPendingSync(float dt);
    bool ChooseStateChange(KVBrigade& own);
    void ChoosePastime(KVBrigade& own);
    bool StartMeleeAttack(KVBrigade& own, float dt);
    void StartRangedAttack(KVBrigade& own, float dt);
    void ReleaseMissile(KVBrigade& own);
    void ShootAt(KVBrigade& own, KVEntityUnit& target);
    // Made from the type's missile entity and entered in the game's list; raises "Unable to create
    // unit missile: %s, %s" with the line given when it cannot be made.
    KVEntityMissile* MakeMissile(int32_t line);
    std::array<float, 3> MissileLaunchPoint() const;
};

// The angle from unit vector a to unit vector b, in (-pi, pi]: negative when b lies clockwise of a.
float SignedAngle(const RV3Vector& a, const RV3Vector& b);
// The direction turned toward the target by at most rate x dt.
RV3Vector RotateTowards(const RV3Vector& direction, const RV3Vector& target, float rate, float dt);

// The action-debug filter a script command sets: with the application's debug switch on, a unit
// that passes it holds the last state of an action of the filtered type for 0.3 days. Process-wide,
// main thread only; -1 turns each part off.
struct KVUnitActionDebugFilter {
    int32_t actionType = -1;
    int32_t unitId = -1;
    int32_t brigadeId = -1;
    // What the override plays: a type as actionType, its variant, next type and next variant.
    std::string variant;
    int32_t     nextType = -1;
    std::string nextVariant;
    // The unit filter is off or names the unit, and the brigade filter is off or names its brigade.
    bool Passes(const KVEntityUnit& unit) const;
    static KVUnitActionDebugFilter& Get();
};
