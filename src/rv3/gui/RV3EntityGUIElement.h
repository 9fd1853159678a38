#pragma once
// The base of interface elements (sprites, buttons, inputs and the like). Its own state and
// behaviour are not built yet; it draws, thinks and answers as its base does.

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3EntityGUIElement : public RV3EntityGUIWindow {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIElement(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) {}
};
