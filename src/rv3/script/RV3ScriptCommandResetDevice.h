#pragma once
// The "resetdevice" command: resets the display device.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandResetDevice : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
