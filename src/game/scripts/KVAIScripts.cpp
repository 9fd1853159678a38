// The commands that steer the factions and their computer players, and those
// that choose what the AI's debug views show: their readers where a reading
// error becomes the command's usage line, and their Execute.

#include <cstdint>
#include <exception>
#include <list>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVAIDirectionScriptCommands.h"
#include "game/scripts/KVFactionBoundaryScriptCommands.h"
#include "game/scripts/KVObjectOrderScriptCommands.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVScripts.h"
#include "game/session/KVSelection.h"
#include "game/units/KVMobileObject.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/xml/RV3StringRef.h"

// Runs the console and script commands that steer factions and their computer players and that
// choose what the AI debug views show. A line's arguments are bound first, with reading errors
// turned into a syntax or usage text; Execute later resolves names, tags and IDs against the
// running game and changes faction, goal or session state. Faction and object texts are looked up
// anew at each run, through small shared helpers that raise script errors. The debug commands meet
// in the AI session, whose debug goal, pause mode and managed list they set. The pause command is
// the exception in timing: it acts while its line is read.
template class RV3BoundSerializerBase<KVScriptCommandPauseAI>;

namespace {

using CmdObjectRef = KVCmdObject::Ref;
using Relation = KVEntityFactionRelation;

// The word of each pause mode, in the mode's order.
constexpr const char* kPauseWords[] = {"pause", "play", "step", "act"};

// Declared noreturn so that callers can use a checked value straight after the test, and a
// function that returns a value may end in a raise.
[[noreturn]] void RaiseAI(const std::string& text) { RV3_THROW(RV3ScriptException, text, "KVAIScripts"); }
// Takes wide text and carries the debug commands' source name; otherwise the same role as RaiseAI.
[[noreturn]] void RaiseDebug(const std::wstring& text) { RV3_THROW(RV3ScriptException, text, "KVDebugScripts"); }

// Works on its own copy, so the caller keeps the text as typed for error messages. Only A to Z
// change, whatever the locale: "AI" becomes "ai", while the bytes of a multi-byte UTF-8 character
// stay as they are.
std::string LowerAsciiText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Compares character ranges directly, so neither the locale nor a negative char matters, and an
// empty text gives false before text[0] is read.
bool StartsWithDigitAI(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }
bool StartsWithLetterAI(const std::string& text) {
    return !text.empty() && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}
uint32_t ObjectIdFrom(const std::string& text) { return static_cast<uint32_t>(LexicalCast<unsigned long>(text)); }

// An ID for a text starting with a digit (all of it a number), else a name: "selected" is a name too.
CmdObjectRef FindByIdOrName(KVScriptContext& context, const std::string& text) {
    // "12" is looked up as object 12, "gate12" as a name. An empty text does not start with a
    // digit and so goes to the name lookup. The result may be an empty reference, so callers test
    // it with IsLive before using it.
    return StartsWithDigitAI(text) ? context.Objects().FindCmdObject(ObjectIdFrom(text))
                                   : context.Objects().FindCmdObjectByName(text);
}

// Both halves are asked because a reference can fail either way; callers dereference the object
// only after this has returned true.
bool IsLive(const CmdObjectRef& object) { return object.IsValid() && object.Get(); }

// The faction's index and the faction, or "Unknown faction: <name>".
KVEntityFaction& KnownFaction(KVScriptContext& context, const std::string& name, uint32_t* indexOut = nullptr) {
    uint32_t index = 0;
    // A name in the table is not enough: its index must also lie inside the faction list and its
    // slot must be filled. All three failures raise the same error, so a returned reference stands
    // for an existing faction.
    if (!context.Factions().GetFactionTable().FindFactionIndex(name, index) ||
        index >= context.Factions().GetFactions().size() || !context.Factions().GetFactions()[index])
        RaiseAI("Unknown faction: " + name);
    // Written on success alone, for callers that must compare the index with an object's faction.
    if (indexOut) *indexOut = index;
    return *context.Factions().GetFactions()[index];
}

// The faction's live defense manager; null without one.
KVAIGoalDefenseManager* LiveDefenseManager(KVEntityFaction& faction) {
    // Uses the reference the faction keeps to its manager, where DebugDefenseManager searches the
    // goals by type and raises. Here a missing manager is an ordinary answer, and the commands
    // that get null do nothing.
    const KVAIGoal::GoalRef& manager = faction.GetDefenseManager();
    if (!manager.IsValid() || !manager.Get()) return nullptr;
    return dynamic_cast<KVAIGoalDefenseManager*>(manager.Get());
}

[[noreturn]] void RaiseFactionNotFound(const std::string& name) {
    // The message comes from the language table; its %NAME% mark is replaced by the name as the
    // script wrote it.
    std::wstring text = GetLanguageText("Strings::ScriptSwitchFactionExceptionFactionNotFound");
    ReplaceAll(text, L"%NAME%", ToWide(name));
    RV3_THROW(RV3ScriptException, text, "KVAIScripts");
}

// v clamped to 0..1, whatever it is (NaN gives 0).
float ClampUnit(float v) {
    // The tests are negated on purpose. Each ordered comparison with NaN is false, so !(v > 0)
    // catches NaN here, while a plain v <= 0 would let it pass through both tests and be returned.
    if (!(v > 0.0f)) return 0.0f;
    if (!(v < 1.0f)) return 1.0f;
    return v;
}

// A goal-type word's id, compared exactly; -1 for none.
int32_t GoalTypeOfWord(const std::string& word) {
    // The type id is the word's place in kGoalTypeKeys, so the order of that table must match the
    // goal type ids.
    for (int32_t type = 0; type < KVAIGoal::kGoalTypeCount; ++type)
        if (word == KVAIGoal::kGoalTypeKeys[type]) return type;
    return -1;
}

// Reads the declared arguments, the usage line in place of any reading error.
template <class F>
void ReadOrUsageLine(F read, const std::string& usage) {
    // The original message is dropped and the usage line stands alone. The catch is for
    // std::exception, so a number that cannot be converted ends in the usage line too, unlike in
    // ReadOrSyntax.
    try {
        read();
    } catch (const std::exception&) {
        ThrowUsage(usage);
    }
}

// Reads the declared arguments; an engine error becomes "<error>\nSyntax: <syntax>", a standard
// one ("Bad lexical cast.") passes as it is.
template <class F>
void ReadOrSyntax(F read, const std::string& syntax) {
    // Only RV3Exception is caught, and its text is handed on to ThrowSyntax so that the reason
    // stays in front of the syntax line.
    try {
        read();
    } catch (const RV3Exception& error) {
        ThrowSyntax(error, syntax);
    }
}

// The goal's points need the object's path region. The offense goal joins its faction's list before
// it makes them, so one it could not make would leave the faction holding a goal half made: the
// object is checked first, with the error the point would raise.
void RequirePathRegion(const KVCmdObject& object) {
    if (KVAIPointOfInterest::RegionOf(object)) return;
    // The casts in the message below give the %d and %.2f fields exactly the argument types they
    // expect.
    const RV3Vector at = object.GetPosition();
    RV3_THROW(RV3Exception,
              FormatString("Error adding object POI, region cannot be NULL. (%d, %.2f, %.2f)",
                           static_cast<int32_t>(object.GetID()), static_cast<double>(at.x), static_cast<double>(at.y)),
              "KVAIScripts");
}

// The faction by name for the debug commands (its first defense manager goal is what they show).
KVEntityFaction& DebugFaction(KVScriptContext* context, const std::string& name) {
    // A null context is treated like an unknown name, so a debug command can pass on what
    // ContextOf returned without a test of its own.
    KVEntityFaction* faction = context ? context->Factions().GetFactionTable().FindFactionByName(name) : nullptr;
    if (!faction) RaiseDebug(L"Faction not found.");
    return *faction;
}

KVAIGoal& DebugDefenseManager(KVEntityFaction& faction) {
    // Raises where LiveDefenseManager would return null: a debug command has nothing to show
    // without this goal, and the script is told so.
    KVAIGoal* manager = faction.FindGoalByType(KVAIGoal::kGoalDefenseManager);
    if (!manager) RaiseDebug(L"Faction does not have defense manager goal.");
    return *manager;
}

}  // namespace

