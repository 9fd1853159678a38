#pragma once
// The scene every dialog is built on (message and input boxes, the console,
// the game's dialogs and menu pages). A release of the pointer binding "GUI"
// that the input walk delivers to it gives the dialog the focus. Its users
// fill it with a title (into its "Title" child) and a message (into its
// "Message" child, after which the dialog sizes and places itself again from
// its type, so it grows and shrinks with the text).

#include <memory>
#include <string>

#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3GUIBinding.h"

class RV3GUIDialog : public RV3EntityGUIScene {
public:
    // Keeps the type, which must outlive the dialog.
    explicit RV3GUIDialog(RV3EntityBaseType* type);
    // Ends the binding, then the scene goes.
    ~RV3GUIDialog() override;

    // Registers on "GUI" (again through the same registration when
    // initialised again), then the scene's Init.
    bool Init() override;

    // Shows the text as the title, as plain text: markup characters in it are escaped.
    void SetTitle(const std::wstring& text);
    // Writes the text to the "Message" child, then sizes and places the dialog from its type.
    void SetMessageText(const std::wstring& text);

    // The text with the characters that markup gives a meaning escaped, so it shows as written.
    static std::wstring EscapeMarkup(const std::wstring& text);

    // The binding's release: the dialog takes the focus.
    void OnGUIRelease();
    // Whether the dialog takes the binding in the phase of the input walk: only in the first.
    bool AcceptsGUIInput(int32_t phase) const { return phase == 0; }

protected:
    // Sizes (height, then width) and places (y, then x) the dialog from its type's expressions.
    void PlaceFromType();

private:
    std::unique_ptr<RV3GUIBindingRegistration> m_guiBinding;
};
