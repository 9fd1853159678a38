#pragma once
// The "setscrollback" command: sets how many output lines the console keeps.

#include <cstdint>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandSetScrollback : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(lines);
    }

    uint32_t lines = 0;
};
