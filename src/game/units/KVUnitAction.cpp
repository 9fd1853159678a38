/*
 * Reads a unit action from its config node, looks actions up in a mode's lists, and serves an
 * action while units perform it. Load fills the state range, the optional settings, the sound and
 * particle triggers and the sync records. FindAction, FindTransition and PickAction then choose
 * among the actions a mode holds for a type. AddPerformer and NoteSyncState record the units on an
 * action, and FindSyncPartner uses those records to find a second unit in step with the first,
 * dropping outdated entries on the way. Sound names go through one installed table shared by all
 * actions, so it has to be installed before definitions that name sounds are read.
 */
#include "game/units/KVUnitAction.h"

#include <strings.h>

#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include <cmath>
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ValueKind.h"

#include <algorithm>
#include <cctype>

namespace {

struct ActionTypeRow {
    const char* name;
    bool        looping;
    bool        reselect;
};

// A type's number is its row index here, so the rows must stay in the order of the type constants.
// "Walk" stands in row 3, so ActionTypeFromString gives 3 for it, and a row inserted above would
// shift it.
constexpr ActionTypeRow kActionTypes[KVUnitAction::kActionTypeCount] = {
    {"Idle", true, true},          {"IdleCombat", true, true},     {"IdleCrouch", true, true},
    {"Walk", true, false},         {"WalkCombat", true, false},    {"WalkDefend", true, false},
    {"Run", true, false},          {"RunCombat", true, false},     {"Stop", false, true},
    {"Shuffle", true, true},       {"ShuffleCombat", true, true},  {"DefendMelee", false, true},
    {"DefendRange", false, true},  {"AttackMelee", false, true},   {"AttackRange", false, true},
    {"RunAttackMelee", false, true}, {"Dying", false, false},      {"Dead", false, false},
    {"Routed", false, false},      {"SurrenderIdle", true, false}, {"Rebel", false, false},
    {"Mounted", false, false},     {"Dismounted", false, false},   {"SwordDrawn", false, false},
    {"SwordSheathed", false, false}, {"Work", true, true},         {"Camp", true, false},
    {"CargoPickUp", false, false}, {"CargoDropped", false, false}, {"Taunt", true, true},
    {"Dance", true, true},
};

// A trigger's kind is the index into this list. The names must be lower case because
// ReadParticleTrigger lowers the config text and then compares exactly, and its loop bound of 6
// has to follow the length of the list.
const char* const kParticleKinds[] = {"waveripple", "wavewake", "splash", "blood", "bloodspray", "dust"};

// A frame of the 30-per-second animations, in milliseconds.
constexpr float kFrameMs = 33.333332f;

// Borrowed, not owned: the installed object must outlive its use here. While it is null, sound
// groups are skipped on reading and no sounds are queued.
const KVUnitSoundNames* g_soundNames = nullptr;

bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool ValidType(int32_t type) { return type >= 0 && type < KVUnitAction::kActionTypeCount; }

// Rewinds first, so keys are found in whatever order the config lists them. After a hit the node
// stands on that child, which is what the Scan or CurrentChild that follows reads.
bool FindActionKey(RV3ConfigNode& node, const char* key) {
    node.Rewind();
    return node.FindChild(key) != 0;
}

}  // namespace

void KVUnitSoundNames::Install(const KVUnitSoundNames* names) { g_soundNames = names; }
const KVUnitSoundNames* KVUnitSoundNames::Installed() { return g_soundNames; }

// Null can mean a missing key, a key without a readable value, or no installed table. The node is
// left standing where the search ended, not rewound.
KVSoundGroup* KVUnitSoundNames::ReadSoundGroupKey(RV3ConfigNode& definition, const char* key) {
    definition.Rewind();
    if (!definition.FindChild(key)) return nullptr;
    std::string name;
    if (!definition.Scan("%s", &name)) return nullptr;
    return g_soundNames ? g_soundNames->LookupSoundGroup(name) : nullptr;
}

KVUnitAction::KVUnitAction() = default;

