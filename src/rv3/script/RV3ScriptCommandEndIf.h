#pragma once
// The "endif" command: ends a branch of "if"; does nothing itself.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandEndIf : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
