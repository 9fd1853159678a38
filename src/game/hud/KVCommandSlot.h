#pragma once
// One of the nine buttons of the game scene's command grid: the command it
// offers, the HUD button that shows it and the hotkey that clicks it. Slot
// index = row x 3 + column, row 0 the bottom row, column 0 the left. A click
// or the key's release gives the command to the selection, or, when the
// command carries an error, shows the error instead.

#include <memory>
#include <string>

#include "rv3/input/RV3InputManager.h"
#include "rv3/core/RV3Vector.h"

class KVEntityCommand;
class KVEntityGameScene;
class RV3EntityGUIButton;

class KVCommandSlot {
public:
    explicit KVCommandSlot(KVEntityGameScene* scene = nullptr);
    virtual ~KVCommandSlot();
    KVCommandSlot(const KVCommandSlot&) = delete;
    KVCommandSlot& operator=(const KVCommandSlot&) = delete;

    // Keeps the button (not owned); a button's click runs OnClick.
    virtual void AttachButton(RV3EntityGUIButton* button);
    // Registers the binding on the scene's input manager, its release running
    // OnClick, with the scene as the owner window; nothing without a scene.
    virtual void BindHotkey(const std::wstring& bindingName);
    // Nothing unless the slot has a command and a visible button. Ends the
    // game's previews; a command without an error goes to the selection
    // (interface sound 0), one with an error is never issued: its error
    // becomes the scene's error caption, with sound 15 and the scene's
    // command-error report.
    virtual void OnClick();
    // The slot's button exists, is visible and holds the point of the screen.
    bool ContainsPoint(const RV3Vector& screen) const;

    KVEntityGameScene*               scene = nullptr;   // not owned
    std::unique_ptr<KVEntityCommand> command;
    RV3EntityGUIButton*              button = nullptr;  // not owned; the window tree holds it
    RV3InputCallbackHandle           hotkey;
};
