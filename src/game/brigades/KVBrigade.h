#pragma once
// A brigade: a body of units that moves and fights as one. Declared here are
// the attributes that containers, supply sharing and commands read; the
// brigade's own behaviour comes with its state and update.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/world/KVObjectScheduler.h"
#include "game/units/KVMobileObject.h"
#include "game/world/KVCmdObject.h"

class KVCollisionSystem;
class KVEntityUnit;
class RV3PathSegment;
class KVPathRegion;
class KVPressurePlate;
class KVPressurePlateDynamic;
class RV3StaticPoly;

class KVBrigade : public KVCmdObject, public KVMobileObject {
public:
    enum class BrigadeCaptiveState : int32_t { Normal = 1, Routing = 2, Surrendered = 3, Slave = 4, Rebel = 5 };

    explicit KVBrigade(RV3App* app);
    ~KVBrigade() override;

    bool IsKindOf(int code) const override;
    int32_t GetObjectType() const override { return kTypeBrigade; }
    // The commandable object's upkeep; the brigade's own update, which also
    // moves it, comes with the brigade.
    void Think() override { KVCmdObject::Think(); }

    // The brigade's definition; null before it is given one.
    KVBrigadeType* GetBrigadeType() const { return m_brigadeType; }
    // A placeholder made for sieges and exits: never counted or listed.
    bool IsDummy() const { return m_dummy; }
    uint32_t GetUnitCount() const { return m_unitCount; }
    BrigadeCaptiveState GetCaptiveState() const { return m_captiveState; }
    // Either attack value of its type above 0, and not held as slaves.
    bool IsCombatant() const;
    // World-object flags the damage to its units honours: none at all, or half.
    static constexpr uint32_t kFlagInvulnerable = 0x8000;
    static constexpr uint32_t kFlagHalfDamage = 0x100000;
    bool IsInvulnerable() const { return (GetFlags() & kFlagInvulnerable) != 0; }
    bool HasHalfDamage() const { return (GetFlags() & kFlagHalfDamage) != 0; }
    // What contact damage between ships reads and books: for a ship, the fighting strength of the
    // troops it carries (0 or more); and the record of the objects it attacked, with the game day.
    virtual float GetCarriedTroopStrength() const = 0;
    virtual void RecordTarget(KVWorldObject* target, float day) = 0;
    // The share of missile damage the brigade's units shrug off: the type's missile defence,
    // doubled for cavalry moving faster than 1, at most 1; 0 without a type.
    float GetMissileDefence() const {
        if (!m_brigadeType) return 0.0f;
        const bool charging = GetCurrentSpeed() > 1.0f && m_brigadeType->GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry;
        return std::min(1.0f, m_brigadeType->GetBuildValues().missileDefence * (charging ? 2.0f : 1.0f));
    }

    // Enters a plate the brigade now stands on in its own list (the plate lists the brigade already).
    virtual void AddPressurePlate(KVPressurePlate* plate) = 0;
    // Enters a dynamic plate that follows the brigade in its list of them.
    virtual void AddDynamicPressurePlate(KVPressurePlateDynamic* plate) = 0;
    // Sets the path region the brigade stands in (a carried brigade takes its carrier's while the
    // carrier steps on plates).
    virtual void SetPathRegion(KVPathRegion* region) = 0;
    // Steps off every plate of its list that it no longer stands on, telling each plate.
    virtual void LeavePressurePlates() = 0;

    // Dead, or marked for removal with nothing left that holds it: the
    // scheduler then hands it to DeleteFromGame.
    virtual bool IsFinished() const = 0;
    // The scheduler's delete callback: takes the brigade out of the game's
    // selection and highlight lists and out of its container.
    static void DeleteFromGame(RV3App* app, KVBrigade* brigade);

