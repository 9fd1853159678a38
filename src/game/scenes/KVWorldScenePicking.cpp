// The map point under the mouse, the highlight and the selection gestures.

#include "game/scenes/KVEntityWorldScene.h"

void KVEntityWorldScene::CacheMouseMapPos() {}

void KVEntityWorldScene::DoHighlight() {}

void KVEntityWorldScene::UpdateDragMode() {}

bool KVEntityWorldScene::UpdateCursor() { return false; }

void KVEntityWorldScene::OnSelectionPress(bool) {}

void KVEntityWorldScene::OnSelectionRelease(bool) {}

void KVEntityWorldScene::SelectHighlighted(int) {}
