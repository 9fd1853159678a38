#pragma once
// The commands that change rules of the running game, move its calendar and
// hold a script for game days. Each one-value command reads and writes its
// one field, which must be given; "changeseason" and "setday" replace their
// reading errors by their usage lines (KVDebugScripts.cpp). Without a game
// they answer Failed and change nothing.

#include <cstdint>
#include <string>

#include "game/world/KVPhaseNames.h"
#include "game/world/KVWorldRules.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class RV3ParamList;

// "clipping true|false": the game camera's clipping switch.
class KVScriptCommandClipping : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(enabled); }

    bool enabled = false;
};

// "changeseason <0 to 4>": the terrain's season position until the world
// scene's next think sets it from the calendar again. A position outside
// 0 <= p < 4 is refused while the line is read.
class KVScriptCommandChangeSeason : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(season); }

    float season = 0.0f;
};

// "setday [-abs] <days>": moves the calendar by days, or sets it.
class KVScriptCommandSetDay : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-abs", abs);
        args.Required(day);
    }

    float day = 0.0f;
    bool  abs = false;
};

// "wait <days>": holds its script for that many game days, counted as the
// calendar counts them (a paused game's frames count none).
class KVScriptCommandWait : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(remaining); }

    // Counted down in place, so a script saved while it waits keeps what is left.
    float remaining = 0.0f;
};

// "setgamephase <phase>": the campaign's phase, which never goes back.
class KVScriptCommandSetGamePhase : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // One phase by name; there is no default.
    void BindArguments(RV3ScriptArguments& args) { args.Required(phase); }

    KVWorldRules::GamePhase phase = KVWorldRules::GamePhase::Intro;
};

// "buildcatapults true|false".
class KVScriptCommandBuildCatapults : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(allowed); }

    bool allowed = false;
};

// "buildtriremes true|false".
class KVScriptCommandBuildTriremes : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(allowed); }

    bool allowed = false;
};

// "buildphalangites true|false".
class KVScriptCommandBuildPhalangites : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(allowed); }

    bool allowed = false;
};

// "clearboundary": the map boundary and its message removed.
class KVScriptCommandClearBoundary : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

template <>
class RV3BoundSerializer<KVScriptCommandChangeSeason> : public RV3BoundSerializerBase<KVScriptCommandChangeSeason> {
public:
    using RV3BoundSerializerBase<KVScriptCommandChangeSeason>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    // "Usage: changeseason <season number>" for any reading error; a position
    // outside 0 <= p < 4 raises "Season must be between 0 and 3".
    void ReadParam(RV3ParamList& params) override;
};

template <>
class RV3BoundSerializer<KVScriptCommandSetDay> : public RV3BoundSerializerBase<KVScriptCommandSetDay> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSetDay>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    // "Usage: SetDay [-abs] <day>" for any reading error.
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandChangeSeason>;
extern template class RV3BoundSerializerBase<KVScriptCommandSetDay>;