// --- The factions and their AI ---

int KVScriptCommandAddMigrants::Execute(float, float, RV3Script* script) {
    // The migrants belong to the first faction in the list. Its presence, its goal of the migrant
    // type and the goal's actual class are checked in turn, each with its own message, before
    // anything is added. Without a game context the command fails quietly instead of raising.
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    if (context->Factions().GetFactions().empty() || !context->Factions().GetFactions().front())
        RaiseAI("Migrant faction not found.");
    KVAIGoal* goal = context->Factions().GetFactions().front()->FindGoalByType(KVAIGoal::kGoalManageMigrants);
    if (!goal) RaiseAI("Spawn migrant goal not found in faction.");
    auto* migrants = dynamic_cast<KVAIGoalManageMigrants*>(goal);
    if (!migrants) RaiseAI("Spawn migrant goal not valid in faction.");
    migrants->AddMigrants(spawnPoint, count);
    return kDone;
}

void KVScriptCommandSpawnSheep::BindArguments(RV3ScriptArguments& args) {
    ReadOrUsageLine([&] { args.Required(propType); }, "spawnsheep <spawnpoint>");
}

int KVScriptCommandSpawnSheep::Execute(float, float, RV3Script* script) {
    // A missing context or missing "Independent" faction gives kFailed. A faction that merely has
    // no sheep goal gives kDone with nothing spawned, and if it has several, each one is asked to
    // spawn at the same point.
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityFaction* independents = context->Factions().GetFactionTable().FindFactionByName("Independent");
    if (!independents) return kFailed;
    // Spawning makes brigades, never goals: the goal list stands still while it is walked.
    for (KVAIGoal& goal : independents->GetGoals())
        if (goal.GetGoalType() == KVAIGoal::kGoalManageSheep)
            if (auto* sheep = dynamic_cast<KVAIGoalManageSheep*>(&goal)) sheep->SpawnSheepAt(propType);
    return kDone;
}

