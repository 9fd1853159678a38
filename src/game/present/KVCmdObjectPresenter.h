#pragma once
// What every commandable object shows in the interface's windows, the form each kind's
// presenter starts from: the large portrait and title line of the selection panel, the
// rollover window with the object's bars, and the buff icons around a portrait.

class KVCmdObject;
class KVSelectionPanel;
class RV3EntityGUISpriteGroup;
class RV3EntityGUIWindow;

class KVCmdObjectPresenter {
public:
    // The large portrait, and when the whole panel is refreshed the title line with the buffs
    // that show there.
    static void FillPortraitSlot(KVCmdObject& object, KVSelectionPanel& panel);
    // Lays the rollover window out in the scene window's "Items": the faction's portrait and the
    // bars beside it, in the box the object anchors at its foot.
    static void FillRolloverWindow(KVCmdObject& object, RV3EntityGUIWindow* sceneWindow);
    // One icon per shown buff on the squares around a portrait at (x, y).
    static void FillBuffSprites(const KVCmdObject& object, RV3EntityGUISpriteGroup& group, float x, float y);
};
