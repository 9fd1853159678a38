// The commands that change who owns an object, what a brigade can do and what
// the player has selected: "disbandbrigade", "setfaction", "capture",
// "setskills" (its run), "select", "addgeneral", "expandunit", and the units'
// scripted action "unitaction".

#include <algorithm>
#include <array>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVBrigadeSetupScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3ParamList.h"

// Each command follows the same path: its serializer fills the fields from a script line, and
// Execute then takes the KVScriptContext from the script, turns names into objects or indexes and
// changes the game through them. Without a context each Execute returns kFailed and changes
// nothing. Where the code here raises for a name without a match, it does so before the first
// change, so the game is still as it was; unitaction instead ends quietly when its brigade is not
// found. For setskills only the choice of brigades is made here, and its ApplyToBrigade functor
// filters and changes each one.
template class RV3BoundSerializerBase<KVScriptCommandDisbandBrigade>;
template class RV3BoundSerializerBase<KVScriptCommandSetFaction>;
template class RV3BoundSerializerBase<KVScriptCommandCapture>;
template class RV3BoundSerializerBase<KVScriptCommandSelect>;
template class RV3BoundSerializerBase<KVScriptCommandAddGeneral>;
template class RV3BoundSerializerBase<KVScriptCommandExpandUnit>;

namespace {

// Writing goes through the same BindArguments as reading, with only the argument object exchanged,
// so the order of the arguments is kept in one place and a written line matches what the reader
// expects.
template <class X>
void RosterWrite(X& command, std::wstring& line) {
    RV3ScriptArgumentWriter writer(line);
    command.BindArguments(writer);
}

// A standard exception raised while the arguments are bound is handed to onError, which replaces
// it with the command's own syntax error. onError has to throw: if it returned, the call would end
// normally and could leave a command with only some of its fields filled.
template <class X, class OnError>
void RosterRead(X& command, RV3ParamList& params, OnError&& onError) {
    try {
        RV3ScriptArgumentReader reader(params);
        command.BindArguments(reader);
    } catch (const std::exception&) {
        onError();
    }
}

// The text that names a faction a script asked for and the game does not have.
[[noreturn]] void RaiseRosterFactionNotFound(const std::string& name) {
    std::wstring text = GetLanguageText("Strings::ScriptSwitchFactionExceptionFactionNotFound");
    ReplaceAll(text, L"%NAME%", ToWide(name));
    RV3_THROW(RV3ScriptException, text, "KVScripts");
}

// The raise does not return, so the zero that index starts with can never be taken for faction 0
// when the name has no match.
int32_t RosterFactionIndex(KVScriptContext& context, const std::string& name) {
    uint32_t index = 0;
    if (!context.Factions().GetFactionTable().FindFactionIndex(name, index)) RaiseRosterFactionNotFound(name);
    return static_cast<int32_t>(index);
}

// Null is accepted because an object moved by setfaction may have had no faction before, and then
// there is nothing to recount.
void RecountRosterFaction(KVEntityFaction* faction) {
    if (!faction) return;
    faction->RecountTotals();
    faction->RecalculateHoldings();
}

// The faction's brigades in the order of their IDs, so that a run over them does not depend on
// how the map happens to hash.
std::vector<KVBrigade::BrigadeRef> RosterBrigadesById(KVEntityFaction& faction) {
    // The pairs are copied out of the faction's map, so a caller may move brigades to another
    // faction while it walks the result. With IDs 9, 3 and 7 in the map, the refs come back in the
    // order 3, 7, 9. Refs are not checked here; the callers test IsValid on each.
    std::vector<std::pair<uint32_t, KVBrigade::BrigadeRef>> byId(faction.GetBrigades().begin(),
                                                                  faction.GetBrigades().end());
    std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<KVBrigade::BrigadeRef> refs;
    for (auto& [id, ref] : byId) refs.push_back(ref);
    return refs;
}

// An empty key gives 0 without a lookup, so a text left blank needs no entry in the language
// table.
int32_t RosterTextIndex(const std::string& key) {
    return key.empty() ? 0 : static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(key));
}

}  // namespace

// ---- disbandbrigade ----

int KVScriptCommandDisbandBrigade::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const KVCmdObject::Ref found = ResolveObjectDesignator(*context, object);
    auto* brigade = dynamic_cast<KVBrigade*>(found.Get());
    // The cast is tested first, so found is not dereferenced here when it holds no brigade.
    if (!brigade || !found->IsKindOf(KVWorldObject::kTypeBrigade))
        RV3_THROW(RV3ScriptException, L"Object is not a brigade.", "KVScripts");
    brigade->Disband();
    // The whole selection is dropped, whether or not the brigade was part of it, so it cannot go
    // on holding the disbanded one. The GUI is refreshed after that, and only when the current
    // scene is a world scene.
    context->GetSelection().ClearSelection();
    if (auto* scene = dynamic_cast<KVEntityWorldScene*>(context->GetGameScene())) scene->UpdateGUI();
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandDisbandBrigade>::ReadParam(RV3ParamList& params) {
    RosterRead(*m_value, params, [] { ThrowUsage(KVScriptCommandDisbandBrigade::kSyntax); });
}
void RV3BoundSerializer<KVScriptCommandDisbandBrigade>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- setfaction ----

