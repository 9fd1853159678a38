#pragma once
// The "addwindow" command: creates a window of the first window type of
// that type name and adds it on top of the window of the parent name (the
// root window without one); with "-setfocus" the parent then takes the focus
// with no focused child. Raises, creating nothing, when the parent or the
// type is missing.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandAddWindow : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        // The switch may stand anywhere: it is taken out before the positional arguments.
        args.Switch(L"-setfocus", setFocus);
        args.Required(typeName);
        args.Optional(parentName, std::string());
    }

    std::string typeName;
    std::string parentName;
    bool        setFocus = false;
};
