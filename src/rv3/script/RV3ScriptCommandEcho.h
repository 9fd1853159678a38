#pragma once
// The "echo" command: writes its text as one log line.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandEcho : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(text);
    }

    std::wstring text;
};
