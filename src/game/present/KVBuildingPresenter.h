#pragma once
// What a building shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel with the portraits of what it holds, and its portrait
// slot with its status rows.

class KVEntityBuilding;
class KVSelectionPanel;
class RV3EntityGUIWindow;

class KVBuildingPresenter {
public:
    // The side panel: the portraits of what it holds, then its portrait slot.
    static void FillSidePanel(KVEntityBuilding& building, KVSelectionPanel& panel);
    // The portrait slot, with the building's status rows.
    static void FillPortraitSlot(KVEntityBuilding& building, KVSelectionPanel& panel);
    // The hover window of a standing building; ruins (and a mine not yet dug) show none.
    static void FillRolloverWindow(KVEntityBuilding& building, RV3EntityGUIWindow* sceneWindow);
};
