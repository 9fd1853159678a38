#pragma once
// The game object: owner of the world and of the session's state, kept by
// the application as its game. It holds the object-ID map every world object
// enters, the time record, the campaign options saved games carry, the tips,
// the pressure plates, the quick-select groups, the command-error overrides
// and the values the globals table and the world scene fill in.
//
// It keeps no public data: what an area owns goes to a class of that area
// which the game composes (the selection, the faction table, the region
// index), and the globals table's values are read into two records, KVTuning
// (the start-up values and the constants, keyed by kConstantKeys in
// KVGameGlobals.cpp) and Globals (entity names, selection distances, AI levels).
//
// The interface above reads the game through a const game and changes it
// through the world's roles and the player's controls (KVPlayerControls: a
// portrait's special command, the command previews, the pause, saving), and
// the world scene through the frame's views of what it draws, so what a
// click or a frame of drawing may change of the world is written in one
// place and the session, not the scene, keeps the world's marks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/map/KVGroundCover.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/present/KVObjectPresenters.h"
#include "game/session/KVVectorMapSource.h"
#include "game/routes/KVCmdObjectTradeRouteOrders.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVRegionIndex.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGameTime.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSelection.h"
#include "game/session/KVSessionStrategyMap.h"
#include "game/session/KVTipManager.h"
#include "game/world/KVObjectIndex.h"
#include "game/world/KVObjectScheduler.h"
#include "game/units/KVEntityMissile.h"
#include "game/cities/KVEntityTurret.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVPhaseNames.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3LooseQuadTree.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3Color.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3XMLChildIndex.h"

class KVAISession;
class KVAlertManager;
class KVBrigadeType;
class KVCollisionManager;
class KVPathRegionGraph;
class KVEntityFaction;
class KVGameCamera;
class KVGameMapSource;
class KVSavedFields;
class KVVectorMap;
class KVLoadQueue;
class KVQuestManager;
class KVQuestObjective;
class KVRenderList;
class KVSessionHost;
class KVSettings;
class KVSessionSound;
struct KVMapLoadState;
class KVWorldPatch;
class KVWorldView;
class KVWorldPatchType;
class RV3EntityBase;
class RV3EntityGUIScene;
class RV3EntityBaseType;
class RV3EntityTerrainPatchType;
class RV3LanguageEntry;
class RV3StaticPoly;
class RV3TerrainEngine;
class RV3XMLTree;

