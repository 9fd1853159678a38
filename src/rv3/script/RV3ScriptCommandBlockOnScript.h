#pragma once
// The "blockonscript" command: waits while a running script of the name exists (the calling one included).

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandBlockOnScript : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(scriptName);
    }

    std::wstring scriptName;
};
