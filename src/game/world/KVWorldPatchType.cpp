/*
 * Leaves construction to the base terrain patch type and supplies world patches as its instances.
 */
#include "game/world/KVWorldPatchType.h"

#include "game/world/KVWorldPatch.h"

KVWorldPatchType::KVWorldPatchType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityTerrainPatchType(app, definition) {}

KVWorldPatchType::~KVWorldPatchType() = default;

// The caller owns the new patch.
std::unique_ptr<RV3EntityBase> KVWorldPatchType::CreateInstance() { return std::make_unique<KVWorldPatch>(this); }
