#pragma once
// The script engine's registry and runner: every command class under its
// name, the running scripts (run once per update, in the order they were
// started, then the console's script) and the key binds. The application
// holds one from its construction to its destruction.
//
// Every log line of a script reaches the console's line store through the
// manager's log ("scriptman: " before each line) and the console script's log.
//
// Scripts come from data, the console and saved games, and a script may load
// others (itself included), so both the running scripts and the work of one
// update are bounded: a script that would pass kMaxRunningScripts is not
// started (the start raises, naming the bound), and once an update has run
// kMaxStepsPerUpdate commands the scripts left wait for the next update (a
// log line names the bound).

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>

#include "rv3/core/RV3PtrList.h"
#include "rv3/input/RV3ShortcutKey.h"
#include "rv3/script/RV3ConsoleScript.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/types/RV3CommonSerializer.h"
#include "rv3/types/RV3CommonSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

class RV3ScriptHost;

class RV3ScriptManager {
public:
    using Factory  = RV3CommonSerializerBase<RV3ScriptCommand>;
    using Commands = std::map<std::wstring, std::unique_ptr<Factory>>;
    using Shortcuts = std::map<RV3ShortcutKey, std::wstring>;

    // The most scripts that run at once, the console's own not counted.
    static constexpr uint32_t kMaxRunningScripts = 256;
    // The most commands that the scripts, the console's included, run in one update.
    static constexpr uint32_t kMaxStepsPerUpdate = 10000;

    // Registers the engine's commands; the host (not owned) is what commands reach.
    explicit RV3ScriptManager(RV3ScriptHost* app);
    // Deletes the running scripts (with their last runs), the console script, the registry and the log.
    ~RV3ScriptManager();
    RV3ScriptManager(const RV3ScriptManager&) = delete;
    RV3ScriptManager& operator=(const RV3ScriptManager&) = delete;

    // Makes lines starting with name create X; a name registered before raises and changes nothing.
    template <class X>
    void RegisterCommand(const std::wstring& name, const RV3Serializer<X>& handle = RV3Serializer<X>()) {
        if (m_commands.count(name)) ThrowAlreadyRegistered(name);
        AddCommand(name, std::unique_ptr<Factory>(new RV3CommonSerializer<X, RV3ScriptCommand>(handle)));
    }

    // The command of one line with its arguments read; null for a blank or
    // comment line. Raises for an unknown name or bad arguments, and for a
    // command that a saved game may not start when the line comes from one.
    std::unique_ptr<RV3ScriptCommand> CreateCommand(const std::wstring& line,
                                                    RV3CommandOrigin origin = RV3CommandOrigin::Program);
    // Starts a script of the commands of text (see RV3ScriptReader.h). A bad
    // line is written to the script's log and ends the reading; a last line
    // asking for a continuation, or a full list of running scripts, raises
    // and starts nothing.
    RV3Script* CreateScript(const std::wstring& text, const std::wstring& name);
    // Starts a script of the file at path (from the disk, relative to the
    // working folder), named path; any error, or a full list of running
    // scripts, raises and starts nothing. For files the program names itself
    // (a tool's argument).
    RV3Script* LoadScriptFile(const std::wstring& path);
    // The same for a file that a script or other data names (the "load"
    // command, a link): found through the file manager's confined lookup
    // (RV3FileManager::OpenNamedFile), so it stays inside the game's folders.
    // A file that a saved game or a scenario names is made as a saved game's
    // commands are (origin), so it starts only what a saved game may.
    RV3Script* LoadNamedScriptFile(const std::wstring& path, RV3CommandOrigin origin = RV3CommandOrigin::Program);
    // The first running script at or after from named name exactly, or the end position.
    RV3PtrList<RV3Script>::iterator FindScript(const std::wstring& name, RV3PtrList<RV3Script>::iterator from);
    // Runs every running script once, removing those that finished or
    // failed, then the console script. A script started during the update
    // runs in it too, unless a script started during the same update started
    // it: that one waits for the next update, so scripts that load each other
    // (or themselves) cannot hold an update for ever.
    void Think(float frameTime, float gameTime);
    // Raises, naming the bound, when a saved game's count of scripts could not all run.
    static void RequireRoomForSavedScripts(std::size_t count);
    // Counts one command about to run: false, once the update has run its
    // most, when the command must wait for the next update (always true
    // outside an update).
    bool TakeStep();
    // Ends the script at position: its flagged commands get their last run
    // while it is still listed, then it is deleted. Answers the position that
    // follows it once those runs are over (the end when they removed it).
    RV3PtrList<RV3Script>::iterator EraseScript(RV3PtrList<RV3Script>::iterator position);

    // The name command's class is registered under, or null.
    const std::wstring* FindCommandName(const RV3ScriptCommand& command) const;
    // The factory of a registered class, or null.
    Factory* FindCommandFactory(const RV3ScriptCommand& command) const;

    RV3PtrList<RV3Script>& GetScripts() { return m_scripts; }
    RV3ConsoleScript& GetConsoleScript() { return m_consoleScript; }
    const Commands& GetCommands() const { return m_commands; }
    // The key binds: saved and loaded with the game, never run.
    Shortcuts& GetShortcuts() { return m_shortcuts; }
    // The manager's log, which every ordinary script's log writes into.
    std::wostream& GetLog() { return *m_log; }
    const std::unique_ptr<std::wostream>& GetLogPlace() const { return m_log; }
    RV3ScriptHost* GetApp() const { return m_app; }

private:
    // type_info objects of one class need not be unique: ordered by before().
    struct TypeOrder {
        bool operator()(const std::type_info* a, const std::type_info* b) const { return a->before(*b); }
    };
    using CommandNames = std::map<const std::type_info*, Commands::iterator, TypeOrder>;

    [[noreturn]] static void ThrowAlreadyRegistered(const std::wstring& name);
    // Files factory under name, which is free, and under its class; kept out
    // of RegisterCommand so that the registry's map code is compiled once,
    // not once per command class.
    void AddCommand(const std::wstring& name, std::unique_ptr<Factory> factory);
    // Raises when the script named name would pass the bound of running scripts.
    void RequireRoomForScript(const std::wstring& name) const;
    // Appends a new script to the running ones, noting it when an update runs.
    RV3Script* Start(std::unique_ptr<RV3Script> script);
    // Reads a script file's bytes into a new script named path and starts it.
    RV3Script* StartScriptFile(const std::wstring& path, std::istream& bytes, RV3CommandOrigin origin);
    void RegisterEngineCommands();

    RV3ScriptHost*                 m_app;  // not owned
    std::unique_ptr<std::wostream> m_log;  // "scriptman: ", into the console script's log
    RV3PtrList<RV3Script>          m_scripts;
    RV3ConsoleScript               m_consoleScript;
    Commands                       m_commands;
    CommandNames                   m_commandNames;
    Shortcuts                      m_shortcuts;

    // The update in progress: the script it runs, the scripts started during
    // it, and those of them that wait for the next update. Only compared, never walked.
    bool                       m_inPass = false;
    const RV3Script*           m_running = nullptr;
    std::set<const RV3Script*> m_startedThisPass;
    std::set<const RV3Script*> m_heldForNextPass;
    // The commands the update in progress has run, while one runs.
    bool                       m_countingSteps = false;
    uint32_t                   m_steps = 0;
};
