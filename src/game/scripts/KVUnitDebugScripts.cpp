// The developers' commands on units and brigades: "listactions" writes what a
// unit type can play, "debugaction" and "debugunitstance" set the units' and
// brigades' debug overrides, "debugbrigadeformation" and "debugbrigadegoal"
// choose the brigade the debug views show. None of what they set is saved; a
// pending line of each is written back in its reader's form.

#include <exception>
#include <ostream>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVCollisionManager.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVDevelopmentScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/types/RV3ParamList.h"

// Explicit instantiations put the base's member definitions into this object file, so code that
// only declares them extern links against these copies.
template class RV3BoundSerializerBase<KVScriptCommandListActions>;
template class RV3BoundSerializerBase<KVScriptCommandDebugAction>;
template class RV3BoundSerializerBase<KVScriptCommandDebugUnitStance>;
template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal>;
template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation>;

namespace {

// The mode words in the order of the unit type's mode slots.
constexpr const wchar_t* kUnitDebugModeWords[] = {L"foot", L"horseback", L"routing", L"footpack", L"footsword"};
// Must equal the number of words above. The reader's loop and the writer's range check both index
// the array by it, so a larger count would read past the end and a smaller one would make the last
// modes unreadable.
constexpr int32_t        kUnitDebugModeCount = 5;

// Folds only A to Z and leaves other characters as they are, so "FootSword" becomes "footsword"
// whatever the locale.
std::wstring UnitDebugLower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// A text that starts with a digit names an object ID, any other a script tag; nothing else.
KVCmdObject::Ref UnitDebugObject(KVScriptContext& context, const std::string& text) {
    // The first character alone decides, so a tag such as "2nd_guard" is never looked up by name.
    KVCmdObject::Ref found;
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        found = context.Objects().FindCmdObject(static_cast<uint32_t>(LexicalCast<unsigned long>(text)));
    else
        found = context.Objects().FindCmdObjectByName(text);
    // Both lookups end here, so a caller always gets a valid reference and may dereference it
    // unchecked, as UnitDebugBrigade does.
    if (!found.IsValid()) RV3_THROW(RV3ScriptException, L"Object not found.", "KVDebugScripts");
    return found;
}

// Gives null for an object of another kind, which the callers take as nothing to do. The pointer
// is borrowed, so the callers hold their reference while they use it.
KVBrigade* UnitDebugBrigade(const KVCmdObject::Ref& object) {
    if (!object->IsKindOf(KVWorldObject::kTypeBrigade)) return nullptr;
    return dynamic_cast<KVBrigade*>(object.Get());
}

// Reading and writing both go through the command's BindArguments, which keeps the two forms in
// step. A failure while reading is reported with the command's own syntax text.
template <class X>
void UnitDebugReadObject(X& command, RV3ParamList& params) {
    try {
        RV3ScriptArgumentReader reader(params);
        command.BindArguments(reader);
    } catch (const RV3Exception& caught) {
        ThrowSyntax(caught, X::kSyntax);
    }
}

template <class X>
void UnitDebugWriteObject(X& command, std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

}  // namespace

// ---- listactions ----

int KVScriptCommandListActions::Execute(float, float, RV3Script* script) {
    // A missing host or an entity manager of another class fails quietly with kFailed, while a
    // wrong type or mode below throws with a message.
    KVScriptHost* host = KVScriptHost::Of(script);
    auto*         entities = host ? dynamic_cast<RV3EntityManager*>(host->GetEntityManager()) : nullptr;
    if (!entities) return kFailed;
    // The cast of a null result is null again, so one test covers both an unknown name and a type
    // of another class.
    const auto* type =
        dynamic_cast<KVEntityUnitType*>(entities->FindEntityType("unit", unitType, KVEntityUnitType::kClassId));
    if (!type) RV3_THROW(RV3Exception, "Unit type not found: " + unitType, "KVDebugScripts");
    const KVUnitMode* slot = type->GetMode(mode);
    if (!slot) RV3_THROW(RV3Exception, std::string("Mode not defined for unit."), "KVDebugScripts");
    std::wostream& log = script->Log();
    log << L"Defined Actions:\n";
    // Kinds come in numeric order, and the actions of a kind in their stored order. An action of
    // kind X, variant a, followed by kind Y, variant b, is written as "X a -> Y b".
    for (int32_t kind = 0; kind < KVUnitAction::kActionTypeCount; ++kind)
        for (const auto& action : slot->actions[static_cast<std::size_t>(kind)]) {
            log << ToWide(KVUnitAction::ActionTypeToString(kind)) << L' ' << ToWide(action->variant) << L' ';
            // Without a next type the arrow is left out, and a next variant that is set all the
            // same is not shown.
            if (action->nextType != KVUnitAction::NoType)
                log << L"-> " << ToWide(KVUnitAction::ActionTypeToString(action->nextType)) << L' '
                    << ToWide(action->nextVariant);
            log << L'\n';
            log.flush();
        }
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandListActions>::ReadParam(RV3ParamList& params) {
    KVScriptCommandListActions& command = *m_value;
    // Cleared first, so a read that throws halfway leaves no value of an earlier line behind.
    command.unitType.clear();
    command.mode = 0;
    try {
        RV3ScriptArgumentReader reader(params);
        reader.Required(command.unitType);
        std::wstring word;
        // A missing word means "foot", slot 0. "HorseBack" is lowered to "horseback" and gives
        // slot 1.
        reader.Optional(word, std::wstring(L"foot"));
        word = UnitDebugLower(word);
        int32_t found = -1;
        for (int32_t at = 0; at < kUnitDebugModeCount; ++at)
            if (word == kUnitDebugModeWords[at]) found = at;
        if (found < 0) RV3_THROW(RV3ScriptException, std::string("Unrecognized unit mode."), "KVDebugScripts");
        command.mode = found;
    } catch (const RV3Exception& caught) {
        ThrowSyntax(caught, KVScriptCommandListActions::kSyntax);
    }
}

void RV3BoundSerializer<KVScriptCommandListActions>::WriteParam(std::wstring& line) {
    KVScriptCommandListActions& command = *m_value;
    RV3ScriptArgumentWriter     writer(line);
    writer.Required(command.unitType);
    // A mode outside 0 to 4 is written as "foot" instead of indexing past the words.
    std::wstring word = command.mode >= 0 && command.mode < kUnitDebugModeCount
                            ? kUnitDebugModeWords[command.mode]
                            : kUnitDebugModeWords[0];
    // The default must be the same as the reader's, or a word left out would be read back as
    // another mode.
    writer.Optional(word, std::wstring(L"foot"));
}

// ---- debugaction ----

int KVScriptCommandDebugAction::Execute(float, float, RV3Script*) {
    // The filter is one shared object and all six fields are replaced together, so nothing of the
    // previous command stays. A line without arguments therefore resets it to no type, no variants
    // and -1 for both IDs.
    KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
    filter.actionType = actionType;
    filter.nextType = nextActionType;
    filter.variant = variant;
    filter.nextVariant = nextVariant;
    filter.unitId = unit;
    filter.brigadeId = brigade;
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDebugAction>::ReadParam(RV3ParamList& params) {
    KVScriptCommandDebugAction& command = *m_value;
    // The reading below may return early and skips the branches it does not take, so each field
    // needs its empty value first; -1 stands for no unit or brigade.
    command.actionType = KVUnitAction::NoType;
    command.nextActionType = KVUnitAction::NoType;
    command.variant.clear();
    command.nextVariant.clear();
    command.unit = -1;
    command.brigade = -1;
    RV3ScriptArgumentReader reader(params);
    // A single word leaves no room for an ID, so it is read as the action type.
    if (params.Tokens().size() >= 2) {
        // Reading the word consumes it. The mark lets the last branch put it back, to be read
        // again as the action type.
        const RV3ParamList::Mark before = params.GetMark();
        std::wstring             word;
        reader.Required(word);
        uint32_t id = 0;
        // The match is case-sensitive: "Unit" is not taken here and goes on to be read as an
        // action type.
        if (word == L"unit") {
            reader.Required(id);
            command.unit = static_cast<int32_t>(id);
        } else if (word == L"brigade") {
            reader.Required(id);
            command.brigade = static_cast<int32_t>(id);
        } else {
            params.Restore(before);
        }
    }
    reader.Optional(command.actionType, KVUnitAction::NoType);
    // "unit 12" with nothing after it ends here, a filter by ID alone.
    if (command.actionType == KVUnitAction::NoType) return;
    std::string text;
    reader.Optional(text, std::string());
    // The second word may be a variant or the next type, and only the attempt to convert it tells
    // which. With A and B as types, "A B" sets the next type to B and leaves the variant empty,
    // while "A x B y" fails on x, keeps it as the variant and then reads B and y. A variant
    // spelled like a type is taken as the next type.
    try {
        command.nextActionType = static_cast<KVUnitAction::ActionType>(KVUnitAction::ActionTypeFromString(text));
    } catch (const RV3Exception&) {
        command.variant = text;
        reader.Optional(command.nextActionType, KVUnitAction::NoType);
    }
    reader.Optional(command.nextVariant, std::string());
}

void RV3BoundSerializer<KVScriptCommandDebugAction>::WriteParam(std::wstring& line) {
    KVScriptCommandDebugAction& command = *m_value;
    RV3ScriptArgumentWriter     writer(line);
    // The reader takes "unit" or "brigade" only as the first of two words or more.
    std::wstring word;
    uint32_t     id = 0;
    // The reader sets at most one of the two; if both are set, the unit wins and the brigade is
    // not written.
    if (command.unit != -1 || command.brigade != -1) {
        word = command.unit != -1 ? L"unit" : L"brigade";
        id = static_cast<uint32_t>(command.unit != -1 ? command.unit : command.brigade);
        writer.Required(word);
        writer.Required(id);
    }
    // Mirrors the reader's early return: without a first type, nothing after it could be read
    // back.
    if (command.actionType == KVUnitAction::NoType) return;
    writer.Required(command.actionType);
    if (!command.variant.empty()) writer.Required(command.variant);
    // The next type's place is written, empty when there is none, whenever a next variant follows:
    // else the next variant would be read back as the first action's.
    if (command.nextActionType != KVUnitAction::NoType || !command.nextVariant.empty())
        writer.Required(command.nextActionType);
    if (!command.nextVariant.empty()) writer.Required(command.nextVariant);
}

// ---- debugunitstance ----

int KVScriptCommandDebugUnitStance::Execute(float, float, RV3Script*) {
    // The override is set on the class, not on one brigade: 1 is combat, 2 normal, 0 none.
    KVBrigade::SetStanceOverride(stance);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDebugUnitStance>::ReadParam(RV3ParamList& params) {
    RV3ScriptArgumentReader reader(params);
    std::wstring            word;
    reader.Required(word);
    // A word is required, and its case counts: "Combat" gives 0 and so takes the override off.
    m_value->stance = word == L"combat" ? 1 : word == L"normal" ? 2 : 0;
}

void RV3BoundSerializer<KVScriptCommandDebugUnitStance>::WriteParam(std::wstring& line) {
    // Any word but the two reads as no override; "none" says so.
    const int32_t stance = m_value->stance;
    // Appended without the argument writer, so each word brings its own leading space.
    line += stance == 1 ? L" combat" : stance == 2 ? L" normal" : L" none";
}

// ---- debugbrigadeformation, debugbrigadegoal ----

int KVScriptCommandDebugBrigadeFormation::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const KVCmdObject::Ref found = UnitDebugObject(*context, object);
    // An object that exists but is no brigade leaves the shown brigade as it was, and the command
    // still counts as done.
    if (KVBrigade* brigade = UnitDebugBrigade(found)) {
        // One reference goes to both the scene and the collision manager, so their views show the
        // same brigade.
        const KVBrigade::BrigadeRef shown = KVBrigadeGroupLinks::TrackedRef(brigade);
        KVEntityWorldScene::debugFormationBrigade = shown;
        KVCollisionManager::SetDebugBrigade(shown);
    }
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDebugBrigadeFormation>::ReadParam(RV3ParamList& params) {
    UnitDebugReadObject(*m_value, params);
}
void RV3BoundSerializer<KVScriptCommandDebugBrigadeFormation>::WriteParam(std::wstring& line) {
    UnitDebugWriteObject(*m_value, line);
}

int KVScriptCommandDebugBrigadeGoal::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const KVCmdObject::Ref found = UnitDebugObject(*context, object);
    // A brigade without a task force has no goal to show, so the session keeps the goal set before
    // and the command still ends as done.
    if (KVBrigade* brigade = UnitDebugBrigade(found))
        if (brigade->GetTaskForce().IsValid()) context->GetAISession().SetDebugGoal(brigade->GetTaskForce()->GetGoal());
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDebugBrigadeGoal>::ReadParam(RV3ParamList& params) {
    UnitDebugReadObject(*m_value, params);
}
void RV3BoundSerializer<KVScriptCommandDebugBrigadeGoal>::WriteParam(std::wstring& line) {
    UnitDebugWriteObject(*m_value, line);
}
