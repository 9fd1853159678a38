/*
 * Turns script text into commands and runs the scripts made of them. Registration fills one map
 * from name to factory and another from class back to name; CreateCommand uses the first to build
 * a command from a line. The routes that start a script check for room, fill the new script while
 * a unique_ptr still owns it, and hand it to Start, which lists it. Think walks that list, erases
 * the scripts that did not answer blocked, and runs the console script last. Commands can change
 * the list during the walk, so positions are tested again after each run.
 */
#include "rv3/script/RV3ScriptManager.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <sstream>
#include <utility>

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3LogDeferred.h"
#include "rv3/script/RV3ScriptCommandAddWindow.h"
#include "rv3/script/RV3ScriptCommandBind.h"
#include "rv3/script/RV3ScriptCommandBlockOnWindow.h"
#include "rv3/script/RV3ScriptCommandBlockOnScript.h"
#include "rv3/script/RV3ScriptCommandCommands.h"
#include "rv3/script/RV3ScriptCommandCrash.h"
#include "rv3/script/RV3ScriptCommandDebug.h"
#include "rv3/script/RV3ScriptCommandDelay.h"
#include "rv3/script/RV3ScriptCommandDialog.h"
#include "rv3/script/RV3ScriptCommandEcho.h"
#include "rv3/script/RV3ScriptCommandElse.h"
#include "rv3/script/RV3ScriptCommandEndIf.h"
#include "rv3/script/RV3ScriptCommandFileExists.h"
#include "rv3/script/RV3ScriptCommandIf.h"
#include "rv3/script/RV3ScriptCommandKillScript.h"
#include "rv3/script/RV3ScriptCommandLaunchBrowser.h"
#include "rv3/script/RV3ScriptCommandLoad.h"
#include "rv3/script/RV3ScriptCommandProfiler.h"
#include "rv3/script/RV3ScriptCommandQuit.h"
#include "rv3/script/RV3ScriptCommandReloadShaders.h"
#include "rv3/script/RV3ScriptCommandRemoveWindow.h"
#include "rv3/script/RV3ScriptCommandResetDevice.h"
#include "rv3/script/RV3ScriptCommandSetHistory.h"
#include "rv3/script/RV3ScriptCommandSetScrollback.h"
#include "rv3/script/RV3ScriptCommandSetText.h"
#include "rv3/script/RV3ScriptCommandShowWindow.h"
#include "rv3/script/RV3ScriptCommandTagProfilerFrame.h"
#include "rv3/script/RV3ScriptCommandWindowAnimationPlay.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3ParamList.h"

