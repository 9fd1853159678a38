// Terrain overlay and selection markers.

#include "game/scenes/KVEntityWorldScene.h"

// body: h63c
void KVEntityWorldScene::DrawTerrainOverlay(bool) {}
// body: h63c
void KVEntityWorldScene::DrawDecalOverlay() {}
