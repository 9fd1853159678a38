#pragma once
// The commands on objects' state and the quest condition: "ignite",
// "multiplycargo", "spawnsheep", "iscomplete", "sethitpoints" and
// "setburnlevel". "ignite", "multiplycargo", "sethitpoints" and
// "setburnlevel" are whole; the others' readers and Execute come with their
// logic, and until then those classes cannot be made. Objects and quests are
// kept as text, looked up when a command runs.

#include <limits>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

// "ignite <farm>".
class KVScriptIgnite : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(target); }

    std::string target;
};

// "multiplycargo <object> <factor>": the object's supplies times the factor, whatever its kind.
class KVScriptMultiplyCargo : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(target);
        args.Required(factor);
    }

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
// complete, 8 otherwise. An objective's name tests the objective, a task's full name followed by a
// dot the task, a subtask's full name the subtask. Without a game the word is 8 and it fails.
class KVScriptIsComplete : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes RV3Exception "Usage: iscomplete <questname>".
    void BindArguments(RV3ScriptArguments& args);

    std::wstring quest;
};

// "sethitpoints <city> <hit points>": the city's defence, without bounds.
class KVScriptSetHitpoints : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "sethitpoints <city> <hitpoints>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(city);
        args.Required(hitpoints);
    }

    std::string city;
    float       hitpoints = 0.0f;
};

// "setburnlevel <building> [-burnlevel <n>] [-active <n>]": a level left out stays. The building is
// read first, so it must be the first word.
class KVScriptSetBurnLevel : public RV3ScriptCommand {
public:
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();
    static constexpr const char* kSyntax =
        "setburnlevel selected|<id>|<tag> [-burnlevel <burnlevel>] [-active <activeburnlevel>]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(target);
        args.Option(L"-burnlevel", burnLevel, kNotGiven);
        args.Option(L"-active", activeBurnLevel, kNotGiven);
    }

    std::string target;
    float       burnLevel = kNotGiven;
    float       activeBurnLevel = kNotGiven;
};

// The two readers that replace any error of their reading with their command's usage line.
template <>
class RV3BoundSerializer<KVScriptSetHitpoints> : public RV3BoundSerializerBase<KVScriptSetHitpoints> {
public:
    using RV3BoundSerializerBase<KVScriptSetHitpoints>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptSetBurnLevel> : public RV3BoundSerializerBase<KVScriptSetBurnLevel> {
public:
    using RV3BoundSerializerBase<KVScriptSetBurnLevel>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVCityBuildingScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptSetHitpoints>;
extern template class RV3BoundSerializerBase<KVScriptSetBurnLevel>;
