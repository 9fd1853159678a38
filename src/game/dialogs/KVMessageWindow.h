#pragma once
// The game's message window: a title, a rich-text body and, of the engine's
// button bar, only the acknowledging button. Any button of the bar or the
// key bound to "DefaultButton" closes it. The body follows the user's
// interface font scale from frame to frame.

#include <memory>
#include <string>

#include "game/dialogs/KVDialogBase.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class RV3GUIBindingRegistration;
class RV3XMLTree;

class KVMessageWindow : public KVDialogBase {
public:
    // Keeps the type, which must outlive the window.
    explicit KVMessageWindow(RV3EntityBaseType* type);
    // Ends the "DefaultButton" registration, then the dialog goes.
    ~KVMessageWindow() override;

    // The dialog's Init, then the button bar with its one button, which
    // closes the window as the "DefaultButton" key does. A type without a
    // "Buttons" page shows no bar and keeps the key.
    bool Init() override;
    // The scene's think, then the body's em size: its type's times the
    // settings' interface font scale.
    void Think(float frameMs) override;

    // The title (plain text), then the body into the "Message" page.
    void SetMessageTree(const RV3XMLTree& body, const std::wstring& title);
    // The body given as markup; markup that does not parse raises the XML
    // reader's error and leaves title and body as they were.
    void SetMessageMarkup(const std::wstring& text, const std::wstring& title);

private:
    std::unique_ptr<RV3GUIBindingRegistration> m_defaultButton;
};

// The message window's type (class "KVMessageWindow"): a scene type making message windows.
class KVMessageWindowType : public RV3EntityGUISceneType {
public:
    KVMessageWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVMessageWindowPrototype = RV3EntityTypePrototypeOf<KVMessageWindowType>;
