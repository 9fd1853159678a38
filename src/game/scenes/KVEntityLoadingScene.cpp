#include "game/scenes/KVEntityLoadingScene.h"

KVEntityLoadingScene::KVEntityLoadingScene(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}

KVEntityLoadingScene::~KVEntityLoadingScene() = default;
