#pragma once
// A vertical scroll bar. Its own state and behaviour are not built yet; it draws, thinks and
// answers as its base does.

#include "rv3/gui/RV3EntityGUIScrollBar.h"

class RV3EntityGUIVScrollBar : public RV3EntityGUIScrollBar {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIVScrollBar(RV3EntityBaseType* type) : RV3EntityGUIScrollBar(type) {}
};
