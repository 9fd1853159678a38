// The commands that set the state of cities, buildings and objects' cargo at once ("editcity",
// "buildingstage", "changecitypop", "sethitpoints", "setburnlevel", "ignite", "addcargo",
// "multiplycargo", "rewardore") and "processcommand": their Execute, and the readers of their own
// where a command's reading errors become its usage line. Every error is raised before anything
// changes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "game/session/KVSelection.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"

// Runs script commands that change a city, building, farm or cargo holder within a single call.
// Each Execute gets the game context from the script, answers kFailed without one, finds its
// object by ID, tag, name, designator or selection, and then applies the change and answers kDone.
// Reading and writing a command's arguments both go through its BindArguments, so the two
// directions follow one list. The ReadParam methods here differ in which reading errors they
// replace with a message of their own. Changes to a city's natives are followed by a recount of
// its faction's totals.
template class RV3BoundSerializerBase<KVScriptCommandCityEdit>;
template class RV3BoundSerializerBase<KVScriptCommandBuildingStage>;
template class RV3BoundSerializerBase<KVScriptSetHitpoints>;
template class RV3BoundSerializerBase<KVScriptSetBurnLevel>;
template class RV3BoundSerializerBase<KVScriptCommandRewardOre>;
template class RV3BoundSerializerBase<KVScriptCommandProcessCommand>;

namespace {

// Marked noreturn so that callers can use a pointer straight after the null check that raises. The
// narrow and wide forms let a message be built from either kind of text.
[[noreturn]] void RaiseScriptError(const std::string& text) { RV3_THROW(RV3ScriptException, text, "KVCityBuildingScripts"); }
[[noreturn]] void RaiseScriptError(const std::wstring& text) { RV3_THROW(RV3ScriptException, text, "KVCityBuildingScripts"); }

// Looks at the first character only. An empty text is neither digit nor letter, so callers that
// must treat it specially test for it first.
bool BeginsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }
// Plain ASCII letters only: a name starting with an underscore or an accented letter does not
// count.
bool BeginsWithLetter(const std::string& text) {
    return !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

uint32_t WholeObjectId(const std::string& text) { return static_cast<uint32_t>(LexicalCast<unsigned long>(text)); }

// An object ID when the text begins with a digit (the whole text a number), a script tag otherwise.
KVCmdObject::Ref FindByIdOrTag(KVScriptContext& context, const std::string& text) {
    // "42" is looked up as object 42, "farm42" as a tag. Designator words such as "selected" get
    // no special treatment here and would be taken as tags; commands that accept them call
    // ResolveObjectDesignator instead.
    return BeginsWithDigit(text) ? context.Objects().FindCmdObject(WholeObjectId(text))
                                 : context.Objects().FindCmdObjectByName(text);
}

// The faction's totals count its cities' natives: they must follow a change of them.
void RecountFactionOf(KVCity& city) {
    // A city may have no faction, and then there are no totals to bring up to date.
    if (KVEntityFaction* faction = city.GetFaction()) faction->RecountTotals();
}

template <class X>
void WriteArguments(X& command, std::wstring& line) {
    // The writer is handed to the same BindArguments that the reader uses, so an argument added
    // there is saved and read alike, in the same order.
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

template <class X>
void ReadArguments(X& command, RV3ParamList& params) {
    // Fills the command's fields directly, so a reading that fails halfway may leave some of them
    // already set.
    RV3ScriptArgumentReader reader(params);
    command.BindArguments(reader);
}

// An engine error of the reading (a missing value, an unknown word) becomes the usage line; a value
// that does not convert is no engine error and keeps its own.
template <class X>
void ReadOrScriptUsage(X& command, RV3ParamList& params) {
    // Catches engine exceptions only. The original message is dropped and the command's syntax
    // takes its place, as a script exception.
    try {
        ReadArguments(command, params);
    } catch (const RV3Exception&) {
        RaiseScriptError(std::string("Usage: ") + X::kSyntax);
    }
}

// Any error of the reading becomes the usage line, as a plain engine error.
template <class X>
void ReadOrPlainUsage(X& command, RV3ParamList& params) {
    // Catches more widely than ReadOrScriptUsage, so a number that does not convert also ends as
    // the usage line. What it raises is an RV3Exception, so a handler for script exceptions alone
    // does not see it.
    try {
        ReadArguments(command, params);
    } catch (const std::exception&) {
        RV3_THROW(RV3Exception, std::string("Usage: ") + X::kSyntax, "KVCityBuildingScripts");
    }
}

}  // namespace

// ---- Cities and buildings ----------------------------------------------------------------------------

int KVScriptCommandCityEdit::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // The cast gives null both for no object and for an object of another kind, so one check and
    // one message cover the two.
    KVCity* city = dynamic_cast<KVCity*>(ResolveObjectDesignator(*context, object).Get());
    if (!city) RaiseScriptError(std::string("Object is not a city."));
    switch (property) {
    case kWalls:
        // The city keeps its walls as their completion, none to whole: the setting is held there.
        city->SetWalls(std::clamp(value, 0.0f, 1.0f));
        // The switch from the script is handed on here. Both wall calls come before the caches are
        // dropped, so that nothing is rebuilt from the old state.
        city->SetWallLevel(dontUpdate);
        // A city that is not cached has nothing drawn to throw away.
        if (city->IsCached()) {
            // Drawn from the old level: dropped, to be built again from the new one.
            city->ReleaseRenderCaches();
            city->ReleaseRenderCache();
        }
        break;
    case kPop: {
        // A negative value (or none at all) is no population; the top is the most an unsigned count holds.
        constexpr double kMost = std::numeric_limits<uint32_t>::max();
        // Worked out in double because a float cannot hold the largest 32-bit count exactly. The
        // test is written as value > 0 so that NaN fails it too and becomes 0. A value of 1250.7
        // is cut to 1250, and -5 becomes 0.
        const double     wanted = value > 0.0f ? std::min(static_cast<double>(value), kMost) : 0.0;
        city->SetNativePopulation(static_cast<float>(std::trunc(wanted)));
        // Follows the new native count directly, since the totals are made from it.
        RecountFactionOf(*city);
        city->DistributeResidents();
        break;
    }
    // Capped at what the city can have: with a maximum of 500, a value of 800 sets 500 and 300
    // stays 300.
    case kDefense: city->SetHitPoints(std::min(value, city->GetMaxHitPoints())); break;
    }
    return kDone;
}

