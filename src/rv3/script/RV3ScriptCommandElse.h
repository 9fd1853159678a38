#pragma once
// The "else" command: reached only after a then-branch ran: skips the else-branch up to the next "endif".

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandElse : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
