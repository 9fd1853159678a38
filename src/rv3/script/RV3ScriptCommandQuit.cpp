/*
 * Sets the host's quit flag and reports done; nothing is torn down here.
 */
#include "rv3/script/RV3ScriptCommandQuit.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandQuit::Execute(float, float, RV3Script* script) {
    script->GetManager()->GetApp()->SetQuit(true);
    return kDone;
}

bool RV3ScriptCommandQuit::MayRunFromSavedGame() const { return true; }