class KVGame : public RV3Game,
               public KVWorldContext,
               public KVWorldClock,
               public KVWorldFactions,
               public KVWorldRules,
               public KVWorldGround,
               public KVWorldObjects,
               public KVWorldLists,
               public KVWorldSelection,
               public KVWorldMessages,
               public KVWorldDrawing,
               public KVNavigationHost,
               public KVPlayerControls {
public:
    // The roles' names, said once here where two roles would make them ambiguous.
    using GamePhase = KVWorldRules::GamePhase;
    using CmdObjectRef = KVWorldObjects::CmdObjectRef;
    using WorldObjectRef = KVWorldObjects::WorldObjectRef;
    using ObjectIdMap = KVWorldObjects::ObjectIdMap;
    using IdSpaceCursors = KVWorldObjects::IdSpaceCursors;
    using RegionTree = KVWorldGround::RegionTree;
    using RegionTreeIndex = KVWorldGround::RegionTreeIndex;
    using FactionRelation = KVWorldFactions::FactionRelation;
    static constexpr RegionTreeIndex kWaterRegionTree = KVWorldGround::kWaterRegionTree;
    static constexpr RegionTreeIndex kOpenRegionTree = KVWorldGround::kOpenRegionTree;
    static constexpr RegionTreeIndex kDisplayRegionTree = KVWorldGround::kDisplayRegionTree;
    static constexpr RegionTreeIndex kRegionTreeCount = KVWorldGround::kRegionTreeCount;

    using Difficulty = KVPlayerControls::Difficulty;
    using RecruitmentRate = KVPlayerControls::RecruitmentRate;
    using FoodProduction = KVPlayerControls::FoodProduction;

    // An entity named by its class and type, as the globals table gives it.
    using EntityName = std::pair<std::string, std::string>;
    using WorldPatchMap = KVRegionIndex::WorldPatchMap;
    using PathRegionLookup = KVRegionIndex::PathRegionLookup;
    using PathRegionSet = KVRegionIndex::PathRegionSet;

    // A quick-select group: the player's objects under one number key.
    struct SelectGroup {
        std::list<CmdObjectRef> members;  // in the order they were added
        // What the select bar last found (not saved): a member needs
        // attention; the group is not empty and every member is selected.
        bool alert = false;
        bool allSelected = false;
    };
    static constexpr uint32_t kSelectGroupCount = 10;

    // The game of the program an entity type was made by; null without one.
    static KVGame* OfType(const RV3EntityBaseType* type);
    // The game the application holds; null without an application, without a
    // game, or when its game is not this game's class (a tool's).
    static KVGame* OfApp(const RV3App* app);

    // How the AI plays at one difficulty, from the globals table.
    using AIDifficulty = KVWorldRules::AIDifficulty;

    // One-time alert tips, in the order of their saved names.
    enum AlertTip : uint32_t {
        kTipFirstEnemy,
        kTipVelkorSpotted,
        kTipFirstRaiders,
        kTipOutOfFood,
        kTipBuildingAttacked,
        kAlertTipCount
    };
    // Alert kinds that pause the game.
    enum AutoPause : uint32_t { kAutoPauseSupply, kAutoPauseCombat, kAutoPauseVisible, kAutoPauseCount };

    // Command-error codes whose texts scenarios may override.
    static constexpr uint32_t kBoundaryMessageSlot      = 2;
    static constexpr uint32_t kBuildPhalangiteErrorSlot = 14;
    static constexpr uint32_t kBuildCatapultErrorSlot   = 15;
    static constexpr uint32_t kBuildTriremeErrorSlot    = 16;
    // The element of each command-error override, in the order saved games hold them.
    struct MessageKeyField {
        const wchar_t* element;
        uint32_t       slot;
    };
    static constexpr MessageKeyField kMessageKeyFields[] = {
        {L"buildcatapulterror", kBuildCatapultErrorSlot},
        {L"buildtriremeerror", kBuildTriremeErrorSlot},
        {L"buildphalangiteerror", kBuildPhalangiteErrorSlot},
        {L"boundarymsg", kBoundaryMessageSlot},
    };

    static constexpr uint32_t kCommandTypeCount = 94;
    static constexpr uint32_t kTagPartCount = 9;
    static constexpr uint32_t kResourceChipCount = 4;
    static constexpr uint32_t kQuestPillarPartCount = 4;

    // A game of the application (not owned; null for a game that only holds state).
    explicit KVGame(RV3App* app = nullptr);
    KVGame(const KVGame&) = delete;
    KVGame& operator=(const KVGame&) = delete;
    ~KVGame() override;

    // The menu key: ends the running script "cutscene" and fades out the
    // sound of that name; when no cutscene runs, the game scene cancels what
    // it has open or opens its menu.
    void SkipCutscene() override;
    // The in-game interface scene; null until that scene exists.
    RV3EntityGUIScene* GetGameScene() override { return m_gameScene; }
    // Set by the in-game scene when it is made.
    void SetGameScene(RV3EntityGUIScene* scene) { m_gameScene = scene; }
    // Where the title menu's credits were when it last closed (ms), so the
    // next opening goes on from there; 0 for a new game object.
    float GetTitleCreditsClock() const { return m_titleCreditsClock; }
    void SetTitleCreditsClock(float ms) override { m_titleCreditsClock = ms; }
    // Sets the pause flag and shows the pause icon ("PauseIcon" under
    // "Items" of the game scene) while paused; without that page only the
    // flag changes.
    void SetPaused(bool paused) override;

    Difficulty GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(Difficulty difficulty) override { m_difficulty = difficulty; }
    RecruitmentRate GetRecruitmentRate() const { return m_recruitmentRate; }
    void SetRecruitmentRate(RecruitmentRate rate) override { m_recruitmentRate = rate; }
    FoodProduction GetFoodProduction() const { return m_foodProduction; }
    void SetFoodProduction(FoodProduction production) override { m_foodProduction = production; }
    GamePhase GetGamePhase() const override { return m_gamePhase; }
    int32_t GetDifficultyLevel() const override { return static_cast<int32_t>(m_difficulty); }
    bool IsFoodProductionHigh() const override { return m_foodProduction == FoodProduction::High; }
    void SetGamePhase(GamePhase phase) { m_gamePhase = phase; }

    // The clock is the session's: only its step advances it.
    const KVGameTime& GetGameTime() const { return m_gameTime; }
    // For a loaded game to go on from another moment's clocks (see KVGameTime::TakeRunningClocks).
    void TakeRunningClocks(const KVGameTime& from) { m_gameTime.TakeRunningClocks(from); }
    void SetGameDay(float day) { m_gameTime.SetDay(day); }
    // While set, the calendar stands still whatever the pause flag says.
    void SetPauseLock(bool locked) override { m_gameTime.SetPauseLock(locked); }
    void SetTimeRateIndex(int32_t index) { m_gameTime.SetTimeRateIndex(index); }
    void SetDefaultTimeRateIndex(int32_t index) { m_gameTime.SetDefaultTimeRateIndex(index); }
    float GetGameDay() const override { return m_gameTime.GetDay(); }
    float GetCalendarClock() const override { return m_gameTime.GetCalendarClock(); }
    double GetRealClock() const override { return m_gameTime.GetRealClock(); }
    const KVFrameTime& GetFrameTime() const override { return m_gameTime.GetFrame(); }
    KVTipManager& GetTipManager() { return m_tipManager; }
    const KVTipManager& GetTipManager() const { return m_tipManager; }
    // The tip of the topic in that scene, the first time it is asked for in a game (KVTipManager::ShowTip).
    void ShowTipIn(std::size_t topic, RV3EntityGUIScene* scene) override { m_tipManager.ShowTip(topic, scene); }
    // The loading screen's next tip, which moves the settings' tip counter on; null without tips.
    const RV3LanguageEntry* NextLoadingTip() { return m_tipManager.GetNextLoadingTip(); }
    KVPressurePlateManager& GetPressurePlateManager() override { return m_pressurePlates; }
    const KVPressurePlateManager& GetPressurePlateManager() const { return m_pressurePlates; }
    // The group of a slot, 0 to 9.
    const SelectGroup& GetSelectGroup(uint32_t slot) const { return m_selectGroups.at(slot); }
    // The same to change in place, for the session's tests and tools; the
    // interface changes a group through the operations below.
    SelectGroup& GetSelectGroup(uint32_t slot) { return m_selectGroups.at(slot); }
    // Makes the group of the slot those objects, in their order.
    void AssignSelectGroup(uint32_t slot, const std::list<CmdObjectRef>& members) override;
    // Drops from the group of the slot every member that is gone or no
    // longer of the faction, keeping the others in their order.
    void PruneSelectGroup(uint32_t slot, int32_t faction) override;
    // Records what the select bar last found of the group of the slot.
    void MarkSelectGroup(uint32_t slot, bool alert, bool allSelected) override;

    // Spreads brigade updates over frames and time; its bins are defined
    // when the game starts up.
    KVObjectScheduler<KVBrigade>& GetBrigadeScheduler() override { return m_brigadeScheduler; }

    // The object-ID map; world objects enter and leave it themselves.
    ObjectIdMap& GetObjectIds() override { return m_objectIds; }
    IdSpaceCursors& GetIdSpaceCursors() override { return m_idSpaceCursors; }
    // The world object registered under the ID; raises "Could not find object!".
    KVWorldObject& GetObjectById(uint32_t id) const;

    // The factions, their relations and the player's index among them.
    KVFactionTable& GetFactionTable() override { return m_factionTable; }
    const KVFactionTable& GetFactionTable() const override { return m_factionTable; }
    int32_t GetPlayerFactionIndex() const override { return m_factionTable.GetPlayerFactionIndex(); }
    bool IsPlayerFaction(int32_t index) const override { return m_factionTable.IsPlayerFaction(index); }
    std::vector<KVEntityFaction*>& GetFactions() override { return m_factionTable.GetFactions(); }
    std::span<const KVEntityFaction* const> GetFactions() const { return std::as_const(m_factionTable).GetFactions(); }
    KVEntityFaction* GetFaction(int32_t index) const override { return m_factionTable.GetFaction(index); }
    // Adds the object, looked up afresh by its ID, to the lists of the faction of that index;
    // nothing for an index that names no faction or an ID the game does not know.
    void AddObjectToFaction(int32_t factionIndex, const KVCmdObject& object) override;
    KVFactionSide* GetFactionSide(int32_t index) const override;
    FactionRelation& GetFactionRelation(uint32_t a, uint32_t b) override {
        return m_factionTable.GetFactionRelation(a, b);
    }
    const FactionRelation& GetFactionRelation(uint32_t a, uint32_t b) const {
        return m_factionTable.GetFactionRelation(a, b);
    }
    bool FindAllyOf(int32_t faction, int32_t* ally) override;
    bool AreAllied(uint32_t a, uint32_t b) override;
    bool AreFactionsHostile(uint32_t a, uint32_t b) override;
    float GetRecruitmentLevel() const override;
    float GetPlayerRecruitingBias() const override;
    // Faction a takes the current cost of its relation with b as the one it pays: the running
    // cost becomes the paying side's current cost, the offered change is forgotten and a
    // recounts its holdings.
    void AcceptTruceCost(uint32_t a, uint32_t b) override;
    // The portraits' special commands, applied at once as the panel issues them. Entering:
    // into holds entering among its contents and updates its status, and when select it
    // becomes the whole selection. A slave merge: into takes in the slaves' brigade.
    void TakeIntoBrigade(KVBrigade& into, KVBrigade& entering, bool select) override;
    void MergeSlavesInto(KVBrigade& into, KVBrigade& slaves) override;

    // The game's texts of the option values, for saved-game descriptions
    // and the load and save pages.
    static std::wstring GetDifficultyText(Difficulty difficulty);
    static std::wstring GetRecruitmentRateText(RecruitmentRate rate);
    static std::wstring GetFoodProductionText(FoodProduction production);

    using PoolGeneral = KVFactionTable::PoolGeneral;
    using GeneralPool = KVFactionTable::GeneralPool;

    // Objects showing a command preview.
    const std::list<CmdObjectRef>& GetPreviewList() const override { return m_previewList; }
    void AddToPreviewList(const CmdObjectRef& object) override { m_previewList.push_back(object); }
    void DropFromPreviewList(uint32_t id) override;
    // The objects a command's preparation marked (those in the preview list) end their previews,
    // keeping no per-command state, and the list is emptied.
    void ReleaseMarkedObjects() override;
    // The selected brigades' formation previews end: of each brigade whose group leader has a
    // group-target formation or a link, the leader's and then its own (only of groups not
    // wholly selected when asked).
    void EndFormationPreviews(bool onlyPartialGroups) override;
    // The merge a formation drag proposed: the target's group ends its preview and the dragged
    // brigade joins the target's formation at the drop's side and offset.
    void MergeDraggedBrigade(KVBrigade& dragged, KVBrigade& target, const KVBrigade::DropTarget& drop) override;
    // Every selected brigade forgets its path, walked over a copy of the selection, as
    // stopping a brigade may change it.
    void ClearSelectedPaths() override;

    const KVTuning& GetTuning() const override { return m_tuning; }
    void SetTuning(const KVTuning& tuning) { m_tuning = tuning; }
    // The tuning to change in place, for the table loads and for tools and
    // tests that set one value.
    KVTuning& EditTuning() { return m_tuning; }
    // The program the session runs in; null for a game of a plain application.
    KVSessionHost* GetHost() const;
    // The services below are owned elsewhere and may be absent (headless runs).
    KVSettings* GetSettings() const override { return m_settings; }
    void SetSettings(KVSettings* settings) { m_settings = settings; }
    // Where the world's news for the player goes (not owned); null while nothing listens.
    KVWorldEvents* GetWorldEvents() const override { return m_worldEvents.get(); }
    // The program gives the game its interface's sink, which the game keeps to its end.
    void SetWorldEvents(std::unique_ptr<KVWorldEvents> events);
    void QueueSightPatch(KVWorldPatch& patch) override { m_sightPatchQueue.push_back(&patch); }
    void ForgetSelected(uint32_t id) override;
    void SelectOnly(const CmdObjectRef& object) override;
    KVCmdObject* GetFirstSelected() override;
    KVSelectionRefresh& GetSelectionRefresh() override { return m_selection.GetRefresh(); }
    const KVSelectionRefresh& GetSelectionRefresh() const override { return m_selection.GetRefresh(); }
    uint32_t CountSelected(int32_t kind) override { return m_selection.CountSelected(kind); }
    KVCmdObject* GetFirstHighlighted(int32_t kind) override { return m_selection.GetFirstHighlighted(kind); }
    const std::list<CmdObjectRef>& GetSelectedObjects() const override { return m_selection.GetEntries(); }
    KVAlertManager* GetAlertManager() const { return m_alertManager; }
    void SetAlertManager(KVAlertManager* manager) override { m_alertManager = manager; }
    // The program's designer (its host's) when it has one, else the one given.
    KVSessionSound* GetSoundDesigner() const;
    void SetSoundDesigner(KVSessionSound* designer) { m_soundDesigner = designer; }
    // The quest system, which the game owns; null until one is given.
    KVQuestManager* GetQuestManager() const override { return m_questManager.get(); }
    // The quest system waits on the moments of play.
    KVPlayEventWatcher* GetPlayEventWatcher() const override;
    void ShowTip(int32_t topic) override;
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category, int32_t flags) override;
    void DismissTag(KVTagBase& tag) override;
    void SetQuestManager(std::unique_ptr<KVQuestManager> manager);
    // The game's AI, which every faction the game makes joins.
    KVAISession& GetAISession() { return *m_aiSession; }
    const KVAISession& GetAISession() const { return *m_aiSession; }
    // Trade routes are made by the maker given to the game; without one the
    // route itself is (KVTradeRoute's constructor between two nodes).
    using TradeRouteMaker = std::function<void(uint32_t startNodeId, uint32_t endNodeId,
                                               std::list<KVPathSearch*> wayPoints, int32_t flag)>;
    void SetTradeRouteMaker(TradeRouteMaker maker) { m_tradeRouteMaker = std::move(maker); }
    void CreateTradeRoute(uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*> wayPoints,
                          int32_t flag) override;
    KVTradeRouteOrders* GetTradeRouteOrders() override { return &m_tradeRouteOrders; }

    // Reads the tuning table "resources\data\globals.xnt" into the game's
    // tuning and globals: 1 when read;
    // 0, with a console line, when the file is missing or its root is not
    // "globals", leaving every value as it was. Errors in its content raise.
    int LoadGlobals();
    // Replaces the ground-cover types with those of
    // "resources\data\groundcover.xnt", in file order; a missing or
    // unparsable file leaves none.
    void LoadGroundCover();
    // The ground-cover types; the map file names them by index.
    const std::vector<std::unique_ptr<KVGroundCover>>& GetGroundCoverTypes() const { return m_groundCoverTypes; }

    // Makes a command object that is in none of the game's lists known to
    // FindCmdObject under the ID it has now; it is tried after them.
    void RegisterCmdObject(const CmdObjectRef& object);

    // Lookups. Each walks its lists from the front, but for FindCmdObject;
    // an absent object gives an empty reference or null.
    // The command object with that ID in the ID map, by the reference its
    // list handed out: a brigade, city, building, trade route, indexed or
    // dropped cargo pile or raid node (never a unit, prop or missile).
    CmdObjectRef FindCmdObject(uint32_t id) override;
    // The command object whose script tag is exactly that text: brigades,
    // cities, buildings, dropped cargo piles.
    CmdObjectRef FindCmdObjectByName(const std::string& tag) override;
    CmdObjectRef FindBuildingByTag(const std::string& tag) override;
    std::vector<KVBrigade*> ListBrigades() override;
    std::vector<KVCity*> ListCities() override;
    // A reference to the object from the list of its kind (brigade, unit,
    // city, building, dropped cargo pile, terrain prop); empty for null or
    // any other kind.
    WorldObjectRef TrackWorldObject(KVWorldObject* object) override;
    KVBrigade* GetBrigadeById(uint32_t id);
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> TrackBrigadeById(uint32_t id) override;
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> TrackUnitById(uint32_t id);
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> AddUnit(std::unique_ptr<KVEntityUnit> unit) override;
    void EraseUnit(KVEntityUnit& unit) override;
    void AddDyingUnit(const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>& unit) override;
    std::list<RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>>& GetDyingUnits() { return m_dyingUnits; }
    const std::list<RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>>& GetDyingUnits() const { return m_dyingUnits; }
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> TrackTradeRouteById(uint32_t id) override;
    RV3PtrListIterTypes::tracked_iterator<KVRaidNode> TrackRaidNodeById(uint32_t id);
    // Missiles (KVGameMissiles.cpp): each gets an ID from the missile space as it enters the list;
    // null gives an empty reference.
    RV3PtrListIterTypes::tracked_iterator<KVEntityMissile> AddMissile(std::unique_ptr<KVEntityMissile> missile) override;
    RV3PtrListIterTypes::tracked_iterator<KVBloodDecal> AddBloodDecal(std::unique_ptr<KVBloodDecal> decal) override;
    RV3PtrList<KVEntityMissile>& GetMissiles() { return m_missiles; }
    const RV3PtrList<KVEntityMissile>& GetMissiles() const { return m_missiles; }
    // Turrets (KVGameMissiles.cpp): each gets an ID from the missile space as it enters the list.
    RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> AddTurret(std::unique_ptr<KVEntityTurret> turret) override;
    void RemoveTurret(const RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>& turret) override;
    RV3PtrList<KVEntityTurret>& GetTurrets() { return m_turrets; }
    const RV3PtrList<KVEntityTurret>& GetTurrets() const { return m_turrets; }
    RV3PtrList<KVBloodDecal>& GetBloodDecals() { return m_bloodDecals; }
    const RV3PtrList<KVBloodDecal>& GetBloodDecals() const { return m_bloodDecals; }
    // Thinks every missile over the scaled frame time in game days and deletes the finished ones.
    void ThinkMissiles();
    float GetTerrainHeight(float x, float z) const override { return m_regions.GetTerrainHeight(x, z, false); }
    // Drawing (KVGameShaders.cpp).
    RV3Shader* GetBuildingShader() const override;
    // The shader file buildings are drawn with under the settings: the low one unless the city
    // shader is "high" (without settings, the high one). The loading screen readies it.
    static const char* BuildingShaderName(const KVSettings* settings);
    // A dropped cargo pile (never one of the cargo-pile index).
    RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> TrackCargoPileById(uint32_t id);
    // A new pile of the cargo type ("supplypile" for supplies, "orepile" for
    // ore) with that amount and stacked flag, entered in the cargo-pile index
    // with an ID of the transient space; empty when no pile was made.
    RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> CreateCargoPile(int32_t cargoType, float amount,
                                                                            bool stacked);
    // Appends the object to its list, which owns it from then on; a trade
    // route, a raid node and a dropped pile first get a fresh ID. Null gives
    // an empty reference and changes nothing. The object keeps the
    // reference (KVWorldObject::GetListRef); one that a list of the game holds
    // already stays there once, and its reference is answered.
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> AddBrigade(KVBrigade* brigade) override;
    void EraseBrigade(const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& entry) override;
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> AddTradeRoute(KVTradeRoute* route) override;
    RV3PtrListIterTypes::tracked_iterator<KVRaidNode> AddRaidNode(KVRaidNode* node);
    RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> AddCargoPile(KVEntityCargoPile* pile) override;
    RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> LightCampFire(const RV3Vector& at) override;
    RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> AddTerrainProp(KVEntityTerrainProp* prop) override;
    // A dummy brigade standing in for the brigade, of the water dummy type
    // when the brigade moves on water: of its faction and captor, with its
    // commands and update level worked out, in the brigade list. Null when
    // no entity comes from the type.
    KVBrigade* CreateDummyBrigade(KVBrigade* brigade) override;
    // Turns the camera to the object with that ID (KVWorldSelection) or script tag: through
    // the object's own camera operation when the player knows it (a brigade
    // only when not hidden), else by a jump to its position from the
    // default view. An unknown object changes nothing.
    void FocusCameraOnId(uint32_t id) override;
    void FocusCameraOnName(const std::string& tag) override;
    // Jumps the camera to the point: from the default view when asked or
    // when the point's fog cell is unexplored, else from the current one.
    // Raises "Error trying to move camera to pos (x, y). Patch not found at
    // that location" when no world patch lies under it.
    void FocusCameraOnPosition(const RV3Vector& point, bool defaultView) override;

    // The object lists and indexes; the game owns what they hold. Through a const game the
    // lists are read only, and walked without tracking their elements.
    RV3PtrList<KVBrigade>&                   GetBrigades() { return m_brigades; }
    const RV3PtrList<KVBrigade>&             GetBrigades() const { return m_brigades; }
    RV3PtrList<KVEntityUnit>&                GetUnits() { return m_units; }
    const RV3PtrList<KVEntityUnit>&          GetUnits() const { return m_units; }
    RV3PtrList<KVTradeRoute>&                GetTradeRoutes() override { return m_tradeRoutes; }
    const RV3PtrList<KVTradeRoute>&          GetTradeRoutes() const { return m_tradeRoutes; }
    // The map's ambient sound regions; the designer's ambient sounds point at them.
    const std::vector<std::unique_ptr<KVEnvSoundRegion>>& GetEnvSoundRegions() const { return m_envSoundRegions; }
    RV3PtrList<KVRaidNode>&                  GetRaidNodes() { return m_raidNodes; }
    const RV3PtrList<KVRaidNode>&            GetRaidNodes() const { return m_raidNodes; }
    RV3PtrList<KVEntityCargoPile>&           GetCargoPiles() { return m_cargoPiles; }
    const RV3PtrList<KVEntityCargoPile>&     GetCargoPiles() const { return m_cargoPiles; }
    KVObjectIndex<KVEntityTerrainProp>&      GetTerrainProps() { return m_terrainProps; }
    const KVObjectIndex<KVEntityTerrainProp>& GetTerrainProps() const { return m_terrainProps; }
    KVObjectIndex<KVCity>&                   GetCities() { return m_cities; }
    const KVObjectIndex<KVCity>&             GetCities() const { return m_cities; }
    KVObjectIndex<KVEntityBuilding>&         GetBuildings() { return m_buildings; }
    const KVObjectIndex<KVEntityBuilding>&   GetBuildings() const { return m_buildings; }
    // The cities' building parts that are no trade nodes (which join the buildings).
    KVObjectIndex<KVEntityBuilding>&         GetCityParts() { return m_cityParts; }
    // What the map load makes a city of: a plain city unless the host gives
    // another maker. A map holding cities without one is refused.
    using CityMaker = std::function<std::unique_ptr<KVCity>(RV3App*)>;
    void SetCityMaker(CityMaker maker) { m_cityMaker = std::move(maker); }
    const CityMaker& GetCityMaker() const { return m_cityMaker; }
    KVObjectIndex<KVEntityCargoPile>&        GetCargoPileIndex() { return m_cargoPileIndex; }
    const KVObjectIndex<KVEntityCargoPile>&  GetCargoPileIndex() const { return m_cargoPileIndex; }
    // The frame's view of the object indexes the world scene draws from: the
    // cities at cityMode inside the rectangle and cityPlanes; the buildings,
    // cargo piles and terrain props at objectMode inside it and objectPlanes
    // (four planes each); then the cities, buildings and props near enough
    // for their detail, inside nearRect.
    void UpdateObjectViews(int cityMode, int objectMode, const RV3VRect& rect, const RV3Vector3D* cityPlanes,
                           const RV3Vector3D* objectPlanes, const RV3VRect& nearRect);
    // What the world scene sees of a brigade in a frame, asked of the brigade
    // read only; UpdateBrigadeViews sets the marks and makes the units it answers for.
    class BrigadeSight {
    public:
        virtual ~BrigadeSight() = default;
        // Shown at all this frame (in either view).
        virtual bool IsConsidered(const KVBrigade& brigade) const = 0;
        // In the 3-D view: whether its units are made and each asked of.
        virtual bool AreUnitsShown(const KVBrigade& brigade) const = 0;
        virtual bool IsUnitInView(const KVBrigade& brigade, const KVEntityUnit& unit) const = 0;
        virtual bool IsNear(const KVBrigade& brigade) const = 0;
        // On the strategy map: whether its marker is drawn.
        virtual bool IsMarkerShown(const KVBrigade& brigade) const = 0;
    };
    // The frame's view of the brigades: each ages its draw and near marks,
    // is marked by what the sight answers (by its units in the 3-D view, its
    // marker on the strategy map), and drops the marks it did not renew; a
    // brigade whose units are shown is cached first. Those drawn in this or
    // the last frame are listed in drawn (emptied first).
    void UpdateBrigadeViews(bool worldView, const BrigadeSight& sight, std::vector<KVBrigade::BrigadeRef>& drawn);
    // The dying units' draw marks at the close level, by inView.
    void UpdateDyingUnitViews(const std::function<bool(const KVEntityUnit&)>& inView);
    // The dying units marked in view this frame choose their level of detail
    // for their distanceSquared through the world view the game holds, the
    // meshes readied for shader; nothing without a world view.
    void SelectDyingUnitMeshes(RV3Shader* shader, const std::function<float(const KVEntityUnit&)>& distanceSquared);
    // A unit's view flag is its draw mark at the close level: renewed while in
    // view, dropped (its render cache told) as it leaves.
    static void MarkUnitInView(KVEntityUnit& unit, bool inView);
    // The frame's view of the quest pillars: each objective's pillar is
    // marked shown when shown and inView answers so, and a shown pillar
    // adds its meshes to list; the others are marked hidden. Nothing
    // without a quest system.
    void UpdateQuestPillarViews(bool shown, const std::function<bool(const KVQuestObjective&)>& inView,
                                KVRenderList& list);
    // The frame's view of the world patches the terrain shows, in its order:
    // each is rebuilt when dirty, readied for each of the shaders that is
    // not null, stamped with the real clock, and hands the trade routes that
    // cross it and are not drawn yet to routes (each made drawable and
    // marked drawn) while count is below max; then shown reads it.
    void UpdatePatchViews(std::span<RV3Shader* const> shaders, RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>* routes,
                          uint32_t* count, uint32_t max, const std::function<void(KVWorldPatch&)>& shown);
    // The frame's drawables of what is in view: the cities, buildings, cargo
    // piles and terrain props the indexes hold in view, then the brigades
    // given (those the world scene drew), each adding its own to list.
    void CollectRenderObjects(KVRenderList& list, std::span<const KVBrigade::BrigadeRef> brigades);
    // The trade routes the world scene drew last frame: each ages its draw mark.
    void AgeRouteViews(std::span<const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> drawn);
    // The routes of last frame that no patch handed in again: each drops the
    // draw mark it did not renew, and its reference is let go.
    void DropRouteViews(std::span<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> stale);
    // Forgets what the object indexes held in view, so that the next frame
    // finds every object afresh (after the device's buffers were lost).
    void ResetObjectViews();
    // The camera controller; null until the camera is made.
    KVGameCamera* GetCameraLogic() const { return m_camera.get(); }
    void SetCameraLogic(std::unique_ptr<KVGameCamera> camera);

    // The collision systems; null until they are made, and then updated every frame.
    KVCollisionManager* GetCollisionManager() const override { return m_collisionManager.get(); }
    // The path finder (KVGameNavigation.cpp): made by Initialize (or by a
    // caller that runs a game without it), with the game as its host.
    KVPathRegionGraph* GetPathRegionGraph() const override { return m_pathRegionGraph.get(); }
    KVPathRegionGraph& MakePathRegionGraph();
    float GetNavigationHeight(const RV3Vector& point) const override;
    float GetCalendarDay() const override;
    bool IsNavigationPaused() const override;
    bool AvoidsForestPaths() const override;
    void SetCollisionManager(std::unique_ptr<KVCollisionManager> manager);

    // Session start-up (KVGameInit.cpp). Prepares what the first frames
    // need and hands the loading screen its load steps; reads nothing of the
    // world. 1, or 0 when the loading screen's type makes something else.
    // While no loading screen is defined the game starts without one.
    int Initialize() override;
    // The scenario the load steps read: the campaign file, or the last
    // command-line argument when there is one (the saved game of that name
    // in the saved-games folder when such a file exists).
    std::wstring ChooseScenarioFile() const;
    // The saved game the command line names (its path in the saved-games folder), or none when
    // the command line names nothing or a scenario.
    std::optional<std::wstring> CommandLineSavedGame() const;
    // Defines the five bins of the brigade scheduler: every frame, every
    // third frame, every 0.1, 0.5 and 1.0 seconds.
    void DefineSchedulerBins();
    // Appends the session's load steps to the screen in running order, the
    // scenario step reading scenarioFile.
    void QueueLoadItems(KVLoadQueue& screen, const std::wstring& scenarioFile);

    // Per-frame work before input and the window tree (KVGameThink.cpp): the
    // resource clean-up every 5000 ms of frame time and, on the first frame
    // after a load, the quests' evaluation. Answers 1.
    int Think(float frameMs) override;
    // The frame's world work, every phase that moves the world, in this order
    // (KVGameWorldStep.cpp): the clock, the scripts, the path searches, the
    // brigade scheduler's bins, the dying units, the blood decals, the
    // missiles, the trade routes, the cities, the buildings, the cargo piles
    // and terrain props, the fog, the collision systems and the autosave. The
    // step's hooks run between the phases as they name. The world scene's
    // think runs it once a frame; paused time reaches the objects as a game
    // frame time of 0.
    void StepWorld(const KVFrameStep& step);
    // A held world runs none of the step's phases and nothing after drawing (its hooks still
    // run): the campaign loaded behind the title menu at the start waits there, its opening
    // scripts and its objectives untouched, until the player starts it or loads another.
    void SetWorldHeld(bool held) override { m_worldHeld = held; }
    bool IsWorldHeld() const { return m_worldHeld; }
    // The world's work after drawing (KVGameThink.cpp): while the game scene
    // exists, the AI targets, the quests and the factions in index order, over
    // all the real time the world stepped since it last ran, so that a frame
    // whose draw ended early loses none; nothing when the world has not
    // stepped since. While the game is paused or pause-locked only the quests
    // run, and the time is dropped.
    void ThinkAfterWorldStep();
    // After drawing: the world's work after drawing, then always the sound. Answers 1.
    int PostDrawThink(float frameMs) override;
    // A frame whose draw ended early: the world's work after drawing, without the sound.
    void PostDrawSkipped(float frameMs) override;

    // Saving and loading (KVGameSaving.cpp).
    // The file of a save name: the name itself when nameIsPath, else the
    // name with ".KestrionSaveGame" appended in the saved-games folder.
    std::wstring GetSaveGamePath(const std::wstring& name, bool nameIsPath) const;
    // Writes the session: plain as text XML alone (its numbers in the
    // shortest text that reads back equal), else the saved-game header with
    // a thumbnail, then the document as Fast Infoset. The file
    // is replaced whole or not at all: any error leaves the old file as it
    // was and reaches the caller. Restarts the autosave timer. While the
    // session is unsaveable it raises the game's text "SaveGameSkipped"
    // and writes nothing.
    void SaveGame(const std::wstring& name, bool plain, bool nameIsPath) override;
    // Reads a saved game or scenario into the session through the scenario
    // load step, then pauses and has the next frame evaluate the quests.
    // Errors of the step reach the caller.
    void LoadGame(const std::wstring& name, bool nameIsPath) override;
    // Loads at the end of the frame's world step, once the scripts have run:
    // a script's own command may not load at once, since the load deletes
    // every running script. One load waits; a later request replaces it. A
    // failing load is reported on the console.
    void RequestLoad(const std::wstring& name, bool nameIsPath);
    // The load RequestLoad keeps for the end of the step; null when none waits.
    const std::pair<std::wstring, bool>* GetPendingLoad() const {
        return m_pendingLoad ? &*m_pendingLoad : nullptr;
    }
    // A line on the console (the script manager's log), or debug output without an application.
    void ReportToConsole(const std::wstring& text);
    // Saves to the next quick-save slot; a failure is reported on the
    // console and in the message log, and play goes on. Answers 0.
    int QuickSave() override;
    // Counts frame time towards the autosave while autosave is possible:
    // the notice on the first frame at or after the interval, the save on
    // the next. A failed autosave is reported like a failed quick save and
    // counting starts again from 0.
    void AutoSaveThink(float frameMs);
    // The saved game's description: game text 1809 with the save time, the
    // play time in whole hours and minutes, the scenario and the difficulty.
    std::wstring BuildSaveDescription(const std::wstring& saveTime, double playSeconds) const;

    // What a click on a link of a rich-text page does, by the anchor's
    // attributes in this order: "gototag" and "gotoid" show the object of
    // that script tag or ID, "gotopos" ("x, z") the ground point; "questlog"
    // opens the quest log at the objective or "objective.task" it names
    // (empty: without a selection); "script" runs its text as a script named
    // by the anchor's "id" ("anchorscript" without one), "scriptfile" runs
    // that file; "href" opens the encyclopedia at the article of that key.
    // A link that fails (a malformed or off-map "gotopos", an unknown quest)
    // is reported on the console and ends there: no error leaves a click.
    void OnAnchorClicked(const RV3EntityGUIPageLayout::AnchorCallbackStruct& click) override;

    // The player's selection and highlight.
    KVSelection& GetSelection() override { return m_selection; }
    const KVSelection& GetSelection() const { return m_selection; }

    // The key of the game text that overrides a command error's text; empty
    // when the code has none.
    std::string GetCommandErrorText(uint32_t code) const;
    // Overrides a command error's text with the game text of that key (an
    // unknown key raises the string table's error); the empty key removes it.
    void SetCommandErrorText(uint32_t code, const std::string& key);

    // One command-error override saved under element: written when set; read,
    // an absent element clears it.
    void VisitMessageKey(KVSavedFields& fields, const wchar_t* element, uint32_t code);
    // Writes one "quickselect" element per group with live members, by slot.
    void WriteQuickSelectGroups(RV3XMLTree& scenario);
    // Adds the members of every "quickselect" element to the group its
    // "slot" names (0 when absent); a slot above 9 is skipped with a debug
    // line. A member ID that names no command object raises.
    void ReadQuickSelectGroups(const RV3XMLChildIndex& scenario);
    // Writes one "region" element per discovered map region, in map order.
    void WriteRegions(RV3XMLTree& scenario);
    // Marks discovered the map region with the exact ID of each "region"
    // element that says so and answers those regions in document order:
    // their fog and discovered area come back through their discovery.
    // Every element is checked first; one without "id", or naming an ID no
    // map region has, raises and leaves every region as it was.
    std::vector<KVMapRegion*> ReadRegions(const RV3XMLChildIndex& scenario);

    // The binary map file (KVGameMap.cpp).
    // Does the step the state names and moves it on; a state at its last
    // step (17) is left as it is. Step 1 clears any earlier map, makes a new
    // terrain and opens the file; the file is read and closed by step 14;
    // 15 starts the terrain and 16 finishes the map. A damaged or missing
    // file raises RV3Exception.
    void LoadMap(KVMapLoadState& state);
    // Rebuilds the spatial indexes of the buildings, cities and props,
    // numbers the forest zones, and lets each city find the world patches
    // near it and in its sight, cache its entrances and join the named map
    // region holding its centre.
    void FinishMap();
    // Clearing the session (KVGameClear.cpp).
    // Removes what the session made: scripts, selections, factions and
    // their relations, brigades (keeping those that lead a siege when the
    // map stays), units, routes, cargo piles, queued patches, the boundary,
    // the message log and the command-error overrides; then resets the map
    // to its loaded state (keepMap) or removes it. Always 1.
    int ClearWorld(bool keepMap);
    // Puts the map's objects back as the map file left them and drops what
    // the session placed among them; every map region undiscovered, the
    // discovered area empty, the quick-select groups empty, all fog 0x30.
    void ResetToMap();
    // Removes everything the map file added: regions (and the three region
    // trees' entries), map regions, cities, buildings, props, raid nodes,
    // cargo piles, the world patches and their types, and the terrain.
    void ClearMap();
    // Lets what outlives the map let go of its regions and patches (ClearMap's first step).
    void ForgetMapInObjects();

    // The strategy map, which the interface draws and the program hands over
    // as it makes the game (the session cannot name its class); it reads the
    // game through a KVVectorMapSource the game owns. Null until handed over.
    void SetStrategyMap(std::unique_ptr<KVSessionStrategyMap> map);
    KVSessionStrategyMap* GetStrategyMap() const { return m_vectorMap.get(); }
    // The strategy map as the interface uses it, made on the first asking in
    // a game that was given none (a test's). Defined with the map, above the
    // session: nothing in the session calls it.
    KVVectorMap& GetVectorMap() const;
    // Control-mesh group index to the ID of the city whose land it is; the cities fill it.
    std::map<uint32_t, uint32_t>& GetControlLayerCities() { return m_cityMap; }
    const std::map<uint32_t, uint32_t>& GetControlLayerCities() const { return m_cityMap; }
    // The trade routes lit on the strategy map, whichever faction owns them.
    std::list<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>>& GetLitTradeRoutes() { return m_litTradeRoutes; }
    // The objectives' markers the strategy map shows, which the quests fill.
    std::vector<KVVectorMapSource::ObjectiveMarker>& GetObjectiveMarkers() { return m_objectiveMarkers; }
    // After the display's device was reset: the layers drop their buffers,
    // the fog texture is cleared, every world patch is queued for its fog
    // redraw and the control mesh is made again (its errors reach the caller).
    void RebuildStrategyMap();

    // Queues the patch for the fog redraw (again, when it is queued already),
    // sets its queued mark and widens the redraw area by its texels.
    void MarkWorldPatchDirty(KVWorldPatch& patch) override;
    // The player discovers the region. The first time the game scene (when
    // there is one) announces it, the quest system hears of it and the
    // region's objectives start; every time it is marked discovered and,
    // with the fog of war on, its fog runs are explored and the discovered
    // area takes in its outline.
    void DiscoverRegion(KVMapRegion* region) override;
    KVMapRegion* FindMapRegionAt(const RV3Vector& point) const override { return m_regions.FindMapRegionAt(point); }
    KVMapRegion* FindMapRegionByName(const std::string& name) const override {
        return m_regions.FindMapRegionByName(name);
    }

    // The map's ground and regions and the queries over them; the world
    // context's and the navigation host's queries answer through it.
    KVRegionIndex& GetRegionIndex() override { return m_regions; }
    const KVRegionIndex& GetRegionIndex() const { return m_regions; }
    const std::string& GetMapName() const { return m_mapName; }
    const RV3TerrainEngine* GetTerrain() const override { return m_regions.GetTerrain(); }
    RV3TerrainEngine* GetTerrain() override { return m_regions.GetTerrain(); }
    const RegionTree& GetRegionTree(RegionTreeIndex index) const override {
        return m_regions.GetRegionTrees().at(index);
    }
    static uint32_t WorldPatchKey(uint32_t column, uint32_t row) { return KVRegionIndex::WorldPatchKey(column, row); }
    KVWorldPatch* GetWorldPatch(uint32_t column, uint32_t row) const override {
        return m_regions.GetWorldPatch(column, row);
    }
    const std::unordered_map<uint32_t, KVWorldPatch*>& GetAllWorldPatches() const override {
        return m_regions.GetWorldPatches();
    }
    int32_t GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell, uint32_t n) const override {
        return m_regions.GetPatchCell(x, z, column, row, cell, n);
    }
    KVPathRegion* FindPathRegionAt(const RV3Vector& point) const override { return m_regions.FindPathRegionAt(point); }
    bool IsPointBlocked(const RV3Vector& point, KVPathRegion* hint, uint32_t moverFlags) const override {
        return m_regions.IsPointBlocked(point, hint, moverFlags);
    }
    // The region registered under the ID; null when none.
    KVPathRegion* GetRegionById(int32_t id) const override { return m_regions.GetRegionById(id); }
    void GetRegionsInRadius(const RV3Vector& centre, float radius, PathRegionSet& regions) const override;
    KVCity* FindCityByName(const std::string& name) override;
    void QueryBuildingsInSquare(const RV3Vector& centre, float halfSize,
                                std::vector<KVEntityBuilding*>& out) const override;
    void QueryCitiesInSquare(const RV3Vector& centre, float halfSize, std::vector<KVCity*>& out) const override;
    void QueryCargoPilesInSquare(const RV3Vector& centre, float halfSize,
                                 std::vector<KVEntityCargoPile*>& out) const override;
    bool IsGroundUsable(const RV3Vector& point, uint32_t moverFlags) const override;
    RV3EntityMesh* GetResourceChipMesh(uint32_t digit) const override;
    // The chip mesh entity made for a digit of the globals' "resourcechipmesh" keys.
    void SetResourceChipEntity(uint32_t digit, std::unique_ptr<RV3EntityBase> chip);
    KVBrigade* FindBrigadeByTag(const std::string& tag) override;
    // The first selected object when it is a live brigade, else null.
    KVBrigade* GetSelectedBrigade() {
        return dynamic_cast<KVBrigade*>(m_selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    }
    // The same brigade as a tracked link, which turns empty when the brigade goes; empty when none.
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> FindBrigadeLinkByTag(const std::string& tag);
    // The same lookups for the pressure plates.
    KVPlateWalker* FindPlateWalker(const std::string& tag) override;
    bool FindPlateCityPosition(const std::string& name, RV3Vector& position) override;
    bool FindCommandErrorOverride(uint32_t code, uint32_t& textIndex) const override;
    int32_t GetSidePanelMode() const override { return m_sidePanelMode; }
    // The interface records the mode each time it fills the side panel.
    void SetSidePanelMode(int32_t mode) override { m_sidePanelMode = mode; }
    // The world scene hands itself over while it draws the world, and takes itself back.
    KVWorldView* GetWorldView() const override { return m_worldView; }
    void SetWorldView(KVWorldView* view) { m_worldView = view; }
    // The mesh of the contents markers, which the world scene makes from
    // "miniaturebaseent" when it starts; null until then or when it is no mesh.
    RV3EntityMesh* GetMiniatureBaseMesh() const override;
    RV3EntityMesh* GetQuestPillarMesh(uint32_t part) const override;
    void SetQuestPillarEntity(uint32_t part, std::unique_ptr<RV3EntityBase> entity);
    void SetMiniatureBase(std::unique_ptr<RV3EntityBase> entity) { m_miniatureBaseEntity = std::move(entity); }
    KVObjectPresenter* GetObjectPresenter() const override { return &m_objectPresenters; }
    const std::array<float, 10>& GetBrigadeThreatTable() const override { return m_brigadeThreatTable; }
    void SetBrigadeThreatTable(const std::array<float, 10>& table) { m_brigadeThreatTable = table; }
    float GetManagedGoalThreatWeight() const override { return GetAIDifficulty().managedGoalThreatWeight; }
    const AIDifficulty& GetAIDifficulty() const override {
        return m_globals.aiDifficulty[static_cast<std::size_t>(m_difficulty) % m_globals.aiDifficulty.size()];
    }
    bool IsSegmentBlocked(const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint, uint32_t moverFlags,
                          RV3Vector* hit = nullptr, uint32_t* hitFlags = nullptr) const override {
        return m_regions.IsSegmentBlocked(from, to, hint, moverFlags, hit, hitFlags);
    }
    float GetClearance(const RV3Vector& point, KVPathRegion* hint, const RV3Vector& direction, float width,
                       uint32_t moverFlags) const override {
        return m_regions.GetClearance(point, hint, direction, width, moverFlags);
    }
    // The box round the discovered map regions; empty (left above right) when none is.
    const RV3VRect& GetDiscoveredArea() const { return m_discoveredArea; }
    void SetDiscoveredArea(const RV3VRect& area) { m_discoveredArea = area; }
    // The patches waiting for their sight and fog redraws, and the fog
    // texels the queued redraws cover (min x, min z, max x, max z).
    const std::list<KVWorldPatch*>& GetSightPatchQueue() const { return m_sightPatchQueue; }
    const std::list<KVWorldPatch*>& GetFogRedrawQueue() const { return m_fogRedrawQueue; }
    const std::array<int32_t, 4>& GetFogRedrawArea() const { return m_fogRedrawArea; }
    // Empties the sight and fog redraw queues and the redraw area; a patch
    // that stays loses its queued mark with unmark (else it would never be
    // queued again). The game scene's frame ends the fog's redraw with it.
    void ClearPatchQueues(bool unmark);

    // The session's record: the scenario it came from, its season part,
    // the play time and the message log the scenario document carries.
    const std::wstring& GetScenarioName() const { return m_scenarioName; }
    void SetScenarioName(const std::wstring& name) override { m_scenarioName = name; }
    const std::wstring& GetScenarioFile() const { return m_scenarioFile; }
    void SetScenarioFile(const std::wstring& file) { m_scenarioFile = file; }
    uint32_t GetSeasonPart() const { return m_seasonPart; }
    void SetSeasonPart(uint32_t part) override { m_seasonPart = part; }
    // Seconds played before this session started, and its start (seconds since 1970).
    double GetPlayTime() const { return m_playTime; }
    void SetPlayTime(double seconds) { m_playTime = seconds; }
    int64_t GetSessionStart() const { return m_sessionStart; }
    void SetSessionStart(int64_t seconds) { m_sessionStart = seconds; }
    // The message log; null until a document or the game scene gives one.
    RV3XMLTree* GetMessageLog() const { return m_messageLog.get(); }
    void SetMessageLog(std::unique_ptr<RV3XMLTree> log) override;
    // The player's boundary; null when the scenario sets none.
    const RV3StaticPoly* GetBoundary() const override { return m_boundary.get(); }
    void SetBoundary(std::unique_ptr<RV3StaticPoly> boundary);
    // The one-time tips shown (AlertTip), the alerts that pause (AutoPause)
    // and the campaign's unlocks (Unlock), by index.
    bool IsAlertTipShown(uint32_t tip) const { return m_alertTipsShown.at(tip); }
    void SetAlertTipShown(uint32_t tip, bool shown) override { m_alertTipsShown.at(tip) = shown; }
    bool GetAutoPause(uint32_t alert) const { return m_autoPause.at(alert); }
    void SetAutoPause(uint32_t alert, bool pauses) override { m_autoPause.at(alert) = pauses; }
    bool CanBuild(uint32_t unlock) const override { return m_canBuild.at(unlock); }
    void SetCanBuild(uint32_t unlock, bool can) { m_canBuild.at(unlock) = can; }
    // See m_unsaveable.
    bool IsUnsaveable() const { return m_unsaveable; }
    void SetUnsaveable(bool unsaveable) { m_unsaveable = unsaveable; }
    // Frame time counted towards the next autosave (infinite once it is due).
    double GetAutosaveTimer() const { return m_autosaveTimer; }
    void SetAutosaveTimer(double ms) { m_autosaveTimer = ms; }
    // The next frame evaluates the quests' active subtasks (after a load).
    bool IsPostLoadPending() const { return m_postLoadPending; }
    void SetPostLoadPending(bool pending) override { m_postLoadPending = pending; }
    float GetCleanupCountdownMs() const { return m_cleanupCountdownMs; }
    int32_t GetAITurn() const { return m_aiTurn; }
    void SetAITurn(int32_t turn) { m_aiTurn = turn; }

    // What the globals table sets in the game besides its constants; a key
    // the table lacks keeps its value.
    struct Globals {
        std::vector<EntityName>                     campfireEntities;
        std::array<EntityName, kTagPartCount>       tagParts;
        EntityName                                  cityMiniature;
        EntityName                                  walledCityMiniature;
        EntityName                                  miniatureBase;
        std::array<EntityName, kResourceChipCount>  resourceChips;
        std::array<EntityName, kQuestPillarPartCount> questPillarParts;
        float                                       maxCitySelectDistance = 650.0f;
        float                                       maxUnitSelectDistance = 220.0f;
        float                                       maxBuildingSelectDistance = 220.0f;
        std::array<AIDifficulty, 3>                 aiDifficulty{};  // by Difficulty
        std::array<float, 3>                        recruitmentLevels{0.0275f, 0.0275f, 0.0275f};  // by RecruitmentRate
        std::array<KVBrigadeType*, 2>               dummyBrigadeTypes{};  // land, water; not owned
    };
    const Globals& GetGlobals() const { return m_globals; }
    std::pair<std::string, std::string> GetTagPartType(uint32_t piece) const override {
        return piece < kTagPartCount ? m_globals.tagParts[piece] : EntityName();
    }
    void SetAIDifficulty(uint32_t level, const AIDifficulty& difficulty) { m_globals.aiDifficulty.at(level) = difficulty; }
    void SetDummyBrigadeTypes(KVBrigadeType* land, KVBrigadeType* water) { m_globals.dummyBrigadeTypes = {land, water}; }
    const RV3Color& GetHighlightColour() const { return m_highlightColour; }

private:
    // The step's phases that visit the world's lists (KVGameWorldStep.cpp).
    void ThinkDyingUnits();
    void ThinkBloodDecals();
    void ThinkTradeRoutes();
    void ThinkObjectPasses(const KVFrameStep& step);
    void UpdateFog();

    // The camera move of FocusCameraOnId and FocusCameraOnName.
    void FocusCameraOn(const CmdObjectRef& object);
    // The actions of a clicked link; their errors reach OnAnchorClicked.
    void FollowLink(const RV3XMLTree& anchor);
    // A save that failed while the game plays on: a console line and a log entry.
    void ReportSaveFailure(const std::wstring& name, const std::wstring& error);
    // The load that RequestLoad keeps, run and forgotten; its failure goes to the console.
    void RunPendingLoad();
    // Saves under the next slot name of the settings, binary, and shows the
    // caption of that game text with the name for that many seconds: false,
    // reported, when the save failed.
    bool SaveToSlot(std::wstring (KVSettings::*nextName)(RV3App&), uint32_t captionText, float captionSeconds);
    // Deletes every object of the lists and indexes while the rest of the
    // game still stands: they leave the ID map as they go.
    void ReleaseWorldObjects();
    // Steps of LoadMap that make the game's objects from the records read.
    void OpenMap(KVMapLoadState& state);
    void MakePathRegions(KVMapLoadState& state);
    void LinkPathRegions(KVMapLoadState& state);
    void MakeMapRegions(KVMapLoadState& state);
    void MakeSoundRegions(KVMapLoadState& state);
    // The cities of the map, each with its building parts and dummy brigades.
    void MakeCities(KVMapLoadState& state);
    void MakeCityParts(KVCity& city, const KVMapFile::City& record, uint32_t version);
    // Every patch record; a refused one leaves no patch behind.
    void ReadPatches(KVMapLoadState& state);
    // Parts of the clear.
    void ClearScripts();
    void ClearBrigades(bool keepMap);
    void ClearMessageLog();
    // Empties the cargo pile index and the dropped piles, deleting every pile.
    void ClearCargoPiles();

    std::string                          m_mapName;
    KVRegionIndex                        m_regions;
    std::wstring                         m_scenarioName;
    std::wstring                         m_scenarioFile;
    uint32_t                             m_seasonPart = 0;
    RV3VRect                             m_discoveredArea{5000.0f, 5000.0f, -5000.0f, -5000.0f};  // empty
    std::map<uint32_t, uint32_t>         m_cityMap;
    std::unique_ptr<RV3StaticPoly>       m_boundary;
    std::array<bool, kAlertTipCount>     m_alertTipsShown{};
    std::array<bool, kAutoPauseCount>    m_autoPause{};
    std::array<bool, kUnlockCount>       m_canBuild{};
    int32_t                              m_aiTurn = 0;
    bool                                 m_postLoadPending = false;
    std::array<uint32_t, kCommandTypeCount> m_commandShortcuts{};
    std::unique_ptr<RV3EntityBase>       m_miniatureBaseEntity;
    std::array<std::unique_ptr<RV3EntityBase>, kResourceChipCount> m_resourceChipEntities;
    Globals                              m_globals;
    RV3Color                             m_highlightColour{0.9f, 0.7f, 0.0f, 1.0f};
    int32_t                              m_sidePanelMode = 0;
    KVWorldView*                         m_worldView = nullptr;  // not owned
    // The presenters hold no state of their own; asking one changes only the windows it fills.
    mutable KVObjectPresenters           m_objectPresenters;
    std::array<float, 10>                m_brigadeThreatTable{};
    std::array<std::unique_ptr<RV3EntityBase>, kQuestPillarPartCount> m_questPillarEntities;
    KVSelection                          m_selection{*this, *this};
    float                                m_cleanupCountdownMs = 0.0f;
    // The real time the world stepped since its work after drawing last ran.
    float                                m_afterStepMs = 0.0f;
    bool                                 m_afterStepDue = false;
    bool                                 m_worldHeld = false;
    std::list<KVWorldPatch*>             m_sightPatchQueue;
    std::list<KVWorldPatch*>             m_fogRedrawQueue;
    std::array<int32_t, 4>               m_fogRedrawArea{1023, 1023, 0, 0};  // min x, min z, max x, max z; empty
    float                                m_titleAnimationMs = 0.0f;
    double                               m_autosaveTimer = 0.0;
    // A document failed while it was applied and the session was cleared to
    // its map: no save may write that over a good slot until a load (of a
    // saved game or a new scenario) succeeds.
    bool                                 m_unsaveable = false;
    // See RequestLoad: the name and whether it is a path.
    std::optional<std::pair<std::wstring, bool>> m_pendingLoad;
    std::unique_ptr<RV3XMLTree>          m_messageLog;
    int64_t                              m_sessionStart;  // seconds since 1970
    double                               m_playTime = 0.0;

    RV3EntityGUIScene* m_gameScene = nullptr;  // owned by the window tree
    // Declared first of the owned members, so the world objects go before it.
    std::unique_ptr<KVWorldEvents> m_worldEvents;
    KVFactionTable     m_factionTable{*this, m_app, m_tradeRoutes};
    std::list<CmdObjectRef>       m_previewList;
    KVTuning                      m_tuning;
    std::vector<std::unique_ptr<KVGroundCover>> m_groundCoverTypes;
    KVSettings*                   m_settings      = nullptr;  // not owned
    KVAlertManager*               m_alertManager  = nullptr;  // not owned
    KVSessionSound*               m_soundDesigner = nullptr;  // not owned

    Difficulty      m_difficulty      = Difficulty::Normal;
    RecruitmentRate m_recruitmentRate = RecruitmentRate::Normal;
    FoodProduction  m_foodProduction  = FoodProduction::Normal;
    float           m_titleCreditsClock = 0.0f;
    GamePhase       m_gamePhase       = GamePhase::Intro;

    KVGameTime                                 m_gameTime;
    KVTipManager                               m_tipManager;
    KVPressurePlateManager                     m_pressurePlates;
    std::array<SelectGroup, kSelectGroupCount> m_selectGroups;
    KVObjectScheduler<KVBrigade>               m_brigadeScheduler;
    ObjectIdMap                                m_objectIds;
    IdSpaceCursors                             m_idSpaceCursors;
    std::multimap<uint32_t, CmdObjectRef>      m_cmdObjects;     // by ID at registration, then registration order

    // The world's objects, after the ID map they leave when they die.
    KVObjectIndex<KVEntityTerrainProp> m_terrainProps{512, 5};
    // The shrines ask these for their 40 x 40 squares every area step, so they keep a grid of
    // cells that size; the pile index answers from its tree, whose order the supply draw follows.
    static constexpr float             kSquareQueryCell = 40.0f;
    KVObjectIndex<KVCity>              m_cities{512, 5, kSquareQueryCell};
    KVObjectIndex<KVEntityBuilding>    m_buildings{1024, 20, kSquareQueryCell};
    KVObjectIndex<KVEntityBuilding>    m_cityParts{1024, 20};
    CityMaker                          m_cityMaker;
    RV3PtrList<KVEntityUnit>           m_units;
    std::list<RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>> m_dyingUnits;
    RV3PtrList<KVTradeRoute>           m_tradeRoutes;
    RV3PtrList<KVRaidNode>             m_raidNodes;
    std::vector<std::unique_ptr<KVEnvSoundRegion>> m_envSoundRegions;
    RV3PtrList<KVBrigade>              m_brigades;
    RV3PtrList<KVEntityCargoPile>      m_cargoPiles;
    KVObjectIndex<KVEntityCargoPile>   m_cargoPileIndex{512, 5};
    RV3PtrList<KVEntityMissile>        m_missiles;
    RV3PtrList<KVEntityTurret>         m_turrets;
    RV3PtrList<KVBloodDecal>           m_bloodDecals;
    std::unique_ptr<KVGameCamera>      m_camera;
    std::unique_ptr<KVQuestManager>    m_questManager;
    std::unique_ptr<KVAISession>       m_aiSession;
    TradeRouteMaker                    m_tradeRouteMaker;
    KVCmdObjectTradeRouteOrders        m_tradeRouteOrders;
    std::unique_ptr<KVCollisionManager> m_collisionManager;
    std::unique_ptr<KVPathRegionGraph>  m_pathRegionGraph;
    bool                               m_anchorHandlerInstalled = false;  // pages' default link handler is ours
    std::map<uint32_t, uint32_t>               m_commandErrorTexts;  // code -> index in the game's string table
    std::list<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> m_litTradeRoutes;
    std::vector<KVVectorMapSource::ObjectiveMarker> m_objectiveMarkers;
    // Last of the members, so the map's layers go before the lists they read.
    std::unique_ptr<KVGameMapSource> m_vectorMapSource;
    mutable std::unique_ptr<KVSessionStrategyMap> m_vectorMap;  // GetVectorMap makes one when asked first
};

