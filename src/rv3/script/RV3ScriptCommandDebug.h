#pragma once
// The "debug" command: sets the application's debug mode and confirms it in the log.

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandDebug : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(on);
    }

    bool on = false;
};
