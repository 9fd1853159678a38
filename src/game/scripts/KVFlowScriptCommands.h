#pragma once
// The commands of the game's speed and its fog of war ("pause" has its own
// header). "fog" and "fadefog" read their own lines (KVDebugScripts.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "game/scripts/KVScriptCommandPause.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVEntityGameScene;
class RV3ParamList;

// "timerate <index>": the game's time rate by its place in the globals' table.
class KVScriptCommandTimeRate : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(index); }

    uint32_t index = 0;
};

// "fog <mode> [patch x] [patch y]": the mode applied to the fog cells of
// one world patch, or of every patch when both coordinates are -1; "off"
// and "on" also switch the fog of war.
class KVScriptCommandFog : public RV3ScriptCommand {
public:
    enum Mode : int32_t { kClear = 0, kFoggy = 1, kDiscover = 2, kUndiscover = 3, kOff = 4, kOn = 5 };

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }

    Mode    mode = kClear;
    int32_t patchX = -1;  // -1: every patch
    int32_t patchY = -1;
};

// "fadefog <blend> <seconds>": moves the scene's fog blend towards blend.
class KVScriptCommandFadeFog : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(blend);
        args.Required(fadeTime);
    }
    // A fade cut short (its script ended or was removed) leaves the blend at
    // its target; before the first run, or once the scene is gone, nothing.
    ~KVScriptCommandFadeFog() override;

    float blend = 0.0f;     // 0 to 1
    float fadeTime = 0.0f;  // seconds to cross the whole range
    // The scene the first run found. The console keeps a waiting command
    // across games, so the reference reads as gone once the scene is destroyed.
    std::weak_ptr<KVEntityGameScene> scene;
};

RV3_ENUM_NAMES(KVScriptCommandFog::Mode, {"clear", KVScriptCommandFog::kClear}, {"foggy", KVScriptCommandFog::kFoggy},
               {"discover", KVScriptCommandFog::kDiscover}, {"undiscover", KVScriptCommandFog::kUndiscover},
               {"off", KVScriptCommandFog::kOff}, {"on", KVScriptCommandFog::kOn});

// The mode word, then the patch: the word's reading error becomes "Missing
// Parameter: Fog ...", a word that is no mode "Unrecognized fog command. ...".
// Written back as read: the mode word, then the patch unless both are -1.
template <>
class RV3BoundSerializer<KVScriptCommandFog> : public RV3BoundSerializerBase<KVScriptCommandFog> {
public:
    using RV3BoundSerializerBase<KVScriptCommandFog>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// A missing value becomes "Syntax: fadefog <fog blend (0..1)> <fade time>";
// a value that is no number raises as it is.
template <>
class RV3BoundSerializer<KVScriptCommandFadeFog> : public RV3BoundSerializerBase<KVScriptCommandFadeFog> {
public:
    using RV3BoundSerializerBase<KVScriptCommandFadeFog>::RV3BoundSerializerBase;

    void WriteParam(std::wstring& line) override;
    void ReadParam(RV3ParamList& params) override;
};

// Compiled once, in KVDebugScripts.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVScriptCommandFog>;
extern template class RV3BoundSerializerBase<KVScriptCommandFadeFog>;
