#pragma once
// A frame: a sprite group drawn around a rectangle. Its own state and behaviour are not built yet;
// it draws, thinks and answers as its base does.

#include "rv3/gui/RV3EntityGUISpriteGroup.h"

class RV3EntityGUIFrame : public RV3EntityGUISpriteGroup {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIFrame(RV3EntityBaseType* type) : RV3EntityGUISpriteGroup(type) {}
};
