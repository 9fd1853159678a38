#pragma once
// One animation a unit can play in one of its modes: a run of consecutive states of the mode's
// skeleton, of one action type and optionally one named variant, optionally leading into a next
// action type. An action also carries the sounds and particle effects to start at given moments and
// the synchronised actions a partner plays against it, and it registers the units now playing it so
// that a partner can follow a performer's cycle. A unit mode owns its actions.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/units/KVUnitIdSet.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVEntityUnit;
class KVEntityUnitType;
class KVSoundGroup;
class KVUnitMode;
class KVWorldObject;
class RV3Vector3D;
class RV3ConfigNode;

// What unit definitions need of the sound designer, which lives above the world: the bit of each
// object sound-layer name and the sound groups by name. Without one installed every layer name is
// unrecognised and no sound group resolves.
class KVUnitSoundNames {
public:
    virtual ~KVUnitSoundNames() = default;
    // The layer's bit; raises "Unrecognized object sound layer: %s" for a name it does not know.
    virtual uint16_t LayerBit(const std::string& name) const = 0;
    // The group of that name, or null.
    virtual KVSoundGroup* LookupSoundGroup(const std::string& name) const = 0;
    // A group's own probability and sound-layer tests.
    virtual void GetGroupTests(const KVSoundGroup& group, float& probability, uint16_t& flags,
                               uint16_t& notFlags) const = 0;
    // Queues the sound event on the unit to start at the time in milliseconds, played by the group.
    virtual void QueueObjectSoundEvent(KVEntityUnit& unit, int32_t soundEvent, double timeMs,
                                       KVSoundGroup* group) const = 0;
    // The sound designer's own clock, in milliseconds, which impact sounds are timed by.
    virtual double GetSoundTimeMs() const = 0;
    // Queues the sound event of one sound group on any world object (a missile's impact) to start at
    // the application time in milliseconds.
    virtual void QueueGroupSoundEvent(KVWorldObject& object, int32_t soundEvent, double timeMs,
                                      KVSoundGroup* group) const = 0;
    // Plays the sound event of a group at once at a point of the world (drawing order).
    virtual void PlayGroupSound(KVSoundGroup& group, int32_t soundEvent, const RV3Vector3D& position) const = 0;
    // Plays the object sound of a sound class (0 to 54) for the object at the volume.
    virtual void PlayObjectSound(int32_t soundClass, KVWorldObject& object, float volume) const = 0;
    // As PlayObjectSound, the object's sound taking the layer flags that pick the class's layers
    // meant for it (a layer with flags plays only for an object sound sharing one of them).
    virtual void PlayFlaggedObjectSound(int32_t soundClass, KVWorldObject& object, float volume,
                                        uint32_t flags) const = 0;

    // The process's sound designer installs itself while it lives; null clears the slot.
    static void Install(const KVUnitSoundNames* names);
    static const KVUnitSoundNames* Installed();
    // The installed designer's sound group named by the definition's key; null without the key,
    // its name or a designer.
    static KVSoundGroup* ReadSoundGroupKey(RV3ConfigNode& definition, const char* key);
};

// A sound started when an action begins a new cycle; also a unit mode's missile-impact sound.
struct KVUnitActionSoundTrigger {
    int32_t                    soundEvent = 0;
    float                      probability = 1.0f;
    std::vector<KVSoundGroup*> soundGroups;  // the sound designer's, not owned
    float                      time = 0.0f;  // milliseconds after the cycle start
    uint16_t                   flags = 0;
    uint16_t                   notFlags = 0;
};

// A particle effect started when the action enters one of its states.
struct KVUnitActionParticleTrigger {
    enum Kind : int32_t { WaveRipple = 0, WaveWake = 1, Splash = 2, Blood = 3, BloodSpray = 4, Dust = 5 };
    int32_t                kind = WaveRipple;
    uint32_t               actionState = 0;  // offset from the action's first state
    float                  probability = 1.0f;
    uint16_t               flags = 0;
    uint16_t               notFlags = 0;
    std::array<float, 3>   offset{0, 0, 0};
    std::array<int32_t, 2> count{1, 1};  // lowest and highest
};

