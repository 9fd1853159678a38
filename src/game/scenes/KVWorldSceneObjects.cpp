// City, building, ground-cover, crop and missile drawing.

#include "game/scenes/KVEntityWorldScene.h"

// body: h63b
void KVEntityWorldScene::DrawCities(int, int) {}
// body: h63b
void KVEntityWorldScene::DrawGroundCover2(RV3Shader*, int) {}
// body: h63b
void KVEntityWorldScene::DrawCrops(RV3Shader*) {}
// body: h63b
void KVEntityWorldScene::DrawMissiles(RV3Shader*) {}
