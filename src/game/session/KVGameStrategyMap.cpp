// The game's strategy map: what it reads of the game, and the rebuild after
// the display's device was reset.

#include <cstddef>

#include "game/session/KVSessionStrategyMap.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameMapSource.h"
#include "game/world/KVWorldPatch.h"

namespace {

// Appends to out without clearing it, so results add to whatever the caller already has there.
template <class T>
void ListIndex(KVObjectIndex<T>& index, std::vector<T*>& out) {
    for (auto it = index.GetList().Begin(); it.IsValid(); ++it) out.push_back(it.Get());
}

}  // namespace

const std::list<KVWorldPatch*>& KVGameMapSource::GetFogRedrawQueue() const { return m_game.GetFogRedrawQueue(); }

const std::array<int32_t, 4>& KVGameMapSource::GetFogRedrawArea() const { return m_game.GetFogRedrawArea(); }

const std::map<uint32_t, uint32_t>& KVGameMapSource::GetControlLayerCities() const {
    return m_game.GetControlLayerCities();
}

// An id that no city has gives null, so callers must test the result.
KVCity* KVGameMapSource::FindMapCity(uint32_t id) {
    auto found = m_game.GetCities().FindById(id);
    return found.IsValid() ? found.Get() : nullptr;
}

void KVGameMapSource::ListCities(std::vector<KVCity*>& out) { ListIndex(m_game.GetCities(), out); }

void KVGameMapSource::ListBuildings(std::vector<KVEntityBuilding*>& out) { ListIndex(m_game.GetBuildings(), out); }

void KVGameMapSource::ListTerrainProps(std::vector<KVEntityTerrainProp*>& out) {
    ListIndex(m_game.GetTerrainProps(), out);
}

void KVGameMapSource::ListTradeRoutes(std::vector<KVTradeRoute*>& out, bool lit) {
    // The lit routes are held as handles that can have gone invalid, so each is tested before its
    // pointer is taken. The full list is walked directly, since it is no index that ListIndex
    // could take.
    if (lit) {
        for (const auto& route : m_game.GetLitTradeRoutes())
            if (route.IsValid()) out.push_back(route.Get());
        return;
    }
    for (auto it = m_game.GetTradeRoutes().Begin(); it.IsValid(); ++it) out.push_back(it.Get());
}

void KVGameMapSource::ListObjectiveMarkers(std::vector<ObjectiveMarker>& out) {
    const auto& markers = m_game.GetObjectiveMarkers();
    out.insert(out.end(), markers.begin(), markers.end());
}

int32_t KVGameMapSource::GetMapGamePhase() const { return static_cast<int32_t>(m_game.GetGamePhase()); }

int32_t KVGameMapSource::GetMapPlayerFaction() const { return m_game.GetPlayerFactionIndex(); }

// Turns the point into a patch and a cell index at fog resolution, then tests that cell's
// unexplored bit. A point with no patch or no matching cell counts as explored.
bool KVGameMapSource::IsMapPointUnexplored(float first, float second) const {
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    m_game.GetPatchCell(first, second, column, row, cell, KVWorldPatch::kFogCellsPerSide);
    // The cell is signed, so it is tested for below zero before the cast; a negative one would
    // otherwise become a huge index.
    const KVWorldPatch* patch = m_game.GetWorldPatch(column, row);
    // A point on a patch's far edges falls outside its cells.
    if (!patch || cell < 0 || static_cast<std::size_t>(cell) >= patch->fogCells.size()) return false;
    return (patch->fogCells[static_cast<std::size_t>(cell)] & KVWorldPatch::kFogUnexplored) != 0;
}

// Takes ownership of map and destroys the one held before. The new map gets only a plain pointer
// to the source, which stays the game's. Null leaves the game without a map, which
// RebuildStrategyMap allows for.
void KVGame::SetStrategyMap(std::unique_ptr<KVSessionStrategyMap> map) {
    m_vectorMap = std::move(map);
    if (m_vectorMap) m_vectorMap->SetSource(m_vectorMapSource.get());
}

void KVGame::RebuildStrategyMap() {
    if (m_vectorMap) {
        m_vectorMap->ReleaseLayerBuffers();
        m_vectorMap->ClearMapTexture();
    }
    // Every patch is marked, map or not, and only after the old buffers and texture were dropped.
    for (const auto& [key, patch] : m_regions.GetWorldPatches()) MarkWorldPatchDirty(*patch);
    if (m_vectorMap) m_vectorMap->UpdateControlMesh();
}
