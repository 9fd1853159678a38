#pragma once
// A brigade: a body of units that moves and fights as one, a commandable and
// moving object. Its units are a list of types that become unit entities of
// the game's list only while it is cached (SetCached, ClearCached; a failed
// caching takes back what it made). Between orders it keeps its level in the
// game's brigade scheduler (a brigade outside the game's list is not
// scheduled), its morale, its truce violations and its path home; a removed
// brigade is deleted by the scheduler's visit and leaves the game's list
// through KVWorldLists::EraseBrigade.
//
// Its state sits in parts it owns, each with its own fields and, where the
// saved form keeps any, the one list that writes and reads them: its group
// and formation (KVBrigadeGroupState.h), what it keeps of its orders
// (KVBrigadeOrders.h), its supply and recruiting record (KVBrigadeSupply.h),
// its condition: morale, experience and skills (KVBrigadeCondition.h), and
// what its units read of it while they fight and steer
// (KVBrigadeCombatState.h).
//
// The work is spread over area files beside it, one per concern
// (KVBrigade*.cpp: the think, the unit pass, the movement target, formations
// and group rows, orders, capture, rout and disband, landing, home, skills
// and upkeep, the panel's texts, status items, the context wheel's offers and
// the command pages). What its units, plates, group and task forces ask of it
// is answered in KVBrigadeUnitServices.cpp: it leaves its task force and reads
// that force's goal, and it makes no rout goal and rallies nowhere until the
// goal kinds come. Most of these answers, and the orders' calls on other work
// (the movement target, upkeep, rout copies, the way home), are virtual only
// because the test and benchmark brigades and the group plot tool override
// them: a test brigade answers its units from fields the test sets
// (tests/game/units/BrigadeUnitAnswers.h) and counts those calls
// (tests/game/brigades/OrderAnswers.h). What the brigade keeps itself and
// nothing overrides (its protection from the player, its spread kind, the
// speed it is held to, its last charge tag, whether it has arrived and where
// it is going) is not virtual.

#include <array>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/brigades/KVBrigadeCombatState.h"
#include "game/brigades/KVBrigadeCondition.h"
#include "game/brigades/KVBrigadeGroupState.h"
#include "game/brigades/KVBrigadeOrders.h"
#include "game/brigades/KVBrigadeSupply.h"
#include "game/brigades/KVContainerExit.h"
#include "game/brigades/KVContextOrderCodes.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/nav/KVPlateWalker.h"
#include "game/world/KVObjectScheduler.h"
#include "game/units/KVMobileObject.h"
#include "game/world/KVBrigadeFacts.h"
#include "game/world/KVCmdObject.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/types/RV3MacroString.h"

class KVCity;
class KVCollisionSystem;
class KVContainerExit;
class KVEntityCommand;
class KVEntityTerrainProp;
class KVEntityUnit;
class KVEntityUnitType;
class KVFactionTaskForce;
class KVAIGoal;
class KVPathMesh;
class KVPathSearch;
class RV3EntityBaseType;
class RV3EntityGUIScene;
class RV3PathSegment;
class KVPathRegion;
class KVPressurePlate;
class KVPressurePlateDynamic;
class KVSavedFields;
class KVWorldPatch;
class RV3StaticPoly;
class RV3XMLTree;

class KVRenderList;
class RV3Shader;

// Draws a ground mesh of the order overlay (outline shader, triangle lists)
// through the world scene's dynamic buffers; the scene implements it.
class KVOrderMeshDrawer {
public:
    virtual ~KVOrderMeshDrawer() = default;
    // False when the buffers cannot be locked.
    virtual bool DrawOrderMesh(const std::vector<KVMeshVertex>& vertices, const std::vector<uint16_t>& indices,
                               RV3Shader* shader) = 0;
};

// What the order overlay of a frame reads of the view that shows it, and
// where it adds what it draws.
struct KVOrderOverlay {
    KVRenderList*      list = nullptr;
    KVOrderMeshDrawer* drawer = nullptr;
    uint32_t           frame = 0;            // tells one frame's previews from the next
    int32_t            selectionCount = 0;   // objects in the player's selection
    RV3Vector          cursorGround{0.0f, 0.0f};
    RV3Vector          cursorScreen{0.0f, 0.0f};
    float              cameraDistance = 0.0f;
    bool               orderDisplayShown = false;
    bool               freeCamera = false;
    // The clip position where the view shows a map point; none in a view without a camera.
    std::function<RV3Vector(const RV3Vector&)> groundToScreen;
};

class KVBrigade : public KVCmdObject, public KVMobileObject, public RV3EntityBase, public KVPlateWalker {
public:
    enum class BrigadeCaptiveState : int32_t { Normal = 1, Routing = 2, Surrendered = 3, Slave = 4, Rebel = 5 };

    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using UnitRef    = RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>;

    // One unit of the brigade: its type always, its entity only while the units are cached.
    struct UnitEntry {
        KVEntityUnitType* type = nullptr;  // not owned
        UnitRef           unit;
    };
    using ContainerExit = KVContainerExit;
    // An object the brigade fought with, and the game day of the last contact.
    struct TrackedTarget {
        KVCmdObject::Ref object;
        float            day = 0.0f;
    };
    // A brigade that damaged this one, its share and the day it last did.
    struct DamageContributor {
        BrigadeRef brigade;
        float      weight = 0.0f;
        float      day    = 0.0f;
    };

    static constexpr int32_t  kCommandCount     = 22;
    static constexpr int32_t  kSoundClassCount  = 55;
    static constexpr int32_t  kFlankSectorCount = 16;
    static constexpr int32_t  kSkillCount       = 4;
    // World-object flags of a brigade.
    static constexpr uint32_t kFlagUnitsEntering = 0x2;
    static constexpr uint32_t kFlagInMelee       = 0x4;
    static constexpr uint32_t kFlagUnitsCharging = 0x8;
    static constexpr uint32_t kFlagInPreviewList = 0x10;
    static constexpr uint32_t kFlagUnitsCached   = 0x200;
    static constexpr uint32_t kFlagDefeated      = 0x400;  // set when the brigade is defeated
    static constexpr uint32_t kFlagConstructed   = 0x2000;
    bool IsDefeated() const { return (GetFlags() & kFlagDefeated) != 0; }

    // A brigade outside the game's list, for kinds that keep their own: no type, nothing drawn.
    explicit KVBrigade(RV3App* app);
    // A brigade of the type, every member at its start value, in the game's brigade list (when the
    // application has a game), which owns it: a maker that had it from the entity manager releases
    // the entity it was handed. It has no units until its maker spawns them.
    KVBrigade(RV3App* app, KVBrigadeType* type);
    ~KVBrigade() override;

    bool IsKindOf(int code) const override;
    int32_t GetObjectType() const override { return kTypeBrigade; }
    // The brigade's update (KVBrigadeThink.cpp): its orders, its march and facing, stamina, camp,
    // rout, its periodic checks, its units, and the scheduler bin it goes to next.
    void Think() override;

    // The brigade's definition; null before it is given one.
    KVBrigadeType* GetBrigadeType() const { return m_brigadeType; }
    // A placeholder made for sieges and exits: never counted or listed.
    bool IsDummy() const override { return m_dummy; }
    KVBrigade* ToBrigade() override { return this; }
    const KVBrigade* ToBrigade() const override { return this; }
    // The world-object flag of a brigade that saved games leave out.
    static constexpr uint32_t kFlagNotSaved = 0x4000;
    // Whether a loaded saved game has this brigade again: it is written, or it is a group head the
    // map places. A dummy made in play that leads no group (a formation preview's, a head whose
    // group has gone) is not written, and nothing of the save may name it, or the whole game
    // would be refused as it loads.
    bool IsKeptBySave() const;
    // A dummy made in play that leads a group in layer 0 (an army's head): the saved game writes
    // it as a brigade of its own, so that the group, its offsets and its orders come back whole;
    // the map's heads of siege lines are made again by the map instead.
    bool IsHeadMadeInPlay() const;
    bool IsCaravan() const override { return IsOfSubclass(KVBrigadeType::Subclass::Caravan); }
    // Its type's "consumesupplies": the brigade eats from its supplies (false without a type).
    bool ConsumesSupplies() const;
    // Standing in its formation slot: set once within 0.5 of its formation target, kept within 2,
    // cleared beyond that and by a new command. A slotted group member gets no marker of its own
    // on the strategy map.
    bool inSlot = false;
    uint32_t GetUnitCount() const override { return m_unitCount; }
    BrigadeCaptiveState GetCaptiveState() const { return m_captiveState; }
    // Its row of its world's brigade facts (KVBrigadeFacts.h) as it stands now, but for the
    // generation; what the world's row holds while the brigade keeps it in step.
    KVBrigadeFactRow MakeFactRow() const;
    // The table and slot of its row and the generation it holds the slot under: no table and
    // KVBrigadeFacts::kNoSlot while it has none (a brigade of no world).
    const KVBrigadeFacts* GetFactTable() const { return m_facts; }
    uint32_t GetFactSlot() const { return m_factSlot; }
    uint32_t GetFactGeneration() const { return m_factGeneration; }
    // The game time of the brigade's last change the AI re-plans for; 0 until one is recorded.
    float GetChangeTime() const { return m_changeTime; }
    void SetChangeTime(float time) { m_changeTime = time; }
    // Either attack value of its type above 0, and not held as slaves.
    bool IsCombatant() const override;
    // World-object flags the damage to its units honours: none at all, or half.
    static constexpr uint32_t kFlagInvulnerable = 0x8000;
    static constexpr uint32_t kFlagHalfDamage = 0x100000;
    bool IsInvulnerable() const { return (GetFlags() & kFlagInvulnerable) != 0; }
    bool HasHalfDamage() const { return (GetFlags() & kFlagHalfDamage) != 0; }
    // What contact damage between ships reads and books: for a ship, the fighting strength of the
    // troops it carries (0 or more); and the record of the objects it attacked, with the game day.
    virtual float GetCarriedTroopStrength() const;
    virtual void RecordTarget(KVWorldObject* target, float day);
    // The share of missile damage the brigade's units shrug off: the type's missile defence,
    // doubled for cavalry moving faster than 1, at most 1; 0 without a type.
    float GetMissileDefence() const {
        if (!m_brigadeType) return 0.0f;
        const bool charging = GetCurrentSpeed() > 1.0f && m_brigadeType->GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry;
        return std::min(1.0f, m_brigadeType->GetBuildValues().missileDefence * (charging ? 2.0f : 1.0f));
    }

    // Enters a plate the brigade now stands on in its own list (the plate lists the brigade already).
    void AddPressurePlate(KVPressurePlate* plate) override;
    // Enters a dynamic plate that follows the brigade in its list of them.
    void AddDynamicPressurePlate(KVPressurePlateDynamic* plate) override;
    // Sets the path region the brigade stands in (a carried brigade takes its carrier's while the
    // carrier steps on plates).
    void SetPathRegion(KVPathRegion* region) override { m_region = region; }
    // The brigade as the plates see it: its ID, a tracked reference, its type's name, the brigades
    // it carries; dummies and caravans never step on plates.
    uint32_t GetWalkerId() const override { return GetID(); }
    KVPlateWalker::WalkerRef GetWalkerRef() override;
    std::string GetWalkerTypeName() const override;
    bool StepsOnPlates() const override;
    void GetCarriedWalkers(std::vector<KVPlateWalker::WalkerRef>& out) const override;
    // Steps off every plate of its list that it no longer stands on, telling each plate.
    void LeavePressurePlates();

    // Marked for removal, or a dummy that no longer leads a group (fewer
    // than two brigades in either layer) and is not being dragged: the
    // scheduler then hands it to DeleteFromGame.
    bool IsDoneForScheduler() const;
    // The scheduler's delete callback: takes the brigade out of the game's selection and highlight
    // lists, its container and its group (a dummy head frees the row behind it), puts its camp
    // fire out, and erases it from the game's brigade list, which destroys it.
    static void DeleteFromGame(RV3App* app, KVBrigade* brigade);

