#pragma once
// The "commands" command: writes the name of every registered command, in name order, one per line.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandCommands : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