void KVScriptCommandConvertCapturedCities::BindArguments(RV3ScriptArguments& args) {
    ReadOrUsageLine([&] { args.Required(targetFaction); }, "convertcapturedcities <TargetFactionName>");
}

int KVScriptCommandConvertCapturedCities::Execute(float, float, RV3Script* script) {
    // Walks the player's cities and marks those whose own faction, as GetOwnFactionIndex tells it,
    // is the named one. The name is looked up first, so a wrong name raises even when there is no
    // player faction; with a good name and no player faction the command is simply done.
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    uint32_t from = 0;
    if (!context->Factions().GetFactionTable().FindFactionIndex(targetFaction, from))
        RaiseAI("Target faction not found!");
    const int32_t player = context->Factions().GetPlayerFactionIndex();
    // The negative test comes before the cast to size_t, and the null test last, since it may
    // index the list only once the range is known to be good.
    if (player < 0 || static_cast<std::size_t>(player) >= context->Factions().GetFactions().size() ||
        !context->Factions().GetFactions()[player])
        return kDone;
    // Here the index of the faction named in the line is compared with each city's own faction;
    // the cities all come from the player's list.
    for (const KVEntityFaction::CityRef& city : context->Factions().GetFactions()[player]->GetCities())
        if (city.IsValid() && city.Get() && city->GetOwnFactionIndex() == static_cast<int32_t>(from))
            city->SetFlagBits(KVScriptCommandSetObjectFlags::kCityDontRebel, true);
    return kDone;
}

void KVScriptCommandSetFactionRelations::BindArguments(RV3ScriptArguments& args) {
    ReadOrUsageLine(
        [&] {
            // The options are bound before the two names, matching the usage line, where the names
            // stand last. Status, cost, hostility and intimidation are kept as text, so an empty
            // text can mean "leave this value alone", which a number such as 0 could not.
            args.Option(L"-status", status, std::wstring());
            args.Option(L"-cost", cost, std::string());
            args.Option(L"-hostility", hostility, std::string());
            args.Option(L"-intimidation", intimidation, std::string());
            args.Switch(L"-relative", relative);
            args.Switch(L"-fixedcost", fixedCost);
            args.Switch(L"-usebestcost", useBestCost);
            args.Switch(L"-invertmatch", invertMatch);
            args.Required(primaryFaction);
            args.Required(secondaryFaction);
        },
        "setfactionrelations [-status <status>] [-cost <cost>] [-hostility <hostility>] "
        "[-intimidation <intimidation>] [-relative] [-invertmatch] <PrimaryFactionName> <SecondaryFactionName>");
}

