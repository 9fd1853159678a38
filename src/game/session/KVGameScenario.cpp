#include "game/session/KVGameScenario.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestState.h"
#include "game/commands/KVEntityCommandSaved.h"
#include "game/session/BrigadeInContainer.h"
#include "game/session/BrigadeLink.h"
#include "game/session/KVAIGoalDispatch.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVScenarioIncludes.h"
#include "game/session/KVSessionHost.h"
#include "game/session/KVSessionView.h"
#include "game/world/KVSavedFields.h"
#include "platform/SystemInfo.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BoundSerializerXMLTree.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/types/RV3XMLChildIndex.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVGame>;

namespace {

// The format this program writes; a document of a later minor version may
// hold what it cannot read.
constexpr uint32_t kMajorVersion = 1;
constexpr uint32_t kMinorVersion = 5;

using Context = KVScenarioContext;

// Rows whose objects' classes are not part of the game yet.
[[noreturn]] void RefuseUnbuilt(const wchar_t* name) {
    RV3_THROW(RV3Exception, L"The scenario item \"" + std::wstring(name) + L"\" cannot be loaded by this version.",
              "KVGameScenario");
}

// An item's fields, one list both ways: its row writes through a writer over
// the document and reads through a reader over the document's children by name.
template <void (*Visit)(Context&, KVSavedFields&)>
void WriteBy(Context& context, RV3XMLTree& scenario) {
    KVSavedFields fields(scenario);
    Visit(context, fields);
}
template <void (*Visit)(Context&, KVSavedFields&)>
void ReadBy(Context& context, const RV3XMLChildIndex& scenario) {
    KVSavedFields fields(scenario);
    Visit(context, fields);
}
template <void (*Visit)(Context&, KVSavedFields&)>
constexpr KVScenarioItem Both(const wchar_t* name) {
    return {name, true, &WriteBy<Visit>, &ReadBy<Visit>};
}

// The major version is never written (this program writes the one it reads);
// the row of "vermajor" reads both, that of "verminor" writes the minor.
void VisitVersion(Context&, KVSavedFields& fields) {
    uint32_t major = kMajorVersion;
    fields.ReadOnly(L"vermajor", major, kMajorVersion);
    uint32_t minor = fields.Writing() ? kMinorVersion : 0u;
    fields.Field(L"verminor", minor, 0u);
    if (fields.Reading() && (major > kMajorVersion || (major == kMajorVersion && minor > kMinorVersion)))
        RV3_THROW(RV3Exception,
                  FormatWString(L"This savegame requires Kestrion ver. %u.%u or greater to play.", major, minor),
                  "KVGameScenario");
}

// Each included document is read whole, its own version and includes too,
// before the including document's items, which therefore win. An error of
// the included document's own items is reported as that file's.
void ReadIncludes(Context& context, const RV3XMLChildIndex& scenario) {
    for (const RV3XMLTree* element : scenario.Named(L"include")) {
        std::wstring file;
        MakeBoundSerializer(&file).ReadAttributeNotify(L"file", *element);
        if (!context.includes) RefuseUnbuilt(L"include");
        KVScenarioIncludes::Scope scope(*context.includes, file);
        try {
            RV3Serializer<KVGame>(true, context.includes).Bind(&context.game).ReadXML(scope.Tree());
        } catch (const KVScenarioLoadRecoverableException&) {
            throw;
        } catch (const RV3Exception& error) {
            RV3_THROW(KVScenarioLoadRecoverableException, KVScenarioIncludes::RefusalText(file, error.WideMessage()),
                      "KVGameScenario");
        }
    }
}

constexpr const wchar_t kDifficulty[] = L"difficulty";
constexpr const wchar_t kRecruitment[] = L"recruitment";
constexpr const wchar_t kFoodProduction[] = L"foodproduction";
constexpr const wchar_t kGamePhase[] = L"gamephase";

// An option of the game through its getter and setter, at its default when absent.
template <class T, T (KVGame::*Get)() const, void (KVGame::*Set)(T), T Default, const wchar_t* Name>
struct Option {
    static RV3BoundSerializer<T> Bind(KVGame& game) {
        return RV3Serializer<T>()
            .SetDefault(std::make_unique<T>(Default))
            .BindProperty(MakePropertySerializer<T>(&game, Get, Set));
    }
    // Read after the default, so that a bad name leaves the default, not the old value.
    static void Visit(Context& context, KVSavedFields& fields) {
        if (fields.Reading()) (context.game.*Set)(Default);
        fields.Through(Name, Bind(context.game));
    }
    static constexpr KVScenarioItem Item() { return Both<&Visit>(Name); }
};

using DifficultyOption = Option<KVGame::Difficulty, &KVGame::GetDifficulty, &KVGame::SetDifficulty,
                                KVGame::Difficulty::Normal, kDifficulty>;
using RecruitmentOption = Option<KVGame::RecruitmentRate, &KVGame::GetRecruitmentRate, &KVGame::SetRecruitmentRate,
                                 KVGame::RecruitmentRate::Normal, kRecruitment>;
using FoodOption = Option<KVGame::FoodProduction, &KVGame::GetFoodProduction, &KVGame::SetFoodProduction,
                          KVGame::FoodProduction::Normal, kFoodProduction>;
using PhaseOption =
    Option<KVGame::GamePhase, &KVGame::GetGamePhase, &KVGame::SetGamePhase, KVGame::GamePhase::Game, kGamePhase>;

constexpr const wchar_t* kUnlockNames[] = {L"canbuildcatapults", L"canbuildtriremes", L"canbuildphalangites"};
static_assert(std::size(kUnlockNames) == KVGame::kUnlockCount);

// One of the game's sets of flags, each saved under its name, false by default.
template <auto Get, auto Set, const wchar_t* const* Names, size_t Index>
struct FlagItem {
    static void Visit(Context& context, KVSavedFields& fields) {
        bool flag = (context.game.*Get)(Index);
        fields.Field(Names[Index], flag, false);
        if (fields.Reading()) (context.game.*Set)(Index, flag);
    }
    static constexpr KVScenarioItem Item() { return Both<&Visit>(Names[Index]); }
};

template <size_t Index>
using UnlockItem = FlagItem<&KVGame::CanBuild, &KVGame::SetCanBuild, kUnlockNames, Index>;

void VisitAllowAlliances(Context& context, KVSavedFields& fields) {
    bool allow = context.game.GetFactionTable().GetAllowAlliances();
    fields.Field(L"allowalliances", allow, true);
    if (fields.Reading()) context.game.GetFactionTable().SetAllowAlliances(allow);
}

// The command-error overrides, in the game's list of their elements.
template <size_t Index>
struct ErrorTextItem {
    static constexpr KVGame::MessageKeyField kField = KVGame::kMessageKeyFields[Index];
    static void Visit(Context& context, KVSavedFields& fields) {
        context.game.VisitMessageKey(fields, kField.element, kField.slot);
    }
    static constexpr KVScenarioItem Item() { return Both<&Visit>(kField.element); }
};

// The stretch of play since the session start is banked as the document is
// written, so the saved play time is up to date; a read starts the session anew.
void VisitPlayTime(Context& context, KVSavedFields& fields) {
    KVGame& game = context.game;
    const int64_t now = plat::UtcSecondsNow();
    double played = game.GetPlayTime();
    if (fields.Writing()) played += std::fabs(static_cast<double>(now - game.GetSessionStart()));
    game.SetSessionStart(now);
    fields.Field(L"timeplayed", played, 0.0);
    game.SetPlayTime(played);
}

void VisitSeasonPart(Context& context, KVSavedFields& fields) {
    uint32_t part = context.game.GetSeasonPart();
    fields.Field(L"seasonpart", part, 0u);
    if (fields.Reading()) context.game.SetSeasonPart(part);
}

// The element holds the day alone; the rest of the clock stays as it is. The
// terrain's season follows the day read: 3.5 up to just below 4 over the
// first eighth of the year, then 0 up to 3.5 at its end.
void VisitDay(Context& context, KVSavedFields& fields) {
    KVGame& game = context.game;
    KVGameTime time = game.GetGameTime();
    fields.Always(L"time", time);
    if (fields.Writing()) return;
    game.SetGameDay(time.GetDay());
    RV3TerrainEngine* terrain = game.GetTerrain();
    if (!terrain) return;
    terrain->seasonPosition = KVSeasonPosition(game.GetGameTime().GetDay(), game.GetTuning().daysInYear);
}

// Every faction in index order; a read makes each faction of its type and
// adds them, in the document's order, after those the game holds (an included
// document's come first).
void WriteFactions(Context& context, RV3XMLTree& scenario) {
    for (KVEntityFaction* faction : context.game.GetFactions()) {
        auto* element = new RV3XMLTree(L"faction");
        scenario.AddChild(element);
        faction->Save(*element);
    }
}
void ReadFactions(Context& context, const RV3XMLChildIndex& scenario) {
    RV3App* app = context.game.GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    std::vector<std::unique_ptr<KVEntityFaction>> made;
    for (const RV3XMLTree* element : scenario.Named(L"faction"))
        made.emplace_back(KVEntityFaction::Load(entities, *element));
    // Each faction thinks with the AI and plans through the application's plan manager.
    KVSessionHost* host = context.game.GetHost();
    KVAIPlanManager* plans = host ? host->GetAIPlanManager() : nullptr;
    for (std::unique_ptr<KVEntityFaction>& faction : made) {
        context.game.GetAISession().Join(*faction);
        if (plans) faction->SetPlanManager(plans);
        context.game.GetFactionTable().AddFaction(faction.release());
    }
}

// Without a faction at the player's index there is no name to write; the
// element is left out and the reader keeps the index it has.
void VisitPlayerFaction(Context& context, KVSavedFields& fields) {
    if (fields.Writing() && !context.game.GetFaction(context.game.GetPlayerFactionIndex())) return;
    context.game.GetFactionTable().VisitPlayerFaction(fields);
}

void WriteRegions(Context& context, RV3XMLTree& scenario) { context.game.WriteRegions(scenario); }
void ReadRegions(Context& context, const RV3XMLChildIndex& scenario) {
    for (KVMapRegion* region : context.game.ReadRegions(scenario)) context.game.DiscoverRegion(region);
}

// Every building of the map writes its element, in the list's order; a read
// finds each element's building by its ID.
void WriteBuildings(Context& context, RV3XMLTree& scenario) {
    for (KVEntityBuilding& building : context.game.GetBuildings().GetList()) {
        auto* element = new RV3XMLTree(L"building");
        scenario.AddChild(element);
        uint32_t id = building.GetID();
        MakeBoundSerializer(&id).WriteAttributeNotify(L"id", *element);
        building.Save(*element);
    }
}
// Each element finds its object in an ID map made once: a walk of the list per element made a
// load of many quadratic.
void ReadBuildings(Context& context, const RV3XMLChildIndex& scenario) {
    const auto byId = context.game.GetBuildings().MapById();
    for (const RV3XMLTree* item : scenario.Named(L"building")) {
        const RV3XMLTree& element = *item;
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
        KVEntityBuilding* found = byId.Find(id);
        if (!found)
            RV3_THROW(RV3Exception, FormatWString(L"Unable to load buildings: %d", static_cast<int>(id)),
                      "KVEntityBuilding");
        found->Load(element);
    }
}

// Every city of the map writes its element, in the list's order; a read
// finds each element's city by its ID.
void WriteCities(Context& context, RV3XMLTree& scenario) {
    for (KVCity& city : context.game.GetCities().GetList()) {
        auto* element = new RV3XMLTree(L"city");
        scenario.AddChild(element);
        uint32_t id = city.GetID();
        MakeBoundSerializer(&id).WriteAttributeNotify(L"id", *element);
        city.Save(*element);
    }
}
void ReadCities(Context& context, const RV3XMLChildIndex& scenario) {
    const auto byId = context.game.GetCities().MapById();
    for (const RV3XMLTree* item : scenario.Named(L"city")) {
        const RV3XMLTree& element = *item;
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element);
        KVCity* found = byId.Find(id);
        if (!found)
            RV3_THROW(RV3Exception, FormatWString(L"Unable to load city: %d. City not found.", static_cast<int>(id)),
                      "KVGame");
        found->Load(element);
    }
}