// A value that fails to convert passes through with its own error; a missing or unknown argument
// shows the syntax.
void RV3BoundSerializer<KVScriptCommandCityEdit>::ReadParam(RV3ParamList& params) { ReadOrScriptUsage(*m_value, params); }
void RV3BoundSerializer<KVScriptCommandCityEdit>::WriteParam(std::wstring& line) { WriteArguments(*m_value, line); }

int KVScriptCommandBuildingStage::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    auto* building = dynamic_cast<KVEntityBuilding*>(ResolveObjectDesignator(*context, object).Get());
    if (!building) RaiseScriptError(std::string("Object is not a building."));
    // The stage may be fractional, and the count itself is still allowed: for a building of 3
    // stages, 3 is accepted and 3.5 refused.
    if (stage > static_cast<float>(building->GetStageCount())) {
        std::wstring shown;
        // The float is turned into text by its serializer, so the message shows the number the way
        // scripts write it.
        MakeBoundSerializer(&stage).ToString(shown);
        RaiseScriptError("Building cannot be set to stage " + ToUTF8(shown));
    }
    building->SetConstructionStage(stage);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandBuildingStage>::ReadParam(RV3ParamList& params) {
    ReadOrScriptUsage(*m_value, params);
}
void RV3BoundSerializer<KVScriptCommandBuildingStage>::WriteParam(std::wstring& line) { WriteArguments(*m_value, line); }

