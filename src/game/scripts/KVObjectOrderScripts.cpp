/*
 * Runs the script commands that send brigades walking or into objects, move, tag and attach them,
 * or change an object's flag word. Each Execute takes the context from the script, answers kFailed
 * without one, looks its text designators up at that moment, throws when a lookup fails, and
 * otherwise acts and answers kDone. The serializers turn a script line into command fields and
 * back. The move and leader commands do so through their shared BindArguments, while the flags
 * command parses its words by hand against two tables.
 */
#include "game/scripts/KVObjectOrderScriptCommands.h"

#include <cmath>
#include <memory>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVFactionTable.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"

template class RV3BoundSerializerBase<KVScriptCommandMoveBrigade>;
template class RV3BoundSerializerBase<KVScriptCommandAttachLeader>;
template class RV3BoundSerializerBase<KVScriptCommandSetObjectFlags>;

namespace {

using Var = KVEntityCommand::VariableType;

// Being noreturn, it lets callers use the pointer they have just tested without a further branch.
[[noreturn]] void RaiseBrigadeNotFound(const std::string& looked) {
    std::wstring text = GetLanguageText("Strings::ScriptBrigadeNotFound");
    ReplaceAll(text, L"%NAME%", ToWide(looked));
    RV3_THROW(RV3ScriptException, text, "KVObjectOrderScripts");
}

// Looks up by tag alone, so a number here is taken as a tag and not as an id. The reference is
// valid because a miss throws.
KVBrigade& BrigadeTagged(KVScriptContext& context, const std::string& tag) {
    KVBrigade* brigade = context.Objects().FindBrigadeByTag(tag);
    if (!brigade) RaiseBrigadeNotFound(tag);
    return *brigade;
}

// This and StartsWithLetter are not opposites: "_gate" and an empty text fail both, so the test a
// caller picks decides whether such a text is treated as a name or as an id.
bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }
bool StartsWithLetter(const std::string& text) {
    return !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

uint32_t ObjectIdOf(const std::string& text) { return static_cast<uint32_t>(LexicalCast<unsigned long>(text)); }

// The order carried out at once and dropped: the brigade copies what it keeps.
void GiveOrder(RV3Script* script, KVBrigade& brigade, const char* kind, const KVTarget& target, bool run) {
    RV3EntityManagerServices* entities = KVScriptHost::Of(script)->GetEntityManager();
    if (!entities) RV3_THROW(RV3Exception, std::string("No entity manager to make the order."), "KVObjectOrderScripts");
    std::unique_ptr<KVEntityCommand> order = KVEntityCommand::Create(*entities, kind, target);
    // The brigades read "sprint" by its presence: a walk must not carry it at all.
    if (run) order->SetIntVariable(Var::kSprint, 1);
    brigade.ExecuteCommand(order.get());
}

// An infinite x marks a vector the line did not give. The y and z parts are not looked at.
bool IsSet(const RV3Vector& v) { return !std::isinf(v.x); }

// Replaces any std::exception of the reading with the command's syntax line, so the exact cause is
// lost. X must offer BindArguments and kSyntax.
template <class X>
void ReadOrInvalid(X& command, RV3ParamList& params) {
    try {
        RV3ScriptArgumentReader reader(params);
        command.BindArguments(reader);
    } catch (const std::exception&) {
        ThrowInvalidSyntax(X::kSyntax);
    }
}

// Writing goes through the same BindArguments as reading, which keeps the argument order of both
// in step.
template <class X>
void WriteBound(X& command, std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

using Flags = KVScriptCommandSetObjectFlags;

// The word must be lower case, because the reader lowers its input before comparing, and the bit
// must not be 0, which the reader takes as "no match".
struct FlagWord {
    const wchar_t* word;
    uint32_t       bit;
};
// In the order the writer writes them.
constexpr FlagWord kFlagWords[] = {{L"citydontrebel", Flags::kCityDontRebel},
                                   {L"nothungry", Flags::kNotHungry},
                                   {L"notscared", Flags::kNotScared},
                                   {L"stayhappy", Flags::kStayHappy},
                                   {L"scripted", Flags::kScripted}};
// The position is the Mode value: the reader casts the index to Mode and the writer indexes with
// it, so "toggle" at index 2 stands for Mode 2. Reordering either side alone changes what lines
// mean.
constexpr const wchar_t* kModeWords[] = {L"on", L"off", L"toggle", L"set"};

// Changes A to Z only, whatever the locale: "ToGGle" becomes "toggle", and other letters stay as
// they are.
std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

[[noreturn]] void RaiseFlagsSyntax(const std::wstring& what) {
    RV3_THROW(RV3ScriptException, ToUTF8(what) + "\nSyntax: " + Flags::kSyntax, "KVObjectOrderScripts");
}

}  // namespace

int KVScriptCommandBrigadeWalk::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade& walker = BrigadeTagged(*context, brigade);
    // kDone follows as soon as the order is given; the script does not wait for the arrival.
    GiveOrder(script, walker, "move", KVTarget(target), run);
    return kDone;
}

