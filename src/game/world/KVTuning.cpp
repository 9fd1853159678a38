#include "game/world/KVTuning.h"

#include "game/world/KVWorldRules.h"

const KVTuning& KVTuning::Of(const KVWorldRules* rules) {
    static const KVTuning kStartUp;
    return rules ? rules->GetTuning() : kStartUp;
}