constexpr uint32_t kFlagNotSaved = KVBrigade::kFlagNotSaved;

RV3EntityManagerServices* EntitiesOf(KVGame& game) {
    RV3App* app = game.GetApp();
    return app ? dynamic_cast<RV3EntityManagerServices*>(app->GetEntityManager()) : nullptr;
}

// The brigades the document holds: every one but dummies, which their map
// places make again, and the heads of groups made in play, which nothing else makes again.
void WriteBrigades(Context& context, RV3XMLTree& scenario) {
    for (KVBrigade& brigade : context.game.GetBrigades()) {
        if ((brigade.IsDummy() && !brigade.IsHeadMadeInPlay()) || (brigade.GetFlags() & kFlagNotSaved)) continue;
        auto* element = new RV3XMLTree(L"brigade");
        scenario.AddChild(element);
        KVBrigade* saved = &brigade;
        RV3Serializer<KVBrigade*>().Bind(&saved).WriteXML(*element);
    }
}
void ReadBrigades(Context& context, const RV3XMLChildIndex& scenario) {
    const RV3Serializer<KVBrigade*> serializer(EntitiesOf(context.game));
    for (const RV3XMLTree* element : scenario.Named(L"brigade")) {
        KVBrigade* made = nullptr;
        serializer.Bind(&made).ReadXMLNotify(*element);
    }
}

