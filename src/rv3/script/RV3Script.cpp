#include "rv3/script/RV3Script.h"

#include <utility>

RV3Script::RV3Script(RV3ScriptManager* manager, std::wstring name) : m_name(std::move(name)), m_manager(manager) {}

RV3Script::~RV3Script() {
    for (RV3ScriptCommand& command : m_commands) {
        if (!command.runOnDestroy) continue;
        // A destructor must not raise: a failing last run is dropped.
        try {
            command.Execute(0.0f, 0.0f, this);
        } catch (...) {
        }
    }
}

void RV3Script::AppendCommand(std::unique_ptr<RV3ScriptCommand> command) { m_commands.PushBack(command.release()); }

void RV3Script::ClearCommands() { m_commands.Clear(); }
