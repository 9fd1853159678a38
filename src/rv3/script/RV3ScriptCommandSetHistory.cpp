/*
 * Only stores the new limit in the shared console state; no entries are trimmed here.
 */
#include "rv3/script/RV3ScriptCommandSetHistory.h"

#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandSetHistory::Execute(float, float, RV3Script*) {
    RV3ConsoleState::Get().historySize = entries;
    return kDone;
}

bool RV3ScriptCommandSetHistory::MayRunFromSavedGame() const { return true; }
