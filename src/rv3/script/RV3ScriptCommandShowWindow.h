#pragma once
// The "showwindow" command: shows or hides the first window of the name;
// raises when there is none.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandShowWindow : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(name);
        args.Optional(visible, true);
    }

    std::string name;
    bool        visible = true;
};
