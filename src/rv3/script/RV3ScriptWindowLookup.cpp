/*
 * Goes from a script to its application, then the root window, then a named window below it. A
 * missing manager, application or root raises, but an unmatched name gives null, so the caller
 * decides whether that is an error and can raise it with ThrowNoWindowNamed.
 */
#include "rv3/script/RV3ScriptWindowLookup.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

RV3ScriptHost& ScriptHostOf(const RV3Script& script) {
    RV3ScriptManager* manager = script.GetManager();
    // A script without a manager gets the same error as a manager without an application.
    RV3ScriptHost* host = manager ? manager->GetApp() : nullptr;
    if (!host) RV3_THROW(RV3ScriptException, L"The script runs outside an application.", "RV3ScriptManager");
    return *host;
}

RV3EntityGUIWindow& ScriptRootWindow(const RV3Script& script) {
    RV3RootWindow* root = ScriptHostOf(script).GetRootWindow();
    if (!root) RV3_THROW(RV3ScriptException, L"The application has no window tree yet.", "RV3ScriptManager");
    return *root;
}

RV3EntityGUIWindow* FindScriptWindow(const RV3Script& script, const std::string& name, uint32_t classId) {
    return ScriptRootWindow(script).FindChild(name, classId, true);
}

void ThrowNoWindowNamed(const std::string& name) {
    RV3_THROW(RV3Exception, L"No window found named '" + ToWide(name) + L"'", "RV3ScriptManager");
}
