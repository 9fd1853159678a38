#pragma once
// How the window commands find their windows: from the root window of the
// script's application, depth first in child-list order, each window before
// its children, the root itself never; the first whose name matches exactly
// and whose type answers the class code wins.

#include <cstdint>
#include <string>

class RV3EntityGUIWindow;
class RV3Script;
class RV3ScriptHost;

// The application the script's manager belongs to; raises when the script runs outside one.
RV3ScriptHost& ScriptHostOf(const RV3Script& script);
// The root window of the script's application; raises when there is none yet.
RV3EntityGUIWindow& ScriptRootWindow(const RV3Script& script);
// The first window of the tree named name whose type answers classId, or null.
RV3EntityGUIWindow* FindScriptWindow(const RV3Script& script, const std::string& name, uint32_t classId);
// Raises RV3Exception "No window found named '<name>'".
[[noreturn]] void ThrowNoWindowNamed(const std::string& name);
