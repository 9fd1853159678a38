#pragma once
// The "settext" command: fills the first page layout of the name with the
// markup of a string-table entry (scrolled back to the top) and, when the
// page is a direct child of a scene, lets the scene place it again for its
// new size. Raises, leaving the page alone, when the page or the string is
// missing or the entry is not well-formed markup.

#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptCommandSetText : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(pageName);
        args.Required(stringName);
    }

    std::string pageName;
    std::string stringName;
};
