#pragma once
// Small commands of the console: the sound designer's cache files, the
// autosave report, the display's gamma and the system's performance panel.
// Their readers, writers and Execute come with the commands' logic; a class
// without them cannot be made yet.

#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "savesoundcache": the sound groups written to their cache file. It writes
// outside the session, so a saved game may not hold it.
class KVScriptCommandSaveSoundCache : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "loadsoundcache": the roll-off curves, then the sound-group cache, read
// again (groups defined before are read anew) with the group caching on. It
// reloads outside the session, so a saved game may not hold it.
class KVScriptCommandLoadSoundCache : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};

// "autosavereport": how long until the next autosave, on the script's log.
class KVScriptAutoSaveReport : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

// "setgamma <factor>": the display's gamma ramp, entry i the whole part of
// i x factor held to 0..255 (a negative or NaN product gives 255).
class KVScriptSetGamma : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(factor); }

    float factor = 1.0f;
};

// "launchwei": the system's performance panel. This system has none, so it
// does nothing and answers Done.
class KVScriptLaunchWei : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
};
