// Operations of the game scene whose work comes with its mouse commands and
// previews, and with the map's bounds. Until then each leaves the scene as it
// is: no order, no preview, no camera move.

#include "game/scenes/KVEntityGameScene.h"

// ---- Mouse commands and previews ----------------------------------------------------------------

// body: h65b
bool KVEntityGameScene::FormatContextCommandHint(RV3MacroString&) const { return false; }
// body: h65b
void KVEntityGameScene::DrawFormationOutlines() {}
