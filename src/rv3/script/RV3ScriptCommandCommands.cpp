/*
 * Logs the keys of the manager's command table in the order the table yields them; nothing is
 * sorted here, and each line is flushed.
 */
#include "rv3/script/RV3ScriptCommandCommands.h"

#include <ostream>

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandCommands::Execute(float, float, RV3Script* script) {
    for (const auto& entry : script->GetManager()->GetCommands()) script->Log() << entry.first << std::endl;
    return kDone;
}

bool RV3ScriptCommandCommands::MayRunFromSavedGame() const { return true; }
