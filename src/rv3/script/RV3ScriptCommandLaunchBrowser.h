#pragma once
// The "launchbrowser" command: opens a web address in the user's browser, optionally ending the program.
// Only http and https addresses are opened; whether one opened is not looked at.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandLaunchBrowser : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(target);
        args.Switch(L"-quit", quit);
    }

    std::string target;  // UTF-8
    bool quit = false;
};
