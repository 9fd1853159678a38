#pragma once
// The "reloadshaders" command: makes every loaded shader build itself again at its next use.

#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandReloadShaders : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
};
