#include "game/session/KVWorldPatchFactory.h"

#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"

KVWorldPatchFactory::KVWorldPatchFactory(KVGame& game) : m_game(game) {}

KVWorldPatchFactory::~KVWorldPatchFactory() = default;

RV3EntityTerrainPatchType& KVWorldPatchFactory::MakePatchType(uint32_t id) {
    auto type = std::make_unique<KVWorldPatchType>(m_game.GetApp(), nullptr);
    type->engine = m_game.GetTerrain();
    type->id = id;
    return m_game.GetRegionIndex().AddWorldPatchType(std::move(type));
}

// The reader has checked every ID of the record against the map's regions,
// so each one names a region the game made from the same map.
RV3EntityTerrainPatch& KVWorldPatchFactory::MakePatch(RV3EntityTerrainPatchType& type,
                                                      const KVMapFile::Patch& record) {
    m_pending = std::make_unique<KVWorldPatch>(static_cast<KVWorldPatchType*>(&type));
    KVWorldPatch& patch = *m_pending;
    patch.pathRegions.reserve(record.pathRegions.size());
    for (uint32_t id : record.pathRegions) patch.pathRegions.push_back(m_game.GetRegionIndex().GetRegionById(static_cast<int32_t>(id)));
    patch.groundCover = record.groundCover;
    patch.seasonShadeMask = record.seasonShadeMask;
    patch.mapRegion = m_game.GetRegionIndex().FindMapRegionById(static_cast<int32_t>(record.mapRegion));
    return patch;
}

void KVWorldPatchFactory::AddPatch(RV3EntityTerrainPatch& patch, const KVMapFile::Patch& record) {
    if (&patch != m_pending.get()) return;
    KVWorldPatch* added = m_pending.release();
    added->gridX = static_cast<uint16_t>(record.Column());
    added->gridZ = static_cast<uint16_t>(record.Row());
    LinkNeighbours(*added);
    m_game.GetTerrain()->AddPatch(record.Column(), record.Row(), added, false);
    m_game.GetRegionIndex().GetWorldPatches()[record.key] = added;
}

void KVWorldPatchFactory::DropPending() { m_pending.reset(); }

// Grid positions are 16-bit: a patch on the grid's first or last row or
// column has no neighbour beyond it (the key would wrap to the far side).
void KVWorldPatchFactory::LinkNeighbours(KVWorldPatch& patch) {
    const uint32_t x = patch.gridX, z = patch.gridZ;
    if (x > 0)
        if (KVWorldPatch* west = m_game.GetWorldPatch(x - 1, z)) {
            patch.west = west;
            west->east = &patch;
        }
    if (x < 0xFFFFu)
        if (KVWorldPatch* east = m_game.GetWorldPatch(x + 1, z)) {
            patch.east = east;
            east->west = &patch;
        }
    if (z > 0)
        if (KVWorldPatch* north = m_game.GetWorldPatch(x, z - 1)) {
            patch.north = north;
            north->south = &patch;
        }
    if (z < 0xFFFFu)
        if (KVWorldPatch* south = m_game.GetWorldPatch(x, z + 1)) {
            patch.south = south;
            south->north = &patch;
        }
}
