#pragma once
// The commands scenario scripts set forces up with: "addbrigade" makes a
// brigade of a type for a faction, at a point, in a container or with a home
// city; "setskills" changes brigades' skill levels; "addcargo" adds to (or
// sets) an object's cargo. Each reads its arguments from the rest of its line
// and writes them back when its script is saved. A class whose Execute comes
// with the commands' logic stays abstract until then.

#include <cstdint>
#include <limits>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVScriptContext;
class RV3ParamList;

// "addbrigade [options] <brigade type>": makes the brigade, or answers Failed
// without a game (or, with no "-pos", without a game scene) before it makes
// anything. An error after the brigade is made leaves it disbanded in its
// scheduler bin.
class KVScriptCommandAddBrigade : public RV3ScriptCommand {
public:
    static constexpr const char* kUsage =
        "addbrigade [-faction <Faction Name>] [-captorfaction <captor faction>] [-pos <X> <Y>] "
        "[-home selected|<id>|<tag>] [-container selected|<id>|<tag>] [-tag <ScriptTag>] [-camp] [-food <food>] "
        "[-units <units>] [-captivestate normal|routing|surrendered|slave|rebel] [-initiative <initiative>] "
        "[-logistics <logistics>] [-heroics <heroics>] [-engineering <engineering>] [-name <name string>] "
        "[-tooltip <tooltip string>] [-pedia <pedia article>] <Brigade Entity Type>";
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    std::string entityClass;  // always "brigade" once read
    std::string type;
    RV3Vector   pos{0.0f, 0.0f};  // kNotGiven in either coordinate: the view's centre
    std::string faction;          // empty: the player's
    std::string captorFaction;    // empty: no captor
    std::string home;             // an object designator; empty: no home
    std::string tag;
    bool        camp = false;
    float       food = 0.0f;  // negative: a full load
    std::string container;    // an object designator; empty: placed on the map
    uint32_t    units = 0;    // 0: the type's base number
    // Indices into the game's string table; 0 for none.
    int32_t name = 0;
    int32_t tooltip = 0;
    int32_t pedia = 0;
    // Negative: the type's value.
    int32_t initiative = 0;
    int32_t logistics = 0;
    int32_t heroics = 0;
    int32_t engineering = 0;
    KVBrigade::BrigadeCaptiveState captiveState = KVBrigade::BrigadeCaptiveState::Normal;

private:
    // What Execute does once the brigade exists; an error here leaves it disbanded.
    void SetUp(KVScriptContext& context, KVBrigade& brigade, const KVBrigade::BrigadeRef& self);
    void PlaceInContainer(KVScriptContext& context, KVBrigade& brigade, const KVBrigade::BrigadeRef& self);
    void SetSkills(KVBrigade& brigade) const;
    void SetCaptiveState(KVBrigade& brigade) const;
};

// "setskills [-brigade <designator>] [-faction <name>] [-subclass <subclass>]
// [-initiative <n>] [-logistics <n>] [-heroics <n>] [-engineering <n>]
// [-relative]": changes the skills of the brigades it takes up.
class KVScriptCommandSetSkills : public RV3ScriptCommand {
public:
    static constexpr int32_t kNotGiven = std::numeric_limits<int32_t>::min();
    static constexpr const char* kUsage =
        "setskills [-brigade selected|<id>|<tag>] [-faction <factionname>] [-subclass <subclass>] "
        "[-initiative <Initiative>] [-logistics <Logistics>] [-heroics <Heroics>] [-engineering <Engineering>] "
        "[-relative]";

    // The step the run applies to each brigade it takes up: the brigade is
    // skipped unless it is of the faction found (with a faction given), of the
    // sub class (with one given) and earns experience or is a general; then
    // each given skill is set (capped at 4) or, relative, moved (held in
    // 0..4), and the counter goes up.
    struct ApplyToBrigade {
        const KVScriptCommandSetSkills& command;
        const int32_t&                  factionIndex;
        int32_t&                        counter;

        void operator()(KVBrigade& brigade) const;
    };

    // The brigade named, or every brigade of the faction (the player's without a name), each
    // through ApplyToBrigade; none taken up raises "No matching brigades found.".
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    std::string               brigade;
    std::string               faction;
    KVBrigadeType::Subclass   subclass = KVBrigadeType::Subclass::None;
    int32_t                   initiative = kNotGiven;
    int32_t                   logistics = kNotGiven;
    int32_t                   heroics = kNotGiven;
    int32_t                   engineering = kNotGiven;
    bool                      relative = false;
};

// "addcargo [-set] <object id or tag> <amount> [none|supplies|ore]": adds the
// amount to the object's store of the cargo (or, with "-set", makes it the
// amount held).
class KVScriptCommandAddCargo : public RV3ScriptCommand {
public:
    // An object not found, like the cargo "none", changes nothing and is done.
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // No usage text: a missing target or amount is the end-of-parameters error.
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-set", set);
        args.Required(target);
        args.Required(amount);
        args.Optional(cargoType, KVCmdObject::kCargoSupplies);
    }

    std::string           target;
    KVCmdObject::CargoType cargoType = KVCmdObject::kCargoSupplies;
    float                 amount = 0.0f;
    bool                  set = false;
};

template <>
class RV3BoundSerializer<KVScriptCommandAddBrigade> : public RV3BoundSerializerBase<KVScriptCommandAddBrigade> {
public:
    using RV3BoundSerializerBase<KVScriptCommandAddBrigade>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandSetSkills> : public RV3BoundSerializerBase<KVScriptCommandSetSkills> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSetSkills>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVBrigadeSetupScriptCommands.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandAddBrigade>;
extern template class RV3BoundSerializerBase<KVScriptCommandSetSkills>;
