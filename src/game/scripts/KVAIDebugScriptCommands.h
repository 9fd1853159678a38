#pragma once
// The commands that show what the AI thinks: "debugbrigadegoal",
// "debugfactiontargetgoal", "debugaigoal", "debugfactiongoal",
// "debugmanagedgoaltype", "implementmanagedgoal", "debugbrigadeformation",
// "debugpathsearch" and "pauseai". "debugbrigadegoal" and
// "debugbrigadeformation" are whole; the others' readers and Execute come with
// the commands' logic, and until then those classes cannot be made.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

// "debugbrigadegoal <object id|tag>": the goal of the brigade's task force becomes the AI's debug
// goal; a brigade outside a task force, or another kind of object, changes nothing.
class KVScriptCommandDebugBrigadeGoal : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "debugbrigadegoal [objectid|tag]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(object); }

    std::string object;
};

// "debugfactiontargetgoal <faction> <object>".
class KVScriptCommandDebugFactionTargetGoal : public RV3ScriptCommand {
public:
    std::string faction;
    std::string object;
};

// "debugaigoal [goal id]": 0 clears the display.
class KVScriptCommandDebugAIGoal : public RV3ScriptCommand {
public:
    uint32_t goalId = 0;
};

// "debugfactiongoal <faction>".
class KVScriptCommandDebugFactionGoal : public RV3ScriptCommand {
public:
    std::string faction;
};

// "debugmanagedgoaltype player|ai": which managed-goal list the debugging commands address.
class KVScriptCommandDebugManagedGoalType : public RV3ScriptCommand {
public:
    std::string managedGoalType;
};

// "implementmanagedgoal <n>": the assignment at that place, from 0, is carried out.
class KVScriptCommandImplementedManagedGoal : public RV3ScriptCommand {
public:
    uint32_t goalAssignmentNum = 0;
};

// "debugbrigadeformation <object id|tag>": the brigade whose formation the debug view draws;
// another kind of object changes nothing.
class KVScriptCommandDebugBrigadeFormation : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "DebugBrigadeFormation [objectid|tag]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(object); }

    std::string object;
};

// "debugpathsearch <number>|cmd".
class KVScriptCommandDebugPathSearch : public RV3ScriptCommand {
public:
    std::wstring search;
};

// "pauseai".
class KVScriptCommandPauseAI : public RV3ScriptCommand {};

// The two readers that put the command's syntax line after any engine error raised while reading.
template <>
class RV3BoundSerializer<KVScriptCommandDebugBrigadeGoal>
    : public RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandDebugBrigadeFormation>
    : public RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVUnitDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeGoal>;
extern template class RV3BoundSerializerBase<KVScriptCommandDebugBrigadeFormation>;
