/*
 * Passes the box's keyboard focus down to its text field, which Init looks up once and keeps as a
 * plain pointer for SetFocused to use.
 */
#include "rv3/gui/RV3EntityGUIInputBox.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIInput.h"

bool RV3EntityGUIInputBox::Init() {
    if (!RV3EntityGUIMessageBox::Init()) return false;
    inputElement = dynamic_cast<RV3EntityGUIInput*>(FindChild("Input", kRV3ClassGINP, false));
    if (!inputElement) {
        const std::string typeName = GetType() ? GetType()->GetKey().typeName : std::string();
        RV3_THROW(RV3Exception, L"The input box type '" + ToWide(typeName) + L"' has no text input named 'Input'.",
                  "RV3EntityGUIInputBox");
    }
    inputElement->SetFocus();
    return true;
}

void RV3EntityGUIInputBox::SetFocused(bool focused) {
    RV3EntityGUIMessageBox::SetFocused(focused);
    // Only on joining: a box that leaves the focus (hidden, closing) must not pull it back.
    if (!focused || !inputElement || focusing || inputElement->IsOnFocusPath()) return;
    // The input's SetFocus comes back into this method with the box focused; the flag ends that
    // inner call after the base class's part, so the two don't recurse.
    focusing = true;
    inputElement->SetFocus();
    focusing = false;
}
