/*
 * Skips to the first "endif" in the script, matched by exact type, so a class derived from it
 * would not end the skip.
 */
#include "rv3/script/RV3ScriptCommandElse.h"

#include <typeinfo>

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptCommandEndIf.h"

int RV3ScriptCommandElse::Execute(float, float, RV3Script* script) {
    script->SkipCommandsUntil([](RV3ScriptCommand& front) { return typeid(front) == typeid(RV3ScriptCommandEndIf); });
    return kDone;
}

bool RV3ScriptCommandElse::MayRunFromSavedGame() const { return true; }
