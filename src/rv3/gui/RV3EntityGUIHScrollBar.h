#pragma once
// A horizontal scroll bar.

#include "rv3/gui/RV3EntityGUIScrollBar.h"

class RV3EntityGUIHScrollBar : public RV3EntityGUIScrollBar {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIHScrollBar(RV3EntityBaseType* type) : RV3EntityGUIScrollBar(type) {}

    // Places the arrows, trough and thumb along the bar when its layout changed.
    void UpdateTransform(bool scaled) override;
    void DragTo(const RV3Vector& offset) override { DragAlong(0, offset); }
    bool OnPress() override { return PressAlong(0); }
};
