#include "game/world/KVObjectScheduler.h"

#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"

namespace {

KVGameTime* TimeOf(RV3App* app) {
    if (!app || !app->GetGame()) return nullptr;
    return &static_cast<KVGame*>(app->GetGame())->GetGameTime();
}

}  // namespace

namespace KVScheduling {

double RealClock(RV3App* app) {
    const KVGameTime* time = TimeOf(app);
    return time ? time->GetRealClock() : 0.0;
}

float RealFrameMs(RV3App* app) {
    const KVGameTime* time = TimeOf(app);
    return time ? time->GetRealFrameTime() : 0.0f;
}

}  // namespace KVScheduling
