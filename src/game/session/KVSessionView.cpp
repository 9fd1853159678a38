/*
 * Finds the session's view by dynamic cast; a null scene gives null.
 */
#include "game/session/KVSessionView.h"

#include "rv3/gui/RV3EntityGUIScene.h"

KVSessionView* KVSessionView::Of(RV3EntityGUIScene* scene) { return dynamic_cast<KVSessionView*>(scene); }