int KVScriptCommandSetFactionRelations::Execute(float, float, RV3Script* script) {
    // Both names are resolved before any relation is touched, so an unknown secondary faction
    // raises with the primary's relations unchanged. This holds with -invertmatch too, where the
    // secondary is the faction to leave out.
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVFactionTable& table = context->Factions().GetFactionTable();
    uint32_t        primary = 0, secondary = 0;
    if (!table.FindFactionIndex(primaryFaction, primary)) RaiseFactionNotFound(primaryFaction);
    if (!table.FindFactionIndex(secondaryFaction, secondary)) RaiseFactionNotFound(secondaryFaction);

    // Changes one relation, read in the order (a, b). Each value is touched only if its text was
    // given, so a line with just -hostility leaves status, cost and intimidation as they were.
    const auto apply = [&](uint32_t a, uint32_t b) {
        Relation&     relation = context->Factions().GetFactionRelation(a, b);
        // Taken before anything is changed, because -usebestcost compares the cost at the end with
        // this one.
        const int32_t oldCost = relation.activeCost;
        if (!status.empty()) {
            // The word is converted by the enum's serializer; Hostile is just the starting value
            // of the variable it writes to.
            Relation::Status word = Relation::Status::Hostile;
            MakeBoundSerializer(&word).FromString(RV3StringRef(std::wstring_view(status)));
            table.SetRelationStatus(a, b, word, 4);
        }
        // A given cost also sets the fixed mark from the switch, so "-cost 50" without -fixedcost
        // clears an earlier mark. With no cost, -fixedcost alone sets the mark and keeps the
        // present cost.
        if (!cost.empty()) {
            relation.activeCost = LexicalCast<int32_t>(cost);
            relation.fixedCost = fixedCost;
        } else if (fixedCost) {
            relation.fixedCost = true;
        }
        // With -relative the number is added to the present value, otherwise to 0, and the sum is
        // then clamped. From 0.7, "0.5" gives 0.5 without the switch, and 1.2 clamped to 1 with
        // it. Intimidation follows the same rule.
        if (!hostility.empty())
            relation.hostility = ClampUnit((relative ? relation.hostility : 0.0f) + LexicalCast<float>(hostility));
        if (!intimidation.empty())
            relation.intimidation =
                ClampUnit((relative ? relation.intimidation : 0.0f) + LexicalCast<float>(intimidation));
        // Keeps the lower of the two costs. Old 50 and new 80 goes back to 50; old 50 and new 30
        // stays at 30. The comparison is strict, so equal costs, or a line without -cost that left
        // the cost alone, change nothing here.
        if (useBestCost && oldCost < relation.activeCost) {
            relation.activeCost = oldCost;
            relation.fixedCost = fixedCost;
        }
    };

    if (!invertMatch) {
        apply(primary, secondary);
        return kDone;
    }
    // Applies the same changes to the primary and each faction other than the secondary. With five
    // factions, primary 1 and secondary 2, the pairs are (1, 3) and (1, 4). The count check covers
    // a list that holds no faction besides 0.
    const std::size_t count = context->Factions().GetFactions().size();
    if (count < 2) return kDone;
    // Faction 0 (the independents) is never among the others.
    for (uint32_t other = 1; other < count; ++other)
        if (other != primary && other != secondary) apply(primary, other);
    return kDone;
}

