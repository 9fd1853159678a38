#pragma once
// The commands that touch the running game as a whole: its globals, loading
// a saved game, and news items.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

// "loadglobals": the globals tuning table read again.
class KVScriptCommandLoadGlobals : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "loadgame [-usecwd] <file>": a saved game by its name in the saved-games
// folder, or with "-usecwd" a file below the working folder. Through the
// title menu's fade when it is open; otherwise once the frame's scripts have
// run, since the load deletes every running script, this one's too.
class KVScriptCommandLoad : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "loadgame [-usecwd] <filename>";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    // A saved game names no file outside the saved-games folder.
    bool MayRunFromSavedGame() const override { return !useCwd; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-usecwd", useCwd);
        args.Required(fileName);
    }

    std::wstring fileName;
    bool         useCwd = false;  // the name as a path relative to the working folder
};

// "addnewstag <tooltip> <portrait slot> [click script] [double-click script]
// [-page key] [-title key] [-headline key] [-command key] [-lifespan days]
// [-clickclose] [-userhide]": the parts of a news item, read and checked
// (texts resolved, string-table keys looked up); it adds nothing to the game.
class KVScriptCommandAddNewsTag : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax =
        "addnewstag <tooltip> <portraitslot> [<clickscript>] [<dblclickscript>] [-pageindex <pageindexstringname>] "
        "[-title <titlestringname>] [-headline <headlinestringname>] [-command <commandstringname>] "
        "[-lifespan <days>] [-clickclose] [-userhide]";
    // The second halves of the pairs that give a page's title and headline when the line names none.
    static constexpr uint32_t kTitlePart = 181;
    static constexpr uint32_t kHeadlinePart = 1492;

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // Any reading error becomes the usage line.
    void BindArguments(RV3ScriptArguments& args);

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

template <>
class RV3BoundSerializer<KVScriptCommandLoad> : public RV3BoundSerializerBase<KVScriptCommandLoad> {
public:
    using RV3BoundSerializerBase<KVScriptCommandLoad>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVSaveLoadScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandLoad>;
