#pragma once
// One of the nine buttons of the game scene's command grid: the command it
// offers, the HUD button that shows it and the hotkey that clicks it. Slot
// index = row x 3 + column, row 0 the bottom row, column 0 the left. What a
// click does comes with the HUD; until then a click issues nothing.

#include <memory>
#include <string>

#include "rv3/input/RV3InputManager.h"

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
    // Issues the slot's command.
    virtual void OnClick() {}

    KVEntityGameScene*               scene = nullptr;   // not owned
    std::unique_ptr<KVEntityCommand> command;
    RV3EntityGUIButton*              button = nullptr;  // not owned; the window tree holds it
    RV3InputCallbackHandle           hotkey;
};