// What ties the brigades to each other and to their orders, brigade by
// brigade: its container, its group links (each pair once, from the side
// met first) and its pending command.
void WriteBrigadeTies(Context& context, RV3XMLTree& scenario) {
    KVGame& game = context.game;
    std::set<std::pair<uint32_t, uint32_t>> linked;
    const RV3Serializer<KVEntityCommand*> commands(EntitiesOf(game), &game);
    for (KVBrigade& brigade : game.GetBrigades()) {
        if (!brigade.IsKeptBySave()) continue;
        const uint32_t id = brigade.GetID();
        const bool placed = !brigade.IsDummy() || brigade.IsHeadMadeInPlay();
        if (const KVCmdObject* container = brigade.GetContainer().Get(); container && placed) {
            BrigadeInContainer record{id, container->GetID()};
            MakeBoundSerializer(&record).WriteElementNotify(L"xref-brigade-container", scenario);
        }
        // A group whose head the document leaves out comes back as its brigades, each on its own.
        const KVBrigade* leader = brigade.GetGroupLeader(0);
        const bool groupKept = !leader || leader->IsKeptBySave();
        for (int32_t dir = 0; groupKept && dir < KVBrigadeGroupLinks::kDirections; ++dir) {
            const KVBrigade* other = brigade.GetGroupLinks().GetLink(dir, 0);
            if (!other || !other->IsKeptBySave()) continue;
            const uint32_t otherId = other->GetID();
            if (!linked.insert({std::min(id, otherId), std::max(id, otherId)}).second) continue;
            BrigadeLink record{id, otherId, static_cast<KVFormationManager::LinkDir>(dir)};
            MakeBoundSerializer(&record).WriteElementNotify(L"xref-brigade-brigade", scenario);
        }
        KVEntityCommand* pending = brigade.GetPendingCommand();
        if (!pending || brigade.IsOfSubclass(KVBrigadeType::Subclass::Caravan)) continue;
        auto* element = new RV3XMLTree(L"brigade-command");
        scenario.AddChild(element);
        uint32_t brigadeId = id;
        MakeBoundSerializer(&brigadeId).WriteAttributeNotify(L"brigadeid", *element);
        commands.Bind(&pending).WriteXML(*element);
    }
}

