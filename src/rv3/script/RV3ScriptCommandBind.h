#pragma once
// The "bind" command: stores a script text under a key stroke in the
// manager's key binds, replacing the text of an equal key. Bound texts are
// kept and saved, never run.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandBind : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    // Any failure of either argument becomes the command's usage text.
    void BindArguments(RV3ScriptArguments& args);

    std::wstring keys;
    std::wstring scriptText;
};
