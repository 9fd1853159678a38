#pragma once
// The commands that save the game, talk to the player through the caption
// line and the message log, load a camera path and award gold. Their readers,
// writers and Execute come with the commands' logic; a class without them
// cannot be made yet.

#include <cstdint>
#include <string>

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "savegame [-xml] [-nevermind] [-numbered]|[-usecwd] <filename>": saves on its
// second run, under the name its first run chose.
class KVScriptCommandSave : public RV3ScriptCommand {
public:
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

// "errorcaption <markup>": the caption line's error caption.
class KVScriptCommandErrorCaption : public RV3ScriptCommand {
public:
    std::wstring text;
};

// "tutorialcaption [key] [prefix]": the tutorial caption, or none for an empty key.
class KVScriptCommandTutorialCaption : public RV3ScriptCommand {
public:
    std::string key;  // a key of the game's string table
    bool        showPrefix = false;
};

// "newscaption <markup|string:key> [seconds]": a message of the message log.
class KVScriptCommandNewsCaption : public RV3ScriptCommand {
public:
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
