/*
 * Builds a region record, refusing a null region so that the destructor can take off a still valid
 * callback without checking.
 */
#include "game/ai/KVAIRegion.h"

#include "rv3/core/RV3Exception.h"

KVAIRegion::KVAIRegion(KVPathRegion* region, float distance, uint32_t entryEdge, KVAIRegion* parent)
    : region(region), distance(distance), entryEdge(entryEdge), parent(parent) {
    if (!region) RV3_THROW(RV3Exception, "AI region cannot be NULL.", "KVAIRegion");
}

KVAIRegion::~KVAIRegion() {
    if (callback.IsValid()) region->RemoveBrigadeCallback(callback);
}
