#pragma once
// The base of every script command: one step of a running script. A command
// class names its arguments in BindArguments, which the command-line reader
// and writer share (RV3ScriptArguments.h), and says whether a script stored in
// a saved game may hold it.

#include <string>

class RV3Script;
class RV3ScriptArguments;

// Where a command line comes from: a saved game comes from outside, and only
// commands that allow it may be made from one.
enum class RV3CommandOrigin { Program, SavedGame };

class RV3ScriptCommand {
public:
    // What Execute answers.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kBlocked = 2;

    RV3ScriptCommand() = default;
    virtual ~RV3ScriptCommand() = default;
    RV3ScriptCommand(const RV3ScriptCommand&) = delete;
    RV3ScriptCommand& operator=(const RV3ScriptCommand&) = delete;

    // Does the command's work with the frame and game steps in milliseconds:
    // kDone, kFailed or kBlocked (run again at the next update).
    virtual int Execute(float frameTime, float gameTime, RV3Script* script) = 0;
    // Whether the script catches what Execute raises; true but for a few commands.
    virtual bool CatchesExceptions() const { return true; }
    // Whether a saved game, which comes from outside, may start this command
    // with the arguments it was read with.
    virtual bool MayRunFromSavedGame() const = 0;

    // The arguments in reading order; a command without arguments keeps this one.
    // Each class declares its own, found through the class itself, not virtually.
    void BindArguments(RV3ScriptArguments&) {}

    // Set for a command whose line began with "!": it runs once more when its script is deleted.
    bool runOnDestroy = false;
    // Where the command's line was read from, so that a command may trust less of what a
    // saved game gave it; never written back.
    RV3CommandOrigin origin = RV3CommandOrigin::Program;
};

// True for a path that stays inside the game's folders (RV3FileManager::IsConfinedPath).
bool IsContainedRelativePath(const std::wstring& path);
