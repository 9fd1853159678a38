/*
 * Picks the tuning record to read: the one held by the rules, or a shared start-up record without
 * them.
 */
#include "game/world/KVTuning.h"

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"

const KVTuning& KVTuning::Of(const KVWorldRules* rules) {
    static const KVTuning kStartUp;
    return rules ? rules->GetTuning() : kStartUp;
}

const KVTuning& KVTuning::Of(const KVWorldContext* world) { return Of(world ? &world->Rules() : nullptr); }