// The unit light direction for shading from the terrain's light vector: its
// azimuth, and three times its elevation held between 35 and 85 degrees.
void KVComputeLightDirection(gfx9::D3DXVECTOR3& out, const gfx9::D3DXVECTOR3& light);

RV3_ENUM_NAMES(KVGame::Difficulty, {"casual", KVGame::Difficulty::Casual}, {"normal", KVGame::Difficulty::Normal},
               {"expert", KVGame::Difficulty::Expert});
RV3_ENUM_NAMES(KVGame::RecruitmentRate, {"off", KVGame::RecruitmentRate::Off},
               {"normal", KVGame::RecruitmentRate::Normal}, {"high", KVGame::RecruitmentRate::High});
RV3_ENUM_NAMES(KVGame::FoodProduction, {"normal", KVGame::FoodProduction::Normal},
               {"high", KVGame::FoodProduction::High});

// The type serializer of a quick-select group carries the game, in which
// member IDs are found on reading, and the group's slot, written as "slot".
template <>
class RV3Serializer<KVGame::SelectGroup> : public RV3SerializerBase<KVGame::SelectGroup> {
public:
    explicit RV3Serializer(KVGame* game = nullptr, uint32_t slot = 0) : m_game(game), m_slot(slot) {}

    KVGame* GetGame() const { return m_game; }
    uint32_t GetSlot() const { return m_slot; }

private:
    KVGame*  m_game;  // not owned
    uint32_t m_slot;
};

