// Debug draw layers.

#include "game/scenes/KVEntityWorldScene.h"

// body: h63d
void KVEntityWorldScene::DrawOverlays() {}
