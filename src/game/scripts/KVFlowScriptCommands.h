#pragma once
// The commands of the game's speed and its fog of war ("pause" has its own
// header). Their readers, writers and Execute come with the commands' logic;
// a class without them cannot be made yet.

#include <cstdint>
#include <memory>

#include "game/scripts/KVScriptCommandPause.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVEntityGameScene;

// "timerate <index>": the game's time rate by its place in the globals' table.
class KVScriptCommandTimeRate : public RV3ScriptCommand {
public:
    uint32_t index = 0;
};

// "fog <mode> [patch x] [patch y]".
class KVScriptCommandFog : public RV3ScriptCommand {
public:
    enum Mode : int32_t { kClear = 0, kFoggy = 1, kDiscover = 2, kUndiscover = 3, kOff = 4, kOn = 5 };

    Mode    mode = kClear;
    int32_t patchX = -1;  // -1: every patch
    int32_t patchY = -1;
};

// "fadefog <blend> <seconds>": moves the scene's fog blend towards blend.
class KVScriptCommandFadeFog : public RV3ScriptCommand {
public:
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