    // Group chains, in a group layer (0 the group, 1 its preview); a link to
    // a brigade that is gone reads as missing. A group is rows side by side
    // along next links, row heads chained front to back; its leader heads
    // the front row. Walking changes nothing, so the walks are const though
    // they hand out the brigades met.
    //
    // The head of the front row (itself when it has no links in the layer).
    KVBrigade* GetGroupLeader(int32_t layer) const;
    // The next member in visiting order: front row first, each row from its
    // head along next links. With rowOnly, only the next of the same row.
    KVBrigade* GetFollower(int32_t layer, bool rowOnly = false) const;
    // The previous brigade of the row, or (unless rowOnly) from a row head
    // the head of the row in front: not the reverse of GetFollower.
    KVBrigade* GetPredecessor(int32_t layer, bool rowOnly) const;
    KVBrigade* GetRowHead(int32_t layer) const;
    // Any of its four links in the layer is live.
    bool IsGrouped(int32_t layer) const;
    // It heads a group: a live next or back link, no live front or previous one.
    bool HasValidLinkAt(int32_t layer) const;
    bool IsInSameGroup(const KVBrigade* other, int32_t layer) const;
    // The last brigade reached stepping along the direction while the next
    // one passes the filter (kAnyMember, kSelectedMember, kUnselectedMember).
    KVBrigade* GetLastInDirection(int32_t dir, int32_t layer, int32_t filter) const;
    static constexpr int32_t kAnyMember = 0, kSelectedMember = 1, kUnselectedMember = 2;
    // Its row has nothing in front, or only the group's dummy head.
    bool IsInFrontRow(int32_t layer) const;
    // Walks the group from its leader, dummies only when included. A member
    // matches when its selected and hovered states are as asked (0 either,
    // 1 set, 2 clear). With wantMatch: some member matches; without: every
    // member does (true for an empty walk).
    bool FindGroupMember(int32_t layer, int32_t selected, int32_t hovered, bool wantMatch, bool includeDummies) const;
    // The members of its group, itself included when alone; dummies only when included.
    uint32_t CountGroupMembers(int32_t layer, bool includeDummies) const;
    // What the target preview last marked on the leader of its layer-0 group.
    bool IsGroupTargetBlocked() const;
    // Row layouts in the layer's formation slot (2 for layer 0, 3 for layer 1).
    // Stands the row that starts here side by side, centred on 0.
    void CentreRow(int32_t layer);
    // Every member behind this one gets its slot's forward offset from fromSlot's plus amount.
    void ShiftRowsBehind(float amount, int32_t slot, int32_t fromSlot, int32_t layer);
    // Moves the row's brigades in depth so each reaches into its left
    // neighbour's depth range, no front edge ahead of 0.
    void StaggerRow(int32_t layer);
    // No brigade of its row (dummies aside) covers any of (from, to).
    bool IsRowSpanFree(float from, float to, int32_t layer) const;
    // Where lateral position x falls in its row: the brigade to insert
    // next to and the link direction on it (1 before, 3 after).
    struct RowInsertPoint {
        KVBrigade* brigade = nullptr;
        int32_t    side    = 3;
    };
    // A group chain is walked at most this far: links that loop must not hang the game.
    static constexpr int kMaxGroupWalk = 100000;
    RowInsertPoint FindRowInsertPoint(float x, int32_t layer) const;
    // Rebuilds the status items its panel shows (units, morale, supplies, skills ...), by its kind
    // and state (KVBrigadeStatusItems.cpp).
    void RebuildStatusItems();
    // Writes its row of the world's brigade facts after one of them changed: its faction or
    // captor, captive state, container, men, morale, type or whether it is a dummy. Every writer
    // of those calls it; the first call takes the brigade's slot.
    void SyncFacts();
    // Tells its patches whether it is a supply transfer source (SyncFacts asks it, since the
    // subclass and the captive state it hangs on change where the facts do).
    void NoteSupplyRole();
    void OnStandingChanged() override { SyncFacts(); }
    // Works out the brigade's level in the game's update scheduler (0 every
    // frame ... 4 once a day) and moves it to that level's bin.
    void UpdateSchedulerPriority();
    // The level of the bin the brigade is in; -1 before its first placement.
    int32_t GetSchedulerPriority() const { return m_schedulerBin; }
    // The path a dummy brigade placed by the map walks; null for others.
    const RV3PathSegment* GetPathSegment() const { return m_pathSegment; }
    // What the interface stored on the brigade when it was highlighted.
    int32_t GetHoverValue() const { return m_hoverValue; }
    void SetHoverValue(int32_t value) { m_hoverValue = value; }
    // Makes the brigade a placeholder (a dummy the game makes to stand in
    // for another).
    void SetDummy(bool dummy) {
        m_dummy = dummy;
        SyncFacts();
    }
    // The four corners of the ground the brigade's formation covers.
    virtual std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t kind, float margin) const;
    // Makes the brigade the dummy that holds a map place's siege line: it stands and aims at the
    // point, in the region, of the faction, and walks the path (which the place keeps).
    void MakeSiegeDummy(const RV3Vector& at, KVPathRegion* region, int32_t faction, const RV3PathSegment* path);
    // The brigade owns a siege path (the map gives one to each dummy that holds a siege line).
    bool HasSiegePath() const override;
    // The brigade leads a siege row: a dummy with a siege path.
    bool LeadsSiege() const override;
    // A catapult's shot lands in the place it aims at: a habitation takes siege damage of that
    // amount, which kills one of its garrison (KVHabitation::KillGarrisonUnit); any other place
    // takes nothing from it here.
    static void LandSiegeShot(KVCmdObject* place, float damage);

    // What the brigade answers the place that holds it (KVBrigadeContained.cpp).
    TroopRole GetTroopRole() const override;
    uint32_t GetContainerOrder() const override;
    KVCmdObject* GetGroupLeaderObject() const override;
    KVBrigade* AsSiegeLineHolder(int32_t side) override;
    std::optional<int32_t> GetSiegeRowFaction() const override;
    bool SiegeLineHasRoom(const std::vector<KVBrigade*>& brigades) const override;
    bool IsAlwaysSeenByOwner() const override;
    // Siege dummies stay with the place they besiege; other brigades go.
    bool LeavesOnContainerReset() override;
    // KVBrigadeCapture.cpp.
    void OnContainerCaptured(KVCmdObject& container, int32_t faction, int32_t mode, bool quiet) override;
    bool IsOpenToCapture() const override;
    void BecomeSiegeDummy(const RV3Vector& at, KVPathRegion* region, int32_t faction,
                          const RV3PathSegment* path) override;
    float GetFormationDistanceSq(const RV3Vector& point) const override;

    // The group links and the four formation slots: 0 the formation where the brigade stands, 1 at
    // its own target, 2 inside its group's target, 3 its preview.
    KVBrigadeGroupLinks& GetGroupLinks() { return m_group.links; }
    const KVBrigadeGroupLinks& GetGroupLinks() const { return m_group.links; }
    static constexpr int32_t kPreviewSlot = 3;
    // Slot 3; raises when it is empty.
    KVEntityFormation* GetPreviewFormation() const;
    // Puts a new formation of the kind, laid out for the brigade, into slot 3; raises for a group
    // leader and for a kind its type lacks.
    virtual void PreviewFormation(FormationKind kind);
    // Sizes every formation it holds for its effective unit count and, when one changed (or when
    // forced), fits the units to the current one; raises when a formation cannot hold the units.
    virtual void RefitFormation(bool force);
    // How many places the brigade's formation must provide: its units, or a fifth more for a
    // brigade that cannot fight (unless a caravan), whose units spread out.
    virtual uint32_t GetEffectiveUnitCount() const;
    // No live link to the left in the layer, and not all of the other three live.
    static bool IsGroupChainEnd(const KVBrigade* brigade, int32_t layer);
    // To be deleted at the scheduler's next visit.
    bool IsPendingRemoval() const { return m_pendingRemoval; }
    // Takes the brigade out of play: the scheduler deletes it at its next visit.
    void SetPendingRemoval() { m_pendingRemoval = true; }
    // For a group head: the widest row of the last group layout.
    float GetLayoutWidth() const { return m_group.layoutWidth; }
    void SetLayoutWidth(float width) { m_group.layoutWidth = width; }

    // The four formation slots: where the brigade stands now, its own
    // target, its place in its group's target, and the preview.
    enum FormationSlot : int32_t {
        FormationSlotCurrent = 0, FormationSlotLocalTarget = 1, FormationSlotGroupTarget = 2, FormationSlotPreview = 3,
    };
    // The formation kind of a name, letter case ignored; 0 ("None") for an unknown name.
    static int32_t FindFormationType(std::string_view name);

    // Formation slot geometry. A slot kind names one of the four formation
    // slots; any value but 1, 2 and 3 counts as 0. A point of a slot's
    // formation is asked as (forward, lateral): anchor + forward x facing +
    // lateral x perp(facing), perp(v) = (-v.y, v.x). A follower in the layer
    // answers through its group leader with its own offset added, so one
    // anchor (the leader's path, goal or drag line) places the whole group.
    // Origin and facing anchor a preview (kind 3) and travel only with it.
    RV3Vector GetFormationPosition(int32_t kind, int32_t layer, float forward, float lateral,
                                   const RV3Vector* origin = nullptr, const RV3Vector* facing = nullptr) const;
    RV3Vector GetFormationFacing(int32_t kind, int32_t layer, float forward, float lateral,
                                 const RV3Vector* facing = nullptr) const;
    // The lateral axis along which a row runs there.
    RV3Vector GetFormationSide(int32_t kind, int32_t layer, float forward, float lateral,
                               const RV3Vector* facing = nullptr) const;
    // The own target slot's offset when it holds a formation, else the group target's.
    const RV3Vector& GetCurrentTargetOffset() const;
    // The gap between the two brigades' unit spreads, never below 0. Group-
    // wide, a dummy measures from the nearest of its members at their goals.
    float DistanceToBrigade(const KVBrigade& other, bool groupWide) const;
    // Along the move path when it ends at the goal, else straight to the goal.
    virtual float GetRemainingPathDistance() const;
    // Moves the brigade by the offset (forward in y, lateral in x) when the ground there is passable for it.
    void NudgeBy(const RV3Vector& offset);

    // Formation choice. The current formation: slot 0, else 1, else (when
    // grouped in layer 0) 2; never the preview. Raises when none applies.
    // Its units stand in it.
    virtual KVEntityFormation* GetFormation() const;
    // The slot that answers for a slot: 0 falls to 1 and 1 to 2 while
    // empty; 2 raises when empty; 3 and above answer themselves.
    int32_t GetActualPosType(int32_t slot) const;
    // The own target formation, else (grouped in layer 0) the group's; its
    // units take it at the brigade's target.
    virtual KVEntityFormation* GetTargetFormation() const;
    // The group formation for a brigade that does not head its group, else the own one.
    KVEntityFormation* GetFinalTargetFormation() const;
    // Readies the preview (layer 1 and slot 3) of the brigade, or of each
    // member of a dummy's group, once, and keeps its formation sized for the
    // effective unit count; a brigade's preview takes the "Siege" formation
    // while siege is set and its default formation otherwise.
    void BeginFormationPreview(bool siege);

    // Unit places, while the units are cached. Fills the place a unit left,
    // taking the nearest unit whose place lies within 45 degrees of the
    // direction from the gap (health above 10, out of melee for 0.2, not
    // dying), then the place that one left, until no unit qualifies.
    void ReinforceFormationPos(int32_t slot, uint32_t vacated, const RV3Vector& direction);
    // Gives the unit the lowest place of the slot's formation no other unit
    // holds; false when every place is held (the unit keeps its place).
    bool FindFreeFormationPos(int32_t slot, const UnitRef& unit);
    // Marks on the layer-0 group's leader whether the final target
    // formations of the group cross ground a brigade may not stand on.
    void UpdateFormationBlocked();
    // The brigade already stands as its standing order would place it.
    bool CheckStandingOrderFormation() const;
    // Carries out the standing order.
    void ImplementStandingOrderFormation();

    // Stance changes and formation keys. Gives every unit the time it waits
    // before it changes stance as the brigade forms up: the type's
    // "stancechangestyle" (0 all at once, 1 at random, 2 row by row) when
    // formed, at random when not; only the flag while the units are not cached.
    void SetStanceDelays(bool formed);
    bool IsFormed() const { return m_group.formed; }
    // Whether the keys that rotate and resize formations may act on the brigade.
    bool CanAdjustFormation() const;

    // Speeds, capacity, skills and supply. Walk and run speed from the type,
    // or 6 and 12 while routing or surrendered on foot; raises for a type
    // whose speeds are not above 0.
    void UpdateSpeeds();
    // For a group's head: the slowest walk and run of its followers (100 without any).
    void UpdateGroupSpeeds();
    // The units the brigade may hold: 40 for slaves and rebels; a carrier's passengers do not count.
    uint32_t GetMaxUnits() const;
    // Whether texts describe the brigade by the second of its two message texts: never a general,
    // an escort or a one-unit brigade; always a brigade with a name of its own, a slave, a rebel,
    // migrants and sheep; never a routing or surrendered one; else when it is held by a captor.
    bool UsesAlternateMessageText() const;
    // Units gained a game day while recruiting: slower the longer the path home, nothing without one.
    float GetRecruitRate() const;
    // The best of each skill among the generals it carries.
    void UpdateGeneralSkills();
    const std::array<int32_t, kSkillCount>& GetGroupSkills() const { return m_condition.groupSkills; }
    // Its own levels of initiative, logistics, heroics and engineering (0-based).
    std::array<int32_t, kSkillCount> GetSkillLevels() const { return {m_condition.initiative, m_condition.logistics, m_condition.heroics, m_condition.engineering}; }
    // Fighting units it and what it carries can lend a garrison.
    int32_t CountFightingUnits() const;
    // Strength of the first fighting brigade it carries; 0 when none.
    float GetContainedFighterStrength() const;
    // Its supply capacity over another brigade's; raises for anything but a
    // brigade and for a brigade of no capacity.
    float GetSupplyRatio(KVCmdObject* other) override;
    float GetTotalHitpoints() const;
    // Morale lost per unit killed: more the fewer units remain.
    float GetCasualtyMoraleFactor() const;
    // The share of its units whose condition value 1 is below 0.075; 0 while
    // the units are not cached or there are none.
    float GetLowUnitFraction() const;
    static constexpr int32_t kThreatClassCount = 10;
    // Its threat against a table of threat per unit by threat class (ten
    // entries): the class's entry times its units, scaled down below morale
    // 0.75; with withFollowers, plus that of every brigade of its group
    // chain behind it. 0 without a table and for routing and surrendered
    // brigades; a dummy adds only its followers.
    float GetThreatFromTable(bool withFollowers, const float* table) const;
    bool IsRoutingOrSurrendered() const;

    // Pair rules, each a test that changes nothing. A general may join an
    // ordinary armed brigade of its faction, two slave brigades of fewer than
    // 40 units each may combine.
    bool CanMergeWith(const KVBrigade* other) const;
    // Whether the brigade may go into the object; for a brigade target the
    // side panel's mode decides (0 not a dummy, 1 not a wholly selected
    // group, 2 any).
    bool CanEnter(const Ref& target) const;
    bool IsPortraitListed(const Ref& object) const override { return CanEnter(object); }
    // Whether the brigade may be added to other's group.
    bool CanGroupWith(const KVBrigade* other) const;
    // Whether other stands in the way of the brigade's path: a standing enemy
    // group at least half as strong.
    bool IsPathBlockedBy(const KVBrigade* other) const;
    // A slave brigade, or another faction's surrendered one, with units.
    bool IsCaptureTarget(const KVWorldObject* other) const;

    // The threat classes of brigades' troops ("threatclass" of a type), by
    // which the AI weighs a brigade's threat, as their int values.
    // The value of a threat-class key, compared exactly (case and length);
    // raises "Unknown threat class %s" for any other text.
    static int32_t FindThreatClass(std::string_view key);
    // The key of a threat class; null outside the table.
    static const char* ThreatClassKey(int32_t threatClass);

    // The brigade whose group formation lies under the cursor while the
    // player drags a brigade onto it, and the spot there: the target's side
    // (0-3), its formation slot kind and the offset (0 without a target).
    // One for the process: there is one cursor; empty at start.
    struct DropTarget {
        KVBrigadeGroupLinks::BrigadeRef brigade;
        int32_t                         side     = 0;
        int32_t                         slotKind = 0;
        float                           offset   = 0.0f;
    };
    static DropTarget& GetDropTarget();

    // What its units read: the walking and running speeds, whether it runs, and the record of who
    // struck it (with the game day), which its update keeps.
    float GetWalkSpeed() const { return m_walkSpeed; }
    float GetRunSpeed() const { return m_runSpeed; }
    bool IsRunningNow() const { return m_running; }
    virtual void RecordAttacker(KVWorldObject* attacker, float day);

    // What its units' steering asks of the brigade.
    // The collision system that places the units while the brigade forms up; null when it has none.
    virtual KVCollisionSystem* GetCollisionSystem() const;
    // The map point of a formation-local point (forward along the brigade's facing, lateral to its
    // right) of a slot kind: 0 along the brigade's path, 1 in the frame at its target.
    virtual RV3Vector GetFormationOffset(int32_t kind, int32_t index, float forward, float lateral) const;
    // The forward unit vector of the brigade's frame at a formation point; its side is that turned a
    // quarter turn, (-y, x).
    virtual RV3Vector GetFormationDirection(int32_t kind, const RV3Vector& point) const;

    // What its units' choice of an enemy to fight asks of the brigade.
    // The enemy brigade it is engaged with; null when none is live.
    virtual KVBrigade* GetEngagedEnemy() const;
    // Marked by the player as not to be attacked by the player's units.
    bool IsProtected() const;
    void SetProtected(bool value) { m_combat.markedProtected = value; }
    // The brigades of its neighbourhood, which its units' target search walks.
    virtual void GetNearbyBrigades(std::vector<KVBrigade*>& out) const;
    // Makes the brigade's unit entities where they are missing (the count-taking SpawnUnits below
    // draws new units from the composition).
    virtual void SpawnUnits();
    // The unit nearest to the point (flags: 1 leaves out dying, dead and killed units, 2 weighs
    // units by their attacker count); its squared distance goes to *distanceSquared. Null when none.
    // A unit close by pays for standing off the direction, when the direction is a unit vector;
    // a linked unit competes with its plain distance. Raises while the units are not cached.
    virtual KVEntityUnit* FindClosestUnit(const RV3Vector& point, const RV3Vector& direction, float* distanceSquared,
                                          int32_t flags);
    // The unit nearest to the line from the point along the direction (off the line plus along
    // it); its distance goes to *distance. A linked unit's nearness answers its owner. Raises
    // while the units are not cached.
    virtual KVEntityUnit* FindClosestEnemyToLine(const RV3Vector& point, const RV3Vector& direction,
                                                 float* distance);

    // What its units' facing asks of the brigade.
    // The leading command is Attack or Swarm; is Capture.
    virtual bool HasAttackCommand() const;
    bool HasCaptureCommand() const;
    // The leading command is Camp and the brigade has arrived.
    virtual bool IsCamping() const;
    // The group head's pending command is a Siege.
    virtual bool IsGroupSieging() const;
    // The brigade stands at its destination.
    bool HasArrived() const;

    // The brigade's combat stance, which its units take after a delay.
    virtual bool HasCombatStance() const;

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
    bool IsSprinting() const;
    virtual bool HasLineFight() const;
    bool UsesSeparation() const;
    int32_t GetSpreadKind() const;
    bool HasGroupFormation() const;
    void SetSeparation(bool value) { m_combat.separation = value; }
    void SetSpreadKind(int32_t kind) { m_combat.spreadKind = kind; }
    RV3Vector GetDestination() const;
    float GetSpeedOverride() const;
    void SetSpeedOverride(float speed);
    float GetLastFightAge() const;
    float DistanceToBrigade(const KVBrigade& other) const { return DistanceToBrigade(other, false); }
    // The brigade's group slot is free or held by a group leader.
    bool IsGroupSlotFree() const;

    // The four link directions of a group, as numbers (KVFormationManager::LinkDir).
    static constexpr int32_t GroupLinkFront = 0, GroupLinkPrev = 1, GroupLinkBack = 2, GroupLinkNext = 3;

    // Siege rows, called on the siege leader: lays the row of a layer (1 in
    // preview, else 0) out along the siege path around the brigade just
    // added, in its formation slot (3 in preview, else 2). False when the
    // row does not fit; the offsets and widths changed so far stay.
    bool ArrangeSiegeRow(KVBrigade* brigade, bool loopMode, bool preview);
    // Moves the row's brigades to one side (1 left, 3 right) clear of this
    // one widened by the gap, up to the first that does not overlap.
    void PushBrigades(int32_t direction, float gap, bool preview);
    // The width a brigade takes at least in a siege row: 1.2 per 20 units, at least 1.2.
    float GetMinimumRowWidth() const;

    // Group extents and formation queries. The rectangle that this brigade
    // and those after it (in its row only, or the whole group) cover in the
    // formations of a slot kind; 0 all round when only dummies are met.
    KVGroupExtent GetGroupExtent(int32_t kind, int32_t layer, bool rowOnly) const;
    // The free space to the row neighbour in direction 1 or 3; 0 without one.
    float GetSlotGap(int32_t direction, int32_t kind, int32_t layer) const;
    // A row neighbour in direction 1 or 3 less than 2 away; the gap goes to *gapOut.
    bool IsNeighbourClose(int32_t direction, int32_t layer, float* gapOut = nullptr) const;
    // Centres the followers of this group head on lateral 0; answers the shift taken off.
    float CenterGroupOffsets(int32_t layer);
    // On a siege leader: where along its path a block of the width, dragged
    // to x, fits between the preview row's brigades.
    float FitPreviewInRow(float x, float width) const;
    // What turning to face the direction costs a path: nothing straight on,
    // up to the formation's depth + 1, and nothing while leaving a container.
    float GetTurnCost(const RV3Vector& direction) const override;
    // The arrived flag: a group's leader at its goal (or inside a container);
    // a follower once it may and is, until it strays; then the blocked mark.
    void UpdateArrived();
    // The point lies on the footprint of the slot's formation (never for the preview slot).
    bool FormationContainsPoint(int32_t kind, const RV3Vector& point) const;
    // The slot kind the player's gestures and the selection marks place the brigade by: 2 (its
    // place in its group's target) for a brigade grouped in layer 0 that is no dummy, else 1.
    int32_t GetFormationKind() const;
    // Whether the point lies on the footprint of the slot's formation grown by the margin (never
    // the preview, never a slot that falls to no formation); distance gets the point's distance
    // from the footprint's middle, so that of two footprints under a point the nearer one wins.
    bool HitTestFormation(const RV3Vector& point, int32_t kind, float margin, float& distance) const;

    // Dragging brigades into group rows. The side of the target's formation
    // (0 front, 1 left, 2 behind, 3 right) nearest the point, the point's
    // distance from it and the drop offset along it; false when the
    // target's formation covers no area.
    bool FindDropSlot(KVBrigade* target, int32_t kind, const RV3Vector& point, float& distance, float& offset,
                      int32_t& side);
    // Links this brigade into the target's group at a side, offset along
    // it, and moves the rows around it; `moved` gets how far the group's
    // front moved out.
    void DragFormation(KVBrigade* target, int32_t side, float offset, int32_t layer, float& moved);
    // Shifts the brigades after start in the direction (1 or 3) by the
    // amount, up to the first followed by a gap above 0.25.
    static void ShiftRowSideways(KVBrigade* start, int32_t direction, float amount, int32_t layer);

    // Ground meshes, written into the caller's buffers (defined with the
    // presentation's mesh writers, present/KVFormationMeshWriter.h): the
    // cursors and rooms advance over what is written; false when the room
    // ran out or there is nothing to draw from. Followers place them
    // from their leader's current anchor while they are built.
    //
    // The frame of the slot's formation, with a marker per place when asked; a dummy draws none.
    bool BuildFormationOutline(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                               uint32_t firstVertex, uint32_t& indexRoom, int32_t slot, int32_t layer,
                               bool markers, int32_t style, const RV3Vector* origin = nullptr,
                               const RV3Vector* facing = nullptr);
    // The ribbon along the slot's formation at (forward, lateral), red when
    // its footprint is blocked; origin and facing anchor the preview slot.
    bool BuildFormationMarker(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                              uint32_t firstVertex, uint32_t& indexRoom, int32_t slot, int32_t layer,
                              bool unitMarkers, int32_t style, float forward, float lateral,
                              const RV3Vector* origin = nullptr, const RV3Vector* facing = nullptr);
    // The frame around the row this brigade heads, laid along its group
    // leader's slot; raises for a kind that has no leader's kind.
    bool BuildGroupOutline(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                           uint32_t firstVertex, uint32_t& indexRoom, int32_t kind, int32_t layer, int32_t style,
                           const RV3Vector* origin = nullptr, const RV3Vector* facing = nullptr);
    // Where the primary selection, a brigade being dragged, would drop at
    // the drag target; false without a live target or a brigade selected.
    static bool BuildDropMarker(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                                uint32_t firstVertex, uint32_t& indexRoom, const KVCmdObject* primarySelection);

    // Order previews (present/KVBrigadeRoutePreview.cpp). The overlay's list is its
    // view's own, drawn as it is laid out into the terrain overlay, not the
    // world's (whose layer 24, say, is the miniatures' shadows). Its layers
    // are the slots of the shaders they are drawn with: the ribbons and
    // preview paths the path shader's, the order's ground meshes the
    // outline shader's.
    static constexpr int32_t kOrderPathLayer = 48;
    static constexpr int32_t kOrderMeshLayer = 6;
    // What a ground mesh of the overlay shows.
    enum class OrderMeshKind : int32_t { FormationOutline = 0, RowOutline = 1, RotationMarker = 2 };
    // One mesh the overlay laid out this frame; render entries point at it.
    struct OrderMesh {
        OrderMeshKind            kind = OrderMeshKind::FormationOutline;
        const KVBrigade*         brigade = nullptr;
        KVOrderMeshDrawer*       drawer = nullptr;
        std::vector<KVMeshVertex> vertices;
        std::vector<uint16_t>     indices;
    };
    // While the player prepares the command: hands the preview to the
    // layer-1 group leader where it leads; drops the command's old paths
    // once the brigade moved on or the Enter target refuses it; inside a
    // container, asks the exit towards the target (kept in the command's exit
    // variables; "Can't find container exit." when the container has none)
    // and starts the path there; asks for the preview path and marks the
    // command with error 4 once a search of it failed; sets the command's
    // direction and drag from the cursor, and adds the formation outlines of
    // the group at the target, its row outlines and, while the order display
    // is shown, one rotation marker per brigade. Answers 1.
    int32_t PlotRoutePreview(KVOrderOverlay& view, KVEntityCommand* command, float width);
    // The brigade's own remaining path as a ribbon of the given width:
    // opaque while selected, 60 % opaque otherwise; nothing without a path,
    // nor (out of the free camera) while no more than twice the width of it
    // lies beyond the path position.
    void DrawPathRibbon(KVOrderOverlay& view, float width);
    // The order's preview paths that are ready, for an order at the brigade's own side: ribbons
    // 0.03 x the camera distance wide (0.2 to 1.0), fading in over 500 after the first 50 of
    // their age. True when drawn; the outlines are the preview's entries.
    bool DrawPath(KVOrderOverlay& view, KVEntityCommand* command);
    // The meshes of the last preview frame.
    const std::list<OrderMesh>& GetOrderMeshes() const { return m_orderMeshes; }
    // The meshes were laid out in the preview frame given.
    bool HasOrderMeshesOf(uint32_t frame) const { return m_hasOrderMeshes && m_orderMeshFrame == frame; }

    // Units and their caching. The list holds each unit's type; the entities exist only while the
    // brigade is cached (world-object flag kFlagUnitsCached), made by SetCached and given up by
    // ClearCached. A merged general (a general inside a brigade that carries no troops) keeps its
    // one unit in its host's list and is cached with it.
    const std::list<UnitEntry>& GetUnits() const { return m_units; }
    // The units in order, for the callers that kill one (KillUnit).
    std::list<UnitEntry>& GetUnits() { return m_units; }
    bool AreUnitsCached() const;
    float GetCachedDay() const { return m_cachedDay; }
    // The brigade a merged general sits in; null for any other brigade.
    KVBrigade* GetMergedGeneralHost() const;
    // A general merged into a brigade: one held by a brigade whose type carries no troops.
    bool IsAttachedGeneral() const;
    // The brigade that holds this one (a ship, a general's host); null when none or another kind holds it.
    KVBrigade* GetContainerBrigade() const;
    // It stands inside a habitation (a city, a fort, any place that houses brigades).
    bool IsInHabitation() const;
    // The type's "carrytroops".
    bool TypeCarriesTroops() const;
    // Appends an entry of the type (at the front when asked); while cached its entity is made at once.
    UnitEntry& AddUnitEntry(KVEntityUnitType* type, bool atFront);
    // The type's composition gives up to count units: each entry's minimum in order (the units of
    // its type the brigade already has counting towards it), then draws weighted by the weights of
    // the entries still below their maximum. Raises for an entry whose weight is not above 0 once
    // its minimum is in.
    std::vector<UnitEntry*> SpawnUnits(int32_t count);
    // Makes the unit entities (and their linked units), caches what the brigade holds, refits the
    // formation and places the units; a dummy caches its group instead. An error undoes what the
    // call made and is raised wrapped, naming the brigade.
    void SetCached();
    // Gives the unit entities up, here and in what the brigade holds.
    void ClearCached();
    // Points every unit on the map at the target (none clears their targets) and, for a fade of 0
    // or more, gives each that opacity; a brigade whose units are not on the map is left alone.
    void SetUnitsTarget(KVEntityUnit* target, float fade);
    // Removes the unit at the position (a unit lost takes its share of the cargo with it); the
    // position after it.
    std::list<UnitEntry>::iterator KillUnit(std::list<UnitEntry>::iterator at);
    // Leaves the brigade's supplies on the map in a pile of its type's "supplydeathpile", when it
    // has more than 1.
    void DropSupplyPile();
    // Adds one unit of the composition entry, placed one unit behind the formation's rear while
    // cached (at the brigade's own position when that is ground it cannot stand on; sheep are
    // not placed); appends it to out.
    virtual void SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out);
    // A new unit entity of the type, a member of this brigade, in the game's list of units.
    virtual UnitRef CreateUnitEntity(KVEntityUnitType* type);
    // Puts every unit at its formation spot (the brigade's position where the spot is ground the
    // brigade may not stand on), facing its place's way; sheep face at random.
    virtual void PlaceUnits();
    // The key of the attractor that pulls each collision object toward the brigade.
    static constexpr int32_t kFormAttractor = static_cast<int32_t>(RV3MakeId("FORM"));
    // A collision system for the units (or, uncached, the places of the final target formation),
    // each pulled toward the brigade; nothing while it has a live one. Raises, making none, when the
    // brigade has no final target formation.
    virtual void CreateCollisionSystem();
    // The morale bookkeeping of the death of one of its units: the brigade loses the casualty
    // factor, its recent attackers gain a third of it, and the gap in its formation closes.
    virtual void OnUnitDeath(KVEntityUnit& unit);
    // Takes the unit out of the unit lists of the brigades it carries; raises, changing nothing,
    // when one of them is not cached.
    virtual void RemoveUnitFromSubgroups(KVEntityUnit& unit);
    // Ends the brigade as defeated, of a kind (0 lost in battle), in or by the object where (empty
    // when none).
    virtual void OnDefeated(int32_t kind, const KVCmdObject::Ref& where);

    // --- Interface texts, which the presentation words (present/KVBrigadeTexts.cpp) ---
    // The status row kinds the selection panel asks texts for.
    static constexpr int32_t kStatusUnits = 1, kStatusMorale = 2, kStatusStamina = 3, kStatusFood = 4,
                             kStatusSlaveUnits = 8, kStatusUnrest = 9, kStatusLogistics = 10,
                             kStatusInitiative = 11, kStatusEngineering = 12, kStatusHeroics = 13,
                             kStatusCargo = 14, kStatusExperience = 15, kStatusFoodAmount = 30;
    // Held by a captor whose own brigade it is not meant to be (the type is not built for captors)
    // and not by an ally: it fights for pay.
    bool ServesCaptor() const;
    // The tooltip: a short one for captives and rebels, else its figures and the line of what it
    // is doing; mode 1 (asked from a portrait) points at the side panel for details. The article
    // offered is the slaves', the rebels' or the type's.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;
    // Its hints' grouping and its line in a container's details (KVCmdObjectTexts.cpp); with
    // ServesCaptor in KVBrigadeQueries.cpp.
    std::optional<KVBrigadeListing> GetBrigadeListing() const override;
    // The status row of the kind in the shared text of the row; an unknown kind gets no text.
    RV3MacroString* GetStatText(int32_t kind, int32_t row) override;
    // The detail tooltip of a status row in the shared tooltip text, with the modifier lines of the
    // morale, food and skill rows.
    RV3MacroString* GetDetailsText(int32_t kind) override;
    // The progress line of cargo loading, execution and the way home; other commands as the
    // commandable object shows them. Untouched when no command shows progress.
    void GetProgressInfo(KVProgressInfo& progress) override;
    // --- end of interface texts ---

    // Its type's "constmissiledamageperthrow" above 0, and neither routing, surrendered nor a slave.
    bool IsAvailable() const;
    // Its type's "constmeleedamageperday" above 0, and neither routing, surrendered nor a slave.
    bool CanMelee() const;
    // Hit by a brigade or by anything else less than window days ago (the two contact timers).
    bool HadContactWithin(float window) const { return window > GetCombatTimer(1) || window > GetCombatTimer(2); }
    // Appends a bonus x as the share of the work it saves, in whole percent: 1 gives 50, 0.25 gives 20.
    static void FormatBonusPercent(std::wstring& text, float x);

    // What the brigade answers as a commandable, moving world object.
    void GetTrackedSelf(KVCmdObject::Ref& out) const override;
    // No pending command.
    bool IsIdle() const override;
    // The portrait cell: 1 for a dummy, else its type's "portraitslot".
    uint32_t GetPortraitIndex() const override;
    // The work taking it needs: 0.1 a unit while surrendered, else 3.
    float GetCaptureWork() const override;
    float GetFootprintRadius() const override { return m_radius; }
    // Commands aimed at the brigade go to the centre of its units.
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_centre; }
    float GetSpeed() const override { return GetCurrentSpeed(); }
    // Some unit fought less than that long ago.
    bool IsInCombat(float within) const override { return within > m_combat.meleeTimer; }
    // The type's "constcargocapacityperunit" for each unit.
    float GetSupplyCapacity() const override;
    // Selecting it may move it to another update level.
    void Select() override;
    // Joins the game's preview list once; leaving it drops the preview links, the preview offset
    // and (unless a dummy, whose preview is its group's) the preview formation.
    void BeginPreview() override;
    void EndPreview(bool removeFromList) override;
    bool IsRunning() const override { return m_running; }
    void GetPosition2D(RV3Vector& out) const override { out = m_pos; }
    void GetDirection(RV3Vector& out) const override { out = m_dir; }
    void GetMoveTarget(RV3Vector& out) const override { out = m_goal; }
    void GetGroupPosition(RV3Vector& out) const override { out = m_pos; }
    bool IsWaterUnit() const override;
    // No way to the goal was found: the order is dropped, the player told, and a member of a
    // group leaves it, so that it does not stand waiting for a way that will never come.
    void OnPathFailed(KVPathSearch* search) override;
    int32_t GetMoveStyle() const override;
    // The brigade searches its own ways when its orders need them; the way to any move target is
    // first tried straight.
    bool RequiresPathSearch(float) const override { return false; }
    // The centre of its units, the world object's position; in 3D (second, height, first).
    RV3Vector GetPosition() const override { return m_centre; }
    // The mean height of its visible units at the centre, 0 while none is.
    float GetCentreHeight() const { return m_height; }
    // The facing as drawn, turned smoothly toward its direction.
    const RV3Vector& GetDisplayFacing() const { return m_displayFacing; }
    // Where the player last saw it: its centre at the latest think it was not
    // hidden. While the flag is set the alternative point is the one to show
    // in its place; (0, 0) there means none, and nothing is shown.
    const RV3Vector& GetLastKnownPosition() const { return m_lastKnownPos; }
    bool GetLastKnownFlag() const { return m_lastKnownFlag; }
    const RV3Vector& GetLastKnownAltPosition() const { return m_lastKnownAltPos; }
    void SetLastKnownAlternative(bool flag, const RV3Vector& point) {
        m_lastKnownFlag = flag;
        m_lastKnownAltPos = point;
    }
    RV3Vector3D GetPosition3D(int32_t a, int32_t b) override;
    // Under way, or farther than a short step from its goal.
    bool IsMoving() const override;

    // What its units' tick asks of the brigade: the flanking value (above 0 its own units are
    // flanked, and an enemy's value raises the damage dealt to it), the charge bonus, how far it
    // crowds friendly brigades of other groups, its three combat timers (days since it last fought),
    // the harm of the region it stands in (0 none), its threat value, and the game day it last
    // showed a charge tag.
    virtual float GetFlankingValue() const { return m_flankPenalty; }
    float GetChargeBonus() const;
    virtual float GetCrowding() const { return m_crowding; }
    virtual float GetCombatTimer(int32_t index) const;
    void SetCombatTimer(int32_t index, float days);
    // 0 on land; for a ship 1 in rough water, the winter weight in open water, 0 near a shore.
    virtual float GetRegionPenalty() const;
    virtual float GetThreat() const;
    float GetChargeTagDay() const;
    void SetChargeTagDay(float day);
    // Books damage an attacking brigade dealt to this one's units, with the game day (for
    // experience): one entry per attacker, in order of first hit, summing its damage.
    void AddDamageCredit(KVBrigade* attacker, float amount, float day);
    const std::list<DamageContributor>& GetDamageCredits() const { return m_damageContributors; }
    // The live unit entities of the brigade (none while it is not cached), which a wounded general
    // draws health from.
    virtual void GetUnits(std::vector<KVEntityUnit*>& out) const;
    // None of the three combat timers is below half a day.
    bool IsQuiet() const { return GetCombatTimer(0) >= 0.5f && GetCombatTimer(1) >= 0.5f && GetCombatTimer(2) >= 0.5f; }

    // The record's own answers as a commandable, moving world object.
    // Takes over the path searches a command held for the brigade: the searches it waited for are
    // given up, then the given ones are moved into its own list with the references the caller
    // held (the given list is left empty). Handed its own list, it only gives them up.
    void SetPathSegments(std::list<KVPathSearch*>& searches);
    // Never while routing or surrendered; else the point lies closer to pos than its radius and
    // sight radius together.
    bool IsPointInSight(const RV3Vector& point) const override;
    // Its type's name; empty without a type.
    const std::string& GetTypeKey() const override;
    // The status rows of the selection panel: the kind of row i (0 past the end), and how many.
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override;
    // A dummy: the width of its group's last layout; else the width of its current formation.
    float GetPathRadius() const override;
    // Only outside any container.
    bool CanMove() const override;
    // The commandable object's reset, and the group links with their formations.
    void Reset() override;
    // Replaces the pending command (none clears it). Replacing a camp takes down the camp of each
    // member of its group; replacing an entry brings back the units that went in, or gives them up
    // unless the entry's target is a live object of its faction.
    void SetPendingCommand(KVEntityCommand* command) override;
    // Makes a formation of the kind, laid out for its units, its target formation; a dummy only
    // drops its target formation. Raises for a kind its type lacks.
    virtual void SetFormationType(FormationKind kind);

    // Move speed: what the path follower asks each tick. Walk, run or sprint, ships slowed by
    // their load and near the path's end, a group's dummy waiting for followers out of place,
    // followers catching up with their leader, scattered or worn units slowing the brigade.
    float GetMoveSpeed() const override;
    // The remaining distance calls for movement.
    bool NeedsToMove(float distance) const;
    // The share of units in place (1 while not cached or with none); *averageGap gets the mean
    // over all units of the distance the units not in place still have to go.
    float GetUnitsInPlace(float* averageGap) const;
    // What the move speed reads of the brigade's update: a follower moving to its group slot, and
    // the three lowest unit condition values, which are the combat timers the unit pass keeps (the
    // days since the units last fought in melee, were hit by a brigade, were hit by anything else).
    bool IsOutOfPlace() const { return m_group.outOfPlace; }
    void SetOutOfPlace(bool outOfPlace) { m_group.outOfPlace = outOfPlace; }
    float GetUnitConditionMinimum(int32_t index) const { return GetCombatTimer(index); }
    // Whether level lies above either of its range values (the second and third condition minima).
    bool IsOutsideRange(float level) const { return level > GetUnitConditionMinimum(1) || level > GetUnitConditionMinimum(2); }

    // Landing spots and the container exit. One spot on the shore per brigade to land.
    struct LandingSpot {
        RV3Vector     position;
        RV3Vector     facing;             // back across the shore, toward the land
        KVPathRegion* region = nullptr;   // the land beyond the shore; not owned
    };
    // Appends spots 1.1 apart along the shore of the region's first landing edge, alternately
    // behind and ahead of the point nearest to the given point, until there is one per brigade;
    // false with fewer. Raises, appending nothing, without a region or a landing edge.
    static bool GetLandingPositions(std::vector<LandingSpot>& spots, const std::vector<KVBrigade*>& brigades,
                                    const RV3Vector& point, KVPathRegion* region);
    // The exit the brigade leaves its container through; null when it is not leaving one.
    KVContainerExit* GetContainerExit() const { return m_orders.containerExit.get(); }

    // Unit queries of a cached brigade; each raises while the units are not cached (the random
    // unit and the blocked share answer nothing for a brigade without units).
    // A unit of the list drawn at random; null without units.
    KVEntityUnit* GetRandomUnit() const;
    // The least distance between a unit of each brigade.
    float GetUnitDistanceToBrigade(const KVBrigade& other) const;
    // Some unit stands closer to the segment than the formation's spacing.
    bool IntersectsLine(const RV3Vector& a, const RV3Vector& b) const;
    // Some unit other than the excluded one stands within radius + 0.15; it goes to *found.
    bool IsUnitSpaceBlocked(const RV3Vector& point, float radius, const KVEntityUnit* excluded,
                            KVEntityUnit** found) const;
    // The blocked share of the front row's units, and of all units.
    float GetFrontUnitsBlockedRatio() const;
    float GetUnitsBlockedRatio() const;
    uint32_t CountPackUnits() const;

    // Skills, supply, upkeep, siege damage, sight and engagement.
    // The value of its own level of the skill plus that of its generals' level.
    float GetSkillTotal(int32_t skill) const;
    // The food one man eats a day; flags: 1 the logistics buff, 2 the generals' logistics,
    // 4 the container's reduction.
    static constexpr int32_t kSupplyLogisticsBuff = 1, kSupplyGeneralLogistics = 2, kSupplyContainer = 4;
    float GetUnitSupplyConsumption(int32_t flags) const;
    float GetUpkeep() const override;
    float GetSiegeDamagePerDay() const;
    float GetSightRadius() const override;
    // The squared distance at which the brigade engages the target, in the service of the command
    // (or none); 8999999488 where it cannot be measured.
    float GetEngageDistance(const KVCmdObject* target, const KVEntityCommand* command) const;

    // Units, damage credit and change of home.
    // The brigade it carries whose units hold a unit of that object ID; raises on meeting a carried
    // brigade whose units are not cached.
    KVBrigade* FindContainedBrigadeByUnit(const KVEntityUnit& unit) const;
    // Destroys its unit entities and empties its unit list.
    void ReleaseUnits();
    // Makes the city the brigade's home when the city's faction, the type and the state allow.
    // A number the city cannot assign leaves the brigade at its old home and raises.
    void ChangeHome(KVCity& city);
    const KVCmdObject::Ref& GetHome() const { return m_home; }
    int32_t GetHomeCityNumber() const { return m_supply.homecitynumber; }
    // --- What a home city sets on the brigades it raises and takes in ---
    void SetHome(const KVCmdObject::Ref& home) { m_home = home; }
    void SetHomeCityNumber(int32_t number) { m_supply.homecitynumber = number; }
    float GetRecruitProgress() const { return m_supply.recruitprogress; }
    // The reinforcements the brigade may still take in ("numreinforcements").
    int32_t GetNumReinforcements() const { return m_supply.numreinforcements; }
    void SetNumReinforcements(int32_t count) { m_supply.numreinforcements = count; }
    // Stands the brigade at the point, at rest, facing and sided that way. A dummy has no men to
    // centre on: it is where it stands from now on, not only after its next think, so a group just
    // made is not reported at the map's origin to the goal that leads it.
    void StandAt(const RV3Vector& point, const RV3Vector& facing) {
        m_pos = m_goal = point;
        if (m_dummy) {
            m_centre = point;
            NotePlaced();
        }
        m_dir = facing;
        SetSide(facing);
    }
    // --- end of what a home city sets ---

    // Morale, truce violations and route interruption, which the think runs between orders.
    // Morale is 0 and above, 1 full; the ceiling is what a well supplied brigade tends to.
    float GetMorale() const { return m_condition.morale; }
    // World-object flag "stayhappy": morale pinned to its ceiling.
    static constexpr uint32_t kFlagStayHappy = 0x80;
    // The object the brigade is ultimately inside; the brigade itself while on the map.
    const KVCmdObject* GetOutermostContainer() const;
    // The outermost brigade holding it through brigades alone (a general's, a ship's); itself when
    // no brigade holds it.
    KVBrigade* GetTopContainer() const;
    // The length of siege line it takes: 1.2 for each 20 units, 1.2 at least.
    float GetSiegeWidth() const;
    float GetMoraleCeiling() const;
    // One morale step over the time since the brigade's last update.
    void UpdateMorale();
    // For the player's armed brigades on the map: the factions at truce with the player whose
    // cities or buildings this brigade stands nearer to than to any of its own, each told once
    // when the violation starts and once when it ends; every other brigade loses its violations.
    void UpdateTruceViolation();
    const std::set<int32_t>& GetTruceViolations() const { return m_truceViolations; }
    // Stamps an interruption on the hostile trade routes, of its own kind of ground, that pass
    // within its reach.
    void InterruptHostileTradeRoutes();
    float GetRouteCheckDay() const { return m_routeCheckDay; }
    // The look round a standing brigade takes (KVBrigadeThreats.cpp): the truce watch, and an
    // armed brigade without orders or a task force turns on the nearest armed enemy within its reach, so a
    // brigade set upon where it stands fights back. Stamps the scan's day.
    void FindThreats();
    float GetThreatScanDay() const { return m_threatScanDay; }
    // Whether an armed brigade in melee keeps its line or breaks into a swarm: it breaks when it
    // is taken in the flank. Stamps the check's day.
    void CheckSwarm();
    // The quarter-day look of an armed brigade on the map: the hostile trade routes within its reach.
    void UpdateDailyChecks();
    // Its men may be given up: cached, neither selected nor in view, and not needed for 3 days
    // (5 for a brigade of a computer's task force).
    bool MayReleaseUnits() const;

    // Unit slots, formation indices and unit loss.
    // Enters a unit that exists already, at the front or the back; it becomes this brigade's.
    UnitEntry& AddUnit(const UnitRef& unit, bool atFront);
    // Gives every unit a place of the current formation: by nearness (a general first), or
    // keeping each valid place and handing the lowest free ones to the rest. Only while cached.
    void AssignFormationSlots(bool byNearest);
    // Moves one random unit to a random free place of the target formation (sheep milling).
    void ShuffleRandomUnit();
    // Spreads the men over the places of the current formation (a flock milling in its camp, a
    // siege line): raises when there are more men than places.
    void AssignSiegePositions();

    // Standing orders and the path home.
    // Replaces the standing order by a copy of the pending command, else by a move to where the
    // brigade stands, facing as it faces; either carries the target formation.
    KVEntityCommand* MakeStandingOrder();
    void UpdateStandingOrderFormation();
    KVEntityCommand* GetStandingOrder() const { return m_orders.standingOrder.get(); }
    // Finds the cheapest chain of the faction's habitations and trade routes from where the
    // brigade stands to its home; empty (cost -1) when there is none.
    void CreatePathHome();
    const std::list<KVCmdObject::Ref>& GetPathHome() const { return m_homeRoute; }
    float GetPathHomeCost() const { return m_homeRouteLength; }
    // World-object flag: the last path-home search found an own habitation within reach.
    static constexpr uint32_t kFlagHabitationInReach = 0x40000;

    // Rebellion, miniature and group helpers.
    // A slave brigade drifts towards rebellion while no loyal force sees it, and rebels at its
    // threshold; the level is kept in the morale field.
    void UpdateRebellion();
    float GetRebelThreshold() const { return m_condition.rebelThreshold; }
    // Makes the small model that stands for the brigade: its type's, made once; for a dummy the
    // group head's (UpdateLeaderMesh).
    void UpdateMiniature();
    // A group head's model: that of the member type with the most units in the group, or the
    // head's own type's when no member type has more than every other; made again when it changes.
    void UpdateLeaderMesh();
    RV3EntityBase* GetMiniature() const { return m_miniature.get(); }
    // For a dummy: the group's speeds, miniature and member census.
    void RefreshGroupLeader();
    // Appends the brigade and the members after it in the layer, dummies only when asked.
    void CollectGroup(std::vector<KVBrigade*>& out, int32_t layer, bool includeDummies);

    // Queries and the commandable object's answers (KVBrigadeQueries.cpp).
    // The running Attack ends once none of the three combat timers is below 2 days.
    void UpdateCommand() override;
    // A general shows one portrait; others one per status item, at most 4.
    int32_t GetPortraitCount() const override;
    // The icon cell of a command button kind; -1 for a kind without one.
    int32_t GetStatIcon(int32_t kind) const override;
    // The skill buttons of its panel (actions 10-13 and 15) open the level-up window on it.
    void HandleGUIAction(int32_t action, const std::map<std::wstring, std::wstring>& params) override;
    // What it goes after moves: its pending command's target, or for a follower that keeps to its
    // leader, the group leader.
    bool IsTargetMoving() const override;
    // The player's brigade whose live home does not rebel ("citydontrebel") is its home's to command.
    bool IsHeldByAlly() const override;
    float GetSupplyShortfall() const override;
    // Caravans belong to no faction, sheep to every one.
    bool BelongsToFaction(int32_t faction) const override;
    // The two footprints come within 2 of each other.
    bool IsInReach(KVCmdObject* brigade) const override;
    // A ship lets its passengers out where it lies, facing as it means to: whichever way they
    // are bound, and for land or water movers alike.
    ExitPosition GetExitPosition(const RV3Vector& toward, bool water) override;
    // The player meets an armed brigade's faction when it comes into sight; a migrant seen joins
    // the player and stops camping.
    void OnHiddenChanged() override;
    bool IsOfSubclass(KVBrigadeType::Subclass subclass) const {
        return m_brigadeType && m_brigadeType->GetSubclass() == subclass;
    }
    bool HasAttackRangeCommand() const;
    // Its outermost container carries "healingbuff", or it has a path home.
    bool IsSupplied() const;
    // Inside its home.
    bool IsAtHome() const;
    // A land brigade whose outermost carrier is a ship.
    bool IsCarriedByShip() const;
    // The outermost brigade that carries it; itself when no brigade does.
    KVBrigade* GetTopBrigade();
    // The type's recruits per man, 1 when not above 0; the hit points of one healthy unit.
    float GetRecruitsPerMan() const;
    float GetUnitHitpoints() const;
    // Turns every formation it holds around, after a turn of more than a quarter.
    void TurnFormationsAround();
    // How far the experience has come from this level's threshold to the next, at most 1: 1 at or
    // past the last level and where two levels share a threshold.
    float GetLevelProgress() const;
    // Experience gained within the current level, and the experience the level spans. At or past
    // the last level both answer the last step's span (a full bar); no levels at all, 0 and 0.
    float GetXPInLevel() const;
    float GetXPLevelSpan() const;
    // The type's subclass is "sheep": such a brigade shows a plain head count.
    bool IsSheep() const;
    // The skill (0 initiative, 1 logistics, 2 heroics, 3 engineering) has a level left to buy.
    bool CanUpgradeSkill(int32_t skill) const;
    // Skill points the skill's next level costs ("skillcost"); 0 once it is at the top.
    int32_t GetSkillUpgradeCost(int32_t skill) const;
    // The level-up window's purchase: one skill's level (0 initiative, 1 logistics, 2 heroics,
    // 3 engineering) and the unspent points.
    void SetSkillLevel(int32_t skill, int32_t level);
    void SetSkillPoints(int32_t points) { m_condition.skillpoints = points; }
    // Buys the skill's next level when it has one left and the unspent points pay for it;
    // then, bought or not, the leader skills of this brigade and of the brigade carrying it
    // are recomputed, so a general's new level reaches the troops it leads. True when bought.
    bool BuySkillLevel(int32_t skill);
    float GetCargoTotal() const { return GetCargo(kCargoSupplies) + GetCargo(kCargoOre); }
    // Both cargo stores lose the share f (held to 0..1).
    void LoseCargoFraction(float f);
    // Held by a captor while the player's own, and not disbandable.
    bool IsCapturedLocalBrigade() const;
    // Whether a routing brigade leaves the game rather than going home.
    bool IsRemovedOnRout() const;
    // Whether a buff kind may be put on the brigade now (logistics, morale, healing; any other may).
    bool CanTakeBuff(int32_t kind) const;
    // It is leaving the container of that ID; it heads for the object of that ID (flag 0x2).
    bool IsExitingFrom(uint32_t id) const;
    bool IsHeadingTo(uint32_t id) const;
    // The brigade bound to it still leaves it or heads for it; otherwise the binding is dropped.
    bool HasBoundBrigade();
    // 0 just after a fight, 0.15 soon after being hit, else 1.
    float GetCombatRestFactor() const;
    // Looks again which world patch and cell it stands in: a new cell brings its patches in sight
    // up to date, and the player's armed brigade discovers the map region it stands in.
    void UpdateRegionAndVisibility();
    // The world patch it stands in, as UpdateRegionAndVisibility last found it; null before.
    KVWorldPatch* GetWorldPatch() const { return m_worldPatch; }
    // Lets go of its collision system.
    void ReleaseCollisionSystem();
    const KVContextOrderCodes& GetContextOrderCodes() const { return m_commandAvailability; }

    // The selection panel's answers, which the presentation gives (KVBrigadePresenter; the
    // members ask it in KVBrigadePresenting.cpp).
    // Rewrites the brigade's name text by the first rule that matches its state and home, and
    // returns it (KVBrigadeName.cpp).
    const RV3MacroString& BuildDisplayName() const;
    // Gauges by kind (1 strength, 2 morale, 3 sprint, 14 carried supplies, 15 level progress);
    // barCell gets the icon of the gauge.
    float GetStatGauge(int32_t kind, int32_t& barCell) const override;
    // The strength, morale and supply (for sheep: growth) bars under its portrait icon.
    int32_t GetPortraitBars(std::array<int32_t, 3>& cells, std::array<float, 3>& values, int32_t mode) const override;
    // The rollover window's bars, by its kind and state: label cell, bar cell and value.
    uint32_t GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const override;
    // The side panel and the portrait slot.
    void FillSidePanel(KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVSelectionPanel& panel) override;
    // The player is dragging out a formation path for it, which the side panel shows as a mixed one.
    bool IsDraggingFormation() const { return m_dragPath != nullptr; }
    // Makes the group leader of the layer the player's only selection (KVBrigadeGroups.cpp).
    void SelectGroupLeader(int32_t layer);

    // Drawing and picking, which the presentation does (KVBrigadePresenter, present/KVBrigadeDrawing.cpp).
    // Its render entries: its units' in close view, its miniature on the strategy map.
    void GetRenderObjects(KVRenderList& list) override;
    // Out of close view its units are no longer marked drawn.
    void ReleaseRenderCache() override;
    // Turns the miniature's drawn facing toward the brigade's, then the command object's fades.
    void UpdateVisuals() override;
    // Where a box of the size stands for the brigade, over its units or at their foot; objectPoint
    // gets the mean of the projected points.
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp, const RV3Vector& size,
                         RV3Vector* objectPoint) override;
    // The five pips of a skill row (the presenter's; entries 10 logistics, 11 initiative, 12
    // engineering, 13 heroics), and a row of the best carried general's.
    void FillSkillStars(int32_t entry, RV3EntityGUISpriteGroup& group, float x, float y) override;

    // Context order codes and boarding (KVBrigadeContextCodes.cpp).
    // Works out, for each family of context orders, the command error that keeps the brigade from
    // carrying such an order now (0: it could).
    void UpdateContextOrderCodes();
    // Whether the listed brigades may board this transport: 0, or the command error that says why
    // not. A transport carries one ordinary brigade besides its generals and escorts.
    int32_t GetBoardingError(const std::list<Ref>& brigades) override;
    static constexpr uint32_t kFlagHeadingToTarget = 0x2;
    static constexpr uint32_t kFlagCityDontRebel   = 0x8;

    // Context orders (present/KVBrigadeContextOrders.cpp). The eight offers of the context wheel for the
    // player's selection, whose merged order codes are given, at the object under the mouse or,
    // without one, at the ground point: each slot's command definition and error code, and the
    // slot the wheel marks as its choice. It changes nothing in the game. The application's debug
    // flag lets the ground offers past the boundary.
    static void GetContextCommands(const RV3App* app, KVWorldContext& world, const KVContextOrderCodes& codes,
                                   KVContextWheelSlots& slots, int32_t& defaultSlot, const RV3Vector& point);
    // The command panel, which the presentation fills (KVBrigadePresenter): the buttons of the page
    // for the whole selection of the game, each with the command error that keeps it from being
    // pressed.
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override;
    float GetStamina() const { return m_stamina; }
    // How far its camp is made, 0 to 1 (1: foraging in camp).
    float GetCampProgress() const { return m_orders.campProgress; }

    // Region, position and facing (KVBrigadeRegion.cpp).
    KVPathRegion* GetPathRegion() const override { return m_region; }
    // The container's region while carried (not registered there); else the region under its
    // position, registered with it. Raises, the old region keeping the brigade, when no region
    // lies there. Then it leaves the plates it no longer stands on.
    void UpdateRegion();
    // Lets go of the map that is going: its region (not told: the region goes too), the regions
    // near it and its world patch; its think finds them on the next map.
    void ForgetMap();
    const std::vector<KVPressurePlate*>& GetPressurePlates() const { return m_pressurePlates; }
    const std::vector<KVPressurePlateDynamic*>& GetDynamicPressurePlates() const { return m_dynamicPlates; }
    std::vector<KVPressurePlate*>::const_iterator FindPressurePlate(const KVPressurePlate* plate) const;
    // Moves it to the point unless the point is blocked for it (false, nothing changed): the plates
    // hear of it, cavalry charging straight on gathers charge, and the region follows.
    bool SetPosition(const RV3Vector& point);
    // Turns it; a reversal turns the formations around unless the units are placed anew.
    void SetFacing(const RV3Vector& direction, bool setTargetFacing, bool placeUnits);
    const RV3Vector& GetFacing() const { return m_dir; }
    const RV3Vector& GetTargetFacing() const { return m_goalFacing; }
    // The one-character variable: '#' a cached brigade's wounded first unit, ' ' calm water or land,
    // '!' rough water, 0-54 the variable table; 0 for anything else and while carried.
    float GetConditionValue(int code) override;
    // Where its orders end: the last queued command's target, else the pending one's, else here.
    RV3Vector GetLastOrderPoint() const;
    float GetChargeLevel() const { return m_combat.chargeLevel; }
    void SetCharging(bool charging) { m_combat.charging = charging; }
    float GetStepTotal() const { return m_stepTotal; }
    // The mover's step to the next point of its path.
    int MoveTo(const RV3Vector& point) override { return SetPosition(point) ? 1 : 0; }

    // Placement, path clearing and upkeep helpers (KVBrigadePlacement.cpp).
    // Stops it and drops its pending command, its path (its share of each segment) and the paths
    // it owns.
    void ClearPath();
    // Takes the held unit whose formation spot lies furthest forward out at the point, facing the
    // way given; empty when no unit is held.
    UnitRef ReleaseUnitAt(const RV3Vector& position, const RV3Vector& facing);
    // Ends the exit of the brigade bound to this one, when it is leaving.
    void ClearBoundExit();
    // The regions within its radius + 12 of its centre; none for a caravan or without a region.
    void UpdateRegionNeighbours();
    const std::vector<KVPathRegion*>& GetNearbyRegions() const { return m_nearbyRegions; }
    // A dummy counts its group's members, any other brigade itself.
    void CountContents() override;
    // Execute works the captives off, any other running command takes the work.
    void AddCommandProgress(float amount, KVCmdObject* actor) override;
    // The units may fold back into the brigade.
    bool IsReadyToCollapse() const;
    // The blocking test path requests are handed.
    static bool PathCallback(const KVBrigade* brigade, const KVBrigade* other, void* arg);
    float GetLastSeenDay() const { return m_lastSeenDay; }
    void SetLastSeenDay(float day) { m_lastSeenDay = day; }

    // Status buffs, crowding and the front (KVBrigadeStatus.cpp).
    // Turns every status buff on or off from the brigade's state.
    void UpdateStatus();
    // How much friendly brigades of other groups overlap it; above 0.5 it is "crowded".
    void UpdateCrowding();
    // Whether every strong enemy in contact stands in front of it.
    void UpdateFrontHeld();
    bool IsFrontHeld() const { return m_group.frontHeld; }
    // Whether it is held in a fight it cannot walk away from ("lockedincombat").
    bool IsLockedInCombat() const;
    // Some skill below level 4 costs no more than the skill points it has.
    bool CanLevelUp() const;
    static constexpr uint32_t kFlagAIControl       = 0x10000;
    static constexpr uint32_t kFlagHomeInReach     = 0x40000;
    static constexpr uint32_t kFlagRecruitsPending = 0x80000;

    // Formation fitting and group rows (KVBrigadeFormationFit.cpp).
    // The target formation (none empties it): slot 2 while grouped in layer 0, else slot 1; the
    // units are then fitted to the formation they stand in.
    void SetTargetFormation(std::unique_ptr<KVEntityFormation> formation);
    // Narrows the formation to the width in a copy in slot 0 (a width of 0 or less, or one the
    // formation fits anyway, drops the copy). A group head lays its rows out to the width instead.
    virtual void UpdateFormation(float width);
    // The size a row of a group takes once laid out to a width, and whether it wrapped into lines.
    struct GroupRowFit {
        float width   = 0.0f;
        float depth   = 0.0f;
        bool  wrapped = false;
    };
    // Lays the row that starts at `first` out at row offset y0 within the width (below 0: any):
    // a row that fits keeps its places; a wider row first gives up the free space between its
    // brigades, then wraps into lines behind each other, each narrowed to the width.
    static GroupRowFit FitGroupRow(KVBrigade* first, float y0, float width);

    // Leaving groups, merged generals and capture (KVBrigadeCapture.cpp).
    // Leaves its group in a layer (layer1: the preview layer), the rest of the group closing up
    // (with adjust, its row neighbours close the gap it leaves); shift gets how far the group's
    // anchor must move to stay put. Raises for a dummy, a brigade outside a group and one without
    // a group formation.
    void DetachFromGroup(float& shift, bool adjust, bool layer1);
    // Dissolves the group of a dummy head in the layer, its members listed in out; with reissue
    // the members (but this brigade) take the head's pending order. Nothing unless the head is a dummy.
    void DisbandGroup(int32_t layer, std::vector<KVBrigade*>& out, bool reissue);
    // Changes hands (kind 0 force, 1 rebellion, 2 to faction 0, 3 silently): a surrendered brigade
    // becomes a new slave brigade of the faction, to which the result refers, and is removed; any
    // other changes faction (or only its captor) itself, and the result is empty.
    BrigadeRef CaptureBrigade(int32_t faction, int32_t kind);
    void Capture(int32_t faction, int32_t kind) override { CaptureBrigade(faction, kind); }

    // The per-tick update and the movement target (KVBrigadeThink.cpp, KVBrigadeMovementTarget.cpp).
    static constexpr uint32_t kFlagTurning = 0x1000;
    // Sets the goal and the facing there from the pending order: a group's march, closing with an
    // enemy, halting in missile range, or walking to the order's target.
    virtual void UpdateMoveTarget();
    // Puts each member of its group that stands near its own formation spot exactly on it.
    void SnapGroupToFormation();
    // Takes the formation kind and width of the standing order; raises without one.
    void ApplyStandingOrderFormation();
    // It was hit (by a brigade or otherwise) less than that many days ago.
    bool WasHitWithin(float within) const;
    // The same for hits by brigades alone and for hits by anything else alone.
    bool HitByBrigadeWithin(float within) const;
    bool HitByOtherWithin(float within) const;
    // Its type builds (KVBrigadeType::CanBuild).
    bool CanBuild() const;
    // Leads a group in the layer: someone follows it there and it follows nobody.
    bool IsGroupHead(int32_t layer) const;
    // The share of its units in melee contact; 0 while they are not cached.
    float GetMeleeShare() const;
    // Inside a live container, not a water unit, its container a brigade that is one.
    bool IsAboardShip() const;
    // The conditions under which the brigade routs when it thinks.
    bool ShouldRout() const;
    // The pass over its units: their think, centre and radius, combat timers, packs, stance and
    // sounds; a brigade left without units is defeated.
    void UpdateUnits();
    // The centre brought up to where the men shown stand, as the pass over the units finds it,
    // for an onlooker such as the camera: the men neither think nor take the brigade's time.
    void UpdateCentre();
    // Whether the type may fight in the combat stance now.
    bool MayTakeCombatStance() const;
    // Gives every unit the combat or the peaceful stance, after its delay.
    void SetStance(bool combat);
    // A stance every brigade takes whatever it wishes: 0 none, 1 always combat, 2 never.
    static void SetStanceOverride(int32_t mode) { s_stanceOverride = mode; }
    static int32_t GetStanceOverride() { return s_stanceOverride; }
    uint64_t GetSoundBits() const { return m_soundBits; }
    float GetSoundLevel(int32_t soundClass) const { return m_soundLevels.at(static_cast<size_t>(soundClass)); }
    // Its object sounds: the level of the class, heard from its centre (KVBrigadeSoundQueries.cpp).
    float GetSoundAmount(int32_t soundClass) override;
    RV3Vector3D GetSoundPosition(int32_t soundClass, KVSoundGroup* group) override;

    // Orders: how a command given to the brigade is carried out or stored, and how the stored
    // (pending) order is worked off each think (KVBrigadeExecute.cpp, KVBrigadePending.cpp).
    // Carries the command out at once, stores a copy as the pending order, or leaves it; 1 once
    // dealt with. Raises for a kind a brigade cannot carry out.
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    // The order's "dir" variable when it is of unit length, give or take 2 %.
    static bool HasUnitDirection(const KVEntityCommand& command, RV3Vector* direction = nullptr);
    // Checks whether the pending order's approach is complete and, when it is, carries it out.
    void UpdateOrders() override;
    // It has a live group link in layer 0 in the direction or the opposite one (direction + 2).
    bool HasGroupLink(int32_t direction) const;
    // A point is blocked for it (the mover kind by its medium); a straight step from pos is.
    bool IsPointBlockedFor(const RV3Vector& point, KVPathRegion* hint) const;
    bool IsStepBlocked(const RV3Vector& to) const;

    // Rout, surrender, rebellion and unloading orders (KVBrigadeRoutCommands.cpp); each is what
    // ExecuteCommand answers for its kind.
    int32_t ExecuteRout();
    int32_t ExecuteSurrender();
    int32_t ExecuteRebel();
    int32_t ExecuteDetachGenerals();
    int32_t ExecuteDeboardUnits();
    int32_t ExecuteDisband();
    // The box that asks to confirm the disband the warning text names (present/KVBrigadeDisbandWarning.cpp,
    // above the world: the world asks for it through KVWorldEvents::ConfirmDisband, never calls it).
    void ShowDisbandWarning(RV3EntityGUIScene& scene, const char* warning);
    int32_t ExecuteChangeHome(const KVEntityCommand& command);

    // Leaving a container (KVBrigadeLeave.cpp).
    // Comes out of its container at the exit: refitted for the gate's width, facing out, topped up
    // with supplies and taken out of the contents. Raises, unchanged, without a container or
    // without a region at the exit point.
    void ExitContainer(const RV3Vector& point, const RV3Vector& direction, float width, int32_t gate);
    // Leaves through the exit the container offers toward the point.
    void LeaveContainer(const RV3Vector& toward);
    // Leaves through the exit the command's exit variables name.
    void ExitContainerByCommand(const KVEntityCommand* command);

    // Generals and carried brigades (KVBrigadeGenerals.cpp).
    // A general joins the ranks: his man marches at the front of this brigade's units, its own
    // from then on. A ship takes anything aboard; any other brigade raises for a non-general. A
    // trireme takes over what supplies it has room for.
    void AddContained(const KVCmdObject::Ref& object) override;
    // A leaving general takes its unit back out of this brigade's ranks first.
    void RemoveContained(uint32_t id) override;
    // Releases every carried brigade, each with its units back, listed in out.
    void ReleaseContents(std::vector<BrigadeRef>& out);
    // Takes the unit out of its collision system; with none, empties the system.
    void ForgetUnitCollision(const KVEntityUnit* unit);
    // A slave brigade takes units (up to 40) and their share of supplies from another.
    void AbsorbSlaves(KVBrigade& other);
    static constexpr uint32_t kSlaveBrigadeSize = 40;
    // Exits (the brigade as a ship): the brigade waiting at the gate, where carried ones come out.
    void SetExit(int32_t gate, const BrigadeRef& brigade) override;
    bool IsExitBusy(uint32_t gate) const override;
    void GetExit(RV3Vector& out) const final { out = m_pos; }
    // Where the position and the region lie, for a prefetch (the address is never read through).
    const void* GetPlaceAddress() const { return &m_pos; }

    // Disbanding (KVBrigadeDisband.cpp): gives its carried brigades, supplies and men back to where
    // it stands and marks it for removal.
    void Disband();

    // Enemies, contacts and the route home (KVBrigadeEnemies.cpp).
    // Finds the nearest hostile brigade on its patches, ages out old contacts, turns to the enemy.
    void UpdateEnemy();
    // Keeps the chain of its own objects that leads home, rebuilt when it broke.
    void UpdateHomeRoute();
    BrigadeRef GetEnemy() const { return m_enemy; }
    const RV3Vector& GetEnemyDirection() const { return m_enemyDir; }
    bool IsEnemyNear() const { return m_enemyNear; }
    const std::map<uint32_t, TrackedTarget>& GetAttackerContacts() const { return m_attackers; }
    const std::map<uint32_t, TrackedTarget>& GetTargetContacts() const { return m_targets; }
    // Makes a routing copy of the brigade, of its type, which takes its units (those inside a
    // container are given up), supplies and place; empty, the copy marked for removal, when no
    // unit came over. Raises without units or without a brigade made.
    virtual BrigadeRef CreateRoutBrigade();
    // Takes up the camp order and the camp formation. Raises when already camping.
    void Camp();
    // Goes into its home city, at the city's exit, its state and timers reset. Raises without a
    // home, for a home that is no city or villa, and for rebels and slaves.
    virtual void ReturnHome();

    // What rout, surrender and rebellion hand to the brigade's AI, status and experience, which
    // come with them.
    // Leaves its AI task force (the task force takes it out, and raises when
    // it is in another one); its role there becomes 0.
    void LeaveTaskForce();
    // Its AI task force, empty without one, and its force role there (0 none);
    // the task force sets both.
    const RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce>& GetTaskForce() const { return m_taskForce; }
    int32_t GetTaskForceRole() const { return m_taskForceRole; }
    // The brigade's reference to itself, which a task force keeps it by.
    const BrigadeRef& GetSelfRef() const { return m_selfRef; }
    void SetTaskForce(const RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce>& taskForce, int32_t role) {
        m_taskForce = taskForce;
        m_taskForceRole = role;
    }
    // Shares the experience of its defeat out among those who fought it; the report is not kept.
    virtual void AwardDefeatXP(float xp);
    // A routing brigade (this one or its rout copy) gets its AI goal, rallying at the object.
    virtual void MakeRoutGoal(const BrigadeRef& routing, const KVCmdObject::Ref& rally);
    // The object a routing brigade rallies at: the force base of its task force's goal (of the
    // combat goal's owner); empty without a task force.
    KVCmdObject::Ref GetRallyObject() const;
    // The goal that runs its task force, while the task force and its goal are live; null
    // without one.
    KVAIGoal* GetTaskForceGoal() const;
    // The city a routing or surrendered brigade's men go back to, named by the rout goal of its task
    // force, and the point their way home is measured from (the rout goal's parent brigade's
    // centre); null without one.
    KVCity* GetRoutHome(RV3Vector& from) const;
    // Its name as the player reads it: the name text expanded (KVBrigadeName.cpp).
    std::wstring GetDisplayName() const override;
    // Upkeep of its units over the days (KVBrigadeUpkeep.cpp): a sheep herd shrinks to its food, a
    // homeless caravan dies off, any other brigade below full strength recruits from its home.
    virtual void UpdateUnitUpkeep(float days);

    // Supply sharing (KVBrigadeSupplySharing.cpp): draws from friendly sources within reach, evens
    // out with friendly brigades, forages in camp, pays its upkeep and shows buff 11. Each object
    // counts once however many nearby patches list it; at most kMaxSharedSuppliers brigades share
    // in one run, the others wait for a later one.
    void UpdateSharedSuppliers();
    static constexpr uint32_t kMaxSharedSuppliers = 32;
    // Two brigades are in each other's reach while their centres are closer than their footprint
    // radii and this.
    static constexpr float kReachMargin = 2.0f;
    const std::list<KVCmdObject::Ref>& GetSharedSuppliers() const { return m_supply.sharedSuppliers; }

    // Flanking (KVBrigadeFlanking.cpp): the penalty of being struck from opposite sides, worked out
    // anew each think; 0.25 when flanked, else 0.
    void UpdateFlanking();
    float GetFlankDay() const { return m_flankDay; }
    const std::list<RV3Vector>& GetFlankAttackers() const { return m_flankAttackers; }
    // The flank weight of each of the 16 directions, and which of them are taken (the debug layer shows both).
    const std::array<int32_t, kFlankSectorCount>& GetFlankRing() const { return m_flankRing; }
    const std::array<bool, kFlankSectorCount>& GetFlankSectors() const { return m_flankSectors; }

    // Experience (KVBrigadeExperience.cpp). The player's brigades gain it and rise a level for each
    // threshold passed; the report gets one line of markup per brigade that received a share.
    void AddXP(float amount);
    void AwardDefeatXP(float amount, std::wstring& report);
    float GetXP() const { return m_condition.xp; }
    int32_t GetLevel() const { return m_condition.level; }
    int32_t GetSkillPoints() const { return m_condition.skillpoints; }
    // The game text of its own name; 0 when it has none.
    int32_t GetNameIndex() const { return m_name; }
    // The game texts of its tooltip and encyclopedia article (its type's until a script names others).
    int32_t GetTooltipIndex() const { return m_tooltip; }
    int32_t GetPediaIndex() const { return m_pedia; }
    void SetNameIndex(int32_t text) { m_name = text; }
    void SetTooltipIndex(int32_t text) { m_tooltip = text; }
    void SetPediaIndex(int32_t text) { m_pedia = text; }
    // Puts the brigade in the captive state and rebuilds what its panel shows for it.
    void SetCaptiveState(BrigadeCaptiveState state);
    // The type defines a camp formation.
    bool CanCamp() const;
    // Sets every unit's fade (KVEntityUnit::SetFade), in unit order, while the units are cached
    // (flag kFlagUnitsCached); nothing otherwise.
    void SetUnitsFade(int32_t mode, float alpha);
    // Where a script puts a new brigade: position, destination and formation centre at the point.
    void SetPlacement(const RV3Vector& point) {
        m_pos = m_goal = m_centre = point;
        NotePlaced();
    }
    // Moves the brigade there at once: SetPlacement, then its region, its units to their spots and
    // its buffs follow.
    void PlaceAt(const RV3Vector& point);

    // Defeat (KVBrigadeDefeat.cpp) is OnDefeated.

    // The saved form (KVBrigadeSaved.cpp), which RV3BoundSerializer<KVBrigade*> writes and reads:
    // "enttype", the commandable object's part, then the record's fields, each left out at its
    // default. Reading fills a brigade just made of the element's type and wires it into the
    // world; it raises for a plate no longer there, a home that is not found or of a kind that
    // cannot be one.
    void Save(RV3XMLTree& element);
    void Load(const RV3XMLTree& element);
    // The saved fields, one list per part, which both directions run (KVBrigadeSaved.cpp).
    void VisitSavedFields(KVSavedFields& fields);
    // World-object flags of the saved form: set by scripts, and its faction's king.
    static constexpr uint32_t kFlagScripted = 0x800;
    static constexpr uint32_t kFlagKing     = 0x200000;