// The partner's side of a synchronised pair.
struct KVUnitActionSync {
    std::string          skeletonType;  // empty matches any partner
    int32_t              actionType = 3;
    std::string          variant;
    int32_t              nextActionType = -1;
    std::string          nextVariant;
    std::array<float, 2> position{0, 0};   // in the performer's frame
    std::array<float, 2> direction{0, 0};  // the partner's facing in the performer's frame
    float                time = 0.0f;      // game days the partner's first state lasts
};

class KVUnitAction {
public:
    enum ActionType : int32_t {
        NoType = -1,
        Idle, IdleCombat, IdleCrouch, Walk, WalkCombat, WalkDefend, Run, RunCombat, Stop, Shuffle,
        ShuffleCombat, DefendMelee, DefendRange, AttackMelee, AttackRange, RunAttackMelee, Dying, Dead, Routed,
        SurrenderIdle, Rebel, Mounted, Dismounted, SwordDrawn, SwordSheathed, Work, Camp, CargoPickUp,
        CargoDropped, Taunt, Dance,
        kActionTypeCount
    };

    KVUnitAction();
    ~KVUnitAction();
    KVUnitAction(const KVUnitAction&) = delete;
    KVUnitAction& operator=(const KVUnitAction&) = delete;

    // "Undefined" above the table (and for -1).
    static const char* ActionTypeToString(int32_t type);
    // Names ignoring case; empty text gives -1; raises "Unrecognized unit action: %s.".
    static int32_t ActionTypeFromString(const std::string& text);
    static bool IsLoopingType(int32_t type);
    // An action of that type picks a new variant at each new cycle.
    static bool IsReselectType(int32_t type);
    static bool IsIdleAction(int32_t type);

    // Reads the action's keys; the identity fields were set by the unit type. An absent key leaves its field.
    void Load(const KVEntityUnitType& unitType, int32_t modeIndex, RV3ConfigNode* node);

    // The first record whose types match (-1 on either side matches any action type; -1 as the
    // argument matches any next type) and whose skeleton type is empty or that name.
    const KVUnitActionSync* FindSyncAction(int32_t actionType, int32_t nextActionType,
                                           const std::string& skeletonTypeName) const;
    void AddPerformer(KVEntityUnit& unit);
    void RemovePerformer(uint32_t objectId);
    // The unit playing this action whose cycle unit should follow: the performer of lowest ID that
    // is live, visible, not the unit, thought this frame, not blending in and (looping) heading for
    // the unit's next action or (not looping) near the action's start. Erases the stale entries
    // (gone, hidden, moved on to another action) of lower ID on the way.
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> FindSyncPartner(const KVEntityUnit& unit);
    // Keeps the search's index up with a performer whose current action this is: called after
    // anything that may change what the search makes of it (its think, its action requests, a
    // change of mode or visibility).
    void NoteSyncState(const KVEntityUnit& unit);
    // The performer of that ID went on to another action without leaving this one's list.
    void NoteLeft(uint32_t objectId) { m_maybeStale.Insert(objectId); }
    // The sound-layer bit of a ground kind of footstep sounds.
    static uint32_t GroundSoundBits(int32_t groundKind);
    // Whether a trigger or group plays under the condition bits; below probability 1 it draws
    // plat::crt::rand.
    static bool TriggerPasses(float probability, uint16_t flags, uint16_t notFlags, uint32_t conditions);
    // Queues the sound triggers of a new cycle on the unit, nowMs being the application time;
    // traces the action to the debug output.
    void FireSoundTriggers(KVEntityUnit& unit, double nowMs) const;
    // How many particles a particle trigger that passed starts (drawing plat::crt::rand).
    static int32_t ParticleCount(const KVUnitActionParticleTrigger& trigger);
    // The particle triggers of the state offset that pass under the unit's condition bits.
    std::vector<const KVUnitActionParticleTrigger*> ParticleTriggersAt(const KVEntityUnit& unit,
                                                                        uint32_t stateOffset) const;
    // The unit's condition bits: its ground kind's bit and its mode's sound-layer flags.
    static uint32_t ConditionBits(const KVEntityUnit& unit);

