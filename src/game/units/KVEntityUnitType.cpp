/*
 * Turns a unit definition's node tree into a KVEntityUnitType with its modes. The constructor runs
 * Load, which records the type name, hands each "mode" child to LoadMode and then reads the
 * type-wide values. LoadMode depends on its order: KVUnitMode::Load finds the skeleton,
 * ExtractActions makes actions from it, the "action" children are laid over those, and
 * NormaliseActions converts the weights last. All of them read through a node's one child cursor,
 * so a lookup moves it and a list is walked from a rewind.
 */
#include "game/units/KVEntityUnitType.h"

#include <cstdio>

#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// A name's position is its KVUnitMode::Index value, so the order must follow that enum: "footpack"
// stands at 3, which is FootPack.
const char* const kModeNames[KVUnitMode::kModeCount] = {"foot",     "horseback", "routing", "footpack",
                                                        "footsword", "slave",     "slavepack", "rebel"};

// Rewinding first lets the keys stand in any order in the definition. On success the cursor rests
// on the child found, which the caller's next Scan or GetChild call reads. Inside a FindChild loop
// use it on the child node, not on the node being walked, or the walk would start over.
bool FindUnitKey(RV3ConfigNode& node, const char* key) {
    node.Rewind();
    return node.FindChild(key) != 0;
}

// The type a reference names, when it answers the class code; null when absent or of another class.
RV3EntityBaseType* ResolveType(RV3EntityHost* app, const RV3EntityTypeKey& key, uint32_t classId) {
    if (!app || (key.className.empty() && key.typeName.empty())) return nullptr;
    auto* manager = dynamic_cast<RV3EntityManager*>(app->GetEntityManager());
    return manager ? manager->FindEntityType(key.className, key.typeName, classId) : nullptr;
}

// An action of the mode matching the four values, or a new one appended to its type's list.
KVUnitAction& FindOrMakeAction(KVUnitMode& mode, int32_t type, const std::string& variant, int32_t nextType,
                               const std::string& nextVariant) {
    // The type indexes mode.actions below, so callers must sort out -1 first: ExtractActions drops
    // such a run and LoadMode throws.
    if (KVUnitAction* found = FindAction(&mode, type, variant, nextType, nextVariant)) return *found;
    auto action = std::make_unique<KVUnitAction>();
    action->type = type;
    action->variant = variant;
    action->nextType = nextType;
    action->nextVariant = nextVariant;
    action->looping = KVUnitAction::IsLoopingType(type);
    // The reference is taken before the move empties the pointer. It stays valid when the list
    // grows, because the action itself lives on the heap.
    KVUnitAction& made = *action;
    mode.actions[static_cast<size_t>(type)].push_back(std::move(action));
    return made;
}

}  // namespace

int32_t KVUnitMode::IndexOfName(const std::string& name) {
    for (int32_t i = 0; i < kModeCount; ++i)
        if (name == kModeNames[i]) return i;
    // The comparison is exact, so an empty text or one in another case also ends here. LoadMode
    // treats -1 as an error, while Load ignores it for "defaultmode".
    return -1;
}

// An index outside the table gives an empty text rather than null.
const char* KVUnitMode::NameOf(int32_t index) { return index >= 0 && index < kModeCount ? kModeNames[index] : ""; }

// Unknown text falls back to StyleNone without an error, unlike an unknown shield type, which
// makes LoadMode throw.
int32_t KVUnitMode::MoveStyleOf(const std::string& text) {
    if (text == "ship") return StyleShip;
    if (text == "vehicle") return StyleVehicle;
    if (text == "phalangite") return StylePhalangite;
    if (text == "cavalry") return StyleCavalry;
    return StyleNone;
}

