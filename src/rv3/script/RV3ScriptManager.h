#pragma once
// The script engine's registry and runner: the running scripts, the command
// registry and the key binds. The application holds one from its
// construction to its destruction. So far it holds the running scripts,
// which the application gives up at exit; registering, parsing and running
// commands come with the script engine.

#include <string>

#include "rv3/script/RV3Script.h"
#include "rv3/core/RV3PtrList.h"

class RV3App;

class RV3ScriptManager {
public:
    // A manager of the application (not owned) with no scripts.
    explicit RV3ScriptManager(RV3App* app);
    // Deletes every script still running.
    ~RV3ScriptManager();
    RV3ScriptManager(const RV3ScriptManager&) = delete;
    RV3ScriptManager& operator=(const RV3ScriptManager&) = delete;

    // Appends a new running script of that name. Reading its commands from
    // the text comes with the script engine: until then the script holds none.
    RV3Script* CreateScript(const std::wstring& text, const std::wstring& name);

    // The running scripts in run order; erasing one deletes it.
    RV3PtrList<RV3Script>& GetScripts() { return m_scripts; }
    RV3App* GetApp() const { return m_app; }

private:
    RV3App*               m_app;      // not owned
    RV3PtrList<RV3Script> m_scripts;  // owning, run order
};
