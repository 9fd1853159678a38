#pragma once
// The "draw" command: switches debug drawing layers of the world scene
// ("draw on|off|toggle|set <layer>..."). The mode is required; any number of
// layer names may follow. Without a game it answers Failed; without a game
// scene it raises the game's text "Strings::ScriptExceptionNoScene".

#include <cstdint>
#include <list>

#include "game/scenes/KVEntityWorldScene.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVScriptCommandDraw : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    // How the layers named are applied to the scene's drawing flags.
    enum Mode : int32_t { kOn = 0, kOff = 1, kToggle = 2, kSet = 3 };

    void BindArguments(RV3ScriptArguments& args);

    // Every word after the mode, in line order.
    std::list<KVEntityWorldScene::DrawFlag> layers;
    Mode                                    mode = kOn;
};

RV3_ENUM_NAMES(KVScriptCommandDraw::Mode, {"on", KVScriptCommandDraw::kOn}, {"off", KVScriptCommandDraw::kOff},
               {"toggle", KVScriptCommandDraw::kToggle}, {"set", KVScriptCommandDraw::kSet});

// After the mode's names, which its binder reads.
inline void KVScriptCommandDraw::BindArguments(RV3ScriptArguments& args) {
    args.Required(mode);
    args.List(layers);
}
