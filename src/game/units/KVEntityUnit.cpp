#include "game/units/KVEntityUnit.h"

#include "game/world/KVWorldPatch.h"

KVEntityUnit::~KVEntityUnit() {
    if (cellPatch) cellPatch->RemoveUnitFromCell(cellIndex, this);
}
