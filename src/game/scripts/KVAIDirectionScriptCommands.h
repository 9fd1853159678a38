#pragma once
// The commands that direct the computer's factions: "enableai",
// "addfactiontarget", "resetfactiontargets", "addoffensegoal", "addaipoi" and
// "cancelgoal". Their readers and Execute come with the commands' logic;
// until then the classes cannot be made. Factions and objects are kept as
// names and designators, looked up when a command runs.

#include <string>

#include "rv3/script/RV3ScriptCommand.h"

// "enableai true|false": the AI switch.
class KVScriptCommandEnableAI : public RV3ScriptCommand {
public:
    bool enabled = false;
};

// "addfactiontarget [-remove] <faction> [<object>]": an empty object is the selection.
class KVScriptCommandAddFactionTarget : public RV3ScriptCommand {
public:
    bool        remove = false;  // read and kept; the run does not consult it
    std::string faction;
    std::string target;
};

// "resetfactiontargets <faction>".
class KVScriptCommandResetFactionTargets : public RV3ScriptCommand {
public:
    std::string faction;
};

// "addoffensegoal <faction> <word> [-taskforce <name>] [-forcebase <object>]
// [-targetobj <object>] [-targetcmd <command>] [-tag <tag>] [-dontreinforce]
// [-dontinterrupt] [-alwayssprint]".
class KVScriptCommandAddOffenseGoal : public RV3ScriptCommand {
public:
    std::string  faction;
    std::string  ignoredArgument;  // read from the line, never used
    std::wstring taskForce;
    std::string  forceBase;
    std::string  targetObj;
    std::string  targetCmd;
    std::wstring tag;  // what "cancelgoal" matches
    bool         dontReinforce = false;
    bool         dontInterrupt = false;
    bool         alwaysSprint = false;
};

// "addaipoi <faction> <goal type> -targetobj <object>".
class KVScriptCommandAddAiPoi : public RV3ScriptCommand {
public:
    std::string faction;
    std::string goalType;
    std::string targetObj;
};

// "cancelgoal <faction> <tag>".
class KVScriptCommandCancelGoal : public RV3ScriptCommand {
public:
    std::string  faction;
    std::wstring tag;
};
