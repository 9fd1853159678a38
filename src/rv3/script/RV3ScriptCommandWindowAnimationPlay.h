#pragma once
// The "windowanimationplay" command: starts or stops the keyframe clock of
// the first window of the name and of every window below it; raises when
// there is none.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandWindowAnimationPlay : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(name);
        args.Optional(play, true);
    }

    std::string name;
    bool        play = true;
};
