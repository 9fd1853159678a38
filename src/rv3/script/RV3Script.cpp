#include "rv3/script/RV3Script.h"

#include <exception>
#include <optional>
#include <utility>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// The engine's text for a failure that carries no text of its own.
constexpr uint32_t kUnknownFailureEntry = 52;

std::wstring UnknownFailureText() {
    try {
        return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kUnknownFailureEntry));
    } catch (const std::exception&) {
        return L"An unknown error occurred.";
    }
}

// Writes the text of the exception being handled as one log line.
void LogCurrentException(std::wostream& log) {
    try {
        throw;
    } catch (const RV3Exception& error) {
        log << error.WideMessage() << std::endl;
    } catch (const std::exception& error) {
        std::wstring text;
        try {
            text = ToWide(error.what());
        } catch (const std::exception&) {
            text = UnknownFailureText();
        }
        log << text << std::endl;
    } catch (...) {
        log << UnknownFailureText() << std::endl;
    }
}

}  // namespace

RV3Script::RV3Script(RV3ScriptManager* manager, std::wstring name) : m_manager(manager), m_name(std::move(name)) {}

RV3Script::~RV3Script() { RunLastCommands(); }

int RV3Script::Run(float frameTime, float gameTime) {
    while (!m_commands.Empty()) {
        // The update has run its most: the front command waits for the next.
        if (m_manager && !m_manager->TakeStep()) return RV3ScriptCommand::kBlocked;
        RV3ScriptCommand& command = m_commands.Front();
        int answer;
        if (command.CatchesExceptions()) {
            const std::optional<int> guarded = ExecuteGuarded(command, frameTime, gameTime);
            if (!guarded) return RV3ScriptCommand::kFailed;
            answer = *guarded;
        } else {
            answer = command.Execute(frameTime, gameTime, this);
        }
        if (answer == RV3ScriptCommand::kBlocked) return RV3ScriptCommand::kBlocked;
        // The flow commands may have removed the command that ran: whatever is
        // at the front now (where their skipping stopped) goes without running.
        RemoveFront();
    }
    return RV3ScriptCommand::kDone;
}

std::optional<int> RV3Script::ExecuteGuarded(RV3ScriptCommand& command, float frameTime, float gameTime) {
    try {
        return command.Execute(frameTime, gameTime, this);
    } catch (...) {
        LogCurrentException(Log());
        return std::nullopt;
    }
}

void RV3Script::AppendCommand(std::unique_ptr<RV3ScriptCommand> command) { m_commands.PushBack(command.release()); }

void RV3Script::ClearCommands() { m_commands.Clear(); }

void RV3Script::RunLastCommands() {
    while (!m_commands.Empty()) {
        RV3ScriptCommand& command = m_commands.Front();
        if (command.runOnDestroy) {
            // Called from the destructor too, which must not raise: a failing
            // last run is reported like a failing run.
            try {
                command.Execute(0.0f, 0.0f, this);
            } catch (...) {
                try {
                    LogCurrentException(Log());
                } catch (...) {
                }
            }
        }
        RemoveFront();
    }
}

void RV3Script::RemoveFront() {
    if (!m_commands.Empty()) m_commands.PopFront();
}

std::wostream& RV3Script::Log() {
    if (m_log) return *m_log;
    static std::wostream nowhere(nullptr);
    return nowhere;
}