int KVScriptCommandAddFactionTarget::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityFaction& owner = KnownFaction(*context, faction);
    CmdObjectRef     object;
    // An empty target means the primary selection, of any object type. With nothing selected the
    // reference stays empty and the IsLive test below raises the error.
    if (target.empty()) {
        if (KVCmdObject* selected = context->GetSelection().GetPrimarySelection(KVWorldObject::kTypeAny))
            selected->GetTrackedSelf(object);
    } else {
        // The split differs from FindByIdOrName: a text is a name only if it starts with a letter,
        // and all else is converted as a number. "gate" is a name, "12" is object 12, and "_gate"
        // goes to the number conversion.
        object = StartsWithLetterAI(target) ? context->Objects().FindCmdObjectByName(target)
                                            : context->Objects().FindCmdObject(ObjectIdFrom(target));
    }
    if (!IsLive(object)) RaiseAI("Could not find target object.");
    // Looked up after the object check, so a bad object raises for each known faction, while a
    // faction without a live manager accepts the command and nothing changes.
    KVAIGoalDefenseManager* manager = LiveDefenseManager(owner);
    if (!manager) return kDone;
    // Dropping a record needs just the object's ID, while GetTargetData is given the tracked
    // reference. Its result is not used: the call is made for the record itself.
    if (remove)
        manager->ReleaseTargetData(object->GetID());
    else
        manager->GetTargetData(object);
    return kDone;
}

int KVScriptCommandResetFactionTargets::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    // An empty name visits the whole faction list, where a slot may be null and a faction may have
    // no manager; both are skipped. A name that is given must be known, or KnownFaction raises.
    if (faction.empty()) {
        for (KVEntityFaction* each : context->Factions().GetFactions())
            if (KVAIGoalDefenseManager* manager = each ? LiveDefenseManager(*each) : nullptr)
                manager->ReleaseAllTargets();
        return kDone;
    }
    if (KVAIGoalDefenseManager* manager = LiveDefenseManager(KnownFaction(*context, faction)))
        manager->ReleaseAllTargets();
    return kDone;
}

int KVScriptCommandAddOffenseGoal::Execute(float, float, RV3Script* script) {
    // Each lookup and check comes before the goal is constructed, so an error raised by one of
    // them leaves the faction's goals as they were. The task force and the command must be found;
    // target object and force base are optional.
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityFaction&                   owner = KnownFaction(*context, faction);
    // The lookup is made even when -taskforce was left out, then with an empty tag, so the line
    // still needs a force that answers to it.
    const KVEntityFaction::TaskForceRef force = owner.FindTaskForce(taskForce);
    if (!force.IsValid() || !force.Get())
        RV3_THROW(RV3ScriptException, L"Task force for offense AI goal not found: " + taskForce, "KVAIScripts");
    // GetCommandByName answers 0 for a word it does not know, so 0 can't be used as a real command
    // here.
    const int32_t command = KVEntityCommandType::GetCommandByName(targetCmd);
    if (command == 0) RaiseAI("Error adding offense goal. Target command not found: " + targetCmd);
    CmdObjectRef target;
    // Left out, the target stays an empty reference and is passed to the goal that way. Given but
    // not found, it is an error, so a mistyped name doesn't turn into a goal without a target.
    if (!targetObj.empty()) {
        target = FindByIdOrName(*context, targetObj);
        if (!IsLive(target)) RaiseAI("Error adding offense goal. Target object not found: " + targetObj);
    }
    CmdObjectRef base;
    if (!forceBase.empty()) {
        // By name only: a base called "12" is not object 12.
        base = context->Objects().FindCmdObjectByName(forceBase);
        if (!IsLive(base)) RaiseAI("Error adding offense goal. Force base not found: " + forceBase);
        if (!base->IsKindOf(KVWorldObject::kTypeCity) && !base->IsKindOf(KVWorldObject::kTypeFort))
            RaiseAI("Error adding offense goal. Force base must be a city or fort. (" + forceBase + ")");
    }
    if (IsLive(target)) RequirePathRegion(*target);
    if (IsLive(base)) RequirePathRegion(*base);
    // The faction's goal list owns the goal from its construction on.
    auto* goal = new KVAIGoalOffense(&owner, KVAIGoal::GoalRef(), force, command, target);
    // These are set after construction because the constructor takes just the owner, parent,
    // force, command and target. The tag is what cancelgoal later compares with its own.
    goal->SetScriptTag(tag);
    goal->SetDontReinforce(dontReinforce);
    goal->SetDontInterrupt(dontInterrupt);
    goal->SetAlwaysSprint(alwaysSprint);
    if (IsLive(base)) goal->SetForceBase(base);
    return kDone;
}

