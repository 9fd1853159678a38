#pragma once
// What a brigade shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel, its portrait slot and its skill pips.

#include <cstdint>

class KVBrigade;
class KVSelectionPanel;
class RV3EntityGUISpriteGroup;

class KVBrigadePresenter {
public:
    // The side panel: the mixed selection, the ship or group leader whose panel stands for the
    // selection, a dummy's group or its own contents; then its portrait slot.
    static void FillSidePanel(KVBrigade& brigade, KVSelectionPanel& panel);
    // Its group's leader fills the slot of a group panel; else the portrait slot and its status rows.
    static void FillPortraitSlot(KVBrigade& brigade, KVSelectionPanel& panel);
    // The skill pips of an entry row (10 to 13: initiative, logistics, heroics, engineering) at
    // (x, y): its own level of five, and the best carried general's under them.
    static void FillSkillStars(const KVBrigade& brigade, int32_t entry, RV3EntityGUISpriteGroup& group, float x,
                               float y);
};