int KVScriptCommandChangeCityPop::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    uint32_t factionIndex = 0;
    // The faction is checked before the city, so an unknown faction is reported even when the city
    // is wrong as well.
    if (!context->Factions().GetFactionTable().FindFactionIndex(faction, factionIndex))
        RaiseScriptError(FormatString("Unknown faction: %s", faction.c_str()));
    const KVEntityFaction* owner = context->Factions().GetFaction(static_cast<int32_t>(factionIndex));

    KVCity* found = nullptr;
    // Three ways to name the city: nothing means the selected one, a text starting with a letter
    // is a city name, and the rest is read as an object ID. "Harbor" is thus searched by name and
    // "17" by ID.
    if (city.empty()) {
        found = dynamic_cast<KVCity*>(context->GetSelection().GetPrimarySelection(KVWorldObject::kTypeCity));
    } else if (BeginsWithLetter(city)) {
        found = context->Objects().FindCityByName(city);
    } else {
        KVCmdObject* object = context->Objects().FindCmdObject(WholeObjectId(city)).Get();
        // The ID may belong to any object. One that is not a city leaves found null and ends in
        // the same error as an ID that is not in use.
        if (object && object->IsKindOf(KVWorldObject::kTypeCity)) found = dynamic_cast<KVCity*>(object);
    }
    if (!found) RaiseScriptError(FormatWString(L"Could not find city (%ls)", ToWide(city).c_str()));

    // A city held by another faction is no error: the command is done and changes nothing. A
    // script can therefore name the faction it expects and have the line pass quietly once the
    // city has changed hands.
    if (found->GetFaction() != owner) return kDone;
    const float natives = found->GetNativePopulation();
    if (abs) {
        // Checked before the city is touched: 1 raises the error, 2 is the smallest population
        // that can be set this way.
        if (amount < 2)
            RaiseScriptError(FormatWString(L"Error changing city (%ls) pop. Absolute pop can't be less than 2",
                                           ToWide(found->GetScriptTag()).c_str()));
        found->SetNativePopulation(static_cast<float>(amount));
    } else if (amount > 0) {
        // Growth stops at the city's maximum: 950 natives plus 100 with a maximum of 1000 gives
        // 1000.
        found->SetNativePopulation(
            std::min(natives + static_cast<float>(amount), static_cast<float>(found->GetMaxPopulation())));
    } else if (amount < 0) {
        // Converted to float before the sign is turned, because negating the lowest integer would
        // overflow.
        const float lost = -static_cast<float>(amount);
        // Losses stop at zero: taking 50 from 80 leaves 30, taking 50 from 30 leaves 0.
        found->SetNativePopulation(lost > natives ? 0.0f : natives - lost);
    }
    // Reached by the absolute and both relative changes alike. A relative amount of 0 leaves the
    // natives alone and still recounts.
    RecountFactionOf(*found);
    return kDone;
}

int KVScriptSetHitpoints::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVCmdObject* object = FindByIdOrTag(*context, city).Get();
    // The null test comes first, so an unknown ID or tag and an object that is no city both end in
    // the one message below.
    auto*        found = object && object->IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(object) : nullptr;
    if (!found) RaiseScriptError(std::string("City not found!"));
    found->SetHitPoints(hitpoints);
    return kDone;
}

// A hit point value that is not a number also produces the usage line here, unlike in the city and
// building stage commands.
void RV3BoundSerializer<KVScriptSetHitpoints>::ReadParam(RV3ParamList& params) { ReadOrPlainUsage(*m_value, params); }
void RV3BoundSerializer<KVScriptSetHitpoints>::WriteParam(std::wstring& line) { WriteArguments(*m_value, line); }

int KVScriptSetBurnLevel::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVCmdObject* object = ResolveObjectDesignator(*context, target).Get();
    auto* building = object->IsKindOf(KVWorldObject::kTypeBuilding) ? dynamic_cast<KVEntityBuilding*>(object) : nullptr;
    if (!building) RaiseScriptError(std::string("Object is not a building!"));
    // Both levels are set in one call, so a level that was not given is read from the building and
    // written back. With levels 0.3 and 0.8 and only the active one given as 1, the call receives
    // 0.3 and 1.
    building->SetBurnLevels(burnLevel != kNotGiven ? burnLevel : building->GetBurnLevel(),
                            activeBurnLevel != kNotGiven ? activeBurnLevel : building->GetActiveBurnLevel());
    return kDone;
}

void RV3BoundSerializer<KVScriptSetBurnLevel>::ReadParam(RV3ParamList& params) { ReadOrPlainUsage(*m_value, params); }
void RV3BoundSerializer<KVScriptSetBurnLevel>::WriteParam(std::wstring& line) { WriteArguments(*m_value, line); }

