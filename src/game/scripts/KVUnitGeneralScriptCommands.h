#pragma once
// The commands on units, generals, ore and population: "unitaction",
// "addgeneral", "rewardore", "expandunit" and "changecitypop". Objects are
// kept as names, looked up when a command runs.

#include <cstdint>
#include <string>

#include "game/units/KVUnitAction.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

// "unitaction <brigade tag> <action type> [<action name>]": every unit of the brigade, while its
// units stand on the map, is asked to play the action of its foot mode.
class KVScriptCommandUnitAction : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(brigade);
        args.Required(action);
        args.Optional(actionName, std::string());
    }

    std::string              brigade;
    KVUnitAction::ActionType action = KVUnitAction::NoType;
    std::string              actionName;  // empty: the first action of the kind
};

// "addgeneral <type> -initiative <n> -logistics <n> -heroics <n> -engineering <n>
// [-name <key>] [-tooltip <key>] [-pedia <key>]": a general of the type joins the game's pool.
// The type is read first, so it must be the first word.
class KVScriptCommandAddGeneral : public RV3ScriptCommand {
public:
    static constexpr const wchar_t* kSyntax =
        L"Syntax: AddGeneral <General Type> <-name> <-tooltip> <-pedia> <-initiative> <-heroics> <-logisitics> "
        L"<-engineering>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(generalType);
        args.Option(L"-initiative", initiative);
        args.Option(L"-logistics", logistics);
        args.Option(L"-heroics", heroics);
        args.Option(L"-engineering", engineering);
        args.Option(L"-name", name, std::string());
        args.Option(L"-tooltip", tooltip, std::string());
        args.Option(L"-pedia", pedia, std::string());
    }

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

// "rewardore <building tag> <amount>": ore for the building; only buildings bear the tag it looks for.
class KVScriptCommandRewardOre : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(building);
        args.Required(amount);
    }

    std::string building;
    float       amount = 0.0f;
};

// "expandunit <brigade tag>": the brigade may take one reinforcement more.
class KVScriptCommandExpandUnit : public RV3ScriptCommand {
public:
    static constexpr const wchar_t* kMessage = L"TODO: Make error message";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(brigade); }

    std::string brigade;
};

// "changecitypop <faction> <city> <amount> [-abs]": the natives of the faction's city, up to its
// room, or (with "-abs") made the amount. An empty city ('') is the selected one; "-abs" is read
// last and must stand after the amount.
class KVScriptCommandChangeCityPop : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(faction);
        args.Optional(city, std::string());
        args.Required(amount);
        args.Switch(L"-abs", abs);
    }

    int32_t     amount = 0;
    bool        abs = false;  // the amount is the new population
    std::string faction;
    std::string city;
};

// Only a script error of the reading becomes the command's own error.
template <>
class RV3BoundSerializer<KVScriptCommandRewardOre> : public RV3BoundSerializerBase<KVScriptCommandRewardOre> {
public:
    using RV3BoundSerializerBase<KVScriptCommandRewardOre>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVCityBuildingScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandRewardOre>;

// The two readers that replace only a script error raised while reading with their own text.
template <>
class RV3BoundSerializer<KVScriptCommandAddGeneral> : public RV3BoundSerializerBase<KVScriptCommandAddGeneral> {
public:
    using RV3BoundSerializerBase<KVScriptCommandAddGeneral>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandExpandUnit> : public RV3BoundSerializerBase<KVScriptCommandExpandUnit> {
public:
    using RV3BoundSerializerBase<KVScriptCommandExpandUnit>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVBrigadeRosterScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandAddGeneral>;
extern template class RV3BoundSerializerBase<KVScriptCommandExpandUnit>;
