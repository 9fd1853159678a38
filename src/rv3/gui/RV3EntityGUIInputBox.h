#pragma once
// An input box: a message box that asks for a line of text in its direct
// child "Input", a text input that holds the keyboard focus whenever the box
// is given it. The opener reads the typed text from the input.

#include "rv3/gui/RV3EntityGUIMessageBox.h"

class RV3EntityGUIInput;

class RV3EntityGUIInputBox : public RV3EntityGUIMessageBox {
public:
    // Keeps the type, which must outlive the box.
    explicit RV3EntityGUIInputBox(RV3EntityBaseType* type) : RV3EntityGUIMessageBox(type) {}

    // The message box's Init, then "Input" takes the focus. Raises for a type without "Input".
    bool Init() override;
    // Joining the focus passes it on to "Input".
    void SetFocused(bool focused) override;

    RV3EntityGUIInput* GetInputElement() const { return inputElement; }

private:
    RV3EntityGUIInput* inputElement = nullptr;  // a child
    bool               focusing = false;        // SetFocus on the input tells this box again
};