int KVScriptCommandBrigadeEnter::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade&             walker = BrigadeTagged(*context, brigade);
    const KVCmdObject::Ref place = context->Objects().FindCmdObjectByName(target);
    if (!place.IsValid()) RV3_THROW(RV3ScriptException, "Target '" + target + "' not found.", "KVObjectOrderScripts");
    // The point depends on where the brigade stands now and on whether it is a water unit. The
    // order carries both the object and this point.
    const RV3Vector approach = place->GetApproachPoint(walker.GetPosition(), nullptr, walker.IsWaterUnit());
    GiveOrder(script, walker, "enter", KVTarget(place, approach), run);
    return kDone;
}

// Works in three stages: resolve and check, detach from path, group and container, then place. A
// given container wins over pos and dir, which are then neither checked nor used.
int KVScriptCommandMoveBrigade::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // A leading digit selects lookup by id, so a tag such as "7th" cannot be reached here.
    KVBrigade* found = StartsWithDigit(brigade) ? context->GetBrigadeById(ObjectIdOf(brigade))
                                                : context->Objects().FindBrigadeByTag(brigade);
    if (!found) RaiseBrigadeNotFound(brigade);
    KVBrigade& moved = *found;

    // Everything that can refuse the line is settled before the brigade is stopped, taken out of its
    // group and out of its container: a refusal must not leave it belonging to nothing.
    KVCmdObject::Ref holder;
    if (!container.empty()) {
        holder = StartsWithLetter(container) ? context->Objects().FindCmdObjectByName(container)
                                             : context->Objects().FindCmdObject(ObjectIdOf(container));
        // A brigade inside itself would loop every walk up the containers.
        if (!holder.IsValid() || holder.Get() == &moved) {
            // The marker is replaced as plain text, not by printf formatting. A brigade named as
            // its own container gets this same message.
            std::wstring text = L"Brigade container %s not found.";
            ReplaceAll(text, L"%s", ToWide(container));
            RV3_THROW(RV3ScriptException, text, "KVObjectOrderScripts");
        }
    } else if (IsSet(pos) && context->GetRegionIndex().LookupPathRegion(pos, nullptr, moved.GetMoverFlags()).blocked) {
        RV3_THROW(RV3ScriptException, std::string("Location is blocked."), "KVObjectOrderScripts");
    }

    moved.ClearPath();
    if (moved.IsGrouped(0)) {
        // The leader may be null, which makes the second argument below false; it is true only for
        // a leader without a path segment. The value of shift is not read afterwards.
        const KVBrigade* leader = moved.GetGroupLeader(0);
        float            shift = 0.0f;
        moved.DetachFromGroup(shift, leader && !leader->GetPathSegment(), false);
    }
    if (KVCmdObject* former = moved.GetContainer().Get()) {
        // Attached generals and brigades whose units are not cached skip the unit reset, but the
        // removal from the container below happens for them too.
        if (!moved.IsAttachedGeneral() && moved.AreUnitsCached()) {
            for (KVBrigade::UnitEntry& entry : moved.GetUnits()) {
                KVEntityUnit* unit = entry.unit.Get();
                if (!unit) continue;
                unit->SetFlagBits(0x02, false);
                unit->SetFade(3, 0.0f);
            }
        }
        former->RemoveContained(moved.GetID());
    }

    // A container that was named but not found has already thrown, so an invalid holder here means
    // that none was given.
    if (holder.IsValid()) {
        KVCmdObject::Ref self;
        moved.GetTrackedSelf(self);
        holder->AddContained(self);
        RV3Vector exit;
        holder->GetExit(exit);
        moved.SetPlacement(exit);
        // Comes after the placement, so that the region is worked out from the new position.
        moved.UpdateRegion();
        moved.SetFormationType(moved.GetBrigadeType()->GetDefaultFormation());
    } else {
        // Position and facing are independent: dir alone turns the brigade where it stands, and
        // with neither it still has left its group and container.
        if (IsSet(pos)) moved.PlaceAt(pos);
        if (IsSet(dir)) moved.SetFacing(dir, true, true);
        moved.UpdateRegion();
    }
    moved.UpdateBuffs(0.0f);
    return kDone;
}

