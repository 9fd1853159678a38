#pragma once
// The game's terrain patch: a patch of the terrain engine's grid that also
// knows its place in the game's patch grid, the path regions that lie in it,
// its 8 x 8 fog-of-war cells and whether it waits in the game's queue of
// patches whose fog is to be redrawn. The terrain engine owns the patches;
// the game finds them by grid position.

#include <array>
#include <cstdint>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"

class KVPathRegion;
class KVWorldPatchType;

class KVWorldPatch : public RV3EntityTerrainPatch {
public:
    // Fog-cell bits; both are set at construction.
    static constexpr uint8_t kFogUnexplored = 0x10;  // also sends the camera to its default view
    static constexpr uint8_t kFogHidden     = 0x20;
    static constexpr uint32_t kFogCellsPerSide = 8;

    // Grid position 0, no neighbours, no regions, every fog cell 0x30, not queued.
    explicit KVWorldPatch(KVWorldPatchType* type);
    ~KVWorldPatch() override;

    uint16_t                     gridX = 0;  // column in the patch grid
    uint16_t                     gridZ = 0;  // row in the patch grid
    KVWorldPatch*                west = nullptr;   // not owned; null at the map's edge
    KVWorldPatch*                east = nullptr;
    KVWorldPatch*                north = nullptr;
    KVWorldPatch*                south = nullptr;
    std::vector<KVPathRegion*>   pathRegions;  // not owned; in map-file order
    // One byte per fog cell, index row * 8 + column.
    std::array<uint8_t, kFogCellsPerSide * kFogCellsPerSide> fogCells;
    bool                         queued = false;  // waits in the game's fog redraw queue
};
