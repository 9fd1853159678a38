#include "game/world/KVObjectScheduler.h"

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "rv3/app/RV3App.h"

namespace KVScheduling {

double RealClock(RV3App* app) {
    const KVWorldContext* world = KVWorldContext::Of(app);
    return world ? world->Clock().GetRealClock() : 0.0;
}

float RealFrameMs(RV3App* app) {
    const KVWorldContext* world = KVWorldContext::Of(app);
    return world ? world->Clock().GetFrameTime().realMs : 0.0f;
}

}  // namespace KVScheduling
