#pragma once
// The game's own script commands, registered with the application's script
// manager beside the engine's when the application is made.

class RV3ScriptManager;

// Registers every game command built so far.
void RegisterScriptCommands(RV3ScriptManager& scripts);