KVUnitAction::~KVUnitAction() {
    syncActions.clear();
    soundTriggers.clear();
    particleTriggers.clear();
    performers.clear();
}

const char* KVUnitAction::ActionTypeToString(int32_t type) {
    return ValidType(type) ? kActionTypes[type].name : "Undefined";
}

// Empty text means the attribute was left out and gives NoType, while unknown text throws, so a
// misspelt type stops the load instead of passing as absent. Case is ignored.
int32_t KVUnitAction::ActionTypeFromString(const std::string& text) {
    if (text.empty()) return NoType;
    for (int32_t i = 0; i < kActionTypeCount; ++i)
        if (strcasecmp(text.c_str(), kActionTypes[i].name) == 0) return i;
    RV3_THROW(RV3Exception, FormatString("Unrecognized unit action: %s.", text.c_str()), "KVUnitAction");
}

bool KVUnitAction::IsLoopingType(int32_t type) { return ValidType(type) && kActionTypes[type].looping; }
bool KVUnitAction::IsReselectType(int32_t type) { return ValidType(type) && kActionTypes[type].reselect; }
bool KVUnitAction::IsIdleAction(int32_t type) {
    return type == Idle || type == IdleCombat || type == IdleCrouch || type == SurrenderIdle;
}

// Empty text gets no special treatment, unlike in ActionTypeFromString: whatever matches no event
// name throws, so a sound trigger has to name its event.
int32_t KVUnitSoundEventOf(const std::string& name) {
    const auto& names = GetSoundEventNames();
    for (int32_t i = 0; i < kSoundEventCount; ++i)
        if (strcasecmp(name.c_str(), names[static_cast<size_t>(i)]) == 0) return i;
    RV3_THROW(RV3Exception, FormatString("Unrecognized sound type in trigger: %s", name.c_str()), "KVUnitAction");
}

// The node must already stand on the list, as FindActionKey leaves it. The bits of all names are
// joined by OR, and empty or unreadable values are skipped.
uint16_t KVReadSoundLayerBits(RV3ConfigNode& node) {
    RV3ConfigNode* list = node.CurrentChild();
    uint16_t       bits = 0;
    if (!list) return bits;
    for (int32_t i = 0; i < list->ValueCount(); ++i) {
        std::string name;
        if (!list->GetValueAt(i, &name, RV3ValueString, 0) || name.empty()) continue;
        // A layer name cannot be turned into a bit without the table. Dropping it would loosen the
        // trigger's condition, so this throws where an unresolved sound group is just left out.
        if (!g_soundNames)
            RV3_THROW(RV3Exception, FormatString("Unrecognized object sound layer: %s", name.c_str()), "KVUnitAction");
        bits = static_cast<uint16_t>(bits | g_soundNames->LayerBit(name));
    }
    return bits;
}

// Keys that are absent leave the trigger's present values alone, and flag bits are added to those
// already set, so a caller may pass a trigger with defaults filled in.
void KVReadUnitSoundTrigger(RV3ConfigNode& node, KVUnitActionSoundTrigger& trigger) {
    trigger.soundEvent = KVUnitSoundEventOf(node.GetAttribute("sound"));
    if (FindActionKey(node, "probability")) node.Scan("%f", &trigger.probability);
    if (FindActionKey(node, "flags")) trigger.flags = static_cast<uint16_t>(trigger.flags | KVReadSoundLayerBits(node));
    if (FindActionKey(node, "notflags"))
        trigger.notFlags = static_cast<uint16_t>(trigger.notFlags | KVReadSoundLayerBits(node));
    // The frame key wins over the time key. Frame 15 becomes about 500 ms, while a time value is
    // stored as written, so it has to be in milliseconds already.
    if (FindActionKey(node, "frame")) {
        int32_t frame = 0;
        if (node.Scan("%d", &frame)) trigger.time = static_cast<float>(frame) * kFrameMs;
    } else if (FindActionKey(node, "time")) {
        node.Scan("%f", &trigger.time);
    }
    node.Rewind();
    // The key may repeat. FindChild goes on from the last hit, so the loop must not rewind the
    // node, or it would find the first group again and again.
    while (node.FindChild("soundgroup")) {
        std::string name;
        if (!node.Scan("%s", &name)) continue;
        KVSoundGroup* group = g_soundNames ? g_soundNames->LookupSoundGroup(name) : nullptr;
        if (group) trigger.soundGroups.push_back(group);
    }
    node.Rewind();
}

