#pragma once
// A message box. Its own state and behaviour are not built yet; it draws, thinks and answers as its
// base does.

#include "rv3/gui/RV3EntityGUIScene.h"

class RV3EntityGUIMessageBox : public RV3EntityGUIScene {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIMessageBox(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}
};
