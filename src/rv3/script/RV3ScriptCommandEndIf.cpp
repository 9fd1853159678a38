/*
 * Finishes at once; its type is the mark that "if" and "else" look for when they skip.
 */
#include "rv3/script/RV3ScriptCommandEndIf.h"

#include "rv3/script/RV3Script.h"

int RV3ScriptCommandEndIf::Execute(float, float, RV3Script*) {
    return kDone;
}

bool RV3ScriptCommandEndIf::MayRunFromSavedGame() const { return true; }
