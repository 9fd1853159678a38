/*
 * Only stores the new limit in the shared console state; no lines are dropped here.
 */
#include "rv3/script/RV3ScriptCommandSetScrollback.h"

#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandSetScrollback::Execute(float, float, RV3Script*) {
    RV3ConsoleState::Get().scrollbackSize = lines;
    return kDone;
}

bool RV3ScriptCommandSetScrollback::MayRunFromSavedGame() const { return true; }