protected:
    // Tells the patches it observes that its centre or footprint radius changed: each keeps its
    // brigades by place for the neighbour searches. Every change of either is followed by one.
    void NotePlaced();
    // The game text filed under the article and a field, 0 when the table has none.
    static int32_t ArticleText(uint32_t article, uint32_t field);
    // The start values of the members that the type gives, and the three random draws.
    void InitFromType();

    // What a building's area step reads of every brigade near it, beside the commandable part's
    // line: its type and captive state (whether it takes a buff), its centre and reach, in one line.
    alignas(64) KVBrigadeType* m_brigadeType = nullptr;  // not owned
    bool                m_dummy        = false;
    uint32_t            m_unitCount    = 0;
    BrigadeCaptiveState m_captiveState = BrigadeCaptiveState::Normal;
    // Whether its type makes it a store others draw from (see NoteSupplyRole); a type is the
    // brigade's for life, so this is read once.
    bool                m_sourceByType = false;
    bool                m_sourceTypeRead = false;
    RV3Vector           m_centre{0.0f, 0.0f};
    float               m_radius = 0.0f;
    const RV3PathSegment* m_pathSegment = nullptr;  // not owned
    int32_t             m_hoverValue   = 0;
    // Its group links, formation slots and march flags (KVBrigadeGroupState.h).
    KVBrigadeGroupState m_group{this};
    bool                m_pendingRemoval = false;
    float               m_walkSpeed    = 6.0f;
    float               m_changeTime   = 0.0f;
    float               m_runSpeed     = 12.0f;
    bool                m_running      = false;

    // The brigade's record. The unit count above is the element count of m_units, kept in step
    // with it; the group part's links hold the four formation slots and their offsets.
    BrigadeRef                       m_selfRef;
    int32_t                          m_schedulerBin = -1;
    KVCmdObject::Ref                 m_home;
    int32_t                          m_name    = 0;
    int32_t                          m_tooltip = 0;
    int32_t                          m_pedia   = 0;
    // Morale, rebellion, experience and skills (KVBrigadeCondition.h).
    KVBrigadeCondition               m_condition;
    // The recruiting record and the suppliers shared with (KVBrigadeSupply.h).
    KVBrigadeSupply                  m_supply;
    // What it keeps of its orders beside the commandable object's commands (KVBrigadeOrders.h).
    KVBrigadeOrders                  m_orders;
    float                            m_shuffleTimer   = 0.0f;
    float                            m_flankPenalty   = 0.0f;
    float                            m_flankDay       = 0.0f;
    std::list<KVCmdObject::Ref>      m_homeRoute;
    float                            m_homeRouteDay    = 0.0f;
    float                            m_homeRouteLength = 0.0f;
    // Every command "not supported" until the command helpers work them out.
    KVContextOrderCodes              m_commandAvailability = MakeCommandAvailability();
    RV3Vector                        m_pos{0.0f, 0.0f};
    // Beside the position: the AI's walks over thousands of brigades read the two together.
    KVPathRegion*                    m_region = nullptr;  // not owned
    RV3Vector                        m_goal{0.0f, 0.0f};
    // The facing wanted at the goal; zero while none is.
    RV3Vector                        m_goalFacing{0.0f, 0.0f};
    RV3Vector                        m_dir{0.0f, -1.0f};
    // The facing as drawn, turned smoothly toward m_dir.
    RV3Vector                        m_displayFacing{0.0f, -1.0f};
    RV3Vector                        m_side{1.0f, 0.0f};
    RV3Vector                        m_lastKnownPos{0.0f, 0.0f};
    RV3Vector                        m_lastKnownAltPos{0.0f, 0.0f};
    bool                             m_lastKnownFlag = false;
    float                            m_height = 0.0f;
    // The name the panel and the texts show, rewritten by BuildDisplayName.
    mutable RV3MacroString           m_displayName;
    float                            m_threatScanDay    = 0.0f;
    float                            m_crowding         = 0.0f;
    float                            m_crowdingCheckDay = 0.0f;
    RV3PtrListIterTypes::tracked_iterator<KVCollisionSystem> m_collisionSystem;
    bool                             m_enemyNear        = false;
    float                            m_threatRequest    = 0.0f;
    float                            m_threatRequestDay = 0.0f;
    float                            m_stamina = 1.0f;
    float                            m_enemySearchTimer = 0.0f;
    BrigadeRef                       m_enemy;
    RV3Vector                        m_enemyDir{0.0f, 0.0f};
    // Objects that attacked the brigade, and those it attacked, by object ID.
    std::map<uint32_t, TrackedTarget> m_attackers;
    std::map<uint32_t, TrackedTarget> m_targets;
    std::map<int32_t, int32_t>       m_threatTable;
    float                            m_cachedDay = 0.0f;
    int32_t                          m_taskForceRole = 0;
    RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce> m_taskForce;
    std::vector<int32_t>             m_statusItems;
    std::array<int32_t, kFlankSectorCount> m_flankRing{};
    std::array<bool, kFlankSectorCount>    m_flankSectors{};
    std::list<RV3Vector>             m_flankAttackers;
    int32_t                          m_regionCell = 0;
    std::unique_ptr<KVPathMesh>      m_pathMesh;
    std::list<UnitEntry>             m_units;
    RV3EntityBaseType*               m_leaderMesh = nullptr;  // not owned
    std::array<float, kSoundClassCount> m_soundLevels{};
    uint64_t                         m_soundBits = 0;
    float                            m_moraleDay  = 0.0f;
    float                            m_statusDay  = 0.0f;
    std::vector<KVPressurePlate*>    m_pressurePlates;  // not owned
    // The line the player drags for the brigade, while he drags it.
    std::unique_ptr<RV3PathSegment>  m_dragPath;
    // The order overlay's meshes and the frame they were laid out in.
    std::list<OrderMesh>             m_orderMeshes;
    uint32_t                         m_orderMeshFrame = 0;
    bool                             m_hasOrderMeshes = false;
    std::list<DamageContributor>     m_damageContributors;


    // Truce and route watch.
    float                            m_truceCheckDay = 0.0f;
    std::set<int32_t>                m_truceViolations;
    float                            m_routeCheckDay = 0.0f;
    std::unique_ptr<RV3EntityBase>   m_miniature;
    // The nearby regions and plates (the region is beside the position).
    std::vector<KVPathRegion*>       m_nearbyRegions;     // not owned
    KVWorldPatch*                    m_worldPatch = nullptr;  // not owned
    float                            m_stepTotal   = 0.0f;
    float                            m_lastSeenDay = 0.0f;
    // What its units' fighting and steering read and the brigade keeps for them (KVBrigadeCombatState.h).
    KVBrigadeCombatState             m_combat;
    // The dynamic plates that follow it.
    std::vector<KVPressurePlateDynamic*> m_dynamicPlates;  // not owned

