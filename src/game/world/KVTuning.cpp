#include "game/world/KVTuning.h"

#include "game/world/KVWorldContext.h"

const KVTuning& KVTuning::Of(const KVWorldContext* world) {
    static const KVTuning kStartUp;
    return world ? world->GetTuning() : kStartUp;
}