int KVScriptCommandAddAiPoi::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityFaction& owner = KnownFaction(*context, faction);
    // Goal word, goal and object are resolved in this order, each with its own error, before the
    // point is added. The goal must already exist in the faction: this command makes none.
    const int32_t    type = GoalTypeOfWord(goalType);
    if (type < 0) RaiseAI("Bad goal type.");
    KVAIGoal* goal = owner.FindGoalByType(type);
    if (!goal) RaiseAI("Could not find goal in specified faction.");
    CmdObjectRef object;
    if (!targetObj.empty()) {
        object = FindByIdOrName(*context, targetObj);
        if (!IsLive(object)) RaiseAI("Error adding POI. Target object not found: " + targetObj);
    }
    goal->AddObjectPOI(object, false);
    return kDone;
}

int KVScriptCommandCancelGoal::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVEntityFaction& owner = KnownFaction(*context, faction);
    // Cancelling marks a goal finished; the faction's think deletes it, so the list stands still here.
    for (KVAIGoal& goal : owner.GetGoals())
        if (goal.GetScriptTag() == tag) goal.Cancel();
    return kDone;
}

int KVScriptCommandCreateTaskForce::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    uint32_t         index = 0;
    // The index is fetched together with the faction because each brigade's faction index is
    // compared with it below.
    KVEntityFaction& owner = KnownFaction(*context, faction, &index);
    // A tag must be free within this faction. An empty tag skips the test, so untagged forces do
    // not collide with one another.
    if (!tag.empty()) {
        const KVEntityFaction::TaskForceRef taken = owner.FindTaskForce(tag);
        if (taken.IsValid() && taken.Get())
            RV3_THROW(RV3Exception, "Error making task force. Tag already used: " + ToUTF8(tag), "KVAIScripts");
    }
    std::list<KVBrigade*> members;
    // Checks each brigade fully before adding it: it must be found, be a brigade, and belong to
    // this faction. The first that fails raises, and as the list is local, no task force has been
    // made by then. The order in the line is the order handed on.
    for (const std::string& text : brigades) {
        const CmdObjectRef object = FindByIdOrName(*context, text);
        if (!IsLive(object)) RV3_THROW(RV3Exception, "Error creating task force. Tag not found: " + text, "KVAIScripts");
        // The kind test comes first and the cast is tried only for a brigade kind; either one
        // failing leaves null and so the same error.
        auto* brigade = object->IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<KVBrigade*>(object.Get()) : nullptr;
        if (!brigade)
            RV3_THROW(RV3Exception, "Error creating task force. Tag object is not brigade: " + text, "KVAIScripts");
        if (brigade->GetFactionIndex() != static_cast<int32_t>(index))
            RV3_THROW(RV3Exception, "Error creating task force. Tag object does not belong to faction: " + text,
                      "KVAIScripts");
        members.push_back(brigade);
    }
    owner.MakeTaskForceFromBrigades(tag, members, waterPos.x, waterPos.y);
    return kDone;
}

void KVScriptCommandEnableAI::BindArguments(RV3ScriptArguments& args) {
    try {
        args.Required(enabled);
    } catch (const std::exception&) {
        RV3_THROW(RV3ScriptException, L"Syntax: enableai [true|false]", "KVAIScripts");
    }
}

int KVScriptCommandEnableAI::Execute(float, float, RV3Script* script) {
    // Goes to the host and not to the script context, since the switch belongs to the plan
    // manager. Without a host or plan manager nothing is switched and the command fails.
    KVScriptHost* host = KVScriptHost::Of(script);
    KVAIPlanManager* plans = host ? host->GetAIPlanManager() : nullptr;
    if (!plans) return kFailed;
    plans->SetAIEnabled(enabled);
    return kDone;
}

// --- What the AI's debug views show ---

void KVScriptCommandDebugAIGoal::BindArguments(RV3ScriptArguments& args) {
    // The ID may be left out and is then 0, which Execute takes as the order to clear the display.
    ReadOrSyntax([&] { args.Optional(goalId, 0u); }, "debugaigoal [ goalid ]");
}

