#pragma once
// An input box: a message box that asks for a text. Its own state and behaviour are not built yet;
// it draws, thinks and answers as its base does.

#include "rv3/gui/RV3EntityGUIMessageBox.h"

class RV3EntityGUIInputBox : public RV3EntityGUIMessageBox {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIInputBox(RV3EntityBaseType* type) : RV3EntityGUIMessageBox(type) {}
};
