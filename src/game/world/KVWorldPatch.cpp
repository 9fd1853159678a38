#include "game/world/KVWorldPatch.h"

#include "game/world/KVWorldPatchType.h"

KVWorldPatch::KVWorldPatch(KVWorldPatchType* type) : RV3EntityTerrainPatch(type) {
    fogCells.fill(kFogUnexplored | kFogHidden);
}

KVWorldPatch::~KVWorldPatch() = default;