// A live brigade of that ID, or none.
KVBrigade* FindBrigade(KVGame& game, uint32_t id) {
    KVGame::CmdObjectRef found = game.FindCmdObject(id);
    return found.IsValid() ? dynamic_cast<KVBrigade*>(found.Get()) : nullptr;
}
// The brigade of the object-ID map; an ID the map lacks, or one of another
// kind, is no object the element can name.
KVBrigade& BrigadeById(KVGame& game, uint32_t id) {
    auto* brigade = dynamic_cast<KVBrigade*>(&game.GetObjectById(id));
    if (!brigade) RV3_THROW(RV3Exception, "Could not find object!", "KVGame");
    return *brigade;
}

void ReadBrigadeContainers(Context& context, const RV3XMLChildIndex& scenario) {
    KVGame& game = context.game;
    for (const RV3XMLTree* element : scenario.Named(L"xref-brigade-container")) {
        BrigadeInContainer record;
        MakeBoundSerializer(&record).ReadXMLNotify(*element);
        KVBrigade* brigade = FindBrigade(game, record.brigadeId);
        if (!brigade)
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error putting brigade in container. Brigade not found. (%d, %d)",
                                    static_cast<int>(record.brigadeId), static_cast<int>(record.containerId)),
                      "KVGame");
        KVGame::CmdObjectRef container = game.FindCmdObject(record.containerId);
        if (!container.IsValid())
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error putting brigade in container. Container not found. (%d, %d)",
                                    static_cast<int>(record.brigadeId), static_cast<int>(record.containerId)),
                      "KVGame");
        if (brigade->HasSiegePath()) continue;
        container->AddContained(brigade->GetListRef());
        RV3Vector position;
        brigade->GetPosition2D(position);
        brigade->StandAt(position, brigade->GetFacing());
        brigade->UpdateRegion();
        // The brigade was read as if it stood on the map and took up the ground around it; inside
        // it watches none, or the soldiers nearby would find it and make its men in the field.
        brigade->UpdateSightPatches(position.x, position.y,
                                    brigade->GetFactionIndex() == game.GetPlayerFactionIndex());
    }
}

void ReadBrigadeLinks(Context& context, const RV3XMLChildIndex& scenario) {
    KVGame& game = context.game;
    for (const RV3XMLTree* element : scenario.Named(L"xref-brigade-brigade")) {
        BrigadeLink record;
        MakeBoundSerializer(&record).ReadXMLNotify(*element);
        KVBrigade& a = BrigadeById(game, record.brigade1Id);
        KVBrigade& b = BrigadeById(game, record.brigade2Id);
        const int32_t dir = static_cast<int32_t>(record.linkDir);
        if (a.GetGroupLinks().HasLink(dir, 0))
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error loading brigade link. Brigade already linked. (%d  - %d)",
                                    static_cast<int>(a.GetID()), static_cast<int>(b.GetID())),
                      "KVGame");
        if (b.GetGroupLinks().HasLink(KVBrigadeGroupLinks::Opposite(dir), 0))
            RV3_THROW(RV3Exception,
                      FormatWString(L"Error loading brigade link. Adj brigade already linked. (%d  - %d)",
                                    static_cast<int>(a.GetID()), static_cast<int>(b.GetID())),
                      "KVGame");
        a.GetGroupLinks().SetLink(dir, 0, KVBrigadeGroupLinks::TrackedRef(&b));
        if (a.GetFactionIndex() == b.GetFactionIndex()) continue;
        if (a.IsDummy()) {
            a.SetCaptorFaction(b.GetFactionIndex());
            continue;
        }
        const auto typeName = [](const KVBrigade& brigade) {
            return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetTypeName() : std::string();
        };
        RV3_THROW(RV3Exception,
                  FormatString("Error linking brigades. Brigades are not controlled by same faction. (%d, %s, %d -> "
                               "%d, %s, %d)",
                               static_cast<int>(a.GetID()), typeName(a).c_str(), static_cast<int>(a.GetFactionIndex()),
                               static_cast<int>(b.GetID()), typeName(b).c_str(), static_cast<int>(b.GetFactionIndex())),
                  "KVGame");
    }
}

void ReadBrigadeCommands(Context& context, const RV3XMLChildIndex& scenario) {
    KVGame& game = context.game;
    const RV3Serializer<KVEntityCommand*> commands(EntitiesOf(game), &game);
    for (const RV3XMLTree* found : scenario.Named(L"brigade-command")) {
        const RV3XMLTree& element = *found;
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"brigadeid", element);
        KVBrigade& brigade = BrigadeById(game, id);
        KVEntityCommand* command = nullptr;
        commands.Bind(&command).ReadXMLNotify(element);
        brigade.SetPendingCommand(command);
    }
}

// Every trade route writes its element in the list's order; a read makes each route empty, which
// joins the game's list, and fills it from its element.
void WriteTradeRoutes(Context& context, RV3XMLTree& scenario) {
    for (KVTradeRoute& route : context.game.GetTradeRoutes()) {
        auto* element = new RV3XMLTree(L"traderoute");
        scenario.AddChild(element);
        route.Save(*element);
    }
}
void ReadTradeRoutes(Context& context, const RV3XMLChildIndex& scenario) {
    for (const RV3XMLTree* element : scenario.Named(L"traderoute")) {
        auto* route = new KVTradeRoute(context.game.GetApp());
        context.game.AddTradeRoute(route);
        route->Load(*element);
    }
}

