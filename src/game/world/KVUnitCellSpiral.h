#pragma once
// Walks the units of the 16 x 16 unit cells of world patches in a square
// spiral around a start cell, crossing into neighbouring patches: the units
// of each cell, head first and then around its ring, before the next cell.

#include <cstdint>

#include "game/world/KVSpiralLeg.h"

class KVEntityUnit;
class KVWorldPatch;

class KVUnitCellSpiral {
public:
    // Starts at the cell (cell mod n, cell div n) of the patch, which may be null.
    KVUnitCellSpiral(KVWorldPatch* patch, uint32_t cell, uint32_t n);

    // The next unit in spiral order; null once the square of side x side
    // cells has been covered, and at once unless n is 16. A step off the map
    // leaves the walk without a patch for good.
    KVEntityUnit* Next(uint32_t side);

private:
    // The head of the current cell's ring; null when it has none.
    KVEntityUnit* CurrentHead() const;
    // Takes the column and row that left the patch into the neighbour's cells.
    void CrossPatchBorder();

    uint32_t      m_n;
    int32_t       m_column;
    int32_t       m_row;
    KVWorldPatch* m_patch;               // not owned
    KVEntityUnit* m_lastUnit = nullptr;  // returned last from the current cell
    KVSpiralLeg   m_leg;
};
