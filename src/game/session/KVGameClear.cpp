// Clearing the session: back to the loaded map, or to nothing.

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/session/KVGame.h"

#include "game/ai/KVAISession.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVSessionSound.h"
#include "game/session/KVSessionView.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The discovered area and the fog redraw area when nothing is in them.
const RV3VRect kNoDiscoveredArea{5000.0f, 5000.0f, -5000.0f, -5000.0f};
constexpr std::array<int32_t, 4> kNoFogRedrawArea{1023, 1023, 0, 0};
// Buckets of an empty world-patch map.
constexpr std::size_t kWorldPatchBuckets = 8;

}  // namespace

int KVGame::ClearWorld(bool keepMap) {
    // The quests go first: their subtasks withdraw from the objects and plates they watch
    // while those still stand.
    if (m_questManager) m_questManager->Clear();
    ClearScripts();
    m_selection.Reset();
    if (KVSessionView* view = KVSessionView::Of(GetGameScene())) view->ForgetWorld();
    m_postLoadPending = false;
    m_factionTable.Clear();
    // The pools of managed goals are every faction's: they go with the factions.
    m_aiSession->Pools().Reset();
    ClearBrigades(keepMap);
    m_pressurePlates.Plates().Clear();
    m_units.Clear();
    m_dyingUnits.clear();
    // Every cargo pile goes with the map's reset or clearing below.
    m_tradeRoutes.Clear();
    m_litTradeRoutes.clear();
    m_aiTurn = 0;
    m_missiles.Clear();
    m_turrets.Clear();
    ClearMessageLog();
    ClearPatchQueues(true);
    if (m_vectorMap) m_vectorMap->ClearMapTexture();
    m_boundary.reset();
    m_commandErrorTexts.clear();
    // Each ID space hands out the ID after the last one it gave: the next session starts every
    // walk afresh, so that a game loaded late in a program's life gives its new objects the IDs
    // a load just after the start gives them.
    m_idSpaceCursors.clear();
    if (keepMap)
        ResetToMap();
    else
        ClearMap();
    if (RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr)
        resources->FlushUnusedResources();
    m_autosaveTimer = 0.0;
    return 1;
}

void KVGame::ResetToMap() {
    m_discoveredArea = kNoDiscoveredArea;
    for (const auto& region : m_regions.GetMapRegions()) {
        region->m_objectives.clear();
        region->m_discovered = false;
    }
    for (auto it = m_raidNodes.Begin(); it.IsValid(); ++it) it->Reset();
    m_bloodDecals.Clear();
    m_cities.ResetToMap();
    m_buildings.ResetToMap();
    m_cityParts.ResetToMap();
    ClearCargoPiles();
    m_terrainProps.ResetToMap();
    for (SelectGroup& group : m_selectGroups) group.members.clear();
    for (const auto& [key, patch] : m_regions.GetWorldPatches()) patch->ResetFog();
}

// The region trees are emptied with the regions: a second map read into
// the game would otherwise find the first map's deleted regions in them.
// The patch queues go too, since their patches go with the terrain.
void KVGame::ClearMap() {
    m_mapName.clear();
    // The ambient sounds point at the regions: they let go before the regions go.
    if (!m_envSoundRegions.empty()) {
        if (KVSessionSound* sound = GetSoundDesigner()) sound->ClearEnvSoundRegions();
        m_envSoundRegions.clear();
    }
    ClearCargoPiles();
    ForgetMapInObjects();
    m_regions.ClearRegions();
    m_raidNodes.Clear();
    m_cityParts.Clear();
    m_cityParts.Reset();
    m_cities.Clear();
    m_cities.Reset();
    m_cityMap.clear();
    m_buildings.Clear();
    m_buildings.Reset();
    m_terrainProps.Clear();
    m_terrainProps.Reset();
    ClearPatchQueues(false);
    m_regions.ClearGround(kWorldPatchBuckets);
}

// A map loaded under a game that has brigades frees regions and patches that what outlives the
// map still points into: the path finder's searches give up, and the brigades, their units and
// the missiles in flight find their regions on the next map.
void KVGame::ForgetMapInObjects() {
    if (m_pathRegionGraph) m_pathRegionGraph->AbandonSearches();
    for (auto it = m_brigades.Begin(); it.IsValid(); ++it) it->ForgetMap();
    for (auto it = m_units.Begin(); it.IsValid(); ++it) it->pathRegion = nullptr;
    for (auto it = m_missiles.Begin(); it.IsValid(); ++it) it->pathRegion = nullptr;
}

void KVGame::ClearScripts() {
    if (!m_app) return;
    RV3PtrList<RV3Script>& scripts = m_app->GetScriptManager().GetScripts();
    while (!scripts.Empty()) {
        auto first = scripts.Begin();
        first->ClearCommands();
        scripts.Erase(first);
    }
}

// The game owns the factions added to it.
// A brigade leading a siege stands for its city's besiegers and belongs to
// the map's state; every other brigade leaves its scheduler bin (whichever
// level it is in) and is deleted.
void KVGame::ClearBrigades(bool keepMap) {
    // The regions let go of the leaving brigades in one pass each before the brigades go, so that
    // each brigade's own leaving finds little left to scan.
    std::unordered_set<uint32_t> leaving;
    for (auto it = m_brigades.Begin(); it.IsValid(); ++it)
        if (!keepMap || !it->LeadsSiege()) leaving.insert(it->GetID());
    for (const std::unique_ptr<KVPathRegion>& region : m_regions.GetPathRegions())
        if (region) region->RemoveBrigades(leaving);
    if (!keepMap) {
        m_brigades.Clear();
        m_brigadeScheduler.Clear();
        return;
    }
    for (auto it = m_brigades.Begin(); it.IsValid();) {
        if (it->LeadsSiege()) {
            it->Reset();
            ++it;
            continue;
        }
        const uint32_t id = it->GetID();
        for (int32_t level = 0; level < KVObjectScheduler<KVBrigade>::kLevelCount; ++level)
            if (auto* bin = m_brigadeScheduler.GetBin(level)) bin->Remove(id);
        it = m_brigades.Erase(it);
    }
    // A bin's pass belongs to the session that went: left running, its start decides whether the
    // next session's brigades go behind its cursor or before it, and so their turns' order would
    // hang on how far the old session had run (a game loaded at clocks earlier than the pass's
    // start would take its brigades in the opposite order).
    m_brigadeScheduler.StartPasses();
}

void KVGame::ClearMessageLog() {
    m_messageLog.reset();
    if (!m_gameScene) return;
    auto* log = dynamic_cast<RV3EntityGUIPageLayout*>(m_gameScene->FindChild("MessageLog", kRV3ClassGPLO, true));
    if (log) log->SetText(std::wstring(), true);
}

void KVGame::ClearCargoPiles() {
    m_cargoPileIndex.Clear();
    m_cargoPileIndex.Reset();
    m_cargoPiles.Clear();
}

void KVGame::ClearPatchQueues(bool unmark) {
    if (unmark)
        for (KVWorldPatch* patch : m_fogRedrawQueue) patch->queued = false;
    m_fogRedrawQueue.clear();
    m_sightPatchQueue.clear();
    m_fogRedrawArea = kNoFogRedrawArea;
}
