// The objects under the mouse, the drag gesture and the selection it makes.

#include "game/scenes/KVEntityWorldScene.h"

void KVEntityWorldScene::DoHighlight() {}

void KVEntityWorldScene::UpdateDragMode() {}

bool KVEntityWorldScene::UpdateCursor() { return false; }

void KVEntityWorldScene::OnSelectionPress(bool) {}

void KVEntityWorldScene::OnSelectionRelease(bool) {}

void KVEntityWorldScene::SelectHighlighted(int) {}
