#pragma once
// The "fileexists" command: sets the script's answer word to Yes (4) when a file or folder is at the
// path on the disk, else No (8). Archives are not asked.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandFileExists : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(path);
    }

    std::wstring path;
};
