#pragma once
// A page layout element: a rich-text page. Its own state and behaviour are not built yet; it draws,
// thinks and answers as its base does.

#include "rv3/gui/RV3EntityGUIElement.h"

class RV3EntityGUIPageLayout : public RV3EntityGUIElement {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIPageLayout(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {}
};
