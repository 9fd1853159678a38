#pragma once
// The commands that play sounds, reload sound definitions, set channel
// volumes and steer the adaptive music. Their readers, writers and Execute
// come with the commands' logic; a class without them cannot be made yet.

#include <string>

#include "game/scripts/KVSoundScripts.h"
#include "rv3/script/RV3ScriptCommand.h"

// "playsound <file> [-stream] [-volume dB] [-tag name] [-L10n] [-system channel]".
class RV3ScriptCommandPlaySound : public RV3ScriptCommand {
public:
    std::string               fileName;
    bool                      stream = false;
    float                     volume = 0.0f;  // decibels, added to the channel's volume
    std::wstring              tag;
    bool                      l10n = false;
    SoundScripts::SoundEngine system = SoundScripts::kAll;
};

// "soundreload <channel>": the object, atmosphere or interface sound definitions, or all three.
class KVScriptCommandSoundReload : public RV3ScriptCommand {
public:
    SoundScripts::SoundEngine engine = SoundScripts::kAll;
};

// "soundvolume <channel> <dB>".
class KVScriptCommandSoundVolume : public RV3ScriptCommand {
public:
    SoundScripts::SoundEngine channel = SoundScripts::kAll;
    float                     volume = 0.0f;
};

// "musicoverrideintensity [Calm|Low|Mid|High]": fixes the music's intensity; no name releases it.
class KVScriptCommandMusicOverrideIntensity : public RV3ScriptCommand {
public:
    std::string intensity;
};

// "musicsetsection <name>".
class KVScriptCommandMusicSetSection : public RV3ScriptCommand {
public:
    std::string section;
};