private:
    // The saved fields' lists, in the element's order (KVBrigadeSaved.cpp).
    void VisitSavedIdentity(KVSavedFields& fields);
    void VisitSavedRecord(KVSavedFields& fields);
    void VisitSavedPlace(KVSavedFields& fields);
    void ReadHome(uint32_t homeId);
    void VisitSavedStatus(KVSavedFields& fields);
    void VisitSavedSupply(KVSavedFields& fields);
    void VisitSavedFormations(KVSavedFields& fields);
    void VisitSavedPath(KVSavedFields& fields);
    void VisitSavedUnitAnswers(KVSavedFields& fields);

    // The steps of the longer passes, each defined in the file of its pass, where what one step
    // hands the next is kept: the pass over the units (KVBrigadeUnitPass.cpp), the taking of a
    // command (KVBrigadeExecute.cpp), the attack and enter orders (KVBrigadeCombatOrders.cpp,
    // KVBrigadeContainerOrders.cpp), the move speed and the group's movement target
    // (KVBrigadeMoveSpeed.cpp, KVBrigadeMovementTarget.cpp), the status buffs (KVBrigadeStatus.cpp),
    // the supply sharing's intake (KVBrigadeSupplySharing.cpp), the think on the field
    // (KVBrigadeThink.cpp), the unit upkeep (KVBrigadeUpkeep.cpp).
    struct UnitPass;
    struct CommandExecution;
    struct AttackOrder;
    struct EnterOrder;
    struct MoveSpeed;
    struct GroupMove;
    struct StatusRules;
    struct SupplySharing;
    struct PositionThink;
    struct UnitUpkeep;

    // The facing of the own target slot: the goal facing, or without one the current facing
    // ((0, -1) when that is zero too) (KVBrigadeSlots.cpp).
    RV3Vector OwnTargetFacing() const;
    // The handlings of ExecuteCommand that take more than a line (KVBrigadeExecute.cpp); the cargo
    // ones fall back on the queueing of the order they are handed.
    int32_t ExecuteMove(KVEntityCommand& command);
    int32_t ExecuteStop();
    int32_t ExecuteFormationChange(FormationKind kind);
    int32_t ExecuteRotate(KVEntityCommand& command);
    int32_t ExecuteDropCargo(KVEntityCommand& command, const std::function<int32_t()>& queue);
    int32_t ExecutePickupCargo(KVEntityCommand& command, const std::function<int32_t()>& queue);
    // Pieces of the rout, surrender and unloading orders (KVBrigadeRoutCommands.cpp).
    void LeaveGroupInPlace();
    // Leaves the brigade index of the faction it is listed by and joins the faction's.
    void MoveToFaction(KVEntityFaction* from, int32_t faction);
    void PostDefeatNotice();
    void PostRoutNotice();
    void LandCarriedBrigades();
    // The Siege preview's row (present/KVBrigadeRoutePreview.cpp), on the siege leader: the selected
    // brigades but dummies in the preview row at the place, each with a path to its spot; the
    // command's error 44 when the row has no room. Raises for a selected object that is no brigade.
    void PreviewSiegeRow(const KVOrderOverlay& view, KVEntityCommand& command, KVCmdObject& place);
    // A resize drag's preview: the rows (or units per row) of the target formation of its
    // layer-0 group's leader (itself under a dummy) follow the drag, and the group is laid out
    // anew. Answers the brigade whose formation it sized; null when the drag says nothing yet.
    KVBrigade* PreviewResize(const KVOrderOverlay& view, const KVEntityCommand& command, int32_t kind);
    // Pieces of leaving a container and of the carried brigades (KVBrigadeLeave.cpp,
    // KVBrigadeGenerals.cpp).
    void ForEachCarried(const std::function<void(KVBrigade&)>& visit);
    void TakeSuppliesFrom(KVCmdObject& container);
    // Hands the carried brigade's units back to it out of this brigade's list: by unit ID when
    // both are cached, else by unit type.
    void GiveUnitsBack(KVBrigade& carried);
    // Pieces of the pending order (KVBrigadePending.cpp). Leaving a container for the order: false
    // when the brigade stays inside this think.
    bool LeaveContainerForOrder();
    void TakeWaitingCommand();
    void ProcessPendingMove(KVEntityCommand& pending);
    // A water-borne group near a shore target lands its members once; true when they were ordered ashore.
    bool TryLandGroup(KVEntityCommand& pending, const RV3Vector& target);
    // The handlers of the pending order by its kind, each run once a think while the order stands:
    // the hostile orders (KVBrigadeCombatOrders.cpp), cargo and work (KVBrigadeWorkOrders.cpp),
    // containers and merging (KVBrigadeContainerOrders.cpp).
    void ProcessAttackOrder(KVEntityCommand& pending);
    void ProcessDisableOrder(KVEntityCommand& pending);
    void ProcessCaptureOrder(KVEntityCommand& pending);
    void ProcessExecuteOrder(KVEntityCommand& pending);
    void ProcessSiegeOrder(KVEntityCommand& pending);
    void ProcessPickupOrder(KVEntityCommand& pending);
    void ProcessDropOrder(KVEntityCommand& pending);
    void LayDownPile(KVEntityCommand& pending, int32_t cargoType);
    void ProcessPileWorkOrder(KVEntityCommand& pending);
    void ProcessFarmWorkOrder(KVEntityCommand& pending);
    void ProcessCampOrder(KVEntityCommand& pending);
    void ProcessConstructionOrder(KVEntityCommand& pending);
    void ProcessEnterOrder(KVEntityCommand& pending);
    void ProcessSettleOrder(KVEntityCommand& pending);
    void ProcessReturnHomeOrder(KVEntityCommand& pending);
    void ProcessMergeOrder(KVEntityCommand& pending);
    // A brigade at work settles, as a camp does, once it stands where its order sent it, and then
    // each follower already in its place: the work orders count only settled men, and no other
    // step settles them.
    void SettleOnArrival();
    // The pending order's target is in reach: the command type's least distance squared covers the
    // engagement distance.
    bool IsOrderTargetInRange(const KVEntityCommand& pending, const KVCmdObject* target) const;
    // Pieces of the enemy watch (KVBrigadeEnemies.cpp).
    KVBrigade* FindNearestHostile(float reach) const;
    // Records the object in the contact map, or renews its day.
    void RecordContact(std::map<uint32_t, TrackedTarget>& contacts, KVWorldObject* object, float day);
    void TurnToEnemy();

    // What one SetCached made, so that a failure can take it back.
    struct CachingWork {
        std::vector<UnitEntry*>  madeUnits;
        std::vector<UnitEntry>   generalUnits;
        std::vector<KVBrigade*>  cachedGenerals;
        std::vector<KVBrigade*>  cachedContents;
        std::vector<UnitEntry*>  addedEntries;  // ranks taken for merged generals the list lacked
    };
    // Pieces of the unit upkeep (KVBrigadeUpkeep.cpp): gives up the unit at the position, which
    // leaves at once when asked or once it has died out; true when its entry went (the position
    // then follows it). The notice of a one-unit brigade's completion.
    bool GiveUpUnit(std::list<UnitEntry>::iterator& at, bool removeNow);
    std::unique_ptr<RV3XMLTree> MakeCompletionNotice() const;
    // The three recruiting buffs of UpdateStatus.
    void UpdateRecruitingStatus();
    // AddBuff for a buff type the data defines; nothing for any other.
    void ShowBuff(int32_t buff, float strength, float duration);
    // GetFormation would find one.
    bool HasAnyFormation() const;
    void SetUnitsCachedFlag(bool cached);
    void MakeUnitEntities(CachingWork& work);
    void CacheContents(CachingWork& work);
    void UndoCaching(CachingWork& work);
    void RemoveMergedGeneralOf(KVEntityUnit& unit);
    static inline int32_t s_stanceOverride = 0;
    bool IsListenerWithin(float distanceSquared);
    void UpdateSoundLevels(uint32_t run, uint32_t walk, uint32_t shuffle, uint32_t taunt, uint32_t work, uint32_t fresh,
                           uint32_t deep, uint32_t shallow, uint32_t g1, uint32_t g2, uint32_t g3, uint32_t g0,
                           uint32_t unitsAtStart);
    // The facing it takes up at its goal: the target facing the formation geometry reads.
    void SetSide(const RV3Vector& facing) { m_side = m_goalFacing = facing; }
    // Pieces of the think and of the movement target.
    bool IsThinkPaused() const;
    void ThinkPosition(bool paused);
    void ThinkTrireme();
    void ThinkStamina(float dt, bool paused);
    void ThinkCamp(float dt);
    void ThinkFlock(float dt);
    void ThinkChecks(float dt);
    void ThinkUnits(float dt, bool paused);
    void ThinkAlerts();
    void ThinkMarkers();
    bool IsMovePointUnusable(const RV3Vector& point) const;
    // The target's point, or its position when no usable ground lies there.
    RV3Vector CorrectTargetPoint(const KVBrigade& target, const RV3Vector& point) const;
    void MoveWithGroup();
    void MoveToMelee(KVEntityCommand& command);
    void MoveToRange(KVEntityCommand& command);
    void MoveToOrderTarget(KVEntityCommand& command);
    // The slave brigade a surrendered brigade with units becomes on capture, of the faction.
    BrigadeRef MakeSlaveBrigade(int32_t faction);
    // The parts of SetPendingCommand: the kind of a command (-1 for none), taking down the camps of
    // the group, whether the current formation is of a kind, whether an entry keeps the units that
    // went in, and bringing them back or giving them up.
    static int32_t PendingCommandKind(const KVEntityCommand* command);
    void BreakGroupCamp();
    bool HoldsFormationOfKind(FormationKind kind) const;
    bool IsEntryKept(const KVEntityCommand& entry) const;
    void RecallEnteredUnits(bool giveUp);
    // What KillUnit does with a unit's body and with the units linked to it.
    void LayOutBody(KVEntityUnit& unit);
    static KVContextOrderCodes MakeCommandAvailability() {
        KVContextOrderCodes codes;
        codes.codes.fill(kCmdErrNotSupported);
        return codes;
    }

    // The trade route a caravan brigade travels for, which sets it as it caches the caravan and
    // clears it as it lets the caravan go or detaches; empty for every other brigade. The route is
    // the caravan's home too: a caravan keeps its units while its home lives.
public:
    const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& GetTradeRoute() const { return m_tradeRoute; }
    void SetTradeRoute(const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& route);

private:
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> m_tradeRoute;
    // Its row of the world's brigade facts: the table it was taken from, the slot, the slot's
    // generation then. Here, away from the lines the brigade's hot paths read, as it is read only
    // when the AI files its points.
    KVBrigadeFacts* m_facts          = nullptr;  // not owned
    uint32_t        m_factSlot       = KVBrigadeFacts::kNoSlot;
    uint32_t        m_factGeneration = 0;
};

template <>
bool KVSchedulerTraits<KVBrigade>::IsFinished(const KVBrigade& brigade);
