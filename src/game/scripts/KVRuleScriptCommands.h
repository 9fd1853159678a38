#pragma once
// The commands that change rules of the running game, move its calendar and
// hold a script for game days. Their readers, writers and Execute come with
// the commands' logic, but for the phase's reader here; a class without them
// cannot be made yet.

#include <cstdint>

#include "game/session/KVGame.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "clipping true|false": the game camera's clipping switch.
class KVScriptCommandClipping : public RV3ScriptCommand {
public:
    bool enabled = false;
};

// "changeseason <0 to 4>": the terrain's season position.
class KVScriptCommandChangeSeason : public RV3ScriptCommand {
public:
    float season = 0.0f;
};

// "setday <days> [-abs]": moves the calendar by days, or sets it.
class KVScriptCommandSetDay : public RV3ScriptCommand {
public:
    float day = 0.0f;
    bool  abs = false;
};

// "wait <days>": holds its script for that many game days.
class KVScriptCommandWait : public RV3ScriptCommand {
public:
    // Counted down in place, so a script saved while it waits keeps what is left.
    float remaining = 0.0f;
};

// "setgamephase <phase>": the campaign's phase, which never goes back.
class KVScriptCommandSetGamePhase : public RV3ScriptCommand {
public:
    // One phase by name; there is no default.
    void BindArguments(RV3ScriptArguments& args) { args.Required(phase); }

    KVGame::GamePhase phase = KVGame::GamePhase::Intro;
};

// "buildcatapults true|false".
class KVScriptCommandBuildCatapults : public RV3ScriptCommand {
public:
    bool allowed = false;
};

// "buildtriremes true|false".
class KVScriptCommandBuildTriremes : public RV3ScriptCommand {
public:
    bool allowed = false;
};

// "buildphalangites true|false".
class KVScriptCommandBuildPhalangites : public RV3ScriptCommand {
public:
    bool allowed = false;
};

// "clearboundary": the map boundary removed.
class KVScriptCommandClearBoundary : public RV3ScriptCommand {};
