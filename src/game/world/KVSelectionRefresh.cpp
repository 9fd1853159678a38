/*
 * Both functions go from the object through its world to the selection's mask; bits are ORed in,
 * so those already set stay set.
 */
#include "game/world/KVSelectionRefresh.h"

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldObject.h"

void RefreshSelection(const KVWorldObject& object, uint32_t bits) {
    if (KVWorldContext* world = object.GetWorld()) world->Selection().GetSelectionRefresh().AddBits(bits);
}

uint32_t SelectionRefreshMask(const KVWorldObject& object) {
    const KVWorldContext* world = object.GetWorld();
    return world ? world->Selection().GetSelectionRefresh().GetMask() : 0;
}
