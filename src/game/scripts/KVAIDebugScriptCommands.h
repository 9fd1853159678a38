#pragma once
// The commands that show what the AI thinks: "debugbrigadegoal",
// "debugfactiontargetgoal", "debugaigoal", "debugfactiongoal",
// "debugmanagedgoaltype", "implementmanagedgoal", "debugbrigadeformation",
// "debugpathsearch" and "pauseai". Their readers and Execute come with the
// commands' logic; until then the classes cannot be made.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class RV3ParamList;

// "debugbrigadegoal <brigade>".
class KVScriptCommandDebugBrigadeGoal : public RV3ScriptCommand {
public:
    std::string object;
};

// "debugfactiontargetgoal <faction> <object>": the goal that serves the object's target record in
// the faction's defense manager comes under debug.
class KVScriptCommandDebugFactionTargetGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string faction;
    std::string object;
};

// "debugaigoal [goal id]": 0 clears the display.
class KVScriptCommandDebugAIGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    uint32_t goalId = 0;
};

// "debugfactiongoal <faction>": the faction's defense manager comes under debug.
class KVScriptCommandDebugFactionGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string faction;
};

// "debugmanagedgoaltype player|ai": which managed-goal list the debugging commands address.
class KVScriptCommandDebugManagedGoalType : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::string managedGoalType;
};

// "implementmanagedgoal <n>": the assignment at that place, from 0, is carried out.
class KVScriptCommandImplementedManagedGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    uint32_t goalAssignmentNum = 0;
};

// "debugbrigadeformation <brigade>".
class KVScriptCommandDebugBrigadeFormation : public RV3ScriptCommand {
public:
    std::string object;
};

// "debugpathsearch <number>|cmd": the path search whose view the world scene draws; "cmd" the
// oldest one the selected brigade waits for.
class KVScriptCommandDebugPathSearch : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    std::wstring search;
};

// "pauseai [pause|play|step|act]": the word sets the AI's pause mode as the line is read, so a
// script changes the mode before any of its commands run. The word is kept and written back, so a
// pending line in a saved game sets the same mode when the game is read.
class KVScriptCommandPauseAI : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script*) override { return kDone; }
    bool MayRunFromSavedGame() const override { return true; }

    std::string mode = "step";  // lower-case
};

// The pause word's reader and writer.
template <>
class RV3BoundSerializer<KVScriptCommandPauseAI> : public RV3BoundSerializerBase<KVScriptCommandPauseAI> {
public:
    using RV3BoundSerializerBase<KVScriptCommandPauseAI>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVAIScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandPauseAI>;
