#include "rv3/script/RV3ScriptCommandDelay.h"

#include "rv3/script/RV3Script.h"

int RV3ScriptCommandDelay::Execute(float, float gameTime, RV3Script*) {
    // The first run already counts its step: 100 with steps of 40 leaves 60, 20 and -20, so the
    // third run finishes. A time of zero or less never blocks when the step is not negative.
    time -= gameTime;
    return time > 0.0f ? kBlocked : kDone;
}

bool RV3ScriptCommandDelay::MayRunFromSavedGame() const { return true; }
