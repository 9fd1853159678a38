#pragma once
// The commands that save the game, talk to the player through the caption
// line and the message log, load a camera path and award gold.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"

// "savegame [-xml] [-nevermind] [-numbered]|[-usecwd] <filename>": saves on its
// second run, under the name its first run chose. A saved-games name is a
// plain file name and a "-usecwd" name a relative path that stays below the
// working folder: a shared saved game carries scripts, and must not write
// where the player did not ask. A line a saved game brought saves nothing
// (its script goes on): under any name it chose it could replace one of the
// player's saves, and a script that loops would fill the folder.
class KVScriptCommandSave : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax = "savegame [-xml] [-nevermind] [-numbered]|[-usecwd] <filename>";
    // The game's texts posted before and after the save; each names the game in its element "name".
    static constexpr uint32_t kSavedText = 1820;
    static constexpr uint32_t kSavingText = 1821;

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    // A saved game chooses no file outside the saved-games folder.
    bool MayRunFromSavedGame() const override { return !useCwd; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-xml", xml);
        args.Switch(L"-nevermind", nevermind);
        args.Switch(L"-numbered", numbered);
        args.Switch(L"-usecwd", useCwd);
        args.Required(fileName);
    }

    std::wstring fileName;
    bool         xml = false;
    // The option's field; also set once the game has been saved, so that a
    // script written back after the save does not save again.
    bool nevermind = false;
    bool numbered = false;
    bool useCwd = false;
    // The name chosen on the first run; empty before. Never written back.
    std::wstring path;
};

template <>
class RV3BoundSerializer<KVScriptCommandSave> : public RV3BoundSerializerBase<KVScriptCommandSave> {
public:
    using RV3BoundSerializerBase<KVScriptCommandSave>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVSaveLoadScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandSave>;

// "errorcaption <markup>": the caption line's error caption. As for
// "message", markup from a saved game loses the links that run scripts.
class KVScriptCommandErrorCaption : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(text); }

    std::wstring text;
};

// "tutorialcaption [key] [prefix]": the tutorial caption, or none for an empty key.
class KVScriptCommandTutorialCaption : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Optional(key, "");
        args.Optional(showPrefix, false);
    }

    std::string key;  // a key of the game's string table
    bool        showPrefix = false;
};

// "newscaption [markup|string:key] [seconds]": a caption queued on the
// caption line for that long. As for "message", literal markup from a saved
// game loses the links that run scripts.
class KVScriptCommandNewsCaption : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Optional(text, L"");
        args.Optional(duration, 3.0f);
    }

    std::wstring text;
    float        duration = 3.0f;
};

// "cameraloadpath <file>": a scripted camera flight read from a file of the
// game's folders (the file manager's confined lookup, whoever names it); a
// saved game may name only a relative path that stays inside them.
class KVScriptCommandCameraLoadPath : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return IsContainedRelativePath(file); }
    void BindArguments(RV3ScriptArguments& args) { args.Required(file); }

    std::wstring file;
};

// "awardgold <amount>": gold for the player's faction; a negative amount
// takes it. The sum is held to the 32-bit range.
class KVScriptCommandAwardGold : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(amount); }

    int32_t amount = 0;
};
