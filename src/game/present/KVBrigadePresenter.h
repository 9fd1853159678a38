#pragma once
// What a brigade shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel and its portrait slot.

class KVBrigade;
class KVSelectionPanel;

class KVBrigadePresenter {
public:
    // The side panel: the mixed selection, the ship or group leader whose panel stands for the
    // selection, a dummy's group or its own contents; then its portrait slot.
    static void FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel);
    // Its group's leader fills the slot of a group panel; else the portrait slot and its status rows.
    static void FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel);
};
