/*
 * Binds the script word addpressureplate to its command class in the given script manager.
 */
#include "game/commands/KVScriptCommands.h"

#include "game/commands/KVScriptCommandAddPressurePlate.h"
#include "rv3/script/RV3ScriptManager.h"

void RegisterScriptCommands(RV3ScriptManager& scripts) {
    scripts.RegisterCommand<KVScriptCommandAddPressurePlate>(L"addpressureplate");
}
