#pragma once
// A world with no session, for the tests of the world's own classes: it
// registers itself as the world context of its application, keeps the clocks
// a test steps, the objects' ID registry, the ground of a region index
// (terrain, world patches, path and map regions), the tuning, the player's
// faction index, the objects a test hands it, the factions' sides by name and
// the selection panel's refresh mask. Every other question of the world's
// roles (the factions themselves, the rest of the rules, lists, selection,
// messages, drawing) is outside it and raises, naming the member, so a test
// that strays into the session fails where it strays instead of reading an
// answer made up.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVFactionSide.h"
#include "game/world/KVFrameTime.h"
#include "game/world/KVRegionIndex.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/xml/RV3Color.h"

namespace kvworldtest {

class StandInWorld final : public KVWorldContext,
                           public KVWorldClock,
                           public KVWorldFactions,
                           public KVWorldRules,
                           public KVWorldGround,
                           public KVWorldObjects,
                           public KVWorldLists,
                           public KVWorldSelection,
                           public KVWorldMessages,
                           public KVWorldDrawing {
public:
    using CmdObjectRef = KVWorldObjects::CmdObjectRef;

    StandInWorld() : KVWorldContext({this, this, this, this, this, this, this, this, this}) {
        KVWorldContext::Register(&app, this);
    }
    StandInWorld(const StandInWorld&) = delete;
    StandInWorld& operator=(const StandInWorld&) = delete;
    // The objects it owns go first, while they can still reach the world.
    ~StandInWorld() {
        m_cmdObjects.clear();
        m_ownedObjects.Clear();
        KVWorldContext::Withdraw(&app, this);
    }

    // One frame of realMs milliseconds at the normal rate, a day lasting the
    // tuning's msecInDay; while paused the real clock runs on and the game
    // time stands.
    void Step(float realMs) {
        const float msecInDay = m_tuning.msecInDay;
        ++m_frame.frame;
        m_frame.realMs = realMs;
        m_frame.gameMs = paused ? 0.0f : realMs;
        m_frame.gameDays = m_frame.gameMs / msecInDay;
        m_realClock += realMs / 1000.0;
        m_calendarClock += m_frame.gameDays;
        m_day += m_frame.gameDays;
    }

    // Ages an object by that many calendar days: it is stamped now and the
    // clock runs on (the day with it).
    void AgeBy(KVWorldObject& object, float days) {
        object.StampTime();
        Step(days * m_tuning.msecInDay);
    }

    // The objects a test registers by ID, as FindCmdObject answers them.
    void Register(const CmdObjectRef& object) { m_cmdObjects[object->GetID()] = object; }
    // Takes the object, gives it the ID and registers it, as a session's list would hold it.
    template <class T>
    T& Add(T* object, uint32_t id) {
        object->SetID(id);
        Register(CmdObjectRef(m_ownedObjects.PushBack(object)));
        return *object;
    }
    // The object of that ID it holds, and deleting it (its references become empty).
    CmdObjectRef Ref(uint32_t id) { return m_cmdObjects.at(id); }
    void Destroy(uint32_t id) { m_ownedObjects.Erase(CmdObjectRef(m_cmdObjects.at(id))); }

    // A side known by its name alone, as saved games name it.
    class NamedSide final : public KVFactionSide {
    public:
        explicit NamedSide(std::string name) : name(std::move(name)) {}
        const std::string& GetTypeName() const override { return name; }
        bool IsDiscovered() const override { return false; }
        void Meet() override {}
        bool IsDefenseTarget(uint32_t) const override { return false; }
        RV3Color GetInterfaceColour() const override { return {1.0f, 1.0f, 1.0f, 0.0f}; }
        std::string name;
    };
    // The next faction index is a side of that name. The factions' list the
    // world counts them by holds no faction, only a place for each.
    NamedSide& AddFactionSide(const std::string& name) {
        m_sides.push_back(std::make_unique<NamedSide>(name));
        m_factionPlaces.push_back(nullptr);
        return *m_sides.back();
    }
    NamedSide& FactionSide(std::size_t index) { return *m_sides.at(index); }
    KVRegionIndex& Regions() { return m_regions; }
    // The patches in the order marked for the fog redraw, and queued for the sight refresh.
    const std::list<KVWorldPatch*>& GetFogRedrawQueue() const { return m_fogRedrawQueue; }
    const std::list<KVWorldPatch*>& GetSightPatchQueue() const { return m_sightPatchQueue; }
    RV3TerrainEngine* GetTerrain() override { return m_regions.GetTerrain(); }
    void SetGameDay(float day) { m_day = day; }
    KVTuning& EditTuning() { return m_tuning; }

    RV3App  app;
    bool    paused = false;
    int32_t playerFaction = 1;  // the player's faction index, as a session starts

    // Clocks.
    float GetGameDay() const override { return m_day; }
    float GetCalendarClock() const override { return m_calendarClock; }
    double GetRealClock() const override { return m_realClock; }
    const KVFrameTime& GetFrameTime() const override { return m_frame; }

    // Objects.
    ObjectIdMap& GetObjectIds() override { return m_objectIds; }
    IdSpaceCursors& GetIdSpaceCursors() override { return m_idSpaceCursors; }
    CmdObjectRef FindCmdObject(uint32_t id) override {
        const auto found = m_cmdObjects.find(id);
        return found == m_cmdObjects.end() ? CmdObjectRef() : found->second;
    }
    // No lists of kinds here: nothing to track an object in.
    WorldObjectRef TrackWorldObject(KVWorldObject*) override { return {}; }
    KVCity* FindCityByName(const std::string&) override { Outside("FindCityByName"); }
    KVBrigade* FindBrigadeByTag(const std::string&) override { Outside("FindBrigadeByTag"); }
    CmdObjectRef FindCmdObjectByName(const std::string&) override { Outside("FindCmdObjectByName"); }
    CmdObjectRef FindBuildingByTag(const std::string&) override { Outside("FindBuildingByTag"); }
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> TrackBrigadeById(uint32_t) override { Outside("TrackBrigadeById"); }
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> TrackTradeRouteById(uint32_t) override {
        Outside("TrackTradeRouteById");
    }
    std::vector<KVBrigade*> ListBrigades() override { Outside("ListBrigades"); }
    std::vector<KVCity*> ListCities() override { Outside("ListCities"); }
    void CreateTradeRoute(uint32_t, uint32_t, std::list<KVPathSearch*>, int32_t) override { Outside("CreateTradeRoute"); }
    KVTradeRouteOrders* GetTradeRouteOrders() override { return nullptr; }

    // Ground, from the region index.
    const RV3TerrainEngine* GetTerrain() const override { return m_regions.GetTerrain(); }
    float GetTerrainHeight(float x, float z) const override { return m_regions.GetTerrainHeight(x, z, false); }
    KVWorldPatch* GetWorldPatch(uint32_t column, uint32_t row) const override { return m_regions.GetWorldPatch(column, row); }
    const std::unordered_map<uint32_t, KVWorldPatch*>& GetAllWorldPatches() const override {
        return m_regions.GetWorldPatches();
    }
    int32_t GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell, uint32_t n) const override {
        return m_regions.GetPatchCell(x, z, column, row, cell, n);
    }
    // Queued as the session queues them: the patch knows it waits.
    void MarkWorldPatchDirty(KVWorldPatch& patch) override {
        patch.queued = true;
        m_fogRedrawQueue.push_back(&patch);
    }
    void QueueSightPatch(KVWorldPatch& patch) override { m_sightPatchQueue.push_back(&patch); }
    const RegionTree& GetRegionTree(RegionTreeIndex index) const override { return m_regions.GetRegionTrees().at(index); }
    KVPathRegionGraph* GetPathRegionGraph() const override { return nullptr; }
    KVPathRegion* FindPathRegionAt(const RV3Vector& point) const override { return m_regions.FindPathRegionAt(point); }
    KVMapRegion* FindMapRegionAt(const RV3Vector& point) const override { return m_regions.FindMapRegionAt(point); }
    KVMapRegion* FindMapRegionByName(const std::string&) const override { Outside("FindMapRegionByName"); }
    void DiscoverRegion(KVMapRegion*) override { Outside("DiscoverRegion"); }
    bool IsGroundUsable(const RV3Vector&, uint32_t) const override { Outside("IsGroundUsable"); }
    void QueryBuildingsInSquare(const RV3Vector&, float, std::vector<KVEntityBuilding*>& out) const override { out.clear(); }
    void QueryCitiesInSquare(const RV3Vector&, float, std::vector<KVCity*>& out) const override { out.clear(); }
    void QueryCargoPilesInSquare(const RV3Vector&, float, std::vector<KVEntityCargoPile*>& out) const override {
        out.clear();
    }
    const RV3StaticPoly* GetBoundary() const override { return nullptr; }
    KVCollisionManager* GetCollisionManager() const override { return nullptr; }
    KVPressurePlateManager& GetPressurePlateManager() override { Outside("GetPressurePlateManager"); }
    KVPlateWalker* FindPlateWalker(const std::string&) override { return nullptr; }
    bool FindPlateCityPosition(const std::string&, RV3Vector&) override { return false; }
    KVPathRegion* GetRegionById(int32_t id) const override { return m_regions.GetRegionById(id); }
    void GetRegionsInRadius(const RV3Vector&, float, PathRegionSet&) const override { Outside("GetRegionsInRadius"); }

