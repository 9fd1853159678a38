/*
 * Looks the window up and asks it to close, or logs that there is none. The message goes straight
 * into the console script's log, so it carries neither the calling script's prefix nor the
 * manager's.
 */
#include "rv3/script/RV3ScriptCommandRemoveWindow.h"

#include <ostream>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptWindowLookup.h"

int RV3ScriptCommandRemoveWindow::Execute(float, float, RV3Script* script) {
    if (RV3EntityGUIWindow* window = FindScriptWindow(*script, name, kRV3ClassWIND)) {
        window->Close();
        return kDone;
    }
    script->GetManager()->GetConsoleScript().Log() << L"No window found named '" << ToWide(name) << L"'." << std::endl;
    return kDone;
}

bool RV3ScriptCommandRemoveWindow::MayRunFromSavedGame() const { return true; }
