#pragma once
// Small commands of the console: the sound designer's cache files, the
// autosave report, the display's gamma and the system's performance panel.
// Their readers, writers and Execute come with the commands' logic; a class
// without them cannot be made yet.

#include "rv3/script/RV3ScriptCommand.h"

// "savesoundcache": the sound groups written to their cache file.
class KVScriptCommandSaveSoundCache : public RV3ScriptCommand {};

// "loadsoundcache": the roll-off curves, then the sound-group cache, read again.
class KVScriptCommandLoadSoundCache : public RV3ScriptCommand {};

// "autosavereport": how long until the next autosave.
class KVScriptAutoSaveReport : public RV3ScriptCommand {};

// "setgamma <factor>".
class KVScriptSetGamma : public RV3ScriptCommand {
public:
    float factor = 1.0f;
};

// "launchwei": the system's performance panel, where there is one.
class KVScriptLaunchWei : public RV3ScriptCommand {};
