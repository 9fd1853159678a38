#include <algorithm>

#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"

KVMapRegion* KVGame::FindMapRegionAt(const RV3Vector& point) const {
    for (const auto& region : m_mapRegions)
        if (region->Contains(point)) return region.get();
    return nullptr;
}

KVMapRegion* KVGame::FindMapRegionByName(const std::string& name) const {
    for (const auto& region : m_mapRegions)
        if (region->m_name == name) return region.get();
    return nullptr;
}

KVMapRegion* KVGame::FindMapRegionById(int32_t id) const {
    for (const auto& region : m_mapRegions)
        if (region->m_id == id) return region.get();
    return nullptr;
}

KVWorldPatch* KVGame::GetWorldPatch(uint32_t column, uint32_t row) const {
    const auto found = m_worldPatches.find(WorldPatchKey(column, row));
    return found == m_worldPatches.end() ? nullptr : found->second;
}

void KVGame::MarkWorldPatchDirty(KVWorldPatch& patch) {
    // Patch (c, r) covers the strategy map's fog texels from (8c - 108, 8r - 56),
    // 8 by 8; the area takes 2 texels more before and 1 after on each axis.
    const int32_t x0 = 8 * static_cast<int32_t>(patch.gridX) - 108;
    const int32_t y0 = 8 * static_cast<int32_t>(patch.gridZ) - 56;
    m_fogRedrawArea[0] = std::min(m_fogRedrawArea[0], x0 - 2);
    m_fogRedrawArea[1] = std::min(m_fogRedrawArea[1], y0 - 2);
    m_fogRedrawArea[2] = std::max(m_fogRedrawArea[2], x0 + 9);
    m_fogRedrawArea[3] = std::max(m_fogRedrawArea[3], y0 + 9);
    patch.queued = true;
    m_fogRedrawQueue.push_back(&patch);
}
