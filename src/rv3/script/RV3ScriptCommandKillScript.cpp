/*
 * Erases every script of the name except the calling one, which is still executing this command
 * and must outlive it.
 */
#include "rv3/script/RV3ScriptCommandKillScript.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandKillScript::Execute(float, float, RV3Script* script) {
    RV3ScriptManager& manager = *script->GetManager();
    RV3PtrList<RV3Script>& scripts = manager.GetScripts();
    for (auto position = manager.FindScript(scriptName, scripts.Begin()); position != scripts.End();) {
        if (position.Get() == script) {
            // Stepping past the calling script is what ends the loop: a search from the same place
            // would find it again forever.
            ++position;
        } else {
            // Erasing gives back the position to go on from; the old one must not be used again.
            position = manager.EraseScript(position);
        }
        position = manager.FindScript(scriptName, position);
    }
    return kDone;
}

bool RV3ScriptCommandKillScript::MayRunFromSavedGame() const { return true; }
