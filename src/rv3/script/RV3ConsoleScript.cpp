/*
 * Drops leftover commands unless the run blocked, and reports blocked even when finished.
 */
#include "rv3/script/RV3ConsoleScript.h"

int RV3ConsoleScript::Run(float frameTime, float gameTime) {
    if (RV3Script::Run(frameTime, gameTime) != RV3ScriptCommand::kBlocked) ClearCommands();
    return RV3ScriptCommand::kBlocked;
}
