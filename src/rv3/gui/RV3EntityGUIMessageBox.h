#pragma once
// A message box: a dialog that shows a message in its "Message" page and
// offers answers as links of its "Buttons" page (Yes, No, OK, Cancel, Next,
// as its flags choose), an optional "CloseButton", an optional answer on
// the key binding "DefaultButton" and, when it offers Cancel or a close
// button, that answer on the key binding "CancelButton". An answer is recorded as the box's result
// and runs the callback its owner registered for it. The box does not close
// itself unless its flags ask for it (MsgBox::kAutoClose): its owner reads
// the result and closes it.
//
// The box's type must hold the page layouts "Message" and "Buttons"
// somewhere below it; Init refuses a type without them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "rv3/gui/RV3GUIBinding.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class RV3EntityGUIButton;

class RV3EntityGUIMessageBox : public RV3GUIDialog {
public:
    using ResultCallback = std::function<void()>;

    // Keeps the type, which must outlive the box.
    explicit RV3EntityGUIMessageBox(RV3EntityBaseType* type);
    // Runs the destroy callbacks while the result can still be read, then
    // releases the screen, forgets the callbacks and ends "DefaultButton" and "CancelButton".
    ~RV3EntityGUIMessageBox() override;

    // Takes a click of the close button as the answer 128, closes an answered
    // box when its flags ask for it, then thinks as a scene.
    void Think(float frameMs) override;
    // The dialog's Init, then the message, the links the flags choose, the
    // close button, the title, the modal flag, the box's size and place from
    // its type and the default button. Raises for a type without "Message" or "Buttons".
    bool Init() override;
    // Lays the box out again with its message, so it keeps its text and size.
    void RecomputeLayout() override;

    // Runs callback when the box is given that result, replacing an earlier one.
    void SetButtonCallback(uint16_t result, ResultCallback callback);
    // Makes result the answer of the key binding "DefaultButton".
    void SetDefaultButton(uint16_t result);

    // A link of the Buttons page was activated: its "id" gives the answer.
    void OnAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // The close button was clicked: the callback for 128 runs now, the result follows in Think.
    void OnCloseButton();
    // "DefaultButton" was released: the default result, even 0.
    void OnDefaultButton();
    // "CancelButton" was released: Cancel when the box offers it, else the close button's answer.
    void OnCancelButton();

    // What the opener sets before the box is initialised again.
    void SetMessage(const std::wstring& text) { message = text; }
    void SetFlags(MsgBox value) { flags = value; }

    // The answer: 0 until one is given.
    uint16_t GetResult() const { return result; }
    MsgBox GetFlags() const { return flags; }
    const std::wstring& GetMessage() const { return message; }
    uint16_t GetDefaultResult() const { return defaultResult; }
    bool HasDefaultButton() const { return defaultButtonCallback != nullptr; }
    bool HasCancelButton() const { return cancelButtonCallback != nullptr; }
    RV3EntityGUIButton* GetCloseButton() const { return closeButton; }

private:
    // Records the answer and runs its callback.
    void GiveResult(uint16_t value);
    // The page layout of that name in the box's subtree; raises when there is none.
    RV3EntityGUIPageLayout& RequirePage(const char* name);
    // Sizes the message page to its text (capped at half the parent's height with
    // MsgBox::kHalfPage) and answers that size.
    RV3Vector FitMessagePage(RV3EntityGUIPageLayout& messagePage);
    // Fills the Buttons page with the links of the set flags.
    void ShowButtonLinks(RV3EntityGUIPageLayout& buttons);

    uint16_t                                   result = 0;
    MsgBox                                     flags;
    std::wstring                               message;
    RV3EntityGUIButton*                        closeButton = nullptr;  // a child
    uint16_t                                   defaultResult = 0;
    std::unique_ptr<RV3GUIBindingRegistration> defaultButtonCallback;
    std::unique_ptr<RV3GUIBindingRegistration> cancelButtonCallback;
    std::map<uint16_t, ResultCallback>         resultCallbacks;
};