// A group as the attribute "slot" and one "obj" element per live member, in
// list order, holding the member's object ID. Reading appends the object of
// each "obj" ID to the group (twice for a repeated ID) and leaves "slot" to
// the game's reader, which chose the group by it.
template <>
class RV3BoundSerializer<KVGame::SelectGroup> : public RV3BoundSerializerBase<KVGame::SelectGroup> {
public:
    using RV3BoundSerializerBase<KVGame::SelectGroup>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVGame.cpp (see RV3BoundSerializerBase.h). The enum
// binders themselves are not declared here: their constructors are inherited,
// and an explicit instantiation does not emit inherited constructors, so each
// user makes its own.
extern template class RV3BoundSerializerBase<KVGame::GamePhase>;
extern template class RV3BoundSerializerEnum<KVGame::GamePhase>;
extern template class RV3BoundSerializerBase<KVGame::Difficulty>;
extern template class RV3BoundSerializerEnum<KVGame::Difficulty>;
extern template class RV3BoundSerializerBase<KVGame::RecruitmentRate>;
extern template class RV3BoundSerializerEnum<KVGame::RecruitmentRate>;
extern template class RV3BoundSerializerBase<KVGame::FoodProduction>;
extern template class RV3BoundSerializerEnum<KVGame::FoodProduction>;
extern template class RV3BoundSerializerBase<KVGame::SelectGroup>;
