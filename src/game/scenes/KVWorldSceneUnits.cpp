// Unit drawing.

#include "game/scenes/KVEntityWorldScene.h"

// body: h63b
void KVEntityWorldScene::DrawUnits(int) {}
// body: h63b
void KVEntityWorldScene::DrawUnitShadowMap() {}