int KVScriptCommandSetFaction::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVFactionTable& factions = context->Factions().GetFactionTable();
    // Resolved before an object is moved, so an unknown new faction raises while the old owner
    // still has everything.
    const int32_t   toIndex = RosterFactionIndex(*context, newFaction);
    const SwitchObjectFaction pass{*this, toIndex};

    KVEntityFaction* from = nullptr;
    if (wholeFaction) {
        // With the whole-faction flag the object text is read as a faction name, not as an object
        // designator.
        from = factions.FindFactionByName(object);
        if (!from) RaiseRosterFactionNotFound(object);
        // Each object leaves the old faction's lists as it passes, so the walk runs over copies.
        for (const KVBrigade::BrigadeRef& brigade : RosterBrigadesById(*from))
            if (brigade.IsValid()) pass(*brigade);
        const std::list<KVEntityFaction::CityRef> cities = from->GetCities();
        for (const auto& city : cities)
            if (city.IsValid()) pass(*city);
        const std::list<KVEntityFaction::BuildingRef> buildings = from->GetBuildings();
        for (const auto& building : buildings)
            if (building.IsValid()) pass(*building);
    } else {
        const KVCmdObject::Ref found = ResolveObjectDesignator(*context, object);
        // The old owner has to be read before the switch; afterwards GetFaction would no longer
        // lead to the faction that lost the object, and that one would miss its recount.
        from = found->GetFaction();
        pass(*found);
    }
    KVEntityFaction* to = factions.GetFaction(toIndex);
    // Both sides are recounted once, after the last object has passed, so the totals are taken
    // from the finished lists and not from a state halfway through the walk.
    RecountRosterFaction(from);
    RecountRosterFaction(to);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandSetFaction>::ReadParam(RV3ParamList& params) {
    RosterRead(*m_value, params, [] { ThrowUsage(KVScriptCommandSetFaction::kSyntax); });
}
void RV3BoundSerializer<KVScriptCommandSetFaction>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- capture ----

int KVScriptCommandCapture::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // The object first: a line that names nothing says so before it names a faction.
    const KVCmdObject::Ref found = ResolveObjectDesignator(*context, object);
    const int32_t          index = RosterFactionIndex(*context, faction);
    // An object that already belongs to the faction is left alone and the command still reports
    // kDone, so a repeated capture line does nothing more.
    if (found->GetFactionIndex() != index) found->Capture(index, 0);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandCapture>::ReadParam(RV3ParamList& params) {
    RosterRead(*m_value, params,
               [] { RV3_THROW(RV3ScriptException, std::string(KVScriptCommandCapture::kSyntax), "KVScripts"); });
}
void RV3BoundSerializer<KVScriptCommandCapture>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- setskills ----

int KVScriptCommandSetSkills::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVFactionTable&  factions = context->Factions().GetFactionTable();
    // A blank faction means the player's, and its brigades are the ones walked when no single
    // brigade is named.
    KVEntityFaction* found = faction.empty() ? factions.GetFaction(factions.GetPlayerFactionIndex())
                                             : factions.FindFactionByName(faction);
    if (!found)
        RV3_THROW(RV3ScriptException, std::string("Faction not found when trying to set skills."), "KVScripts");
    uint32_t index = 0;
    // Without a faction name index stays 0. That is not a filter on faction 0, because
    // ApplyToBrigade compares the index only when the command names a faction.
    if (!faction.empty()) factions.FindFactionIndex(faction, index);
    const int32_t        factionIndex = static_cast<int32_t>(index);
    int32_t              counted = 0;
    const ApplyToBrigade apply{*this, factionIndex, counted};
    // Naming a brigade replaces the walk over the faction, but the functor's filters still hold: a
    // named brigade outside the named faction or subclass is skipped and not counted. An object
    // that is not a brigade is skipped too.
    if (!this->brigade.empty()) {
        const KVCmdObject::Ref named = ResolveObjectDesignator(*context, this->brigade);
        if (auto* one = dynamic_cast<KVBrigade*>(named.Get()); one && named->IsKindOf(KVWorldObject::kTypeBrigade))
            apply(*one);
    } else {
        for (const KVBrigade::BrigadeRef& each : RosterBrigadesById(*found))
            if (each.IsValid()) apply(*each);
    }
    // The functor counts each brigade that passed its filters, so zero means the line had no
    // effect at all, and the script is told so.
    if (counted == 0) RV3_THROW(RV3ScriptException, std::string("No matching brigades found."), "KVScripts");
    return kDone;
}

