#include "game/commands/KVScriptCommands.h"

#include "rv3/script/RV3ScriptManager.h"

// The game's commands join here as each is built; none is yet.
void RegisterScriptCommands(RV3ScriptManager&) {}
