/*
 * Keeps just the name between updates, never a window pointer. A name that matches nothing on the
 * first run finishes at once.
 */
#include "rv3/script/RV3ScriptCommandBlockOnWindow.h"

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/script/RV3ScriptWindowLookup.h"

int RV3ScriptCommandBlockOnWindow::Execute(float, float, RV3Script* script) {
    return FindScriptWindow(*script, name, kRV3ClassWIND) ? kBlocked : kDone;
}

bool RV3ScriptCommandBlockOnWindow::MayRunFromSavedGame() const { return true; }