// May run again on a mode that is already filled: the LOD meshes are then kept, while the sound
// flags and impact triggers are rebuilt from the new node. A missing "skeleton" key leaves the
// earlier skeleton in place.
void KVUnitMode::Load(RV3ConfigNode* node) {
    if (!node) return;
    RV3EntityHost* app = node->GetApp();
    RV3EntityTypeKey key;
    // The static_cast relies on ResolveType having asked for the skeleton class code. A reference
    // that cannot be resolved sets the skeleton to null, and ExtractActions then does nothing.
    if (FindUnitKey(*node, "skeleton") && node->GetChildEntityType(key))
        skeletonType = static_cast<RV3EntitySkeletonType*>(ResolveType(app, key, kRV3ClassSKEL));
    if (lodMeshes.empty()) {
        node->Rewind();
        while (node->FindChild("lod")) {
            float       distance = 0;
            std::string className, typeName;
            // Both names start empty on each turn, so an entry from which no names are read
            // resolves to null and throws below.
            node->Scan("%f %s %s", &distance, &className, &typeName);
            RV3EntityBaseType* mesh = ResolveType(app, {className, typeName}, kRV3ClassOBJM);
            if (!mesh)
                RV3_THROW(RV3Exception,
                          FormatString("Entity Error - Skeleton LOD Mesh Not Found (Class: %s, Type: %s)",
                                       className.c_str(), typeName.c_str()),
                          "KVEntityUnit");
            lodMeshes.push_back({distance, mesh});
        }
    }
    // Cleared first because the loop ORs the bits of all entries together; otherwise bits of an
    // earlier read would remain.
    soundLayerFlags = 0;
    node->Rewind();
    while (node->FindChild("soundlayerflags")) soundLayerFlags |= KVReadSoundLayerBits(*node);
    impactSoundTriggers.clear();
    node->Rewind();
    while (node->FindChild("missileimpactsoundtrigger")) {
        auto trigger = std::make_unique<KVUnitActionSoundTrigger>();
        KVReadUnitSoundTrigger(*node->CurrentChild(), *trigger);
        impactSoundTriggers.push_back(std::move(trigger));
    }
    node->Rewind();
}

// A run begins at a named state and takes in the unnamed ones after it. With five states of which
// 0 and 3 are named, the runs are 0 to 2 and 3 to 4, each with the summed duration of its states.
void KVUnitMode::ExtractActions() {
    if (!skeletonType) return;
    const auto& states = skeletonType->GetStates();
    if (states.empty()) return;
    struct Run {
        uint32_t                    first = 0;
        int32_t                     type = -1;
        const RV3SkeletonStateInfo* info = nullptr;
        float                       duration = 0;
    };
    // A run whose name is no action type is dropped here, though it still ends the run before it.
    // Two runs equal in type, variant, next type and next variant share one action, and the later
    // one's weight, state range and duration replace the earlier ones.
    auto close = [this](const Run& run, uint32_t last) {
        if (run.type == -1) return;
        const std::string variant = run.info ? run.info->variant : std::string();
        const std::string nextVariant = run.info ? run.info->nextVariant : std::string();
        const int32_t nextType = run.info ? KVUnitAction::ActionTypeFromString(run.info->nextName) : -1;
        KVUnitAction& action = FindOrMakeAction(*this, run.type, variant, nextType, nextVariant);
        action.weight = run.info ? run.info->probabilityWeight : 0.0f;
        action.firstState = run.first;
        action.lastState = last;
        action.duration = run.duration;
        action.looping = KVUnitAction::IsLoopingType(run.type);
    };
    auto open = [](uint32_t index, const RV3SkeletonState& state) {
        Run run;
        run.first = index;
        run.info = state.info.get();
        // A state without info gets type -1, so unnamed states at the head of the skeleton lead to
        // no action.
        run.type = run.info ? KVUnitAction::ActionTypeFromString(run.info->name) : -1;
        run.duration = state.duration;
        return run;
    };
    const auto count = static_cast<uint32_t>(states.size());
    Run run = open(0, *states[0]);
    for (uint32_t i = 1; i < count; ++i) {
        const RV3SkeletonState& state = *states[i];
        const bool named = state.info && !state.info->name.empty();
        const bool lastState = i + 1 == count;
        if (!named && !lastState) {
            run.duration += state.duration;
            continue;
        }
        if (!named) {  // the last state, unnamed, ends the open run
            run.duration += state.duration;
            close(run, i);
            return;
        }
        // The named state at i belongs to the next run, so the open one ends at i - 1. It must be
        // closed before run is overwritten.
        close(run, i - 1);
        run = open(i, state);
    }
    // A named last state (or a single state) forms a run of its own.
    close(run, count - 1);
}

// Weights 1 and 3 without a next type become 0.25 and 1.0, and an action with a next type gets
// 1.0. The weights are overwritten, so this must follow the last write to them: a second pass over
// 0.25 and 1.0 would give 0.2 and 1.0.
void KVUnitMode::NormaliseActions() {
    for (auto& list : actions) {
        float sum = 0;
        int   free = 0;
        for (const auto& action : list)
            if (action->nextType == -1) {
                sum += action->weight;
                ++free;
            }
        float running = 0;
        for (auto& action : list) {
            if (action->nextType != -1) {
                action->weight = 1.0f;
                continue;
            }
            // When the weights sum to zero the actions share evenly: two of them get 0.5 and 1.0.
            // The division by free cannot be by zero, since an action that reaches this line was
            // counted above.
            running += sum > 0 ? action->weight / sum : 1.0f / static_cast<float>(free);
            action->weight = running;
        }
    }
}

