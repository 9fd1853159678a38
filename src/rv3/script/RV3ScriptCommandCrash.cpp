/*
 * Logs a notice without a line end and then throws, so Execute never returns a status;
 * CatchesExceptions answers false to let the exception out of the script.
 */
#include "rv3/script/RV3ScriptCommandCrash.h"

#include <ostream>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/script/RV3Script.h"

int RV3ScriptCommandCrash::Execute(float, float, RV3Script* script) {
    script->Log() << "Throwing an exception. ";
    RV3_THROW(RV3Exception, L"Forced crash via console.", "RV3ScriptManager");
}

bool RV3ScriptCommandCrash::MayRunFromSavedGame() const { return false; }
