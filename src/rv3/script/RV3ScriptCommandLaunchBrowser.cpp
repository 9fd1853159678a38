/*
 * Passes the address to the platform layer, then sets the host's quit flag if asked; lines from a
 * saved game may not use it.
 */
#include "rv3/script/RV3ScriptCommandLaunchBrowser.h"

#include "platform/ShellOpen.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandLaunchBrowser::Execute(float, float, RV3Script* script) {
    plat::ShellOpen(target);
    if (quit) script->GetManager()->GetApp()->SetQuit(true);
    return kDone;
}

bool RV3ScriptCommandLaunchBrowser::MayRunFromSavedGame() const { return false; }