KVEntityUnitType::KVEntityUnitType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition), m_world(&KVWorldContext::LinkOf(dynamic_cast<const RV3App*>(app))) {
    // By now the members have their defaults and m_world is set, which the load needs because
    // actions are handed this half-built type. A virtual call from a constructor runs this class's
    // Load, not an override further down.
    if (definition) Load(definition);
}

KVEntityUnitType::~KVEntityUnitType() = default;

std::unique_ptr<RV3EntityBase> KVEntityUnitType::CreateInstance() {
    auto* app = dynamic_cast<RV3App*>(GetApp());
    return std::make_unique<KVEntityUnit>(app, this);
}

// The id picks the slot, so a second "mode" child with the same id works on the same KVUnitMode,
// and keys it leaves out keep their earlier values. A missing id stays empty, matches no mode and
// throws.
void KVEntityUnitType::LoadMode(RV3ConfigNode& node) {
    std::string id;
    if (FindUnitKey(node, "id")) node.Scan("%s", &id);
    const int32_t index = KVUnitMode::IndexOfName(id);
    if (index < 0) RV3_THROW(RV3Exception, FormatString("Unrecognized unit mode: %s.", id.c_str()), "KVEntityUnit");
    auto& slot = modes[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<KVUnitMode>(index);
    KVUnitMode& mode = *slot;
    mode.Load(&node);

    if (FindUnitKey(node, "skintex")) node.Scan("%s", &mode.skinTextureName);
    if (FindUnitKey(node, "bumptex")) node.Scan("%s", &mode.bumpTextureName);
    if (FindUnitKey(node, "bloodtex")) node.Scan("%s", &mode.bloodTextureName);
    if (FindUnitKey(node, "widetexture")) node.Scan("%b", &mode.wideTexture);
    node.Rewind();
    while (node.FindChild("weapons")) {
        std::string first, second, third;
        // The third text is the map key and the other two are stored in reverse: "a, b, c" becomes
        // weapons["c"] = {"b", "a"}. A later entry with the same third text replaces the earlier
        // one.
        if (node.Scan("%s, %s, %s", &first, &second, &third)) mode.weapons[third] = {second, first};
    }
    if (FindUnitKey(node, "shieldtype")) {
        std::string shield;
        node.Scan("%s", &shield);
        if (shield == "normal") mode.shieldType = KVUnitMode::ShieldNormal;
        else if (shield == "peltast") mode.shieldType = KVUnitMode::ShieldPeltast;
        else if (shield == "sail") mode.shieldType = KVUnitMode::ShieldSail;
        else RV3_THROW(RV3Exception, FormatString("Unknown shield type: %s", shield.c_str()), "KVEntityUnit");
    }
    if (FindUnitKey(node, "turnspeed")) node.Scan("%f", &mode.turnSpeed);
    if (FindUnitKey(node, "shufflespeed")) node.Scan("%f", &mode.shuffleSpeed);
    if (FindUnitKey(node, "movestyle")) {
        std::string style;
        node.Scan("%s", &style);
        mode.moveStyle = KVUnitMode::MoveStyleOf(style);
    }
    if (FindUnitKey(node, "heightrange")) node.GetChildFloats(mode.heightRange.data(), 2);
    node.Rewind();
    while (node.FindChild("blockshape")) {
        // The lookups below move the child's cursor, not the node's, so the walk over the
        // "blockshape" entries goes on undisturbed.
        RV3ConfigNode&    child = *node.CurrentChild();
        std::string       stance;
        if (FindUnitKey(child, "stance")) child.Scan("%s", &stance);
        // Any stance but "combat", or none, means the normal shape at index 0.
        KVUnitBlockShape& shape = mode.blockShapes[stance == "combat" ? 1 : 0];
        if (FindUnitKey(child, "radius")) child.Scan("%f", &shape.radius);
        if (FindUnitKey(child, "offset")) child.GetChildFloats(shape.offset.data(), 2);
        if (FindUnitKey(child, "length")) child.Scan("%f", &shape.length);
        child.Rewind();
    }
    if (FindUnitKey(node, "blockweight")) node.GetChildFloats(mode.blockWeight.data(), 3);
    if (FindUnitKey(node, "meleerange")) node.Scan("%f", &mode.meleeRange);
    if (FindUnitKey(node, "meleeangle")) node.Scan("%f", &mode.meleeAngle);

    // Caught and thrown again to tell the reader of the message that the skeleton's states, not
    // the definition's own "action" entries, caused the error.
    try {
        mode.ExtractActions();
    } catch (const RV3Exception& error) {
        RV3_THROW(RV3Exception,
                  FormatString("Error encountered while extracting unit actions from bone files.\n\n%s", error.what()),
                  "KVEntityUnit");
    }

    // Must come after ExtractActions, which writes weight, state range and duration and would
    // otherwise overwrite what the definition sets here.
    node.Rewind();
    while (node.FindChild("action")) {
        RV3ConfigNode& child = *node.CurrentChild();
        std::string    typeText, nextText, variant, nextVariant;
        if (FindUnitKey(child, "actiontype")) child.Scan("%s", &typeText);
        if (FindUnitKey(child, "nextactiontype")) child.Scan("%s", &nextText);
        if (FindUnitKey(child, "variant")) child.Scan("%s", &variant);
        if (FindUnitKey(child, "nextvariant")) child.Scan("%s", &nextVariant);
        const int32_t type = KVUnitAction::ActionTypeFromString(typeText);
        // Unlike the type, the next type is not checked: -1 is a valid value meaning that no next
        // type is fixed, and NormaliseActions counts such actions into the thresholds.
        const int32_t nextType = KVUnitAction::ActionTypeFromString(nextText);
        if (type == -1)
            RV3_THROW(RV3Exception,
                      FormatString("Unrecognized action type. (Mode: %d, Action: %s)", index, typeText.c_str()),
                      "KVEntityUnit");
        FindOrMakeAction(mode, type, variant, nextType, nextVariant).Load(*this, index, &child);
    }
    node.Rewind();
    // Waits until every "action" child is in, since a new action or a changed weight shifts the
    // thresholds of its whole list.
    mode.NormaliseActions();
}

// Returns 1 on every normal exit, also for a null definition; errors leave as exceptions. Keys
// that are absent keep the member's current value.
int KVEntityUnitType::Load(RV3ConfigNode* definition) {
    if (!definition) return 1;
    RV3ConfigNode& node = *definition;
    // Read before the modes so that GetName has an answer while their actions load.
    if (FindUnitKey(node, "type")) node.Scan("%s", &m_definitionName);
    node.Rewind();
    std::vector<RV3ConfigNode*> modeNodes;
    while (node.FindChild("mode")) modeNodes.push_back(node.CurrentChild());
    for (RV3ConfigNode* modeNode : modeNodes) LoadMode(*modeNode);

    if (FindUnitKey(node, "faceforward")) node.Scan("%b", &faceForward);
    if (FindUnitKey(node, "allowshuffle")) node.Scan("%b", &allowShuffle);
    if (FindUnitKey(node, "general")) node.Scan("%b", &general);
    if (FindUnitKey(node, "defaultmode")) {
        std::string name;
        node.Scan("%s", &name);
        // An unknown name keeps the default: no unit could use mode -1.
        if (const int32_t index = KVUnitMode::IndexOfName(name); index >= 0) defaultMode = index;
    }
    if (FindUnitKey(node, "destroymethod")) {
        std::string method;
        node.Scan("%s", &method);
        // Any method other than "burn" turns burning off.
        burnOnDestroy = method == "burn";
    }
    node.Rewind();
    while (node.FindChild("firepos")) {
        std::array<float, 3> point{0, 0, 0};
        if (node.GetChildFloats(point.data(), 3)) firePositions.push_back(point);
    }
    // Kept as a key and not looked up here, unlike the linked units below.
    if (FindUnitKey(node, "missileent")) node.GetChildEntityType(missileEntity);
    if (FindUnitKey(node, "missilelaunchoffset")) node.GetChildFloats(missileLaunchOffset.data(), 3);
    if (FindUnitKey(node, "missilelaunchframe")) node.Scan("%d", &missileLaunchFrame);

    // Filled once: a further load leaves an existing list alone instead of adding the same units
    // again.
    if (linkedUnits.empty()) {
        node.Rewind();
        while (node.FindChild("linkedunit")) {
            RV3ConfigNode&   child = *node.CurrentChild();
            RV3EntityTypeKey key;
            LinkedUnit       link;
            std::string      linkType;
            if (FindUnitKey(child, "unitent")) child.GetChildEntityType(key);
            if (FindUnitKey(child, "parentoffset")) child.GetChildFloats(link.parentOffset.data(), 2);
            if (FindUnitKey(child, "childoffset")) child.GetChildFloats(link.childOffset.data(), 2);
            if (FindUnitKey(child, "linktype")) child.Scan("%s", &linkType);
            child.Rewind();
            link.unitType = ResolveType(GetApp(), key, kClassId);
            link.hinge = linkType == "hinge";
            // A reference that does not resolve to a unit type is left out silently, whereas a
            // missing LOD mesh throws. Entries in the list therefore have a non-null unitType.
            if (link.unitType) linkedUnits.push_back(link);
        }
    }
    node.Rewind();
    return 1;
}
