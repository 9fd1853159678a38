#pragma once
// What a cargo pile shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel and its portrait slot.

class KVEntityCargoPile;
class KVSelectionPanel;

class KVCargoPilePresenter {
public:
    // The side panel: the portraits of what it holds, then its portrait slot.
    static void FillSidePanel(KVEntityCargoPile& pile, KVSelectionPanel& panel);
    // The portrait slot, with an empty set of status rows.
    static void FillPortraitSlot(KVEntityCargoPile& pile, KVSelectionPanel& panel);
};
