/*
 * Looks the window up by name and starts or stops its animation; a missing window raises before
 * anything changes, whereas "removewindow" only logs it.
 */
#include "rv3/script/RV3ScriptCommandWindowAnimationPlay.h"

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/script/RV3ScriptWindowLookup.h"

int RV3ScriptCommandWindowAnimationPlay::Execute(float, float, RV3Script* script) {
    RV3EntityGUIWindow* window = FindScriptWindow(*script, name, kRV3ClassWIND);
    if (!window) ThrowNoWindowNamed(name);
    window->SetAnimationPlaying(play, true);
    return kDone;
}

bool RV3ScriptCommandWindowAnimationPlay::MayRunFromSavedGame() const { return true; }