// The map makes the raid nodes; a save keeps what the AI noted at each, and a read finds each
// row's node by its ID (the check refuses a row whose node the map lacks).
void WriteRaidNodes(Context& context, RV3XMLTree& scenario) {
    for (KVRaidNode& node : context.game.GetRaidNodes()) {
        auto* element = new RV3XMLTree(L"raidnode");
        scenario.AddChild(element);
        uint32_t id = node.GetID();
        MakeBoundSerializer(&id).WriteAttributeNotify(L"id", *element);
        node.Save(*element);
    }
}
void ReadRaidNodes(Context& context, const RV3XMLChildIndex& scenario) {
    for (const RV3XMLTree* element : scenario.Named(L"raidnode")) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadAttributeNotify(L"id", *element);
        const auto node = context.game.TrackRaidNodeById(id);
        if (!node.IsValid())
            RV3_THROW(RV3Exception, FormatWString(L"Unable to load raid node: %d", static_cast<int>(id)), "KVGame");
        node->Load(*element);
    }
}

void VisitPlates(Context& context, KVSavedFields& fields) {
    KVPressurePlateManager& plates = context.game.GetPressurePlateManager();
    fields.Always(L"pressureplates", plates);
    if (fields.Reading()) plates.InitAll(context.game);
}

void WriteCamera(Context& context, RV3XMLTree& scenario) {
    if (KVGameCamera* camera = context.game.GetCameraLogic()) camera->WriteRow(L"camera", scenario);
}
void ReadCamera(Context& context, const RV3XMLChildIndex& scenario) {
    if (KVGameCamera* camera = context.game.GetCameraLogic()) camera->ReadRow(L"camera", scenario);
}

// The manager's serializer reads scripts with the saved-game origin, so a
// document can start only the commands that allow it.
void VisitScripts(Context& context, KVSavedFields& fields) {
    if (RV3App* app = context.game.GetApp()) fields.Always(L"scriptmanager", app->GetScriptManager());
}

// The quest manager's state, one "quest" element; the check pass refuses a document that holds
// more than one, counting its includes, before the world reset.
// A document with no quest element leaves the quests as they are; one with a quest element
// is refused by a game without a quest manager.
void VisitQuests(Context& context, KVSavedFields& fields) {
    KVQuestManager* quests = context.game.GetQuestManager();
    if (fields.Reading() && !fields.Holds(L"quest")) return;
    if (!quests) {
        if (fields.Reading()) RefuseUnbuilt(L"quest");
        return;
    }
    fields.Through(L"quest", MakeBoundSerializer(quests));
}

constexpr const wchar_t* kAlertTipNames[] = {L"alerttipfirstenemy", L"alerttiprurevuzspotted", L"alerttipfirstraiders",
                                             L"alerttipoutoffood", L"alerttipbuildingattacked"};
static_assert(std::size(kAlertTipNames) == KVGame::kAlertTipCount);
constexpr const wchar_t* kAutoPauseNames[] = {L"autopausesupply", L"autopausecombat", L"autopausevisible"};
static_assert(std::size(kAutoPauseNames) == KVGame::kAutoPauseCount);

template <size_t Index>
using AlertTipItem = FlagItem<&KVGame::IsAlertTipShown, &KVGame::SetAlertTipShown, kAlertTipNames, Index>;
template <size_t Index>
using AutoPauseItem = FlagItem<&KVGame::GetAutoPause, &KVGame::SetAutoPause, kAutoPauseNames, Index>;

void VisitTips(Context& context, KVSavedFields& fields) { fields.Always(L"tipmanager", context.game.GetTipManager()); }

void WriteQuickSelect(Context& context, RV3XMLTree& scenario) { context.game.WriteQuickSelectGroups(scenario); }
void ReadQuickSelect(Context& context, const RV3XMLChildIndex& scenario) { context.game.ReadQuickSelectGroups(scenario); }

// The game's goals through the dispatch saved games use. Every saved kind
// writes the goal base's part; a goal of a saved kind is made by the maker its
// kind entered (KVAIGoal::RegisterSavedKind) and reads the same part back. A
// kind no maker stands for cannot be made, and refuses the document by name.
struct GoalPolicy {
    // The goal base's part of the element, read and written through the game's lookups.
    struct BaseSerializer {
        struct Bound {
            void ReadXMLNotify(const RV3XMLTree& element) {
                KVAISavedLookups lookups;
                lookups.region = [this](int32_t id) { return game.GetRegionIndex().GetRegionById(id); };
                lookups.object = [this](uint32_t id) { return game.FindCmdObject(id); };
                lookups.log = [this](const std::string& line) { game.ReportToConsole(ToWide(line)); };
                goal->LoadBase(element, lookups);
                if (const KVAIGoal::SavedKindFields* fields = FieldsOf(*goal); fields && fields->load)
                    fields->load(*goal, element, lookups);
            }
            void WriteElementNotify(const std::wstring& name, RV3XMLTree& root) {
                auto* element = new RV3XMLTree(name.c_str());
                root.AddChild(element);
                goal->SaveBase(*element);
                if (const KVAIGoal::SavedKindFields* fields = FieldsOf(*goal); fields && fields->save)
                    fields->save(*goal, *element);
            }
            // The kind's own fields follow the base part.
            static const KVAIGoal::SavedKindFields* FieldsOf(const KVAIGoal& goal) {
                return goal.AI().FindSavedKindFields(KVAIGoal::GoalTypeKey(goal.GetGoalType()));
            }
            KVGame&   game;
            KVAIGoal* goal;
        };
        Bound Bind(KVAIGoal* goal) { return {game, goal}; }
        KVGame& game;
    };

