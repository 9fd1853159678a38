#pragma once
// The commands on units, generals, ore and population: "unitaction",
// "addgeneral", "rewardore", "expandunit" and "changecitypop". Their readers
// and Execute come with the commands' logic; until then the classes cannot be
// made. Objects are kept as names, looked up when a command runs.

#include <cstdint>
#include <string>

#include "game/units/KVUnitAction.h"
#include "rv3/script/RV3ScriptCommand.h"

// "unitaction <brigade> <action type> [<action name>]".
class KVScriptCommandUnitAction : public RV3ScriptCommand {
public:
    std::string              brigade;
    KVUnitAction::ActionType action = KVUnitAction::NoType;
    std::string              actionName;  // empty: the first action of the kind
};

// "addgeneral <type> -initiative <n> -logistics <n> -heroics <n> -engineering <n>
// [-name <key>] [-tooltip <key>] [-pedia <key>]".
class KVScriptCommandAddGeneral : public RV3ScriptCommand {
public:
    std::string generalType;
    // The four skills, in the order the game's general pool takes them as one group.
    int32_t initiative = 0;
    int32_t logistics = 0;
    int32_t heroics = 0;
    int32_t engineering = 0;
    // Keys of the game's string table; empty for none.
    std::string name;
    std::string tooltip;
    std::string pedia;
};

// "rewardore <building> <amount>".
class KVScriptCommandRewardOre : public RV3ScriptCommand {
public:
    std::string building;
    float       amount = 0.0f;
};

// "expandunit <brigade>".
class KVScriptCommandExpandUnit : public RV3ScriptCommand {
public:
    std::string brigade;
};

// "changecitypop <faction> [<city>] <amount> [-abs]": an empty city is the selected one.
class KVScriptCommandChangeCityPop : public RV3ScriptCommand {
public:
    int32_t     amount = 0;
    bool        abs = false;  // the amount is the new population
    std::string faction;
    std::string city;
};
