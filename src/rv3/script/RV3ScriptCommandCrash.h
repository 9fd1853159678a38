#pragma once
// The "crash" command: ends the program through its crash handling: the exception it raises
// passes every script guard.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandCrash : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool CatchesExceptions() const override { return false; }
    bool MayRunFromSavedGame() const override;
};