int KVScriptIgnite::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVCmdObject* object = FindByIdOrTag(*context, target).Get();
    // Checked apart from the kind test below, so a script can tell a wrong ID or tag from an
    // object that exists but is no farm.
    if (!object) RaiseScriptError(std::string("Farm not found."));
    auto* farm = object->IsKindOf(KVWorldObject::kTypeFarm) ? dynamic_cast<KVEntityFarm*>(object) : nullptr;
    if (!farm) RaiseScriptError(std::string("Target must be a farm."));
    // Only the active level changes, to 1. The burn level is read back and passed in again because
    // the setter takes both.
    farm->SetBurnLevels(farm->GetBurnLevel(), 1.0f);
    return kDone;
}

// ---- Cargo and entity commands -----------------------------------------------------------------------

int KVScriptCommandAddCargo::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // Unlike the other commands here that look up an object, a missing target is not an error: the
    // line is done without effect.
    KVCmdObject* object = FindByIdOrTag(*context, target).Get();
    // "none" names no store: nothing to add to or set.
    if (!object || cargoType == KVCmdObject::kCargoNone) return kDone;
    // For an object holding 40 and an amount of 25, "-set" leaves 25 and the plain form 65.
    // Without "-set", a negative amount takes cargo away.
    if (set) object->SetCargoAmount(cargoType, amount);
    else object->SetCargoAmount(cargoType, object->GetCargo(cargoType) + amount);
    return kDone;
}

int KVScriptMultiplyCargo::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVCmdObject* object = FindByIdOrTag(*context, target).Get();
    if (!object) RaiseScriptError(std::string("Building not found."));
    // Works on supplies alone, not on other cargo. A factor of 0.5 turns 200 into 100, and 0
    // empties the store.
    object->SetSupplies(object->GetSupplies() * factor);
    return kDone;
}

int KVScriptCommandRewardOre::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // Takes a building's script tag only; a text of digits is not treated as an ID here.
    KVCmdObject* found = context->Objects().FindBuildingByTag(building).Get();
    if (!found) RaiseScriptError(std::wstring(L"TODO: Make error message"));
    // The amount is added to the ore already there, with no form that replaces it.
    found->AddCargo(KVCmdObject::kCargoOre, amount);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandRewardOre>::ReadParam(RV3ParamList& params) {
    // Narrower than the shared readers: only script exceptions are replaced, and other errors,
    // such as a value that does not convert, go on unchanged.
    try {
        ReadArguments(*m_value, params);
    } catch (const RV3ScriptException&) {
        RaiseScriptError(std::wstring(L"TODO: Make error message"));
    }
}
void RV3BoundSerializer<KVScriptCommandRewardOre>::WriteParam(std::wstring& line) { WriteArguments(*m_value, line); }

int KVScriptCommandProcessCommand::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // The target is a plain numeric ID, already converted while the arguments were read, so tags
    // and designators are not accepted.
    KVCmdObject* object = context->Objects().FindCmdObject(objectId).Get();
    if (!object) RaiseScriptError(FormatWString(L"Unknown Object ID: %u", objectId));
    RV3EntityManagerServices* entities = KVScriptHost::Of(script)->GetEntityManager();
    // Needed to create the command entity below. Its absence is raised as an engine error instead
    // of being answered with kFailed.
    if (!entities) RV3_THROW(RV3Exception, std::string("No entity manager to make the command."), "KVCityBuildingScripts");
    // The order belongs to this run: ExecuteCommand gets a bare pointer, and the order is
    // destroyed when Execute returns or throws.
    std::unique_ptr<KVEntityCommand> order = KVEntityCommand::Create(*entities, command);
    // Set before the object receives the order, so that it is handled as one whose target is
    // already chosen.
    order->SetTargetChosen(true);
    object->ExecuteCommand(order.get());
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandProcessCommand>::ReadParam(RV3ParamList& params) {
    // The caught error is passed along with the syntax, where the other readers here discard it.
    // Errors that are not engine exceptions are not caught.
    try {
        ReadArguments(*m_value, params);
    } catch (const RV3Exception& caught) {
        ThrowSyntax(caught, KVScriptCommandProcessCommand::kSyntax);
    }
}
void RV3BoundSerializer<KVScriptCommandProcessCommand>::WriteParam(std::wstring& line) {
    WriteArguments(*m_value, line);
}
