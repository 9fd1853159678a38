#pragma once
// The commands that play sounds, reload sound definitions, set channel
// volumes, mute or isolate object sounds and steer the adaptive music. Each
// answers Done once it has acted, also when it had nothing to do; one that
// needs the sound designer answers Failed without it.

#include <string>
#include <vector>

#include "game/scripts/KVSoundScripts.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

// "playsound <file> [-stream] [-volume dB] [-tag name] [-L10n] [-system channel]":
// the file is read first, so it must be the first argument. It is played
// only from the game's folders (the file manager's confined lookup, whoever
// names it); a saved game may name only a relative path that stays inside
// them. A sound that cannot be found or played is skipped.
class RV3ScriptCommandPlaySound : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override;
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(fileName);
        args.Switch(L"-stream", stream);
        args.Option(L"-volume", volume, 0.0f);
        args.Option(L"-tag", tag, std::wstring());
        args.Switch(L"-L10n", l10n);
        args.Option(L"-system", system, SoundScripts::kAll);
    }

    std::string               fileName;
    bool                      stream = false;
    float                     volume = 0.0f;  // decibels, added to the channel's volume
    std::wstring              tag;
    bool                      l10n = false;
    SoundScripts::SoundEngine system = SoundScripts::kAll;
};

// "soundreload <channel>": the object, atmosphere or interface sound
// definitions, or all three in that order; music and cutscene do nothing. It
// acts outside the session, so a saved game may not hold it.
class KVScriptCommandSoundReload : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return false; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(engine); }

    SoundScripts::SoundEngine engine = SoundScripts::kAll;
};

// "soundvolume <channel> <dB>": the channel's volume setting ("all" the
// master's; cutscene none), then every playing sound's volume again.
class KVScriptCommandSoundVolume : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(channel);
        args.Required(volume);
    }

    SoundScripts::SoundEngine channel = SoundScripts::kAll;
    float                     volume = 0.0f;
};

// "mute [channel=all] [on|off=on] [class|name=name] [name...]": silences (or
// lets be heard again) the master, the music or the atmosphere through the
// designer's mute flags, which leave the player's volume settings alone, or
// the object sound layers named (every one for no names); gui and cutscene
// change nothing. A channel or name-class word it does not know is reported
// with the syntax.
class KVScriptCommandSoundMute : public RV3ScriptCommand {
public:
    static constexpr const char* kSyntax =
        "mute [all|atmos|objects|music=all] [on|off=on] [class|name] [class1/name1, class2/name2, ...]";

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args);

    SoundScripts::SoundEngine channel = SoundScripts::kAll;
    KVNameClass               matchBy = kNameClassName;
    bool                      on = true;
    std::vector<std::string>  names;
};

// "solo <channel> [class|name=name] [name...]": with all or objects, every
// object sound layer is muted but those named; other channels change nothing.
class KVScriptCommandSoundSolo : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(channel);
        args.Optional(matchBy, kNameClassName);
        args.List(names);
    }

    SoundScripts::SoundEngine channel = SoundScripts::kAll;
    KVNameClass               matchBy = kNameClassName;
    std::vector<std::string>  names;
};

// "musicoverrideintensity [Calm|Low|Mid|High]": fixes the music's intensity
// (any letter case; another word raises "Bad intensity string!"); no word
// releases it to the game again.
class KVScriptCommandMusicOverrideIntensity : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Optional(intensity, std::string()); }

    std::string intensity;
};

// "musicsetsection [name]": the section to play from the next loop start;
// an unknown name, or the current section, changes nothing.
class KVScriptCommandMusicSetSection : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Optional(section, std::string()); }

    std::string section;
};
