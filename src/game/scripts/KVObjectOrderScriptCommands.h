#pragma once
// The commands that act on objects and brigades on the map: "capture",
// "select", "brigadewalk", "brigadeenter", "movebrigade", "tagbrigade",
// "attachleader", "setobjectflags" and "processcommand" ("addpressureplate"
// is whole: game/commands/KVScriptCommandAddPressurePlate.h). Their readers
// and Execute come with the commands' logic; until then the classes cannot
// be made. Objects are kept as designators, looked up when a command runs.

#include <cstdint>
#include <limits>
#include <string>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptCommand.h"

// "capture <object> <faction>".
class KVScriptCommandCapture : public RV3ScriptCommand {
public:
    std::string object;
    std::string faction;
};

// "select [-tag <tag>] [-id <id>] [-add]".
class KVScriptCommandSelect : public RV3ScriptCommand {
public:
    std::string tag;
    uint32_t    id = 0;
    bool        add = false;  // added to the selection rather than replacing it
};

// "brigadewalk <brigade> <x> <y> [-run]".
class KVScriptCommandBrigadeWalk : public RV3ScriptCommand {
public:
    std::string brigade;
    RV3Vector   target{0.0f, 0.0f};
    bool        run = false;
};

// "brigadeenter <brigade> <object> [-run]".
class KVScriptCommandBrigadeEnter : public RV3ScriptCommand {
public:
    std::string brigade;
    std::string target;
    bool        run = false;
};

// "movebrigade <brigade> [-container <object>] [-pos <x> <y>] [-dir <x> <y>]".
class KVScriptCommandMoveBrigade : public RV3ScriptCommand {
public:
    // What the reader stores in both coordinates of an option left out.
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();

    std::string brigade;
    std::string container;
    RV3Vector   pos{0.0f, 0.0f};
    RV3Vector   dir{0.0f, 0.0f};
};

// "tagbrigade <tag> [-faction <name>] [-type <brigade type>] [-city <city>]".
class KVScriptCommandTagBrigade : public RV3ScriptCommand {
public:
    std::wstring tag;
    std::wstring faction;
    std::string  type;
    std::wstring city;
};

// "attachleader <leader tag> <brigade tag>": the fields stand in the other order.
class KVScriptCommandAttachLeader : public RV3ScriptCommand {
public:
    std::string brigade;  // the second word
    std::string leader;   // the first word
};

// "setobjectflags <object> on|off|toggle|set <flag>...".
class KVScriptCommandSetObjectFlags : public RV3ScriptCommand {
public:
    enum Mode : int32_t { kOn = 0, kOff = 1, kToggle = 2, kSet = 3 };
    // The flag words' bits, OR-ed into `flags`.
    enum Flag : uint32_t {
        kCityDontRebel = 0x8,
        kNotHungry = 0x20,
        kNotScared = 0x40,
        kStayHappy = 0x80,
        kScripted = 0x800,
    };

    std::string object;
    uint32_t    flags = 0;
    Mode        mode = kOn;
};

// "processcommand <object id> <entity command>".
class KVScriptCommandProcessCommand : public RV3ScriptCommand {
public:
    uint32_t    objectId = 0;
    std::string command;
};
