#pragma once
// The "if" command: runs the commands up to the next "else" or "endif" when the script's
// answer word equals its value, else skips them (no nesting).

#include "rv3/gui/RV3MsgBox.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandIf : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(condition);
    }

    MsgBox condition;
};