    using Faction = KVEntityFaction;
    using Goal = KVAIGoal;
    using Rout = KVAIGoal;
    using ManageMigrants = KVAIGoal;
    using ManageSheep = KVAIGoal;
    using Raid = KVAIGoal;
    using DefenseManager = KVAIGoal;
    using Defend = KVAIGoal;
    using Offense = KVAIGoal;

    const std::vector<KVEntityFaction*>& Factions() { return game.GetFactions(); }
    std::vector<KVAIGoal*> Goals(KVEntityFaction& faction) {
        std::vector<KVAIGoal*> goals;
        for (KVAIGoal& goal : faction.GetGoals()) goals.push_back(&goal);
        return goals;
    }
    int32_t GoalType(const KVAIGoal& goal) { return goal.GetGoalType(); }
    bool IsReinforcement(const KVAIGoal& goal) {
        const auto* offense = dynamic_cast<const KVAIGoalOffense*>(&goal);
        return offense && offense->IsReinforcement();
    }
    KVEntityFaction* FindFaction(const std::string& name) { return game.GetFactionTable().FindFactionByName(name); }
    template <class Kind>
    Kind* Create(KVEntityFaction& faction, const RV3XMLTree& element) {
        std::string key;
        MakeBoundSerializer(&key).ReadAttributeNotify(L"goaltype", element);
        const KVAIGoal::SavedKindMaker make = game.GetAISession().FindSavedKind(key);
        if (!make) RefuseUnbuilt(L"aigoal");
        return make(faction);
    }
    template <class Kind>
    BaseSerializer SerializerFor() {
        return {game};
    }
    void Output(const std::string& line) { game.ReportToConsole(ToWide(line)); }

    KVGame& game;
};

// Every faction's task forces, faction by faction in index order; a row whose faction the game
// lacks is said on the console and skipped.
void WriteTaskForces(Context& context, RV3XMLTree& scenario) {
    for (KVEntityFaction* faction : context.game.GetFactions()) {
        if (!faction) continue;
        for (KVFactionTaskForce& taskForce : faction->GetTaskForces()) {
            auto* element = new RV3XMLTree(L"aitaskforce");
            scenario.AddChild(element);
            taskForce.Save(*element);
        }
    }
}
void ReadTaskForces(Context& context, const RV3XMLChildIndex& scenario) {
    KVGame& game = context.game;
    for (const RV3XMLTree* element : scenario.Named(L"aitaskforce")) {
        std::string name;
        MakeBoundSerializer(&name, std::string()).ReadAttributeNotify(L"faction", *element);
        KVEntityFaction* faction = game.GetFactionTable().FindFactionByName(name);
        if (!faction) {
            game.ReportToConsole(ToWide("Unable to load ai task force. Faction not found: " + name + "."));
            continue;
        }
        auto* taskForce = new KVFactionTaskForce(faction);
        taskForce->Load(*element, [&game](uint32_t id) { return game.TrackBrigadeById(id); });
    }
}

void WriteGoals(Context& context, RV3XMLTree& scenario) {
    GoalPolicy policy{context.game};
    KVAIGoalDispatch<GoalPolicy>::Save(policy, scenario);
}
void ReadGoals(Context& context, const RV3XMLChildIndex& scenario) {
    GoalPolicy policy{context.game};
    KVAIGoalDispatch<GoalPolicy>::Load(policy, scenario);
}

// A document without points leaves the game without a boundary.
void VisitBoundary(Context& context, KVSavedFields& fields) {
    KVGame& game = context.game;
    std::vector<RV3Vector> points;
    if (const RV3StaticPoly* boundary = game.GetBoundary(); boundary && fields.Writing())
        points.assign(boundary->GetPoints(), boundary->GetPoints() + boundary->GetCount());
    if (fields.Reading()) game.SetBoundary(nullptr);
    fields.Each(L"boundarypt", points);
    if (fields.Writing() || points.empty()) return;
    auto array = std::make_unique<RV3Vector[]>(points.size());
    std::copy(points.begin(), points.end(), array.get());
    game.SetBoundary(std::make_unique<RV3StaticPoly>(std::move(array), static_cast<uint32_t>(points.size())));
    if (KVSessionView* view = KVSessionView::Of(game.GetGameScene())) view->UpdateBoundary();
}

RV3EntityGUIPageLayout* FindLogPage(KVGame& game) {
    RV3EntityGUIScene* scene = game.GetGameScene();
    if (!scene) return nullptr;
    return dynamic_cast<RV3EntityGUIPageLayout*>(scene->FindChild("MessageLog", kRV3ClassGPLO, true));
}

void WriteMessages(Context& context, RV3XMLTree& scenario) {
    if (context.included) return;
    KVGame& game = context.game;
    if (RV3EntityGUIPageLayout* page = FindLogPage(game)) {
        RV3XMLTree log(page->GetXML());
        MakeBoundSerializer(&log).WriteElementNotify(L"messages", scenario);
        page->ScrollToBottom();
        return;
    }
    if (!game.GetMessageLog()) game.SetMessageLog(std::make_unique<RV3XMLTree>());
    MakeBoundSerializer(game.GetMessageLog()).WriteElementNotify(L"messages", scenario);
}

