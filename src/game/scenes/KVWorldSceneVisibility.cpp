// The objects in view this frame and their render lists.

#include "game/scenes/KVEntityWorldScene.h"

void KVEntityWorldScene::MakeVisibleLists(float) {}
