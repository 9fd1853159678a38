#pragma once
// The commands that direct the computer's factions: "enableai",
// "addfactiontarget", "resetfactiontargets", "addoffensegoal", "addaipoi",
// "cancelgoal" and "createtaskforce". Factions and objects are kept as names
// and texts, looked up when a command runs (KVAIScripts.cpp).

#include <string>
#include <vector>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerVector.h"

// "enableai true|false": the AI switch.
class KVScriptCommandEnableAI : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes "Syntax: enableai [true|false]".
    void BindArguments(RV3ScriptArguments& args);

    bool enabled = false;
};

// "addfactiontarget <faction> [<object>] [-remove]": an empty object is the selection; with
// "-remove" the object's target record is dropped instead. The two words stand first: a
// "-remove" before them is read as the faction or the object.
class KVScriptCommandAddFactionTarget : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        // Written out even when empty while the flag follows: read back, the flag would
        // otherwise stand where the object does.
        if (remove)
            args.Required(target);
        else
            args.Optional(target, std::string());
        args.Switch(L"-remove", remove);
    }

    bool        remove = false;
    std::string faction;
    std::string target;
};

// "resetfactiontargets [<faction>]": no faction resets every faction's.
class KVScriptCommandResetFactionTargets : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Optional(faction, std::string()); }

    std::string faction;
};

// "addoffensegoal <faction> <word> [-taskforce <name>] [-forcebase <object>]
// [-targetobj <object>] [-targetcmd <command>] [-tag <tag>] [-dontreinforce]
// [-dontinterrupt] [-alwayssprint]".
class KVScriptCommandAddOffenseGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // The two words first, as they stand: an option before them would be taken for one.
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        args.Required(ignoredArgument);
        args.Option(L"-taskforce", taskForce, std::wstring());
        args.Option(L"-forcebase", forceBase, std::string());
        args.Option(L"-targetobj", targetObj, std::string());
        args.Option(L"-targetcmd", targetCmd, std::string());
        args.Option(L"-tag", tag, std::wstring());
        args.Switch(L"-dontreinforce", dontReinforce);
        args.Switch(L"-dontinterrupt", dontInterrupt);
        args.Switch(L"-alwayssprint", alwaysSprint);
    }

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
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        args.Required(goalType);
        args.Option(L"-targetobj", targetObj);
    }

    std::string faction;
    std::string goalType;
    std::string targetObj;
};

// "cancelgoal <faction> <tag>": every goal of the faction with exactly that tag.
class KVScriptCommandCancelGoal : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        args.Required(tag);
    }

    std::string  faction;
    std::wstring tag;
};

// "createtaskforce <faction> [-tag <tag>] [-pos <x> <y>] [-brigade <brigade>]...": a task force
// of the brigades in line order, each an ID (text starting with a digit) or a script tag. Every
// brigade is checked before the task force is made.
class KVScriptCommandCreateTaskForce : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        args.Option(L"-tag", tag, std::wstring());
        args.Option(L"-pos", waterPos, RV3Vector(0.0f, 0.0f));
        args.ListOption(L"-brigade", brigades);
    }

    std::string              faction;
    std::wstring             tag;
    std::vector<std::string> brigades;
    RV3Vector                waterPos{0.0f, 0.0f};
};
