// The world scene's frame passes.

#include "game/scenes/KVEntityWorldScene.h"

// body: h63a
void KVEntityWorldScene::DrawTradeRoutes(bool) {}
