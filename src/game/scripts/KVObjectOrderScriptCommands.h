#pragma once
// The commands that act on objects and brigades on the map: "capture",
// "select", "brigadewalk", "brigadeenter", "movebrigade", "tagbrigade",
// "attachleader", "setobjectflags" and "processcommand" ("addpressureplate"
// is whole: game/scripts/KVScriptCommandAddPressurePlate.h). Objects are kept
// as designators, looked up when a command runs.

#include <cstdint>
#include <limits>
#include <string>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerVector.h"

class RV3ParamList;

// "capture <object> <faction>": the faction takes the object, unless it already counts for it.
class KVScriptCommandCapture : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "Missing Parameters. capture selected|<id>|<tag> <faction>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(object);
        args.Required(faction);
    }

    std::string object;
    std::string faction;
};

// "select [-tag <tag>] [-id <id>] [-add]": selects the object of the tag (or else of the ID), or
// with neither empties the selection.
class KVScriptCommandSelect : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "select [-tag <tag>] [-id <id>] [-add]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Option(L"-tag", tag, std::string());
        args.Option(L"-id", id, 0u);
        args.Switch(L"-add", add);
    }

    std::string tag;
    uint32_t    id = 0;
    bool        add = false;  // added to the selection rather than replacing it
};

// "brigadewalk [-run] <brigade tag> <x> <y>": the brigade walks (or runs) to the point.
class KVScriptCommandBrigadeWalk : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-run", run);
        args.Required(brigade);
        args.Required(target);
    }

    std::string brigade;
    RV3Vector   target{0.0f, 0.0f};
    bool        run = false;
};

// "brigadeenter [-run] <brigade tag> <target tag>": the brigade goes into the city, building or ship.
class KVScriptCommandBrigadeEnter : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-run", run);
        args.Required(brigade);
        args.Required(target);
    }

    std::string brigade;
    std::string target;
    bool        run = false;
};

// "movebrigade [-container <object>] [-pos <x> <y>] [-dir <x> <y>] <brigade tag or ID>": places the
// brigade at once, in a container or at a point, and turns it. The brigade, the container and the
// point are all checked before the brigade is touched, so a refused line leaves it as it was.
class KVScriptCommandMoveBrigade : public RV3ScriptCommand {
public:
    // What the reader stores in both coordinates of an option left out.
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();
    static constexpr const char* kSyntax =
        "movebrigade <Brigade Tag/ID> [-container <City/Fort/Ship Tag/ID>] [-pos <X, Y>] [-dir <DirX, DirY>]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        const RV3Vector notGiven(kNotGiven, kNotGiven);
        args.Option(L"-container", container, std::string());
        args.Option(L"-pos", pos, notGiven);
        args.Option(L"-dir", dir, notGiven);
        args.Required(brigade);
    }

    std::string brigade;
    std::string container;
    RV3Vector   pos{kNotGiven, kNotGiven};
    RV3Vector   dir{kNotGiven, kNotGiven};
};

// "tagbrigade [-city <city tag>] [-faction <name>] [-type <brigade type>] <tag>": gives the tag to the
// first brigade in the game's list of the faction that is of the type and inside the city, each
// when given.
class KVScriptCommandTagBrigade : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Option(L"-city", city, std::wstring());
        args.Option(L"-faction", faction, std::wstring());
        args.Option(L"-type", type, std::string());
        args.Required(tag);
    }

    std::wstring tag;
    std::wstring faction;
    std::string  type;
    std::wstring city;
};

// "attachleader <leader tag> <brigade tag>": the general's brigade joins the brigade. The fields
// stand in the other order.
class KVScriptCommandAttachLeader : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "attachleader <Leader Tag> <Brigade Tag>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(leader);
        args.Required(brigade);
    }

    std::string brigade;  // the second word
    std::string leader;   // the first word
};

// "setobjectflags <object tag or ID> on|off|toggle|set <flag>...": switches behaviour bits of the
// object's flags word; "set" replaces the whole word, game bits included.
class KVScriptCommandSetObjectFlags : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax =
        "SetObjectFlags <id|tag> <mode=[on|off|toggle|set]> <flag=[nothungry|notscared|stayhappy]>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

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

// "processcommand <object id> <entity command>": a console aid; the object carries out a command of
// the entity files, its target taken as chosen.
class KVScriptCommandProcessCommand : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "processcommand [objid] [command]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(objectId);
        args.Required(command);
    }

    uint32_t    objectId = 0;
    std::string command;
};

// The reader walks the words itself: the object, the mode word, then flag words to the end of the
// line, each lower-cased; the writer writes them back in that form.
template <>
class RV3BoundSerializer<KVScriptCommandSetObjectFlags>
    : public RV3BoundSerializerBase<KVScriptCommandSetObjectFlags> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSetObjectFlags>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// The two readers that replace any reading error with their command's "Invalid syntax: ..." text.
template <>
class RV3BoundSerializer<KVScriptCommandMoveBrigade> : public RV3BoundSerializerBase<KVScriptCommandMoveBrigade> {
public:
    using RV3BoundSerializerBase<KVScriptCommandMoveBrigade>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandAttachLeader> : public RV3BoundSerializerBase<KVScriptCommandAttachLeader> {
public:
    using RV3BoundSerializerBase<KVScriptCommandAttachLeader>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// An engine error of the reading is kept, the syntax line after it.
template <>
class RV3BoundSerializer<KVScriptCommandProcessCommand>
    : public RV3BoundSerializerBase<KVScriptCommandProcessCommand> {
public:
    using RV3BoundSerializerBase<KVScriptCommandProcessCommand>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVCityBuildingScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandProcessCommand>;

// "capture" answers any reading error with its "Missing Parameters. ..." text, "select" with its
// "Invalid syntax: ..." text.
template <>
class RV3BoundSerializer<KVScriptCommandCapture> : public RV3BoundSerializerBase<KVScriptCommandCapture> {
public:
    using RV3BoundSerializerBase<KVScriptCommandCapture>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandSelect> : public RV3BoundSerializerBase<KVScriptCommandSelect> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSelect>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVBrigadeRosterScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandCapture>;
extern template class RV3BoundSerializerBase<KVScriptCommandSelect>;

// Compiled once, in KVObjectOrderScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandMoveBrigade>;
extern template class RV3BoundSerializerBase<KVScriptCommandAttachLeader>;
extern template class RV3BoundSerializerBase<KVScriptCommandSetObjectFlags>;