    // For error messages; "unknown" for null.
    static std::string GetDescription(const KVUnitAction* action);

    int32_t     type = -1;
    int32_t     nextType = -1;
    std::string nextVariant;
    bool        thinkLikeNext = false;
    std::string variant;
    float       weight = 0.0f;  // after loading, the cumulative pick threshold
    float       minDistance = 0.0f;
    float       defaultSpeed = 0.0f;
    uint32_t    firstState = 0;
    uint32_t    lastState = 0;
    float       duration = 0.0f;
    bool        looping = false;
    std::vector<std::unique_ptr<KVUnitActionSync>>            syncActions;
    std::map<uint32_t, RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>> performers;
    std::vector<std::unique_ptr<KVUnitActionSoundTrigger>>    soundTriggers;
    std::vector<std::unique_ptr<KVUnitActionParticleTrigger>> particleTriggers;

private:
    // Load's steps: the state range (its own or an earlier action's, "sameas"), the sound and
    // particle triggers, the records of the actions it keeps in step with.
    void ReadStates(const KVEntityUnitType& unitType, int32_t modeIndex, RV3ConfigNode& node);
    void ReadTriggers(RV3ConfigNode& node);
    void ReadSyncActions(const KVEntityUnitType& unitType, RV3ConfigNode& node);

    // The search's index, so that a search costs about what it passes over rather than every
    // performer. Every performer that could be a partner this frame is in the set of its next
    // action (one set when the action does not loop), and every entry that may be stale is in
    // m_maybeStale; the search reads those two in ID order and checks each entry in full, so an
    // ID listed needlessly costs a look and no more. An entry found passed over for a reason that
    // only a noted change can undo leaves the set.
    struct EligibleSet {
        const KVUnitAction* next = nullptr;
        KVUnitIdSet         ids;
    };
    KVUnitIdSet* EligibleFor(const KVUnitAction* next, int32_t frame, bool make);

    std::vector<EligibleSet> m_eligible;
    int32_t                  m_eligibleFrame = INT32_MIN;  // the frame m_eligible holds
    KVUnitIdSet              m_maybeStale;
};

// The sound-event index of a name, ignoring case; raises "Unrecognized sound type in trigger: %s".
int32_t KVUnitSoundEventOf(const std::string& name);
// Reads a "soundtrigger" or "missileimpactsoundtrigger" node into a trigger.
void KVReadUnitSoundTrigger(RV3ConfigNode& node, KVUnitActionSoundTrigger& trigger);
// The OR of the bits of a list of sound-layer names in the node's current child.
uint16_t KVReadSoundLayerBits(RV3ConfigNode& node);

// Lookups over a mode's action lists.
// The first action of type whose next type is nextType (exactly) and whose variants match the
// given ones ignoring case, an empty one matching any; null when none.
KVUnitAction* FindAction(const KVUnitMode* mode, int32_t type, const std::string& variant, int32_t nextType,
                         const std::string& nextVariant);
// An action of from's type that leads into to; null when none.
KVUnitAction* FindTransition(const KVUnitMode* mode, const KVUnitAction* from, const KVUnitAction* to);
// The weighted pick among the actions of the type without a next type, drawing plat::crt::rand.
KVUnitAction* PickAction(const KVUnitMode* mode, int32_t type);

// A unit action as script arguments and saved records write it: by its name,
// read in any letter case. No action (-1) is written as the empty text, which
// reads back as -1; a value above the table writes "Undefined", which does not.
template <>
class RV3BoundSerializer<KVUnitAction::ActionType> : public RV3BoundSerializerBase<KVUnitAction::ActionType> {
public:
    using RV3BoundSerializerBase<KVUnitAction::ActionType>::RV3BoundSerializerBase;

    void ToString(std::wstring& out) override {
        out = *m_value == KVUnitAction::NoType ? std::wstring() : ToWide(KVUnitAction::ActionTypeToString(*m_value));
    }
    void FromString(const RV3StringRef& text) override {
        *m_value = static_cast<KVUnitAction::ActionType>(KVUnitAction::ActionTypeFromString(ToUTF8(text.Get())));
    }
};
