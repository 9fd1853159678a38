/*
 * Destroying a fade command settles the scene's fog, here where the scene's type is complete.
 */
#include "game/scripts/KVFlowScriptCommands.h"

#include "game/scenes/KVEntityGameScene.h"

KVScriptCommandFadeFog::~KVScriptCommandFadeFog() {
    if (std::shared_ptr<KVEntityGameScene> fading = scene.lock()) fading->fogBlend = blend;
}
