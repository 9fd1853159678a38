#pragma once
// The "removewindow" command: asks the first window of the name to close
// (its parent removes it at its next Think). A missing window is only
// reported on the console; the script goes on either way.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandRemoveWindow : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(name);
    }

    std::string name;
};
