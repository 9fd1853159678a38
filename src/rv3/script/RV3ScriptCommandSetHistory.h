#pragma once
// The "sethistory" command: sets how many typed lines the console's history keeps.

#include <cstdint>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandSetHistory : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(entries);
    }

    uint32_t entries = 0;
};
