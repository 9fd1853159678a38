#pragma once
// The game's own script commands, registered with the application's script
// manager beside the engine's when the application is made: 120 rows in the
// order of registration, each a name and, once its command is complete, its
// class (KVScriptCommandRow.h). The table is checked where it is built: 120
// rows, no name twice, none an engine command's.

#include <array>
#include <span>
#include <string_view>

#include "game/scripts/KVScriptCommandRow.h"

class RV3ScriptManager;

// The rows of the game's commands, in the order of registration.
std::span<const KVScriptCommandRow> GameScriptCommandRows();
// The names the script manager registers for the engine before the game's.
std::span<const std::wstring_view> EngineScriptCommandNames();

// Registers every live row, in table order; a name registered before raises
// "Command named '...' has already been registered with the script manager!".
void RegisterScriptCommands(RV3ScriptManager& scripts);
