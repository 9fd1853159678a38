#pragma once
// The "delay" command: waits until its time of game time has passed, counting the time down in
// place, so that a script saved while it waits keeps the time still to wait.

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandDelay : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(time);
    }

    float time = 0.0f;  // milliseconds of game time still to wait
};