int KVScriptCommandDebugAIGoal::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    // Clearing succeeds even where no game runs. A nonzero ID with no context falls through to the
    // "Goal not found." error instead.
    if (goalId == 0) {
        if (context) context->GetAISession().SetDebugGoal(KVAIGoal::GoalRef());
        return kDone;
    }
    if (context)
        for (KVEntityFaction* faction : context->Factions().GetFactions()) {
            if (!faction) continue;
            // Searches the goals of each faction in list order and stops at the first match. The
            // comparison is made unsigned because the argument is read as an unsigned number.
            for (KVAIGoal& goal : faction->GetGoals())
                if (static_cast<uint32_t>(goal.GetId()) == goalId) {
                    context->GetAISession().SetDebugGoal(goal.GetSelf());
                    return kDone;
                }
        }
    RaiseDebug(L"Goal not found.");
}

void KVScriptCommandDebugFactionGoal::BindArguments(RV3ScriptArguments& args) {
    ReadOrSyntax([&] { args.Required(faction); }, "debugfactionai [faction]");
}

int KVScriptCommandDebugFactionGoal::Execute(float, float, RV3Script* script) {
    // Needs no context check of its own: DebugFaction turns a null context into "Faction not
    // found." The goal then reaches the session through its own AI() access.
    KVAIGoal& manager = DebugDefenseManager(DebugFaction(KVScriptHost::ContextOf(script), faction));
    manager.AI().SetDebugGoal(manager.GetSelf());
    return kDone;
}

void KVScriptCommandDebugFactionTargetGoal::BindArguments(RV3ScriptArguments& args) {
    ReadOrUsageLine(
        [&] {
            args.Required(faction);
            args.Required(object);
        },
        "DebugFactionTargetGoal <faction> selected|<id>|<tag>");
}

int KVScriptCommandDebugFactionTargetGoal::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) RV3_THROW(RV3ScriptException, "Object ID not found (" + object + ")", "KVDebugScripts");
    // The object is resolved before the faction. From there the path runs from the object's ID to
    // its point in the defense manager, to the target record attached to that point, and to the
    // goal assigned in the record; a break on the way raises its own error.
    const CmdObjectRef target = ResolveObjectDesignator(*context, object);
    KVAIGoal&          manager = DebugDefenseManager(DebugFaction(context, faction));
    const KVAIGoal::POIRef poi = manager.FindPOI(target->GetID());
    if (!poi.IsValid() || !poi.Get()) RaiseDebug(L"Object not found in goal.");
    auto* record = dynamic_cast<KVAITargetRecord*>(poi->GetUserData(KVAIPointOfInterest::kTargetTag));
    if (!record) RaiseDebug(L"Object does not have target data.");
    context->GetAISession().SetDebugGoal(record->assignedGoal);
    return kDone;
}

KVScriptContext* RV3Serializer<KVScriptCommandPauseAI>::GetContext() const {
    // Each step may be null: a serializer made without a manager, an app that yields no host, or a
    // host with no script context. The reader then leaves the pause mode alone.
    KVScriptHost* host = m_scripts ? KVScriptHost::Of(m_scripts->GetApp()) : nullptr;
    return host ? host->GetScriptContext() : nullptr;
}

void KVRegisterPauseAICommand(RV3ScriptManager& scripts, const std::wstring& name) {
    // The serializer keeps a plain pointer to the manager it is registered with, so the manager
    // must outlive it.
    scripts.RegisterCommand<KVScriptCommandPauseAI>(name, RV3Serializer<KVScriptCommandPauseAI>(&scripts));
}