namespace {

// Indices into the engine's language table. The callers replace %FILE% in the first text and
// %COMMAND% in the second.
constexpr uint32_t kCouldNotOpenEntry = 46;
constexpr uint32_t kUnknownCommandEntry = 49;

std::wstring EngineText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

bool IsNameEnd(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

// The console script gets its log first, because the manager's log writes into it. The deferred
// log is given the address of the place that holds the console's log, not the stream itself.
RV3ScriptManager::RV3ScriptManager(RV3ScriptHost* app) : m_app(app), m_consoleScript(this, L"Console script") {
    m_consoleScript.SetLog(std::make_unique<RV3LogConsole>(app));
    m_log = std::make_unique<RV3LogDeferred>(&m_consoleScript.LogPlace(), L"scriptman: ");
    RegisterEngineCommands();
}

RV3ScriptManager::~RV3ScriptManager() {
    // While every log of the chain still exists: the scripts' last runs write into it.
    m_scripts.Clear();
    // The console script is a member and not in m_scripts, so Clear does not reach it. It goes
    // last because the other scripts' output ends up in its log.
    m_consoleScript.RunLastCommands();
}

// CreateCommand matches these names exactly, case included. Using a name twice here would raise
// out of the constructor.
void RV3ScriptManager::RegisterEngineCommands() {
    RegisterCommand<RV3ScriptCommandEcho>(L"echo");
    RegisterCommand<RV3ScriptCommandCrash>(L"crash");
    RegisterCommand<RV3ScriptCommandCommands>(L"commands");
    RegisterCommand<RV3ScriptCommandDebug>(L"debug");
    RegisterCommand<RV3ScriptCommandLoad>(L"load");
    RegisterCommand<RV3ScriptCommandBlockOnScript>(L"blockonscript");
    RegisterCommand<RV3ScriptCommandSetScrollback>(L"setscrollback");
    RegisterCommand<RV3ScriptCommandSetHistory>(L"sethistory");
    RegisterCommand<RV3ScriptCommandIf>(L"if");
    RegisterCommand<RV3ScriptCommandElse>(L"else");
    RegisterCommand<RV3ScriptCommandEndIf>(L"endif");
    RegisterCommand<RV3ScriptCommandResetDevice>(L"resetdevice");
    RegisterCommand<RV3ScriptCommandDelay>(L"delay");
    RegisterCommand<RV3ScriptCommandBind>(L"bind");
    RegisterCommand<RV3ScriptCommandProfiler>(L"profiler");
    RegisterCommand<RV3ScriptCommandTagProfilerFrame>(L"tagprofilerframe");
    RegisterCommand<RV3ScriptCommandReloadShaders>(L"reloadshaders");
    RegisterCommand<RV3ScriptCommandKillScript>(L"killscript");
    RegisterCommand<RV3ScriptCommandLaunchBrowser>(L"launchbrowser");
    RegisterCommand<RV3ScriptCommandQuit>(L"quit");
    RegisterCommand<RV3ScriptCommandFileExists>(L"fileexists");
    RegisterCommand<RV3ScriptCommandDialog>(L"dialog");
    RegisterCommand<RV3ScriptCommandAddWindow>(L"addwindow");
    RegisterCommand<RV3ScriptCommandRemoveWindow>(L"removewindow");
    RegisterCommand<RV3ScriptCommandShowWindow>(L"showwindow");
    RegisterCommand<RV3ScriptCommandWindowAnimationPlay>(L"windowanimationplay");
    RegisterCommand<RV3ScriptCommandBlockOnWindow>(L"blockonwindow");
    RegisterCommand<RV3ScriptCommandSetText>(L"settext");
}

void RV3ScriptManager::ThrowAlreadyRegistered(const std::wstring& name) {
    RV3_THROW(RV3Exception, L"Command named '" + name + L"' has already been registered with the script manager!",
              "RV3ScriptManager");
}

void RV3ScriptManager::AddCommand(const std::wstring& name, std::unique_ptr<Factory> factory) {
    // Taken before the move below, which leaves factory empty.
    const std::type_info& type = factory->GetTypeInfo();
    const auto entry = m_commands.emplace(name, std::move(factory)).first;
    // Map iterators stay valid while other entries are added, so the reverse map can keep them. A
    // class registered under two names is found under the later one.
    m_commandNames[&type] = entry;
}

// Works on the trimmed line: "!echo hi" gives nameStart 1 and nameEnd 5, so the name is "echo" and
// the arguments are " hi". The '!' marks a command that gets a last run when its script ends. A
// lone '!' leaves an empty name, which is looked up like any other.
std::unique_ptr<RV3ScriptCommand> RV3ScriptManager::CreateCommand(const std::wstring& line, RV3CommandOrigin origin) {
    const std::wstring trimmed = TrimScriptLine(line);
    // Tested before the length, so a comment line may be longer than a command line.
    if (trimmed.empty() || trimmed[0] == L'#') return nullptr;
    const std::size_t longest = origin == RV3CommandOrigin::SavedGame ? kMaxSavedScriptLineLength : kMaxScriptLineLength;
    if (trimmed.size() > longest) ThrowScriptLineTooLong(longest);
    const bool runOnDestroy = trimmed[0] == L'!';
    const std::size_t nameStart = runOnDestroy ? 1 : 0;
    std::size_t nameEnd = nameStart;
    while (nameEnd < trimmed.size() && !IsNameEnd(trimmed[nameEnd])) ++nameEnd;
    const std::wstring name = trimmed.substr(nameStart, nameEnd - nameStart);

    const auto entry = m_commands.find(name);
    if (entry == m_commands.end()) {
        std::wstring message = EngineText(kUnknownCommandEntry);
        ReplaceAll(message, L"%COMMAND%", name);
        RV3_THROW(RV3ScriptException, message, "RV3ScriptManager");
    }
    std::unique_ptr<RV3ScriptCommand> command = entry->second->Create();
    RV3BoundSerializerABC* bound = entry->second->Bind(command.get());
    RV3ParamList params(trimmed.substr(nameEnd));
    bound->ReadParamNotify(params);
    // Asked only after the arguments are read, since the answer may depend on them, as it does for
    // "load". Nothing has been executed yet, and raising deletes the command.
    if (origin == RV3CommandOrigin::SavedGame && !command->MayRunFromSavedGame())
        RV3_THROW(RV3ScriptException, L"Command '" + name + L"' may not run from a saved game.", "RV3ScriptManager");
    command->runOnDestroy = runOnDestroy;
    command->origin = origin;
    return command;
}

// Called before a script is made or a file opened. With 255 scripts running another may start;
// with 256 this raises.
void RV3ScriptManager::RequireRoomForScript(const std::wstring& name) const {
    if (m_scripts.Size() < kMaxRunningScripts) return;
    RV3_THROW(RV3ScriptException,
              FormatWString(L"The script '%ls' was not started: %u scripts are running, the most that may run at once.",
                            name.c_str(), kMaxRunningScripts),
              "RV3ScriptManager");
}

void RV3ScriptManager::RequireRoomForSavedScripts(std::size_t count) {
    if (count <= kMaxRunningScripts) return;
    // The message prints a 32-bit number, so a larger count is shown as UINT32_MAX instead of
    // wrapping to a small one.
    RV3_THROW(RV3ScriptException,
              FormatWString(L"The saved game holds %u scripts; at most %u may run at once.",
                            static_cast<uint32_t>(std::min<std::size_t>(count, UINT32_MAX)), kMaxRunningScripts),
              "RV3ScriptManager");
}

// Calls 1 to 10000 of an update answer true. Call 10001 finds m_steps at the bound, logs, and
// moves it one past, so later calls answer false without logging again.
bool RV3ScriptManager::TakeStep() {
    if (!m_countingSteps) return true;
    if (m_steps == kMaxStepsPerUpdate) {
        *m_log << FormatWString(L"%u script commands ran in this update, the most one update runs; the rest wait "
                                L"for the next.",
                                kMaxStepsPerUpdate)
               << std::endl;
        ++m_steps;
    }
    if (m_steps > kMaxStepsPerUpdate) return false;
    ++m_steps;
    return true;
}

RV3Script* RV3ScriptManager::CreateScript(const std::wstring& text, const std::wstring& name) {
    RequireRoomForScript(name);
    auto script = std::make_unique<RV3Script>(nullptr, name);
    // The text is read before Start, so when the reading raises, the script is still owned here
    // and never enters the list.
    RV3Serializer<RV3Script>(this).Bind(script.get()).FromStringNotify(RV3StringRef(text));
    return Start(std::move(script));
}

RV3Script* RV3ScriptManager::LoadScriptFile(const std::wstring& path) {
    RequireRoomForScript(path);
    std::unique_ptr<std::streambuf> bytes = plat::fs::Current().OpenRead(ToUTF8(path));
    if (!bytes) {
        std::wstring message = EngineText(kCouldNotOpenEntry);
        ReplaceAll(message, L"%FILE%", path);
        RV3_THROW(RV3ScriptException, message, "RV3ScriptManager");
    }
    // The stream only borrows the buffer, so bytes must live until the script has been read, which
    // StartScriptFile finishes before it returns.
    std::istream stream(bytes.get());
    return StartScriptFile(path, stream, RV3CommandOrigin::Program);
}

RV3Script* RV3ScriptManager::LoadNamedScriptFile(const std::wstring& path, RV3CommandOrigin origin) {
    RequireRoomForScript(path);
    // Without a host or a file manager no lookup is possible; that is reported just like a file
    // that could not be opened.
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (!files) {
        std::wstring message = EngineText(kCouldNotOpenEntry);
        ReplaceAll(message, L"%FILE%", path);
        RV3_THROW(RV3ScriptException, message, "RV3ScriptManager");
    }
    std::istringstream stream(files->ReadNamedFile(path));
    return StartScriptFile(path, stream, origin);
}

RV3Script* RV3ScriptManager::StartScriptFile(const std::wstring& path, std::istream& bytes, RV3CommandOrigin origin) {
    auto script = std::make_unique<RV3Script>(this, path);
    // Set before the reading, so that whatever the reading logs has somewhere to go. Lines pass
    // through the manager's log into the console script's, gaining a prefix at each of the first
    // two steps.
    script->SetLog(std::make_unique<RV3LogDeferred>(&m_log, path + L": "));
    ReadScriptFile(*this, *script, bytes, origin);
    return Start(std::move(script));
}

RV3Script* RV3ScriptManager::Start(std::unique_ptr<RV3Script> script) {
    RV3Script* started = script.get();
    // The list owns the script from here on; started stays usable until the script is erased.
    m_scripts.PushBack(script.release());
    if (m_inPass) {
        // Suppose A was running before this update and loads B: A is not in the set, so B still
        // runs in this pass. If B then loads C, B is in the set, so C is held for the next update.
        if (m_startedThisPass.count(m_running)) m_heldForNextPass.insert(started);
        m_startedThisPass.insert(started);
    }
    return started;
}

// The search includes from itself, so a caller looking for the next match must step past the last
// one first. An invalid from gives the end position.
RV3PtrList<RV3Script>::iterator RV3ScriptManager::FindScript(const std::wstring& name,
                                                             RV3PtrList<RV3Script>::iterator from) {
    for (; from != m_scripts.End() && from.IsValid(); ++from)
        if (from->GetName() == name) return from;
    return m_scripts.End();
}

RV3PtrList<RV3Script>::iterator RV3ScriptManager::EraseScript(RV3PtrList<RV3Script>::iterator position) {
    if (!position.IsValid()) return m_scripts.End();
    position->RunLastCommands();
    // The last runs may have erased scripts, this one among them.
    if (!position.IsValid()) return m_scripts.End();
    return m_scripts.Erase(position);
}

void RV3ScriptManager::Think(float frameTime, float gameTime) {
    // Forgets the update's bookkeeping however the update ends ("crash" leaves it).
    struct StepScope {
        RV3ScriptManager& manager;
        explicit StepScope(RV3ScriptManager& owner) : manager(owner) {
            manager.m_countingSteps = true;
            manager.m_steps = 0;
        }
        ~StepScope() { manager.m_countingSteps = false; }
    };
    // Limits the start bookkeeping to the walk over m_scripts. The sets hold bare pointers, so
    // they are cleared before a later script could be allocated at an old address and be mistaken
    // for its predecessor.
    struct PassScope {
        RV3ScriptManager& manager;
        explicit PassScope(RV3ScriptManager& owner) : manager(owner) { manager.m_inPass = true; }
        ~PassScope() {
            manager.m_inPass = false;
            manager.m_running = nullptr;
            manager.m_startedThisPass.clear();
            manager.m_heldForNextPass.clear();
        }
    };
    RV3Profiler& profiler = RV3Profiler::Instance();
    // Outlives the pass below, so the console script draws on whatever steps the other scripts
    // left over.
    StepScope steps(*this);
    {
        PassScope pass(*this);
        for (auto position = m_scripts.Begin(); position != m_scripts.End();) {
            // Held scripts stay listed and are merely stepped over; the sets are empty again by
            // the next update.
            if (m_heldForNextPass.count(position.Get())) {
                ++position;
                continue;
            }
            // Start reads this to tell which script is loading another.
            m_running = position.Get();
            // Sampled once, so that the section opened before the run and the one closed after it
            // stay paired even if the profiler's state changes in between.
            const bool recording = profiler.IsRecording();
            if (recording) {
                profiler.StartSection("script", __LINE__);
                profiler.TagFrame(ToUTF8(position->GetName()));
            }
            const int answer = position->Run(frameTime, gameTime);
            if (!position.IsValid()) {
                // The run removed its own script, so the way to its successor is lost. The pass
                // ends here, and scripts further down wait for the next update.
                position = m_scripts.End();
            } else if (answer != RV3ScriptCommand::kBlocked) {
                // Any answer but blocked ends the script, whether it finished or failed.
                // EraseScript gives the position to go on from, or the end if the last runs
                // removed this script too.
                position = EraseScript(position);
            } else {
                ++position;
            }
            if (recording) profiler.EndSection();
        }
    }
    // Runs after the pass has closed, so scripts the console starts are not tracked as started in
    // this pass and first run in the next update. The console script is never erased, whatever it
    // answers.
    m_consoleScript.Run(frameTime, gameTime);
}

// typeid on a reference gives the object's actual class, so a base reference is enough. The result
// points at the key inside the registry and stays valid while that entry exists.
const std::wstring* RV3ScriptManager::FindCommandName(const RV3ScriptCommand& command) const {
    const auto found = m_commandNames.find(&typeid(command));
    return found == m_commandNames.end() ? nullptr : &found->second->first;
}

// The registry keeps ownership of the factory; callers must not delete it.
RV3ScriptManager::Factory* RV3ScriptManager::FindCommandFactory(const RV3ScriptCommand& command) const {
    const auto found = m_commandNames.find(&typeid(command));
    return found == m_commandNames.end() ? nullptr : found->second->second.get();
}
