/*
 * Calls the host's device reset from within the script's run and reports done once that call
 * returns.
 */
#include "rv3/script/RV3ScriptCommandResetDevice.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandResetDevice::Execute(float, float, RV3Script* script) {
    script->GetManager()->GetApp()->ResetDevice();
    return kDone;
}

bool RV3ScriptCommandResetDevice::MayRunFromSavedGame() const { return true; }
