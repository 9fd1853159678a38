/*
 * Finds the cell beside a given one by stepping the column first and the row second, wrapping the
 * index when a step leaves the patch. The patch is chosen afterwards from which of the two steps
 * crossed a border.
 */
#include "game/world/KVPatchCellRef.h"

#include "game/world/KVWorldPatch.h"

namespace {

// Column and row steps of each direction.
constexpr int kNeighbourColumnStep[] = {-1, 0, 1, 1, 1, 0, -1, -1, 0};
constexpr int kNeighbourRowStep[] = {-1, -1, -1, 0, 1, 1, 1, 0, 0};

}  // namespace

bool KVPatchCellRef::GetNeighbour(int direction, KVPatchCellRef* out) const {
    if (direction < 0 || direction > kSelf || !out || !patch || n == 0) return false;
    const uint32_t column = index % n;
    const uint32_t row = index / n;
    uint32_t cell = index;
    KVWorldPatch* across = nullptr;  // the patch beside this one when the column step leaves it
    bool leftColumn = false;
    switch (kNeighbourColumnStep[direction]) {
        case -1:
            leftColumn = column == 0;
            // Wrapping keeps the row: with n = 16, cell 32 (row 2, column 0) steps west to cell
            // 47, the last column of row 2.
            cell = leftColumn ? cell + n - 1 : cell - 1;
            across = patch->west;
            break;
        case 1:
            leftColumn = column == n - 1;
            cell = leftColumn ? cell - (n - 1) : cell + 1;
            across = patch->east;
            break;
        default:
            break;
    }
    KVWorldPatch* above = nullptr;  // the patch beside this one when the row step leaves it
    bool leftRow = false;
    switch (kNeighbourRowStep[direction]) {
        case -1:
            leftRow = row == 0;
            // This starts from the cell the column step gave, whose row is unchanged: with n = 16,
            // cell 5 steps north to 245, row 15 and column 5.
            cell = leftRow ? cell + n * (n - 1) : cell - n;
            above = patch->north;
            break;
        case 1:
            leftRow = row == n - 1;
            cell = leftRow ? cell % n : cell + n;
            above = patch->south;
            break;
        default:
            break;
    }
    KVWorldPatch* target = patch;
    if (leftColumn && leftRow) {
        const bool northward = kNeighbourRowStep[direction] < 0;
        const bool westward = kNeighbourColumnStep[direction] < 0;
        // Both routes lead to the same corner patch, so a gap in the map on one side does not hide
        // it.
        if (across) target = northward ? across->north : across->south;
        else target = above ? (westward ? above->west : above->east) : nullptr;
    } else if (leftColumn) {
        target = across;
    } else if (leftRow) {
        target = above;
    }
    out->patch = target;
    out->index = cell;
    return target && cell < n * n;
}
