#pragma once
// The "load" command: starts a script file behind the running scripts, optionally under a
// name of its own.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandLoad : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(file);
        args.Optional(scriptName, L"");
    }

    std::wstring file;
    std::wstring scriptName;  // empty: the file's path names the script
};
