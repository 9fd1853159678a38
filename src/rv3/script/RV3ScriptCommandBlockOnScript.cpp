/*
 * Searches the manager's list from its beginning on each run and keeps no pointer between runs, so
 * a script erased meanwhile is simply no longer found.
 */
#include "rv3/script/RV3ScriptCommandBlockOnScript.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandBlockOnScript::Execute(float, float, RV3Script* script) {
    RV3ScriptManager& manager = *script->GetManager();
    return manager.FindScript(scriptName, manager.GetScripts().Begin()) != manager.GetScripts().End() ? kBlocked : kDone;
}

bool RV3ScriptCommandBlockOnScript::MayRunFromSavedGame() const { return true; }