// Tags the first brigade that passes every filter and stops. The present tag is not a filter, so a
// second line with the same filters can hit the same brigade and overwrite its tag.
int KVScriptCommandTagBrigade::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const std::string factionName = ToUTF8(faction);
    uint32_t          factionIndex = 0;
    if (factionName.empty() || !context->Factions().GetFactionTable().FindFactionIndex(factionName, factionIndex))
        RV3_THROW(RV3ScriptException, "Faction not found: " + factionName, "KVObjectOrderScripts");
    const std::string cityTag = ToUTF8(city);
    for (KVBrigade& candidate : context->GetBrigades()) {
        if (candidate.IsPendingRemoval() || candidate.GetFactionIndex() != static_cast<int32_t>(factionIndex)) continue;
        const KVBrigadeType* kind = candidate.GetBrigadeType();
        // An empty type accepts every brigade; a given one also rejects brigades that have no
        // type.
        if (!type.empty() && (!kind || kind->GetTypeName() != type)) continue;
        if (!cityTag.empty()) {
            // Looks at the immediate container only, which must itself be a city with this tag.
            const KVCmdObject* holder = candidate.GetContainer().Get();
            if (!holder || !holder->IsKindOf(KVWorldObject::kTypeCity) || holder->GetScriptTag() != cityTag) continue;
        }
        candidate.SetScriptTag(ToUTF8(tag));
        return kDone;
    }
    RV3_THROW(RV3ScriptException, std::string("Tag failed. Brigade not found."), "KVObjectOrderScripts");
}

int KVScriptCommandAttachLeader::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade& host = BrigadeTagged(*context, brigade);
    KVBrigade& general = BrigadeTagged(*context, leader);
    // A general put into itself would loop every walk up the containers.
    if (&general == &host) RV3_THROW(RV3Exception, L"Leader brigade is the brigade itself.", "KVObjectOrderScripts");
    const KVBrigadeType* kind = general.GetBrigadeType();
    // A brigade without a type is refused like one of another subclass.
    if (!kind || kind->GetSubclass() != KVBrigadeType::Subclass::General)
        RV3_THROW(RV3Exception, L"Leader brigade is not a leader.", "KVObjectOrderScripts");
    KVCmdObject::Ref self;
    general.GetTrackedSelf(self);
    host.AddContained(self);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandMoveBrigade>::ReadParam(RV3ParamList& params) { ReadOrInvalid(*m_value, params); }
