#pragma once
// A running script: a name and its pending commands, run front to back. So
// far it holds what the application frame needs at exit (giving up its
// commands); running, logging and conditions come with the script engine.

#include <memory>
#include <string>

#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/core/RV3PtrList.h"

class RV3ScriptManager;

class RV3Script {
public:
    // A script of the manager (not owned) with no commands.
    RV3Script(RV3ScriptManager* manager, std::wstring name);
    // Gives every pending command flagged runOnDestroy one last run, then deletes them all.
    virtual ~RV3Script();
    RV3Script(const RV3Script&) = delete;
    RV3Script& operator=(const RV3Script&) = delete;

    // Appends a command, which the script owns from now on.
    void AppendCommand(std::unique_ptr<RV3ScriptCommand> command);
    // Deletes every pending command, without running any.
    void ClearCommands();

    const std::wstring& GetName() const { return m_name; }
    RV3ScriptManager* GetManager() const { return m_manager; }
    RV3PtrList<RV3ScriptCommand>& GetCommands() { return m_commands; }

private:
    std::wstring                 m_name;
    RV3PtrList<RV3ScriptCommand> m_commands;  // owning, front first
    RV3ScriptManager*            m_manager;   // not owned
};
