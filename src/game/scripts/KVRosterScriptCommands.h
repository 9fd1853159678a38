#pragma once
// The commands that change cities, buildings and who owns what: "editcity",
// "buildingstage", "disbandbrigade", "addmigrants", "setfaction" and
// "convertcapturedcities". Objects are kept as designators and names, looked
// up when a command runs.

#include <cstdint>
#include <string>

#include "game/world/KVCmdObject.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class RV3ParamList;

// "editcity [-dontupdate] <city> walls|pop|defense <value>": a console aid that sets a city's walls,
// natives or defence at once.
class KVScriptCommandCityEdit : public RV3ScriptCommand {
public:
    enum Property : int32_t { kWalls = 0, kPop = 1, kDefense = 2 };
    static constexpr const char* kSyntax = "editcity [-dontupdate] selected|<id>|<tag> walls|pop|defense <Value>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-dontupdate", dontUpdate);
        args.Required(object);
        args.Required(property);
        args.Required(value);
    }

    std::string object;
    float       value = 0.0f;
    bool        dontUpdate = false;  // handed on, inverted, as the city's update flag
    Property    property = kWalls;
};

// "buildingstage <building> <stage>": a stage up to the type's stage count.
class KVScriptCommandBuildingStage : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "buildingstage selected|<id>|<tag> <Stage>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(object);
        args.Required(stage);
    }

    std::string object;
    float       stage = 0.0f;
};

// "disbandbrigade <brigade>": the brigade gives back what it carries and leaves the game.
class KVScriptCommandDisbandBrigade : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "disbandbrigade selected|<id>|<tag>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(object); }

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

// "setfaction [-keepcaptor] [-wholefaction] <object or faction> <new faction>": the object, or
// everything the old faction holds, passes to the new faction.
class KVScriptCommandSetFaction : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax =
        "setfaction [-keepcaptor] [-wholefaction] selected|<id>|<tag>|<oldfaction> <newfaction>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-keepcaptor", keepCaptor);
        args.Switch(L"-wholefaction", wholeFaction);
        args.Required(object);
        args.Required(newFaction);
    }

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

// The setting words, exactly as a line gives them.
RV3_ENUM_NAMES(KVScriptCommandCityEdit::Property, {"walls", KVScriptCommandCityEdit::kWalls},
               {"pop", KVScriptCommandCityEdit::kPop}, {"defense", KVScriptCommandCityEdit::kDefense});

// The readers that replace an engine error of their reading with the command's usage line; a value
// that does not convert keeps its own error.
template <>
class RV3BoundSerializer<KVScriptCommandCityEdit> : public RV3BoundSerializerBase<KVScriptCommandCityEdit> {
public:
    using RV3BoundSerializerBase<KVScriptCommandCityEdit>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandBuildingStage>
    : public RV3BoundSerializerBase<KVScriptCommandBuildingStage> {
public:
    using RV3BoundSerializerBase<KVScriptCommandBuildingStage>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVCityBuildingScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandCityEdit>;
extern template class RV3BoundSerializerBase<KVScriptCommandBuildingStage>;

// The readers that replace any reading error with their command's "Usage: ..." text.
template <>
class RV3BoundSerializer<KVScriptCommandDisbandBrigade> : public RV3BoundSerializerBase<KVScriptCommandDisbandBrigade> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDisbandBrigade>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandSetFaction> : public RV3BoundSerializerBase<KVScriptCommandSetFaction> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSetFaction>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVBrigadeRosterScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandDisbandBrigade>;
extern template class RV3BoundSerializerBase<KVScriptCommandSetFaction>;
