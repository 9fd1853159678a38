#pragma once
// A running script: a name and its pending commands, run front to back a
// little at a time, once per update, until none is left. Every line the
// script and its commands write goes to its log, which carries it on towards
// the console. The answer word holds the last answer a command recorded
// (a message-box button) for "if" to test.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "rv3/core/RV3PtrList.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ScriptManager;

class RV3Script {
public:
    // A script of the manager (not owned) with no commands and no log.
    explicit RV3Script(RV3ScriptManager* manager = nullptr, std::wstring name = {});
    // Gives every pending command flagged runOnDestroy one last run, then deletes them all.
    virtual ~RV3Script();
    RV3Script(const RV3Script&) = delete;
    RV3Script& operator=(const RV3Script&) = delete;

    // Runs commands until one blocks (2), one raises (1, written to the log)
    // or none is left (0); also 2 when its manager's update has run its most
    // commands. A command that does not catch its exceptions lets them leave.
    virtual int Run(float frameTime, float gameTime);

    // Appends a command, which the script owns from now on.
    void AppendCommand(std::unique_ptr<RV3ScriptCommand> command);
    // Deletes every pending command, without running any.
    void ClearCommands();
    // Removes front commands, without a last run, until stop(front command)
    // holds or none is left.
    template <class Stop>
    void SkipCommandsUntil(Stop stop) {
        while (!m_commands.Empty() && !stop(m_commands.Front())) m_commands.PopFront();
    }
    // Gives each pending flagged command its last run (times 0) and deletes
    // every pending command; a failing last run is written to the log.
    void RunLastCommands();

    // The log; a script without one writes nowhere.
    std::wostream& Log();
    // The place holding the log, which other logs may name as their target.
    const std::unique_ptr<std::wostream>& LogPlace() const { return m_log; }
    void SetLog(std::unique_ptr<std::wostream> log) { m_log = std::move(log); }

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    RV3ScriptManager* GetManager() const { return m_manager; }
    void SetManager(RV3ScriptManager* manager) { m_manager = manager; }
    uint16_t GetCondition() const { return m_condition; }
    void SetCondition(uint16_t condition) { m_condition = condition; }
    RV3PtrList<RV3ScriptCommand>& GetCommands() { return m_commands; }

private:
    // Runs the front command: its answer, or none when it raised (written to the log).
    std::optional<int> ExecuteGuarded(RV3ScriptCommand& command, float frameTime, float gameTime);
    // Removes the front entry, if any, and deletes its command.
    void RemoveFront();

    std::unique_ptr<std::wostream> m_log;
    RV3ScriptManager*              m_manager;        // not owned
    uint16_t                       m_condition = 0;  // the answer word
    std::wstring                   m_name;
    RV3PtrList<RV3ScriptCommand>   m_commands;       // owning, front first
};
