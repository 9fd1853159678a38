#pragma once
// The commands of the people who build the game's content: hiding the
// interface, the debug font, reloading entity definitions and textures,
// statistics and the units' action debugging. Their readers, writers and
// Execute come with the commands' logic; a class without them cannot be made
// yet.

#include <cstdint>
#include <string>

#include "game/units/KVUnitAction.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

// "hidegui true|false": the interface layer of every scene hidden or shown
// again (opening the console shows it too); no game is needed.
class KVScriptCommandHideGui : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(hide); }

    bool hide = false;
};

// "debugfontsize <pixels>": the world scene's debug font made again at that
// height; nothing for a scene of another kind.
class KVScriptCommandDebugFontSize : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(height); }

    uint32_t height = 0;
};

// "reloadentities": every entity definition file read again.
class KVScriptCommandReloadEntities : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "reloadtextures": every loaded file texture read again.
class KVScriptCommandReloadTextures : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "dump [all|resstats|soundstats]": the statistics on the standard output.
// Another word keeps "all" and stays on the line.
class KVScriptCommandDump : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // 0 both statistics, 1 the resources only, 2 the sounds only.
    int32_t what = 0;
};

// "listactions <unit type> [foot|horseback|routing|footpack|footsword]": the actions the unit
// type defines in the mode, written to the script's log.
class KVScriptCommandListActions : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "listactions [objtype] [foot|routing|horseback|footpack|footsword]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    std::string unitType;
    int32_t     mode = 0;  // the unit mode by its place in the list above
};

// "debugaction [unit <id> | brigade <id>] [<type> [<variant>] [<next type> [<next variant>]]]":
// sets the units' action-debug filter; no type switches it off.
class KVScriptCommandDebugAction : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    // NoType switches the filter off.
    KVUnitAction::ActionType actionType = KVUnitAction::NoType;
    KVUnitAction::ActionType nextActionType = KVUnitAction::NoType;
    std::string              variant;      // empty matches any
    std::string              nextVariant;  // empty matches any
    int32_t                  unit = -1;     // -1 any unit
    int32_t                  brigade = -1;  // -1 any brigade
};

// "debugunitstance normal|combat|<other>": the brigades' stance override.
class KVScriptCommandDebugUnitStance : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    // 0 none, 1 always the combat stance, 2 never.
    int32_t stance = 0;
};

// The word, when it is one of the three; written back unless it is "all".
template <>
class RV3BoundSerializer<KVScriptCommandDump> : public RV3BoundSerializerBase<KVScriptCommandDump> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDump>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// The readers of the units' debug commands, each with a writer that writes the line back in the
// reader's form.
template <>
class RV3BoundSerializer<KVScriptCommandListActions> : public RV3BoundSerializerBase<KVScriptCommandListActions> {
public:
    using RV3BoundSerializerBase<KVScriptCommandListActions>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandDebugAction> : public RV3BoundSerializerBase<KVScriptCommandDebugAction> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugAction>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandDebugUnitStance>
    : public RV3BoundSerializerBase<KVScriptCommandDebugUnitStance> {
public:
    using RV3BoundSerializerBase<KVScriptCommandDebugUnitStance>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVUnitDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandListActions>;
extern template class RV3BoundSerializerBase<KVScriptCommandDebugAction>;
extern template class RV3BoundSerializerBase<KVScriptCommandDebugUnitStance>;

// Compiled once, in KVDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandDump>;