// A top-level document, all read, ends with the factions' holdings and
// population totals made again from what it placed, then the message log.
void ReadMessages(Context& context, const RV3XMLChildIndex& scenario) {
    if (context.included) return;
    KVGame& game = context.game;
    for (KVEntityFaction* faction : game.GetFactions()) {
        faction->RecalculateHoldings();
        faction->RecountTotals();
    }
    if (KVSessionStrategyMap* map = game.GetStrategyMap()) map->UpdateControlMesh();
    const RV3XMLTree* element = scenario.First(L"messages");
    if (!element) return;
    RV3XMLTree log(*element);
    KVRemoveUntrustedLinks(log);
    log.SetName(std::wstring());
    if (RV3EntityGUIPageLayout* page = FindLogPage(game)) {
        page->SetXML(log, false);
        page->ScrollToBottom();
        return;
    }
    if (!game.GetMessageLog()) game.SetMessageLog(std::make_unique<RV3XMLTree>());
    *game.GetMessageLog() = std::move(log);
}

// The relation of every pair of factions, the pair of a faction with itself
// included: for each faction i, its pairs with factions 0 to i. A read finds
// the relation by its two factions' type names (the first faction of a name).
void WriteFactionRelations(Context& context, RV3XMLTree& scenario) {
    KVFactionTable& table = context.game.GetFactionTable();
    const auto count = static_cast<uint32_t>(table.GetFactions().size());
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j <= i; ++j) {
            auto* element = new RV3XMLTree(L"factionrelation");
            scenario.AddChild(element);
            table.GetFactionRelation(i, j).Save(*element);
        }
}
void ReadFactionRelations(Context& context, const RV3XMLChildIndex& scenario) {
    KVFactionTable& table = context.game.GetFactionTable();
    for (const RV3XMLTree* element : scenario.Named(L"factionrelation")) {
        std::string names[2];
        MakeBoundSerializer(&names[0], std::string()).ReadAttributeNotify(L"faction1", *element);
        MakeBoundSerializer(&names[1], std::string()).ReadAttributeNotify(L"faction2", *element);
        uint32_t first = 0;
        uint32_t second = 0;
        if (!table.FindFactionIndex(names[0], first) || !table.FindFactionIndex(names[1], second))
            RV3_THROW(RV3Exception, "Error serializing faction relation.", "KVFaction");
        table.GetFactionRelation(first, second).Load(*element);
    }
}

constexpr const wchar_t kFaction[] = L"faction";
constexpr const wchar_t kCity[] = L"city";
constexpr const wchar_t kBuilding[] = L"building";
constexpr const wchar_t kBrigade[] = L"brigade";
constexpr const wchar_t kXrefContainer[] = L"xref-brigade-container";
constexpr const wchar_t kXrefBrigade[] = L"xref-brigade-brigade";
constexpr const wchar_t kBrigadeCommand[] = L"brigade-command";
constexpr const wchar_t kTradeRoute[] = L"traderoute";
constexpr const wchar_t kRaidNode[] = L"raidnode";
constexpr const wchar_t kFactionRelation[] = L"factionrelation";
constexpr const wchar_t kQuest[] = L"quest";
constexpr const wchar_t kTaskForce[] = L"aitaskforce";

template <const wchar_t* Name>
void ReadNotBuilt(Context&, const RV3XMLChildIndex& scenario) {
    if (!scenario.Named(Name).empty()) RefuseUnbuilt(Name);
}

// Rows of objects whose classes the game does not have yet: nothing to write,
// and a document holding one is refused by name.
template <const wchar_t* Name>
constexpr KVScenarioItem NotBuilt() {
    return {Name, false, nullptr, &ReadNotBuilt<Name>};
}

constexpr KVScenarioItem kItems[] = {
    {L"vermajor", true, nullptr, &ReadBy<&VisitVersion>},
    {L"verminor", true, &WriteBy<&VisitVersion>, nullptr},
    {L"include", true, nullptr, &ReadIncludes},
    DifficultyOption::Item(),
    RecruitmentOption::Item(),
    FoodOption::Item(),
    PhaseOption::Item(),
    UnlockItem<KVGame::kUnlockCatapults>::Item(),
    UnlockItem<KVGame::kUnlockTriremes>::Item(),
    UnlockItem<KVGame::kUnlockPhalangites>::Item(),
    Both<&VisitAllowAlliances>(L"allowalliances"),
    ErrorTextItem<0>::Item(),
    ErrorTextItem<1>::Item(),
    ErrorTextItem<2>::Item(),
    Both<&VisitPlayTime>(L"timeplayed"),
    Both<&VisitSeasonPart>(L"seasonpart"),
    Both<&VisitDay>(L"time"),
    {kFaction, true, &WriteFactions, &ReadFactions},
    Both<&VisitPlayerFaction>(L"playerfaction"),
    {L"region", true, &WriteRegions, &ReadRegions},
    {kCity, true, &WriteCities, &ReadCities},
    {kBuilding, true, &WriteBuildings, &ReadBuildings},
    Both<&VisitPlates>(L"pressureplates"),
    {kBrigade, true, &WriteBrigades, &ReadBrigades},
    // The three ties are written together, brigade by brigade, and read each on its own.
    {kXrefContainer, true, &WriteBrigadeTies, &ReadBrigadeContainers},
    {kXrefBrigade, true, nullptr, &ReadBrigadeLinks},
    {kBrigadeCommand, true, nullptr, &ReadBrigadeCommands},
    {kTradeRoute, true, &WriteTradeRoutes, &ReadTradeRoutes},
    {kRaidNode, true, &WriteRaidNodes, &ReadRaidNodes},
    {kFactionRelation, true, &WriteFactionRelations, &ReadFactionRelations},
    {L"camera", true, &WriteCamera, &ReadCamera},
    Both<&VisitScripts>(L"scriptmanager"),
    Both<&VisitQuests>(kQuest),
    AlertTipItem<0>::Item(),
    AlertTipItem<1>::Item(),
    AlertTipItem<2>::Item(),
    AlertTipItem<3>::Item(),
    AlertTipItem<4>::Item(),
    AutoPauseItem<0>::Item(),
    AutoPauseItem<1>::Item(),
    AutoPauseItem<2>::Item(),
    Both<&VisitTips>(L"tipmanager"),
    {L"quickselect", true, &WriteQuickSelect, &ReadQuickSelect},
    {kTaskForce, true, &WriteTaskForces, &ReadTaskForces},
    {L"aigoal", true, &WriteGoals, &ReadGoals},
    ErrorTextItem<3>::Item(),
    Both<&VisitBoundary>(L"boundarypt"),
    {L"messages", true, &WriteMessages, &ReadMessages},
};
static_assert(std::size(kItems) == 48);

}  // namespace

