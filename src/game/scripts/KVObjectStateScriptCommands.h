#pragma once
// The commands on objects' state and the quest condition: "ignite",
// "multiplycargo", "spawnsheep", "iscomplete", "sethitpoints" and
// "setburnlevel". Their readers and Execute come with the commands' logic;
// until then the classes cannot be made. Objects and quests are kept as
// text, looked up when a command runs.

#include <limits>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "ignite <farm>".
class KVScriptIgnite : public RV3ScriptCommand {
public:
    std::string target;
};

// "multiplycargo <building> <factor>".
class KVScriptMultiplyCargo : public RV3ScriptCommand {
public:
    std::string target;
    float       factor = 0.0f;
};

// "spawnsheep <spawn point>": each sheep spawn point of the independents with that name spawns
// a flock at once.
class KVScriptCommandSpawnSheep : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes "Usage: spawnsheep <spawnpoint>".
    void BindArguments(RV3ScriptArguments& args);

    std::wstring propType;
};

// "iscomplete <objective>[.<task>[.<subtask>]]": the script's condition word becomes 4 when
// complete, 8 otherwise.
class KVScriptIsComplete : public RV3ScriptCommand {
public:
    std::wstring quest;
};

// "sethitpoints <city> <hit points>".
class KVScriptSetHitpoints : public RV3ScriptCommand {
public:
    std::string city;
    float       hitpoints = 0.0f;
};

// "setburnlevel <building> [-burnlevel <n>] [-active <n>]": a level left out stays.
class KVScriptSetBurnLevel : public RV3ScriptCommand {
public:
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();

    std::string target;
    float       burnLevel = kNotGiven;
    float       activeBurnLevel = kNotGiven;
};
