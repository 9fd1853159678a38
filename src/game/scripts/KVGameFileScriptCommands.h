#pragma once
// The commands that touch the running game as a whole: its globals, loading
// a saved game, and news items. Their readers, writers and Execute come with
// the commands' logic; a class without them cannot be made yet.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptCommand.h"

// "loadglobals": the globals tuning table read again.
class KVScriptCommandLoadGlobals : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "loadgame <file> [-usecwd]".
class KVScriptCommandLoad : public RV3ScriptCommand {
public:
    std::wstring fileName;
    bool         useCwd = false;  // the name as it stands, relative to the working folder
};

// "addnewstag <tooltip> <portrait slot> [click script] [double-click script]
// [-page key] [-title key] [-headline key] [-command key] [-lifespan days]
// [-clickclose] [-userhide]": a news item of the player's message log.
class KVScriptCommandAddNewsTag : public RV3ScriptCommand {
public:
    std::wstring tooltip;  // literal, or "string:" and a key
    std::string  page;      // string-table keys
    std::string  title;
    std::string  headline;
    std::string  command;
    uint32_t     portraitSlot = 0;
    std::wstring clickScript;  // literal, or "string:" and a key
    std::wstring dblClickScript;
    float        lifespan = 0.0f;  // days
    bool         clickClose = false;
    bool         userHide = false;
};
