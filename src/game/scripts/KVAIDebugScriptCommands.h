#pragma once
// The commands that show what the AI thinks: "debugbrigadegoal",
// "debugfactiontargetgoal", "debugaigoal", "debugfactiongoal",
// "debugmanagedgoaltype", "implementmanagedgoal", "debugbrigadeformation",
// "debugpathsearch" and "pauseai". Their readers and Execute come with the
// commands' logic; until then the classes cannot be made.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptCommand.h"

// "debugbrigadegoal <brigade>".
class KVScriptCommandDebugBrigadeGoal : public RV3ScriptCommand {
public:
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

// "debugbrigadeformation <brigade>".
class KVScriptCommandDebugBrigadeFormation : public RV3ScriptCommand {
public:
    std::string object;
};

// "debugpathsearch <number>|cmd".
class KVScriptCommandDebugPathSearch : public RV3ScriptCommand {
public:
    std::wstring search;
};

// "pauseai".
class KVScriptCommandPauseAI : public RV3ScriptCommand {};