float KVSeasonPosition(float day, float daysInYear) {
    const float t = std::fmod(day, daysInYear);
    const float q = daysInYear * 0.25f;
    return t < q * 0.5f ? t / q + 3.5f : (t - q * 0.5f) / q;
}

// A saved game travels between players: in its message log only the camera
// jump a region's discovery writes may run a script, and no link may run a
// script file.
bool KVIsCameraJumpScript(std::wstring_view script) {
    auto number = [&](size_t& at) {
        const size_t start = at;
        if (at < script.size() && (script[at] == L'-' || script[at] == L'+')) ++at;
        const size_t digits = at;
        while (at < script.size() && std::iswdigit(script[at])) ++at;
        bool any = at > digits;
        if (at < script.size() && script[at] == L'.') {
            ++at;
            const size_t fraction = at;
            while (at < script.size() && std::iswdigit(script[at])) ++at;
            any = any || at > fraction;
        }
        if (!any) return false;
        if (at < script.size() && (script[at] == L'e' || script[at] == L'E')) {
            ++at;
            if (at < script.size() && (script[at] == L'-' || script[at] == L'+')) ++at;
            const size_t exponent = at;
            while (at < script.size() && std::iswdigit(script[at])) ++at;
            if (at == exponent) return false;
        }
        return at > start;
    };
    auto literal = [&](size_t& at, std::wstring_view text) {
        if (script.substr(at, text.size()) != text) return false;
        at += text.size();
        return true;
    };
    size_t at = 0;
    return literal(at, L"cameramove -move ") && number(at) && literal(at, L" ") && number(at) &&
           literal(at, L" -zoom 3.0") && at == script.size();
}

// The log comes from another player's file: it is walked with a stack of
// its own, so its depth costs heap, not the program's stack.
void KVRemoveUntrustedLinks(RV3XMLTree& tree) {
    std::vector<RV3XMLTree*> pending{&tree};
    while (!pending.empty()) {
        RV3XMLTree& element = *pending.back();
        pending.pop_back();
        element.RemoveAttribute(L"scriptfile");
        if (const RV3XMLDataAny* script = element.FindAttribute(L"script"))
            if (!KVIsCameraJumpScript(script->GetString().Get())) element.RemoveAttribute(L"script");
        for (RV3XMLElement* child : element.GetChildren())
            if (RV3XMLTree* inner = child->AsTree()) pending.push_back(inner);
    }
}

void RV3BoundSerializer<KVGame>::WriteXML(RV3XMLTree& tree) {
    Context context{*m_value, GetSerializer().IsIncluded(), GetSerializer().GetIncludes()};
    for (const KVScenarioItem& item : kItems)
        if (item.write) item.write(context, tree);
}

// A document read without the includes of a load in progress starts its
// own, in the data folders of the game's application.
void RV3BoundSerializer<KVGame>::ReadXML(const RV3XMLTree& tree) {
    std::optional<KVScenarioIncludes> own;
    KVScenarioIncludes* includes = GetSerializer().GetIncludes();
    if (!includes) {
        RV3App* app = m_value->GetApp();
        includes = &own.emplace(app ? app->GetFileManager() : nullptr);
    }
    Context context{*m_value, GetSerializer().IsIncluded(), includes};
    const RV3XMLChildIndex items(tree);
    for (const KVScenarioItem& item : kItems)
        if (item.read) item.read(context, items);
}

std::span<const KVScenarioItem> GetScenarioItems() { return kItems; }

const KVScenarioItem* FindScenarioItem(std::wstring_view elementName) {
    for (const KVScenarioItem& item : kItems)
        if (elementName == item.name) return &item;
    return nullptr;
}

RV3BoundSerializer<KVGame> MakeScenarioSerializer(KVGame& game, KVScenarioIncludes* includes) {
    return RV3Serializer<KVGame>(false, includes).Bind(&game);
}
