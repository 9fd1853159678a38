#pragma once
// The commands that change cities, buildings and who owns what: "editcity",
// "buildingstage", "disbandbrigade", "addmigrants", "setfaction" and
// "convertcapturedcities". Their readers and Execute come with the commands'
// logic; until then the classes cannot be made. Objects are kept as
// designators and names, looked up when a command runs.

#include <cstdint>
#include <string>

#include "game/world/KVCmdObject.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"


// "editcity <city> walls|pop|defense <value> [-dontupdate]".
class KVScriptCommandCityEdit : public RV3ScriptCommand {
public:
    enum Property : int32_t { kWalls = 0, kPop = 1, kDefense = 2 };

    std::string object;
    float       value = 0.0f;
    bool        dontUpdate = false;  // handed on, inverted, as the city's update flag
    Property    property = kWalls;
};

// "buildingstage <building> <stage>": a stage from 0 to the type's stage count.
class KVScriptCommandBuildingStage : public RV3ScriptCommand {
public:
    std::string object;
    float       stage = 0.0f;
};

// "disbandbrigade <brigade>".
class KVScriptCommandDisbandBrigade : public RV3ScriptCommand {
public:
    std::string object;
};

// "addmigrants <spawn point> [count]": more migrants for the spawn point to send out.
class KVScriptCommandAddMigrants : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(spawnPoint);
        args.Optional(count, 1u);
    }

    std::wstring spawnPoint;
    uint32_t     count = 1;
};

// "setfaction <object or faction> <new faction> [-keepcaptor] [-wholefaction]".
class KVScriptCommandSetFaction : public RV3ScriptCommand {
public:
    // Hands one object to the new faction: it leaves its effective faction's lists, loses its
    // captor (unless the command keeps it), takes the new faction's index and joins its
    // effective faction's lists again. An object whose faction index names no faction leaves no
    // list.
    struct SwitchObjectFaction {
        const KVScriptCommandSetFaction& command;
        int32_t                          newFaction;

        void operator()(KVCmdObject& object) const;
    };

    std::string object;
    std::string newFaction;
    bool        keepCaptor = false;
    bool        wholeFaction = false;
};

// "convertcapturedcities <faction>": the player's cities taken from that faction no longer rebel.
class KVScriptCommandConvertCapturedCities : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes the usage line.
    void BindArguments(RV3ScriptArguments& args);

    std::string targetFaction;
};