    // The leader of the brigade's group in a group layer (itself when alone).
    virtual KVBrigade* GetGroupLeader(int32_t layer) = 0;
    // The next brigade of the group chain after this one in a layer; null at the end.
    virtual KVBrigade* GetFollower(int32_t layer) = 0;
    // The brigade has a group link in the layer.
    virtual bool IsGrouped(int32_t layer) = 0;
    // Walks the group from its leader in a layer. In the all-members mode:
    // whether every member is selected, dummy members counted only when
    // asked to include them.
    virtual bool FindGroupMember(int32_t layer, int32_t mode, bool includeDummies) = 0;
    static constexpr int32_t kAllMembersSelected = 0;
    // Rebuilds the list of commands the brigade offers, from its type.
    virtual void RebuildCommandList() = 0;
    // Works out the brigade's level in the game's update scheduler and
    // moves it there.
    virtual void UpdateSchedulerBin() = 0;
    // The path a dummy brigade placed by the map walks; null for others.
    const RV3PathSegment* GetPathSegment() const { return m_pathSegment; }
    // What the interface stored on the brigade when it was highlighted.
    int32_t GetHoverValue() const { return m_hoverValue; }
    void SetHoverValue(int32_t value) { m_hoverValue = value; }
    // Makes the brigade a placeholder (a dummy the game makes to stand in
    // for another).
    void SetDummy(bool dummy) { m_dummy = dummy; }
    // The four corners of the ground the brigade's formation covers.
    virtual std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t kind, float margin) const = 0;
    // The brigade walks a siege row (a siege's dummy brigade).
    virtual bool HasSiegePath() const = 0;
    // The brigade leads a siege row.
    virtual bool LeadsSiege() const = 0;

    // The group links and the four formation slots: 0 the formation where the brigade stands, 1 at
    // its own target, 2 inside its group's target, 3 its preview.
    KVBrigadeGroupLinks& GetGroupLinks() { return m_groupLinks; }
    const KVBrigadeGroupLinks& GetGroupLinks() const { return m_groupLinks; }
    static constexpr int32_t kPreviewSlot = 3;
    // Slot 3; raises when it is empty.
    KVEntityFormation* GetPreviewFormation() const;
    // Puts a new formation of the kind, laid out for the brigade, into slot 3; raises for a group
    // leader and for a kind its type lacks.
    virtual void PreviewFormation(FormationKind kind) = 0;
    // Checks that the formation of slot 2 holds all the units and fits it to them.
    virtual void RefitFormation(bool force) = 0;
    // How many places the brigade's formation must provide.
    virtual uint32_t GetEffectiveUnitCount() const = 0;
    // No live link to the left in the layer, and not all of the other three live.
    static bool IsGroupChainEnd(const KVBrigade* brigade, int32_t layer);
    // To be deleted at the scheduler's next visit.
    bool IsPendingRemoval() const { return m_pendingRemoval; }
    // For a group head: the widest row of the last group layout.
    float GetLayoutWidth() const { return m_layoutWidth; }
    void SetLayoutWidth(float width) { m_layoutWidth = width; }

    // What its units read: the walking and running speeds, whether it runs, and the record of who
    // struck it (with the game day), which its update keeps.
    float GetWalkSpeed() const { return m_walkSpeed; }
    float GetRunSpeed() const { return m_runSpeed; }
    bool IsRunningNow() const { return m_running; }
    virtual void RecordAttacker(KVWorldObject* attacker, float day) = 0;

    // What its units' steering asks of the brigade.
    // The collision system that places the units while the brigade forms up; null when it has none.
    virtual KVCollisionSystem* GetCollisionSystem() const = 0;
    // The map point of a formation-local point (forward along the brigade's facing, lateral to its
    // right) of a slot kind: 0 along the brigade's path, 1 in the frame at its target.
    virtual RV3Vector GetFormationOffset(int32_t kind, int32_t index, float forward, float lateral) const = 0;
    // The forward unit vector of the brigade's frame at a formation point; its side is that turned a
    // quarter turn, (-y, x).
    virtual RV3Vector GetFormationDirection(int32_t kind, const RV3Vector& point) const = 0;
    // The distance left to travel to the brigade's goal.
    virtual float GetRemainingPathDistance() const = 0;

    // What its units' choice of an enemy to fight asks of the brigade.
    // Its type's missile damage per throw above 0, and neither routing, surrendered nor a slave:
    // the brigade can shoot.
    virtual bool IsAvailable() const = 0;
    // The enemy brigade it is engaged with; null when none is live.
    virtual KVBrigade* GetEngagedEnemy() const = 0;
    // Marked by the player as not to be attacked by the player's units.
    virtual bool IsProtected() const = 0;
    // The brigades of its neighbourhood, which its units' target search walks.
    virtual void GetNearbyBrigades(std::vector<KVBrigade*>& out) const = 0;
    // Makes the brigade's units where they are missing.
    virtual void SpawnUnits() = 0;
    // The unit nearest to the point (flags: 1 leaves out dying, dead and killed units, 2 weighs
    // units by their attacker count); its squared distance goes to *distanceSquared. Null when none.
    virtual KVEntityUnit* FindClosestUnit(const RV3Vector& point, const RV3Vector& direction, float* distanceSquared,
                                          int32_t flags) = 0;
    // The unit nearest to the line from the point along the direction; its distance goes to *distance.
    virtual KVEntityUnit* FindClosestEnemyToLine(const RV3Vector& point, const RV3Vector& direction,
                                                 float* distance) = 0;

    // What its units' facing asks of the brigade.
    // The leading command is Attack or Swarm; is Capture.
    virtual bool HasAttackCommand() const = 0;
    virtual bool HasCaptureCommand() const = 0;
    // The leading command is Camp and the brigade has arrived.
    virtual bool IsCamping() const = 0;
    // The group head's pending command is a Siege.
    virtual bool IsGroupSieging() const = 0;
    // The brigade stands at its destination.
    virtual bool HasArrived() const = 0;

    // The brigade's combat stance, which its units take after a delay.
    virtual bool HasCombatStance() const = 0;

    // The formation its units stand in now, and the one they take at the brigade's target; each
    // raises when no formation applies (a dummy has no target formation).
    virtual KVEntityFormation* GetFormation() = 0;
    virtual KVEntityFormation* GetTargetFormation() = 0;
    // What the running command of the group's leader (layer 0) is: work (its type's "work" flag),
    // a taunt or a dance; false while the leader runs none.
    bool IsLeaderWorking();
    bool IsLeaderTaunting();
    bool IsLeaderDancing();
    // What its units' move behaviour and locomotion ask of the brigade: its sprint and line-fight
    // flags, the separation switch, the spread kind (1 spread loose), whether its group forms one
    // formation, its destination, the speed it is held to (0 or less: none), how long ago it last
    // fought (days), and the gap between its formation front and another brigade's, less both
    // formations' depths.
    virtual bool IsSprinting() const = 0;
    virtual bool HasLineFight() const = 0;
    virtual bool UsesSeparation() const = 0;
    virtual int32_t GetSpreadKind() const = 0;
    virtual bool HasGroupFormation() const = 0;
    virtual RV3Vector GetDestination() const = 0;
    virtual float GetSpeedOverride() const = 0;
    virtual void SetSpeedOverride(float speed) = 0;
    virtual float GetLastFightAge() const = 0;
    virtual float DistanceToBrigade(const KVBrigade& other) const = 0;
    // The brigade's group slot is free or held by a group leader.
    virtual bool IsGroupSlotFree() const = 0;

    // What its units' tick asks of the brigade: the flanking value (above 0 its own units are
    // flanked, and an enemy's value raises the damage dealt to it), the charge bonus, how far it
    // crowds friendly brigades of other groups, its three combat timers (days since it last fought),
    // the harm of the region it stands in (0 none), its threat value, and the game day it last
    // showed a charge tag.
    virtual float GetFlankingValue() const = 0;
    virtual float GetChargeBonus() const = 0;
    virtual float GetCrowding() const = 0;
    virtual float GetCombatTimer(int32_t index) const = 0;
    virtual float GetRegionPenalty() const = 0;
    virtual float GetThreat() const = 0;
    virtual float GetChargeTagDay() const = 0;
    virtual void SetChargeTagDay(float day) = 0;
    // Books damage an attacking brigade dealt to this one's units, with the game day (for experience).
    virtual void AddDamageCredit(KVBrigade* attacker, float amount, float day) = 0;
    // The units of the brigade, which a wounded general draws health from.
    virtual void GetUnits(std::vector<KVEntityUnit*>& out) const = 0;
    // None of the three combat timers is below half a day.
    bool IsQuiet() const { return GetCombatTimer(0) >= 0.5f && GetCombatTimer(1) >= 0.5f && GetCombatTimer(2) >= 0.5f; }

protected:
    KVBrigadeType*      m_brigadeType  = nullptr;  // not owned
    bool                m_dummy        = false;
    uint32_t            m_unitCount    = 0;
    BrigadeCaptiveState m_captiveState = BrigadeCaptiveState::Normal;
    const RV3PathSegment* m_pathSegment = nullptr;  // not owned
    int32_t             m_hoverValue   = 0;
    KVBrigadeGroupLinks m_groupLinks{this};
    bool                m_pendingRemoval = false;
    float               m_layoutWidth    = 0.0f;
    float               m_walkSpeed    = 6.0f;
    float               m_runSpeed     = 12.0f;
    bool                m_running      = false;
};

template <>
bool KVSchedulerTraits<KVBrigade>::IsFinished(const KVBrigade& brigade);