// ---- select ----

int KVScriptCommandSelect::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVCmdObject::Ref found;
    // A tag wins over an ID when both are given, and a tag without a match raises; it does not
    // fall back to the ID.
    if (!tag.empty()) {
        found = context->Objects().FindCmdObjectByName(tag);
        if (!found.IsValid()) RV3_THROW(RV3ScriptException, ToWide(tag) + L" tag not found.", "KVScripts");
    } else if (id != 0) {
        found = context->Objects().FindCmdObject(id);
        if (!found.IsValid())
            RV3_THROW(RV3ScriptException, L"ID " + std::to_wstring(id) + L" not found.", "KVScripts");
    } else {
        // With neither tag nor ID the command empties the selection, and found stays invalid, so
        // the selecting step below is passed over.
        context->GetSelection().ClearSelection();
    }
    // With the add flag the object joins the selection: the selection's additive form toggles, as
    // the pointer wants, and would take an object already selected out of it.
    if (found.IsValid() && !(add && found->IsSelected())) context->GetSelection().SetSelection({found}, add, false);
    // Marked on each successful run, after a clear as well as after a selection.
    context->Selection().GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshAll);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandSelect>::ReadParam(RV3ParamList& params) {
    RosterRead(*m_value, params, [] { ThrowInvalidSyntax(KVScriptCommandSelect::kSyntax); });
}
void RV3BoundSerializer<KVScriptCommandSelect>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- addgeneral ----

int KVScriptCommandAddGeneral::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    const int32_t nameText = RosterTextIndex(name);
    const int32_t tooltipText = RosterTextIndex(tooltip);
    const int32_t pediaText = RosterTextIndex(pedia);
    // The skills are matched by position, so their order in the braces has to stay as it is.
    context->Factions().GetFactionTable().AddGeneralToPool(generalType, nameText, tooltipText, pediaText,
                                             {initiative, logistics, heroics, engineering});
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandAddGeneral>::ReadParam(RV3ParamList& params) {
    // Only a script error becomes the syntax line: a missing skill stays the end-of-parameters error.
    try {
        RV3ScriptArgumentReader reader(params);
        m_value->BindArguments(reader);
    } catch (const RV3ScriptException&) {
        RV3_THROW(RV3ScriptException, std::wstring(KVScriptCommandAddGeneral::kSyntax), "KVScripts");
    }
}
void RV3BoundSerializer<KVScriptCommandAddGeneral>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- expandunit ----

int KVScriptCommandExpandUnit::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade* found = context->Objects().FindBrigadeByTag(brigade);
    if (!found) RV3_THROW(RV3ScriptException, std::wstring(kMessage), "KVScripts");
    // Adds one per run: a brigade with 2 reinforcements has 5 after the line has run three times.
    found->SetNumReinforcements(found->GetNumReinforcements() + 1);
    return kDone;
}

void RV3BoundSerializer<KVScriptCommandExpandUnit>::ReadParam(RV3ParamList& params) {
    try {
        RV3ScriptArgumentReader reader(params);
        m_value->BindArguments(reader);
    } catch (const RV3ScriptException&) {
        RV3_THROW(RV3ScriptException, std::wstring(KVScriptCommandExpandUnit::kMessage), "KVScripts");
    }
}
void RV3BoundSerializer<KVScriptCommandExpandUnit>::WriteParam(std::wstring& line) { RosterWrite(*m_value, line); }

// ---- unitaction ----

int KVScriptCommandUnitAction::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    if (!context->GetGameScene())
        RV3_THROW(RV3Exception, GetLanguageText("Strings::ScriptExceptionNoScene"), "KVScripts");
    KVBrigade* found = context->Objects().FindBrigadeByTag(brigade);
    // A brigade inside a container has no units on the map to play anything.
    if (!found || !found->AreUnitsCached()) return kDone;
    for (KVBrigade::UnitEntry& entry : found->GetUnits()) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        const KVEntityUnitType* type = unit->GetUnitType();
        const KVUnitMode*       foot = type ? type->GetMode(KVUnitMode::Foot) : nullptr;
        // A unit without a type or without a foot mode gets a null action, since there is no mode
        // to search.
        KVUnitAction* chosen = foot ? FindAction(foot, action, actionName, KVUnitAction::NoType, std::string()) : nullptr;
        // Assigned even when no action was found, so a scripted action the unit already had is
        // destroyed and replaced either way.
        unit->scriptedAction = std::make_unique<KVEntityUnit::ScriptedAction>(KVEntityUnit::ScriptedAction{chosen, 0.0f});
    }
    return kDone;
}