void RV3BoundSerializer<KVScriptCommandPauseAI>::ReadParam(RV3ParamList& params) {
    KVScriptCommandPauseAI& command = *m_value;
    // "step" is the word when the line has none left. The typed word is kept apart from the
    // lower-case one so that the error can quote it unchanged.
    std::string             word = "step";
    params.SeekFrom(params.Cursor());
    if (!params.AtEnd()) {
        word = ToUTF8(params.CurrentText());
        params.SkipConsumed();
    }
    const std::string lower = LowerAsciiText(word);
    // The mode number is the word's place in kPauseWords: "PLAY" is lowered to "play", matches the
    // second entry and gives mode 1. The bound 4 must follow the length of that table.
    for (int32_t mode = 0; mode < 4; ++mode)
        if (lower == kPauseWords[mode]) {
            // Acts as the line is read: a script's pause takes hold before its first command runs.
            if (KVScriptContext* context = GetSerializer().GetContext()) context->GetAISession().pauseMode = mode;
            // Stored even when no context was found, so that writing the command back gives the
            // same word. On an unknown word neither the mode nor the command has been changed when
            // the error is raised.
            command.mode = lower;
            return;
        }
    RV3_THROW(RV3ScriptException, "Unknown parameter " + word + ". Syntax: pauseai [pause|play|step|act]",
              "KVDebugScripts");
}

void RV3BoundSerializer<KVScriptCommandPauseAI>::WriteParam(std::wstring& line) {
    // Step is what the line means without a word.
    if (m_value->mode == "step") return;
    line += L" ";
    line += ToWide(m_value->mode);
}

void KVScriptCommandDebugManagedGoalType::BindArguments(RV3ScriptArguments& args) {
    ReadOrSyntax([&] { args.Required(managedGoalType); }, "debugmanagedgoaltype [ player|AI ]");
}

int KVScriptCommandDebugManagedGoalType::Execute(float, float, RV3Script* script) {
    // The word is checked here and not while binding, so a wrong type is reported when the command
    // runs, even without a game context. Case does not matter: "AI" and "ai" both pass, and the
    // error quotes the word as typed.
    const std::string word = LowerAsciiText(managedGoalType);
    if (word != "player" && word != "ai")
        RV3_THROW(RV3ScriptException, "Unknown managed goal type: " + managedGoalType, "KVDebugScripts");
    if (KVScriptContext* context = KVScriptHost::ContextOf(script))
        context->GetAISession().Pools().debugList = word == "player" ? 0 : 1;
    return kDone;
}

void KVScriptCommandImplementedManagedGoal::BindArguments(RV3ScriptArguments& args) {
    ReadOrSyntax([&] { args.Required(goalAssignmentNum); }, "implementedmanagedgoal [ goalassignmentnum ]");
}

int KVScriptCommandImplementedManagedGoal::Execute(float, float, RV3Script* script) {
    if (KVScriptContext* context = KVScriptHost::ContextOf(script)) {
        KVAIManagedPools& pools = context->GetAISession().Pools();
        // The number counts within the list last chosen by debugmanagedgoaltype, so that command
        // has to run first if the other list is meant.
        pools.ImplementRequestAt(pools.debugList, goalAssignmentNum);
    }
    return kDone;
}

void KVScriptCommandDebugPathSearch::BindArguments(RV3ScriptArguments& args) {
    ReadOrSyntax([&] { args.Required(search); }, "debugpathsearch [search_id | cmd]");
}

int KVScriptCommandDebugPathSearch::Execute(float, float, RV3Script* script) {
    KVScriptContext*   context = KVScriptHost::ContextOf(script);
    KVPathRegionGraph* graph = context ? context->Ground().GetPathRegionGraph() : nullptr;
    // The word is compared exactly, so "CMD" is not taken for it and goes to the number conversion
    // below. A missing graph or brigade leaves the drawn search as it was, whereas a brigade that
    // waits for nothing clears it.
    if (search == L"cmd") {
        KVBrigade* brigade = context ? context->GetSelectedBrigade() : nullptr;
        if (graph && brigade) {
            const std::list<KVPathSearch*>& waiting = brigade->GetPendingSearches();
            graph->debugSearch = waiting.empty() ? nullptr : waiting.front();
        }
        return kDone;
    }
    // Converted before the graph is tested, so a text that is not a number raises even where there
    // is no graph to draw on.
    const uint32_t id = static_cast<uint32_t>(LexicalCast<unsigned long>(ToUTF8(search)));
    if (graph) graph->debugSearch = graph->FindSearch(static_cast<int32_t>(id));
    return kDone;
}
