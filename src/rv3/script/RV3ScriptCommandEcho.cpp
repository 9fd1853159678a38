/*
 * Writes the text as it was read, then a line end and a flush; an empty text gives an empty line.
 */
#include "rv3/script/RV3ScriptCommandEcho.h"

#include <ostream>

#include "rv3/script/RV3Script.h"

int RV3ScriptCommandEcho::Execute(float, float, RV3Script* script) {
    script->Log() << text << std::endl;
    return kDone;
}

bool RV3ScriptCommandEcho::MayRunFromSavedGame() const { return true; }
