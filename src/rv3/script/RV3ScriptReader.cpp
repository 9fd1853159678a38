#include "rv3/script/RV3ScriptReader.h"

#include <exception>
#include <memory>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3UTF8GetLine.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ParamList.h"

namespace {

constexpr uint32_t kErrorOnLineEntry = 47;

bool IsScriptBlank(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

// The text of the exception being handled, wide.
std::wstring CurrentExceptionText(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const RV3Exception*>(&error)) return engine->WideMessage();
    try {
        return ToWide(error.what());
    } catch (const std::exception&) {
        return std::wstring();
    }
}

std::wstring ErrorOnLineMessage(int32_t line, const std::wstring& scriptName, const std::exception& error) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kErrorOnLineEntry));
    ReplaceAll(message, L"%LINE%", std::to_wstring(line));
    ReplaceAll(message, L"%NAME%", scriptName);
    ReplaceAll(message, L"%EXCEPTION%", CurrentExceptionText(error));
    return message;
}

RV3ScriptException LineTooLong(std::size_t bound) {
    return RV3ScriptException(FormatWString(L"A script line may hold at most %d characters.", static_cast<int>(bound)),
                              "RV3ScriptManager", __LINE__);
}

[[noreturn]] void ThrowUnfinishedContinuation(const std::wstring& pending) {
    RV3_THROW(RV3ScriptException,
              L"This command ends with a backslash, indicating that it should continue to the next line, but no more "
              L"lines were written!\nWith command: " + pending,
              "RV3ScriptManager");
}

// Makes the command of one command text and appends it; false (the error
// written to the script's log) when it could not be made.
bool AppendOrLog(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text, int32_t line,
                 RV3CommandOrigin origin) {
    try {
        if (auto command = manager.CreateCommand(text, origin)) script.AppendCommand(std::move(command));
        return true;
    } catch (const std::exception& error) {
        script.Log() << ErrorOnLineMessage(line, script.GetName(), error) << std::endl;
        return false;
    }
}

// Calls take(line, number) for each line of text split at line feeds; a line
// feed that ends the text starts no further line. Stops when take answers false.
template <class Take>
bool ForEachTextLine(const std::wstring& text, Take&& take) {
    int32_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        if (!take(text.substr(start, end - start), ++number)) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void ThrowScriptLineTooLong(std::size_t bound) { throw LineTooLong(bound); }

std::wstring TrimScriptLine(const std::wstring& line) {
    std::size_t first = 0;
    std::size_t last = line.size();
    while (first < last && IsScriptBlank(line[first])) ++first;
    while (last > first && IsScriptBlank(line[last - 1])) --last;
    return line.substr(first, last - first);
}

// The joined line is scanned once: commands are cut from it by position, and
// a continued line goes on scanning where the part before it ended, so many
// commands on one line, or many continued lines, cost their length once.
void ReadScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text) {
    std::wstring pending;
    std::size_t begin = 0;   // where the next command starts in pending
    std::size_t scan = 0;    // where the search for quotes and separators goes on
    std::size_t quotes = 0;  // quotes met since the joined line began
    const bool finished = ForEachTextLine(text, [&](const std::wstring& physical, int32_t number) {
        pending += TrimScriptLine(physical);
        for (;;) {
            const std::size_t found = pending.find_first_of(L"\";", scan);
            if (found == std::wstring::npos) {
                // A separator stands before begin, so the backslashes counted end at it.
                if (HasUnfinishedEscape(pending)) {
                    pending.pop_back();
                    scan = pending.size();
                    return true;
                }
                const std::wstring command = pending.substr(begin);
                pending.clear();
                begin = scan = quotes = 0;
                return AppendOrLog(manager, script, command, number, RV3CommandOrigin::Program);
            }
            scan = found + 1;
            if (pending[found] == L'"' || quotes % 2 == 1) {
                if (pending[found] == L'"') ++quotes;
                continue;
            }
            const std::wstring command = pending.substr(begin, found - begin);
            begin = scan;
            if (!AppendOrLog(manager, script, command, number, RV3CommandOrigin::Program)) return false;
        }
    });
    if (finished && begin < pending.size()) ThrowUnfinishedContinuation(pending.substr(begin));
}

// A line is measured where it lies in the text, so a line too long is never copied.
void ReadSavedScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text) {
    int32_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        ++number;
        if (end - start > kMaxSavedScriptLineLength) {
            script.Log() << ErrorOnLineMessage(number, script.GetName(), LineTooLong(kMaxSavedScriptLineLength))
                         << std::endl;
            return;
        }
        if (!AppendOrLog(manager, script, text.substr(start, end - start), number, RV3CommandOrigin::SavedGame))
            return;
        start = end + 1;
    }
}

void ReadScriptFile(RV3ScriptManager& manager, RV3Script& script, std::istream& bytes, RV3CommandOrigin origin) {
    std::wstring line;
    std::wstring pending;
    int32_t number = 0;
    // The end-of-file state alone does not end the loop: a last line without
    // a line feed sets it and is still a line.
    while (!RV3UTF8GetLine(bytes, line, L'\n', kMaxScriptLineLength).fail()) {
        ++number;
        if (line.size() > kMaxScriptLineLength)
            RV3_THROW(RV3ScriptException, ErrorOnLineMessage(number, script.GetName(), LineTooLong(kMaxScriptLineLength)),
                      "RV3ScriptManager");
        const std::wstring trimmed = TrimScriptLine(line);
        if (pending.size() + trimmed.size() > kMaxScriptLineLength)
            RV3_THROW(RV3ScriptException, ErrorOnLineMessage(number, script.GetName(), LineTooLong(kMaxScriptLineLength)),
                      "RV3ScriptManager");
        if (HasUnfinishedEscape(trimmed)) {
            pending.append(trimmed, 0, trimmed.size() - 1);
            continue;
        }
        pending += trimmed;
        try {
            if (auto command = manager.CreateCommand(pending, origin)) script.AppendCommand(std::move(command));
        } catch (const std::exception& error) {
            RV3_THROW(RV3ScriptException, ErrorOnLineMessage(number, script.GetName(), error), "RV3ScriptManager");
        }
        pending.clear();
    }
    if (!pending.empty()) ThrowUnfinishedContinuation(pending);
}

std::wstring WriteScriptText(const RV3ScriptManager& manager, RV3Script& script) {
    std::wstring text;
    for (RV3ScriptCommand& command : script.GetCommands()) {
        const std::wstring* name = manager.FindCommandName(command);
        if (!name) RV3_THROW(RV3ScriptException, L"Attempted to serialize and unknown script command.", "RV3ScriptManager");
        std::wstring line = *name;
        RV3BoundSerializerABC* bound = manager.FindCommandFactory(command)->Bind(&command);
        bound->WriteParamNotify(line);
        if (command.runOnDestroy) text += L'!';
        text += line;
        text += L'\n';
    }
    return text;
}
