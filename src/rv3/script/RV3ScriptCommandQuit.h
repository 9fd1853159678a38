#pragma once
// The "quit" command: asks the main loop to end; the rest of the update still runs.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandQuit : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