namespace {

std::unique_ptr<KVUnitActionParticleTrigger> ReadParticleTrigger(RV3ConfigNode& child) {
    auto        trigger = std::make_unique<KVUnitActionParticleTrigger>();
    std::string kindText = child.GetAttribute("particletype");
    std::transform(kindText.begin(), kindText.end(), kindText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int32_t kind = -1;
    for (int32_t i = 0; i < 6; ++i)
        if (kindText == kParticleKinds[i]) kind = i;
    if (kind < 0)
        RV3_THROW(RV3Exception,
                  FormatString("Unrecognized particle type (%s) in unit action trigger.", kindText.c_str()),
                  "KVUnitAction");
    trigger->kind = kind;
    if (FindActionKey(child, "probability")) child.Scan("%f", &trigger->probability);
    if (FindActionKey(child, "flags")) trigger->flags = KVReadSoundLayerBits(child);
    if (FindActionKey(child, "notflags")) trigger->notFlags = KVReadSoundLayerBits(child);
    if (FindActionKey(child, "offset")) child.GetChildFloats(trigger->offset.data(), 3);
    // Two values, the lowest and the highest number of particles, between which ParticleCount
    // draws.
    if (FindActionKey(child, "numparticles")) child.GetChildInts(trigger->count.data(), 2);
    if (FindActionKey(child, "actionstate")) child.GetChildUInts(&trigger->actionState, 1);
    child.Rewind();
    return trigger;
}

// Null for a record that names no action type, which the list skips.
std::unique_ptr<KVUnitActionSync> ReadSyncAction(RV3ConfigNode& child, const KVEntityUnitType& unitType) {
    const int32_t syncType = KVUnitAction::ActionTypeFromString(child.GetAttribute("actiontype"));
    if (syncType == KVUnitAction::NoType) return nullptr;
    auto sync = std::make_unique<KVUnitActionSync>();
    sync->actionType = syncType;
    sync->variant = child.GetAttribute("variant");
    sync->nextActionType = KVUnitAction::ActionTypeFromString(child.GetAttribute("nextactiontype"));
    sync->nextVariant = child.GetAttribute("nextvariant");
    sync->skeletonType = child.GetAttribute("skeletontype");
    if (FindActionKey(child, "pos")) child.GetChildFloats(sync->position.data(), 2);
    if (FindActionKey(child, "dir")) child.GetChildFloats(sync->direction.data(), 2);
    // Sync times are kept as fractions of a game day, unlike sound trigger times, which are
    // milliseconds. With msecInDay at 60000, frame 15 is 500 ms and is stored as about 0.0083.
    const float msecInDay = KVTuning::Of(unitType.GetWorld()).msecInDay;
    if (FindActionKey(child, "frame")) {
        float frame = 0;
        if (child.Scan("%f", &frame)) sync->time = frame / 30.0f * 1000.0f / msecInDay;
    } else if (FindActionKey(child, "time")) {
        float seconds = 0;
        if (child.Scan("%f", &seconds)) sync->time = seconds * 1000.0f / msecInDay;
    }
    child.Rewind();
    return sync;
}

}  // namespace

void KVUnitAction::Load(const KVEntityUnitType& unitType, int32_t modeIndex, RV3ConfigNode* node) {
    if (!node)
        RV3_THROW(RV3Exception,
                  FormatString("Parsing Error: Action Initialization Failed (Ent: %s, Mode: %d, Action: %s)",
                               unitType.GetName().c_str(), modeIndex, ActionTypeToString(type)),
                  "KVUnitAction");
    // A "sameas" copies the other action's states as they are at this moment, so the action it
    // names must already be in the mode's list with its own states read.
    ReadStates(unitType, modeIndex, *node);
    if (FindActionKey(*node, "thinklikenext")) node->Scan("%b", &thinkLikeNext);
    if (FindActionKey(*node, "looping")) node->Scan("%b", &looping);
    if (FindActionKey(*node, "weight")) node->Scan("%f", &weight);
    if (FindActionKey(*node, "mindist")) node->Scan("%f", &minDistance);
    if (FindActionKey(*node, "defaultspeed")) node->Scan("%f", &defaultSpeed);
    ReadTriggers(*node);
    ReadSyncActions(unitType, *node);
    node->Rewind();
}

// An explicit "firststate" takes precedence, and "sameas" is then not looked at. With neither key
// the range keeps the values it had.
void KVUnitAction::ReadStates(const KVEntityUnitType& unitType, int32_t modeIndex, RV3ConfigNode& node) {
    if (FindActionKey(node, "firststate")) {
        int32_t first = 0;
        node.Scan("%d", &first);
        firstState = static_cast<uint32_t>(first);
        int32_t count = 0, last = 0;
        if (FindActionKey(node, "numstates")) {
            // The last state is inclusive, hence the minus one: first 10 with 5 states gives 10 to
            // 14.
            if (node.Scan("%d", &count)) lastState = static_cast<uint32_t>(first + count - 1);
        } else if (FindActionKey(node, "laststate")) {
            if (node.Scan("%d", &last)) lastState = static_cast<uint32_t>(last);
        }
        return;
    }
    if (!FindActionKey(node, "sameas")) return;
    std::string typeText, variantText, nextText, nextVariantText;
    // Words that are left empty widen or narrow the search in FindAction: an empty variant fits
    // any variant, but an empty next type becomes NoType and must match exactly.
    node.Scan("%s %s %s %s", &typeText, &variantText, &nextText, &nextVariantText);
    const int32_t       sameType = ActionTypeFromString(typeText);
    const int32_t       sameNext = ActionTypeFromString(nextText);
    const KVUnitAction* same =
        sameType == NoType ? nullptr
                           : FindAction(unitType.GetMode(modeIndex), sameType, variantText, sameNext, nextVariantText);
    if (!same)
        RV3_THROW(RV3Exception,
                  FormatString("Parsing Error: SameAs Action Type Not Found (Ent: %s, Mode: %d, Action: %s, "
                               "Variant: %s, SameAsType: %s, SameAsVariant: %s, SameAsNextType: %s, "
                               "SameAsNextVariant: %s)",
                               unitType.GetName().c_str(), modeIndex, ActionTypeToString(type), variant.c_str(),
                               typeText.c_str(), variantText.c_str(), nextText.c_str(), nextVariantText.c_str()),
                  "KVUnitAction");
    // The state range is all that is shared. Weight, speed, looping and triggers still come from
    // this action's own node.
    firstState = same->firstState;
    lastState = same->lastState;
}

// Both lists are emptied before reading, so loading again replaces the triggers instead of
// doubling them. Each kind needs its own rewind because the first loop runs the node to its end.
void KVUnitAction::ReadTriggers(RV3ConfigNode& node) {
    soundTriggers.clear();
    node.Rewind();
    while (node.FindChild("soundtrigger")) {
        auto trigger = std::make_unique<KVUnitActionSoundTrigger>();
        KVReadUnitSoundTrigger(*node.CurrentChild(), *trigger);
        soundTriggers.push_back(std::move(trigger));
    }
    particleTriggers.clear();
    node.Rewind();
    while (node.FindChild("particletrigger")) particleTriggers.push_back(ReadParticleTrigger(*node.CurrentChild()));
}

void KVUnitAction::ReadSyncActions(const KVEntityUnitType& unitType, RV3ConfigNode& node) {
    syncActions.clear();
    node.Rewind();
    while (node.FindChild("syncaction"))
        if (auto sync = ReadSyncAction(*node.CurrentChild(), unitType)) syncActions.push_back(std::move(sync));
}

// The first fitting record wins, so specific records must stand before general ones. An argument
// of -1 fits everything, as does a record's own actionType of -1 or an empty skeletonType. A
// record's nextActionType has no such wildcard: it must equal the argument unless that is -1.
const KVUnitActionSync* KVUnitAction::FindSyncAction(int32_t actionType, int32_t nextActionType,
                                                     const std::string& skeletonTypeName) const {
    for (const auto& sync : syncActions) {
        if (actionType != -1 && sync->actionType != -1 && sync->actionType != actionType) continue;
        if (nextActionType != -1 && sync->nextActionType != nextActionType) continue;
        if (!sync->skeletonType.empty() && sync->skeletonType != skeletonTypeName) continue;
        return sync.get();
    }
    return nullptr;
}

void KVUnitAction::AddPerformer(KVEntityUnit& unit) {
    // A unit outside the game's list has no reference to hold; the list enters it when it takes it.
    if (!unit.TrackSelf().IsValid()) return;
    // An entry under its ID may be a gone unit's that drew the same ID (one of an earlier session,
    // or one that died since): left there, it would keep the new one out of the list.
    performers.insert_or_assign(unit.GetID(), unit.TrackSelf());
    // This lists the unit as a partner only if its currentAction is already this action, so a
    // caller that adds it earlier must note it again afterwards.
    NoteSyncState(unit);
}

// The ID may remain in the eligible sets. FindSyncPartner looks each ID up in performers and
// erases the ones it no longer finds there.
void KVUnitAction::RemovePerformer(uint32_t objectId) { performers.erase(objectId); }

namespace {

int32_t FrameOf(const KVEntityUnit& unit) {
    const RV3App* app = unit.GetApp();
    return app ? app->GetFrameCount() : 0;
}

bool IsHiddenUnit(const KVEntityUnit& unit) { return (unit.GetFlags() & KVEntityUnit::kFlagHidden) != 0; }

}  // namespace

// The sets hold for a single frame: the first call with another frame number empties them all but
// keeps the entries for reuse. Looping actions have a set for each following action, while the
// others share one under null. Without make, null means that no unit has been noted for that key.
KVUnitIdSet* KVUnitAction::EligibleFor(const KVUnitAction* next, int32_t frame, bool make) {
    if (frame != m_eligibleFrame) {
        for (EligibleSet& set : m_eligible) set.ids.Clear();
        m_eligibleFrame = frame;
    }
    if (!looping) next = nullptr;
    for (EligibleSet& set : m_eligible)
        if (set.next == next) return &set.ids;
    if (!make) return nullptr;
    m_eligible.push_back({next, {}});
    return &m_eligible.back().ids;
}

void KVUnitAction::NoteSyncState(const KVEntityUnit& unit) {
    if (unit.currentAction != this) return;
    if (IsHiddenUnit(unit)) {
        // A hidden unit is not removed here but marked, so that the next search visits it and
        // drops it from performers if it is still hidden.
        m_maybeStale.Insert(unit.GetID());
        return;
    }
    const int32_t frame = FrameOf(unit);
    // A unit qualifies once it has no previous action left and has thought in this very frame, so
    // the call has to come after lastThinkFrame is updated.
    if (unit.previousAction || unit.lastThinkFrame != frame) return;
    // A one-shot action can be joined only near its start: with firstState 20, a nextState up to
    // 25 still counts and 26 is too late.
    if (!looping && unit.animation.nextState > firstState + 5) return;
    EligibleFor(unit.nextAction, frame, true)->Insert(unit.GetID());
}

// Walks the eligible and the possibly stale IDs together in ascending order and returns the first
// unit that passes, so the lowest ID wins. With 7 and 12 eligible and 9 stale it visits 7, 9, 12.
// An empty iterator means there is no partner.
RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> KVUnitAction::FindSyncPartner(const KVEntityUnit& unit) {
    const int32_t frame = FrameOf(unit);
    KVUnitIdSet*  eligible = EligibleFor(unit.nextAction, frame, false);
    for (uint32_t from = 0;;) {
        const uint32_t listed = eligible ? eligible->NextFrom(from) : KVUnitIdSet::kNone;
        // Taking the minimum relies on kNone being above every real ID, so that one exhausted set
        // does not end the walk of the other.
        const uint32_t id = std::min(listed, m_maybeStale.NextFrom(from));
        if (id == KVUnitIdSet::kNone) return {};
        from = id + 1;
        const auto it = performers.find(id);
        KVEntityUnit* other = it == performers.end() ? nullptr : it->second.Get();
        // The unit is gone, has moved to another action or is hidden, so it leaves performers and
        // both sets and later searches do not meet it again.
        if (!other || other->currentAction != this || IsHiddenUnit(*other)) {
            if (it != performers.end()) performers.erase(it);
            if (eligible) eligible->Erase(id);
            m_maybeStale.Erase(id);
            continue;
        }
        m_maybeStale.Erase(id);
        // The asking unit is passed over but stays eligible, since another unit may find it later
        // in the same frame.
        if (other == &unit) continue;
        // The conditions are tested again because the unit may have changed since it was noted.
        // The limits must match those in NoteSyncState.
        if (!other->previousAction && other->lastThinkFrame == frame) {
            if (!looping) {
                if (other->animation.nextState <= firstState + 5) return it->second;
            } else if (other->nextAction == unit.nextAction) {
                return it->second;
            }
        }
        // Out for the rest of this frame, unless NoteSyncState lists it again.
        if (eligible) eligible->Erase(id);
    }
}

// The next type follows without a separator: Walk with variant "a" leading to Run reads
// "Walk-aRun".
std::string KVUnitAction::GetDescription(const KVUnitAction* action) {
    if (!action) return "unknown";
    std::string text = ActionTypeToString(action->type);
    if (!action->variant.empty()) text += "-" + action->variant;
    if (action->nextType != -1) {
        text += ActionTypeToString(action->nextType);
        if (!action->nextVariant.empty()) text += "-" + action->nextVariant;
    }
    return text;
}

// Here the wildcards are on the asking side: an empty variant or nextVariant argument fits any
// action, ignoring case. The next type must be equal, so asking with -1 finds just the actions
// that are not transitions.
KVUnitAction* FindAction(const KVUnitMode* mode, int32_t type, const std::string& variant, int32_t nextType,
                         const std::string& nextVariant) {
    if (!mode || !ValidType(type)) return nullptr;
    for (const auto& action : mode->actions[static_cast<size_t>(type)]) {
        if (action->nextType != nextType) continue;
        if (!nextVariant.empty() && !SameIgnoringCase(action->nextVariant, nextVariant)) continue;
        if (!variant.empty() && !SameIgnoringCase(action->variant, variant)) continue;
        return action.get();
    }
    return nullptr;
}

// The wildcards are on the action's side, the reverse of FindAction: a transition with an empty
// variant serves every variant of its type. Variants compare with case, and the first fit wins, so
// general transitions belong after specific ones.
KVUnitAction* FindTransition(const KVUnitMode* mode, const KVUnitAction* from, const KVUnitAction* to) {
    if (!mode || !from || !to || !ValidType(from->type)) return nullptr;
    for (const auto& action : mode->actions[static_cast<size_t>(from->type)]) {
        if (action->nextType == -1) continue;
        if (!action->variant.empty() && action->variant != from->variant) continue;
        if (action->nextType != to->type) continue;
        if (!action->nextVariant.empty() && action->nextVariant != to->variant) continue;
        return action.get();
    }
    return nullptr;
}

KVUnitAction* PickAction(const KVUnitMode* mode, int32_t type) {
    if (!mode || !ValidType(type)) return nullptr;
    const auto& list = mode->actions[static_cast<size_t>(type)];
    if (list.empty()) return nullptr;
    // Weights are thresholds tried in list order, not shares. With 0.3 and then 1.0, a draw up to
    // 0.3 takes the first and anything higher the second. If no weight reaches the draw, the last
    // action that is not a transition is taken, and a list of transitions alone gives null.
    const float   r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    KVUnitAction* last = nullptr;
    for (const auto& action : list) {
        if (action->nextType != -1) continue;
        if (action->weight >= r) return action.get();
        last = action.get();
    }
    return last;
}

// The bits share one space with the mode's sound layer flags. Kinds 4 and 5 give 1024 and 512, out
// of sequence, so a shift cannot replace the switch.
uint32_t KVUnitAction::GroundSoundBits(int32_t groundKind) {
    switch (groundKind) {
    case 1: return 64;
    case 2: return 128;
    case 3: return 256;
    case 4: return 1024;
    case 5: return 512;
    default: return 0;
    }
}

// One shared bit is enough to satisfy flags, and one is enough for notFlags to refuse. With
// conditions 128, flags of 64 and 128 together pass, while notFlags of 128 fail. Zero flags ask
// for nothing, and a probability of 1 or more uses up no random number.
bool KVUnitAction::TriggerPasses(float probability, uint16_t flags, uint16_t notFlags, uint32_t conditions) {
    if (probability < 1.0f && !(probability >= static_cast<float>(plat::crt::rand() % 1000) / 1000.0f)) return false;
    if (flags != 0 && (flags & conditions) == 0) return false;
    return (notFlags & conditions) == 0;
}

uint32_t KVUnitAction::ConditionBits(const KVEntityUnit& unit) {
    const KVUnitMode* mode = unit.GetCurrentMode();
    return GroundSoundBits(unit.groundSoundKind) | (mode ? mode->soundLayerFlags : 0u);
}

// A sound passes two tests, the trigger's own and then that of each group, both against the same
// conditions. Every group that passes is queued, not one picked among them.
void KVUnitAction::FireSoundTriggers(KVEntityUnit& unit, double nowMs) const {
    if (soundTriggers.empty()) return;
    plat::DebugOutput(FormatString("Queueing unit action sounds: %d - %s\n", static_cast<int>(unit.GetID()),
                                   ActionTypeToString(type)));
    const uint32_t conditions = ConditionBits(unit);
    for (const auto& trigger : soundTriggers) {
        if (!TriggerPasses(trigger->probability, trigger->flags, trigger->notFlags, conditions)) continue;
        if (!g_soundNames) continue;
        for (KVSoundGroup* group : trigger->soundGroups) {
            if (!group) continue;
            float    probability = 1.0f;
            uint16_t flags = 0, notFlags = 0;
            g_soundNames->GetGroupTests(*group, probability, flags, notFlags);
            if (!TriggerPasses(probability, flags, notFlags, conditions)) continue;
            // Each part is cut to whole milliseconds on its own. At 1000 with a duration of 12.34
            // and a trigger time of 500.5, the sound is due at 1000 + 123 + 500 = 1623.
            const double at = nowMs + std::trunc(unit.animation.duration * 10.0f) + std::trunc(trigger->time);
            g_soundNames->QueueObjectSoundEvent(unit, trigger->soundEvent, at, group);
        }
    }
}

// Rounds up, so the lowest count comes only from a draw of 0. For 2 to 5, a draw of 0.5 gives 2 +
// ceil(1.5) = 4, and 0.999 gives 5.
int32_t KVUnitAction::ParticleCount(const KVUnitActionParticleTrigger& trigger) {
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    return trigger.count[0] + static_cast<int32_t>(std::ceil(r * static_cast<float>(trigger.count[1] - trigger.count[0])));
}

// The offset is compared before the chance is drawn, so triggers of other states use no random
// numbers. Chances are drawn anew on every call, so ask once per state reached. The pointers
// belong to this action and end when its triggers are read again or it is destroyed.
std::vector<const KVUnitActionParticleTrigger*> KVUnitAction::ParticleTriggersAt(const KVEntityUnit& unit,
                                                                                 uint32_t stateOffset) const {
    std::vector<const KVUnitActionParticleTrigger*> passed;
    const uint32_t conditions = ConditionBits(unit);
    for (const auto& trigger : particleTriggers)
        if (trigger->actionState == stateOffset &&
            TriggerPasses(trigger->probability, trigger->flags, trigger->notFlags, conditions))
            passed.push_back(trigger.get());
    return passed;
}
