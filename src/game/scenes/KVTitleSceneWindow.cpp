#include "game/scenes/KVTitleSceneWindow.h"

KVTitleSceneWindow::KVTitleSceneWindow(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) {}

KVTitleSceneWindow::~KVTitleSceneWindow() = default;
