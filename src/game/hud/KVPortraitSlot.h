#pragma once
// One portrait button of the game scene's details panel. The object it shows
// is the panel's record of the same index (KVSelectionPanel::portraitSlots),
// which the side-panel fillers write; the slot adds the button's inputs and
// the special command a portrait offers, which come with the HUD (until then
// a portrait binds nothing and offers nothing).

#include <cstdint>

#include "game/world/KVCmdObject.h"

class KVEntityGameScene;
class KVGame;
class RV3EntityGUIButton;

class KVPortraitSlot {
public:
    KVPortraitSlot() = default;
    virtual ~KVPortraitSlot();
    KVPortraitSlot(const KVPortraitSlot&) = delete;
    KVPortraitSlot& operator=(const KVPortraitSlot&) = delete;

    // Binds the new button's click and its "QuickSelectJump", "IssueOrder"
    // and "SelectionPrimaryToggle" inputs to the slot.
    virtual void BindCallbacks(RV3EntityGUIButton* portrait) { (void)portrait; }
    // Once a frame: the special command the portrait under the cursor offers.
    virtual void UpdateSpecialCommand(KVGame& game) { (void)game; }

    // The object the panel shows in this slot; an empty reference when none.
    const KVCmdObject::Ref& GetObject() const;

    KVEntityGameScene*  scene = nullptr;   // not owned
    RV3EntityGUIButton* button = nullptr;  // not owned; the window tree holds it
    uint32_t            index = 0;         // in the panel's records
};
