// Operations of the game scene whose work comes with the map's bounds. Until
// then each leaves the scene as it is: no camera move.

#include "game/scenes/KVEntityGameScene.h"

// The camera's whole-map view needs the map's bounds, which the game does not keep yet.
void KVEntityGameScene::ZoomAll() {}
