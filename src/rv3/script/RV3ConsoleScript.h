#pragma once
// The console's script: the commands typed into the developer console, run
// after every other script in each update. It never finishes; a failing line
// takes the lines typed after it with it.

#include "rv3/script/RV3Script.h"

class RV3ConsoleScript : public RV3Script {
public:
    using RV3Script::RV3Script;

    // Runs as a script does, then drops whatever is left after a failure; always 2.
    int Run(float frameTime, float gameTime) override;
};
