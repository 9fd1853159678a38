/*
 * Compares the whole answer word, not single bits: with 4 in the word a condition of 4 runs the
 * branch, while 12 skips it.
 */
#include "rv3/script/RV3ScriptCommandIf.h"

#include <typeinfo>

#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptCommandElse.h"
#include "rv3/script/RV3ScriptCommandEndIf.h"

int RV3ScriptCommandIf::Execute(float, float, RV3Script* script) {
    if (script->GetCondition() == condition.flags) return kDone;
    // The first "else" or "endif" ends the skip, even when it belongs to an inner "if".
    script->SkipCommandsUntil([](RV3ScriptCommand& front) {
        return typeid(front) == typeid(RV3ScriptCommandElse) || typeid(front) == typeid(RV3ScriptCommandEndIf);
    });
    return kDone;
}

bool RV3ScriptCommandIf::MayRunFromSavedGame() const { return true; }
