#pragma once
// The base of every script command: one step of a running script. So far it
// holds what a script needs to run and to give up its commands; the engine's
// and the game's commands, their factories and their arguments come with the
// script engine.

#include <cstdint>

class RV3Script;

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

    // Set for a command whose line began with "!": it runs once more when its script is deleted.
    bool runOnDestroy = false;
};
