#pragma once
// What a trade route shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel with the portraits of its two ends and its status
// line, its portrait slot, and a rollover window with nothing of its own.

class KVSelectionPanel;
class KVTradeRoute;
class RV3EntityGUIWindow;

class KVTradeRoutePresenter {
public:
    // A full rebuild hides the pillars, the stockpile buttons and the information panels; the
    // ends' portraits and the status line follow their refresh flags; then the portrait slot.
    static void FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel);
    // The common portrait slot, its status icons emptied.
    static void FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel);
    // The portrait hidden and the icons emptied.
    static void FillRolloverWindow(KVTradeRoute& route, RV3EntityGUIWindow* sceneWindow);
};