    // Factions: not in this world.
    KVFactionTable& GetFactionTable() override { Outside("GetFactionTable"); }
    const KVFactionTable& GetFactionTable() const override { Outside("GetFactionTable"); }
    int32_t GetPlayerFactionIndex() const override { return playerFaction; }
    bool IsPlayerFaction(int32_t index) const override { return index == playerFaction; }
    KVEntityFaction* GetFaction(int32_t) const override { Outside("GetFaction"); }
    std::vector<KVEntityFaction*>& GetFactions() override { return m_factionPlaces; }
    KVFactionSide* GetFactionSide(int32_t index) const override {
        return index >= 0 && static_cast<std::size_t>(index) < m_sides.size() ? m_sides[static_cast<std::size_t>(index)].get()
                                                                               : nullptr;
    }
    FactionRelation& GetFactionRelation(uint32_t, uint32_t) override { Outside("GetFactionRelation"); }
    bool FindAllyOf(int32_t, int32_t*) override { Outside("FindAllyOf"); }
    bool AreAllied(uint32_t, uint32_t) override { Outside("AreAllied"); }
    bool AreFactionsHostile(uint32_t, uint32_t) override { Outside("AreFactionsHostile"); }
    void AddObjectToFaction(int32_t, const KVCmdObject&) override { Outside("AddObjectToFaction"); }
    void AcceptTruceCost(uint32_t, uint32_t) override { Outside("AcceptTruceCost"); }
    float GetRecruitmentLevel() const override { Outside("GetRecruitmentLevel"); }
    float GetPlayerRecruitingBias() const override { Outside("GetPlayerRecruitingBias"); }
    // Rules: not in this world.
    const KVTuning& GetTuning() const override { return m_tuning; }
    GamePhase GetGamePhase() const override { Outside("GetGamePhase"); }
    int32_t GetDifficultyLevel() const override { Outside("GetDifficultyLevel"); }
    bool IsFoodProductionHigh() const override { Outside("IsFoodProductionHigh"); }
    KVSettings* GetSettings() const override { Outside("GetSettings"); }
    const std::array<float, 10>& GetBrigadeThreatTable() const override { Outside("GetBrigadeThreatTable"); }
    float GetManagedGoalThreatWeight() const override { Outside("GetManagedGoalThreatWeight"); }
    const AIDifficulty& GetAIDifficulty() const override { Outside("GetAIDifficulty"); }
    bool FindCommandErrorOverride(uint32_t, uint32_t&) const override { Outside("FindCommandErrorOverride"); }
    std::pair<std::string, std::string> GetTagPartType(uint32_t) const override { Outside("GetTagPartType"); }
    bool CanBuild(uint32_t) const override { Outside("CanBuild"); }
    void SetScenarioName(const std::wstring&) override { Outside("SetScenarioName"); }
    // Lists: not in this world.
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> AddUnit(std::unique_ptr<KVEntityUnit>) override { Outside("AddUnit"); }
    void EraseUnit(KVEntityUnit&) override { Outside("EraseUnit"); }
    void AddDyingUnit(const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>&) override { Outside("AddDyingUnit"); }
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> AddBrigade(KVBrigade*) override { Outside("AddBrigade"); }
    void EraseBrigade(const RV3PtrListIterTypes::tracked_iterator<KVBrigade>&) override { Outside("EraseBrigade"); }
    KVBrigade* CreateDummyBrigade(KVBrigade*) override { Outside("CreateDummyBrigade"); }
    KVObjectScheduler<KVBrigade>& GetBrigadeScheduler() override { Outside("GetBrigadeScheduler"); }
    RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> AddCargoPile(KVEntityCargoPile*) override { Outside("AddCargoPile"); }
    RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> LightCampFire(const RV3Vector&) override { Outside("LightCampFire"); }
    RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> AddTerrainProp(KVEntityTerrainProp*) override { Outside("AddTerrainProp"); }
    RV3PtrListIterTypes::tracked_iterator<KVEntityMissile> AddMissile(std::unique_ptr<KVEntityMissile>) override { Outside("AddMissile"); }
    RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> AddTurret(std::unique_ptr<KVEntityTurret>) override { Outside("AddTurret"); }
    void RemoveTurret(const RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>&) override { Outside("RemoveTurret"); }
    RV3PtrListIterTypes::tracked_iterator<KVBloodDecal> AddBloodDecal(std::unique_ptr<KVBloodDecal>) override { Outside("AddBloodDecal"); }
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> AddTradeRoute(KVTradeRoute*) override { Outside("AddTradeRoute"); }
    RV3PtrList<KVTradeRoute>& GetTradeRoutes() override { Outside("GetTradeRoutes"); }
    // Selection: not in this world.
    const std::list<CmdObjectRef>& GetPreviewList() const override { Outside("GetPreviewList"); }
    void AddToPreviewList(const CmdObjectRef&) override { Outside("AddToPreviewList"); }
    void DropFromPreviewList(uint32_t) override { Outside("DropFromPreviewList"); }
    void ForgetSelected(uint32_t) override { Outside("ForgetSelected"); }
    void SelectOnly(const CmdObjectRef&) override { Outside("SelectOnly"); }
    void FocusCameraOnId(uint32_t) override { Outside("FocusCameraOnId"); }
    void FocusCameraOnName(const std::string&) override { Outside("FocusCameraOnName"); }
    void FocusCameraOnPosition(const RV3Vector&, bool) override { Outside("FocusCameraOnPosition"); }
    uint32_t CountSelected(int32_t) override { Outside("CountSelected"); }
    KVCmdObject* GetFirstSelected() override { Outside("GetFirstSelected"); }
    // What the selection panel is asked to redraw.
    KVSelectionRefresh& GetSelectionRefresh() override { return m_selectionRefresh; }
    const KVSelectionRefresh& GetSelectionRefresh() const override { return m_selectionRefresh; }
    KVCmdObject* GetFirstHighlighted(int32_t) override { Outside("GetFirstHighlighted"); }
    const std::list<CmdObjectRef>& GetSelectedObjects() const override { Outside("GetSelectedObjects"); }
    int32_t GetSidePanelMode() const override { Outside("GetSidePanelMode"); }
    void SetSidePanelMode(int32_t) override { Outside("SetSidePanelMode"); }
    // Messages: not in this world.
    KVWorldEvents* GetWorldEvents() const override { Outside("GetWorldEvents"); }
    KVQuestManager* GetQuestManager() const override { Outside("GetQuestManager"); }
    KVPlayEventWatcher* GetPlayEventWatcher() const override { Outside("GetPlayEventWatcher"); }
    void ShowTip(int32_t) override { Outside("ShowTip"); }
    void AddLogMessage(std::unique_ptr<RV3XMLTree>, int32_t, int32_t) override { Outside("AddLogMessage"); }
    void DismissTag(KVTagBase&) override { Outside("DismissTag"); }
    // Drawing: not in this world.
    KVWorldView* GetWorldView() const override { Outside("GetWorldView"); }
    RV3Shader* GetBuildingShader() const override { Outside("GetBuildingShader"); }
    RV3EntityMesh* GetResourceChipMesh(uint32_t) const override { Outside("GetResourceChipMesh"); }
    RV3EntityMesh* GetMiniatureBaseMesh() const override { Outside("GetMiniatureBaseMesh"); }
    KVObjectPresenter* GetObjectPresenter() const override { Outside("GetObjectPresenter"); }

private:
    [[noreturn]] static void Outside(const char* member) {
        RV3_THROW(RV3Exception, std::string("Not in the stand-in world: ") + member, "StandInWorld");
    }

    KVFrameTime                               m_frame;
    double                                    m_realClock = 0.0;
    float                                     m_calendarClock = 0.0f;
    float                                     m_day = 0.0f;
    ObjectIdMap                               m_objectIds;
    IdSpaceCursors                            m_idSpaceCursors;
    std::unordered_map<uint32_t, CmdObjectRef> m_cmdObjects;
    RV3PtrList<KVCmdObject>                   m_ownedObjects;
    std::vector<std::unique_ptr<NamedSide>>   m_sides;
    std::vector<KVEntityFaction*>             m_factionPlaces;
    KVSelectionRefresh                        m_selectionRefresh;
    KVRegionIndex                             m_regions;
    KVTuning                                  m_tuning;
    std::list<KVWorldPatch*>                  m_fogRedrawQueue;
    std::list<KVWorldPatch*>                  m_sightPatchQueue;
};

}  // namespace kvworldtest
