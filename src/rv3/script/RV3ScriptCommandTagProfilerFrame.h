#pragma once
// The "tagprofilerframe" command: tags the frame the profiler is recording.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandTagProfilerFrame : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(tag);
    }

    std::string tag;  // UTF-8
};
