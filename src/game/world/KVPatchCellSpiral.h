#pragma once
// Walks the cells of an n x n division of the world patches in a square
// spiral around the cell under a map point. The walk follows the patch grid
// by position, so after a stretch off the map it finds the patches again.

#include <cstdint>

#include "game/world/KVSpiralLeg.h"

class KVWorldGround;
class KVWorldPatch;
struct KVPatchCellRef;

class KVPatchCellSpiral {
public:
    // Starts at the cell under the map point (x, z) in the game's patches.
    KVPatchCellSpiral(const KVWorldGround& ground, float x, float z, uint32_t n);

    // Writes the current cell to out and steps on; false, writing nothing,
    // once a leg has gone past maxLeg steps, and false for a cell off the
    // map. A full walk writes the spiral of side maxLeg + 2 less its last cell.
    bool Next(uint32_t maxLeg, KVPatchCellRef* out);

private:
    // Takes the column and row that left the patch to the neighbour's cells
    // and finds the patch at the new grid position.
    void CrossPatchBorder();

    const KVWorldGround* m_ground;  // not owned
    uint32_t      m_n;
    int32_t       m_gridX = 0;
    int32_t       m_gridZ = 0;
    int32_t       m_column = 0;
    int32_t       m_row = 0;
    KVWorldPatch* m_patch = nullptr;  // null off the map
    KVSpiralLeg   m_leg;
};