void RV3BoundSerializer<KVScriptCommandMoveBrigade>::WriteParam(std::wstring& line) { WriteBound(*m_value, line); }
void RV3BoundSerializer<KVScriptCommandAttachLeader>::ReadParam(RV3ParamList& params) { ReadOrInvalid(*m_value, params); }
void RV3BoundSerializer<KVScriptCommandAttachLeader>::WriteParam(std::wstring& line) { WriteBound(*m_value, line); }

int KVScriptCommandSetObjectFlags::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const KVCmdObject::Ref found = StartsWithLetter(object) ? context->Objects().FindCmdObjectByName(object)
                                                            : context->Objects().FindCmdObject(ObjectIdOf(object));
    if (!found.IsValid()) RV3_THROW(RV3Exception, L"Object not found: " + ToWide(object), "KVObjectOrderScripts");
    KVCmdObject& target = *found;
    const uint32_t word = target.GetFlags();
    // With word 0110 and flags 0011, on gives 0111, off 0100, toggle 0101 and set 0011. Set
    // replaces the whole word, including bits that no script word names, so with no flags it
    // clears everything.
    switch (mode) {
    case kOn: target.SetFlags(word | flags); break;
    case kOff: target.SetFlags(word & ~flags); break;
    case kToggle: target.SetFlags(word ^ flags); break;
    case kSet: target.SetFlags(flags); break;
    }
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandSetObjectFlags>::ReadParam(RV3ParamList& params) {
    KVScriptCommandSetObjectFlags& command = *m_value;
    command.mode = KVScriptCommandSetObjectFlags::kOn;
    // Flags are gathered by OR below, so a command read twice would keep old bits without this
    // reset.
    command.flags = 0;
    // The words are read where they stand and left in the list.
    params.SeekFrom(params.Cursor());
    if (params.AtEnd()) RV3_THROW(RV3ExceptionUnexpectedEndOfParams, L"Missing Object tag/id", "KVObjectOrderScripts");
    command.object = ToUTF8(params.CurrentText());
    params.SkipConsumed();
    if (params.AtEnd()) RV3_THROW(RV3ExceptionUnexpectedEndOfParams, L"Missing flag mode", "KVObjectOrderScripts");
    const std::wstring modeWord = LowerAscii(params.CurrentText());
    bool               known = false;
    for (int32_t at = 0; at < 4; ++at)
        if (modeWord == kModeWords[at]) {
            command.mode = static_cast<KVScriptCommandSetObjectFlags::Mode>(at);
            known = true;
        }
    if (!known) RaiseFlagsSyntax(L"Unrecognized command: " + modeWord);
    // The first skip steps past the mode word. A line may end there, leaving flags at 0, and a
    // repeated flag word changes nothing.
    for (params.SkipConsumed(); !params.AtEnd(); params.SkipConsumed()) {
        const std::wstring flagWord = LowerAscii(params.CurrentText());
        uint32_t           bit = 0;
        for (const FlagWord& entry : kFlagWords)
            if (flagWord == entry.word) bit = entry.bit;
        if (bit == 0) RaiseFlagsSyntax(L"Unknown Object flag: " + flagWord);
        command.flags |= bit;
    }
}

void RV3BoundSerializer<KVScriptCommandSetObjectFlags>::WriteParam(std::wstring& line) {
    KVScriptCommandSetObjectFlags& command = *m_value;
    // Written in the reader's form: a pending line written as its bare name would not read back.
    MakeBoundSerializer(&command.object).WriteParamNotify(line);
    line += L" ";
    // The mask keeps the index inside the four words: a mode of 5 would write "off".
    line += kModeWords[static_cast<std::size_t>(command.mode) & 3u];
    // Words come out in table order, not as typed: "scripted nothungry" is written back as
    // "nothungry scripted". Bits outside the table are left out.
    for (const FlagWord& entry : kFlagWords)
        if ((command.flags & entry.bit) != 0) {
            line += L" ";
            line += entry.word;
        }
}
