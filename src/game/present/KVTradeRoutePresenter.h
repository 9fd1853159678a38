#pragma once
// What a trade route shows on the selection panel beyond every commandable object's forms
// (KVCmdObjectPresenter): its side panel with the portraits of its two ends and its status
// line, its portrait slot, and a rollover window with nothing of its own.

#include <cstdint>

class KVSelectionPanel;
class KVTradeRoute;
class RV3EntityGUIWindow;

class KVTradeRoutePresenter {
public:
    // The status icons' cells of the interface icon sheet (16 by 16 cells of 16 pixels, the
    // sheet the side panel's sprite groups draw from; mkguiart draws them in its last row).
    static constexpr int32_t kIconBuilding = 240, kIconBlockade = 241, kIconStorm = 242, kIconWaterRoute = 243,
                             kIconLandRoute = 244, kIconDirection = 245;
    // The icon the slot shows for the route now: building until it trades, then blockaded,
    // storm-bound at sea, or its kind.
    static int32_t StatusIcon(const KVTradeRoute& route);
    // A full rebuild hides the pillars, the stockpile buttons and the information panels; the
    // ends' portraits (each with a rollover of its supplies, stockpile and capacity) and the
    // status line follow their refresh flags; then the portrait slot.
    static void FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel);
    // The common portrait slot and the route's status icon over the large portrait, with the
    // way its goods run for a route that trades (the arrow points back while the flow is not
    // toward the end).
    static void FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel);
    // The portrait hidden and the icons emptied.
    static void FillRolloverWindow(KVTradeRoute& route, RV3EntityGUIWindow* sceneWindow);
};
