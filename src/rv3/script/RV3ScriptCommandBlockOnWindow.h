#pragma once
// The "blockonwindow" command: holds its script while a window of the name
// exists, a closed one not yet removed included. Looked up afresh each update.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandBlockOnWindow : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(name);
    }

    std::string name;
};
