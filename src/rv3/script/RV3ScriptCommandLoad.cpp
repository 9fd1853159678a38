/*
 * Starts the file through the manager and renames the script afterwards if asked, so its log lines
 * still begin with the path.
 */
#include "rv3/script/RV3ScriptCommandLoad.h"

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandLoad::Execute(float, float, RV3Script* script) {
    RV3Script* loaded = script->GetManager()->LoadNamedScriptFile(file);
    if (!scriptName.empty()) loaded->SetName(scriptName);
    return kDone;
}

// The answer depends on file, so the arguments must be read before this is asked.
bool RV3ScriptCommandLoad::MayRunFromSavedGame() const { return IsContainedRelativePath(file); }
