#pragma once
// A cell of an n x n division of a world patch (n = 16 for the unit cells,
// 8 for the fog cells), and the step to its neighbour across patch borders.

#include <cstdint>

class KVWorldPatch;

struct KVPatchCellRef {
    // Directions of GetNeighbour; north is the row above (z - 1), west the
    // column to the left (x - 1).
    enum Direction : int {
        kNorthWest = 0,
        kNorth     = 1,
        kNorthEast = 2,
        kEast      = 3,
        kSouthEast = 4,
        kSouth     = 5,
        kSouthWest = 6,
        kWest      = 7,
        kSelf      = 8,
    };

    // Writes the neighbouring cell's patch and index into out, leaving its n
    // as the caller set it; true when that patch exists and the index lies in
    // the division. A direction outside 0-8, no out or no patch answers false
    // and writes nothing. A corner patch is reached through the west or east
    // neighbour, or through the north or south one when that is missing.
    bool GetNeighbour(int direction, KVPatchCellRef* out) const;

    KVWorldPatch* patch = nullptr;  // null: no cell
    uint32_t      index = 0;        // row * n + column
    uint32_t      n = 0;            // cells per patch side
};
