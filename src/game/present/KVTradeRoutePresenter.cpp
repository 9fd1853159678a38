// What the selection interface shows of a trade route: its ends, its status line and its
// portrait slot.
#include "game/present/KVTradeRoutePresenter.h"

#include <cstdint>
#include <list>

#include "game/present/KVCmdObjectPresenter.h"
#include "game/present/KVPanelItems.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/types/RV3MacroString.h"

namespace {

// The side panel's layout, in the interface's screen units.
constexpr float kEndsLeft = 0.41093746f;
constexpr float kEndsTop = 0.925f;
// The panel row the status line takes.
constexpr std::size_t kStatusRow = 0;
// Formatting::traderouteobject, an end's rollover.
constexpr int32_t kEndRolloverText = 5468;
// The status icon sits in the large portrait's lower right corner, the arrow above it.
constexpr float kPortraitRight = 0.2265625f + 0.1125f, kPortraitBottom = 0.8175f + 0.165f;
// Measured back from the portrait's corner at (0.3390625, 0.9825), this size and inset put the
// status icon's top left at (0.3015625, 0.945), and the arrow one icon height higher at 0.91375.
constexpr float kStatusIconSize = 0.03125f, kStatusIconInset = 0.00625f;
// The icon sheet's cells.
constexpr float kSheetCellPitch = 0.0625f, kSheetCellInset = 0.001953125f, kSheetCellSize = 0.05859375f;

// Turns a cell number into sheet coordinates, row by row with 16 cells to a row. Cell 243 is
// column 3 of row 15, so u is 0.189453125 and v is 0.939453125. The inset and the smaller cell
// size keep half a pixel free on each side, so filtering does not pick up the neighbouring cells.
void AddIcon(RV3EntityGUISpriteGroup& group, int32_t cell, float x, float y, bool mirrored) {
    const float u = static_cast<float>(cell % 16) * kSheetCellPitch + kSheetCellInset;
    const float v = static_cast<float>(cell / 16) * kSheetCellPitch + kSheetCellInset;
    // A mirrored sprite runs leftwards from its right edge: the same place, turned over.
    group.AddSprite(mirrored ? x + kStatusIconSize : x, y, mirrored ? -kStatusIconSize : kStatusIconSize,
                    kStatusIconSize, u, v, kSheetCellSize, kSheetCellSize, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Only the scene's width varies; the left edge and the three margins are fixed. A scene 1.5 wide
// leaves about 0.872 for the portraits.
float EndsWidth(const KVSelectionPanel& panel) {
    return PanelSceneWidth(panel.sceneWindow) - 0.196875f - 0.0140625f - 0.00625f - kEndsLeft;
}

}  // namespace

void KVTradeRoutePresenter::FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel) {
    const uint32_t mask = SelectionRefreshMask(route);
    // Equality, not a bit test: a partial refresh leaves the visibility of these windows as it is.
    if (mask == KVSelectionRefresh::kRefreshAll) {
        for (const char* pillar : {"NearRightPillar", "MidRightPillar"})
            if (RV3EntityGUIWindow* window = FindPanelItem(panel.sceneWindow, pillar)) window->SetVisible(false);
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        panel.HideInfoPanels();
    }
    if (mask & KVSelectionRefresh::kRefreshPortraits) {
        // Holds zero to two entries, start before end; an end whose reference is no longer valid
        // gets no portrait.
        std::list<KVCmdObject::Ref> ends;
        for (const KVCmdObject::Ref* end : {&route.GetStartObject(), &route.GetEndObject()})
            if (end->IsValid()) ends.push_back(*end);
        const float at[2] = {kEndsLeft, kEndsTop};
        route.FillPortraitIcons(panel, at, EndsWidth(panel), 1, ends, 0);
        // Runs after FillPortraitIcons and reads the slots back, so each rollover describes the
        // object its slot really holds. emplace replaces the slot's earlier macro together with
        // its arguments.
        for (KVSelectionPanel::PortraitSlot& slot : panel.portraitSlots) {
            KVCmdObject* end = slot.object.Get();
            if (!end) continue;
            RV3MacroString& text = slot.rollover.emplace(L"", kEndRolloverText, static_cast<int32_t>(kLanguageKV));
            text.SetArgument(L"%CAPACITY%", KVTradeRoute::NearestWhole(end->GetSupplyCapacity()));
            text.SetArgument(L"%STOCKPILE%", KVTradeRoute::NearestWhole(end->GetSupplyShortfall()));
            text.SetArgument(L"%FOOD%", KVTradeRoute::NearestWhole(end->GetSupplies()));
            text.SetArgument(L"%TITLE%", end->GetDisplayName());
        }
    }
    if (mask & KVSelectionRefresh::kRefreshStatusIcons) {
        // Laid out again only when the line changed.
        const RV3MacroString& status = route.GetStatusLine();
        // The stored macro is what the next refresh compares with, so it has to change together
        // with the window's text; otherwise an unchanged line would be laid out at every refresh.
        if (!status.Equals(panel.unitTextMacros[kStatusRow])) {
            panel.unitTextMacros[kStatusRow].Assign(status);
            if (RV3EntityGUIPageLayout* window = panel.unitTexts[kStatusRow]) {
                window->SetVisible(true);
                window->SetText(status.Expand());
            }
        }
    }
    // Stands outside the mask tests, so the portrait slot is refilled on each call, even when no
    // flag is set.
    route.FillPortraitSlot(panel);
}

void KVTradeRoutePresenter::FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel) {
    KVCmdObjectPresenter::FillPortraitSlot(route, panel);
    // The cast yields null both for a missing window and for one that is no sprite group; either
    // way only the common slot is filled.
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(panel.sceneWindow, "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    // AddSprite appends, so the sprites of the previous fill must go first; the vertex buffer is
    // rebuilt once, after the last icon is in.
    icons->ClearSprites();
    const int32_t cell = StatusIcon(route);
    const float x = kPortraitRight - kStatusIconInset - kStatusIconSize;
    const float y = kPortraitBottom - kStatusIconInset - kStatusIconSize;
    AddIcon(*icons, cell, x, y, false);
    // Building, blockaded and storm-bound routes get no arrow. The negated test also mirrors it
    // for a flow of exactly 0: 0.5 points forward, 0 and -0.5 point back.
    if (cell == KVTradeRoutePresenter::kIconWaterRoute || cell == KVTradeRoutePresenter::kIconLandRoute)
        AddIcon(*icons, KVTradeRoutePresenter::kIconDirection, x, y - kStatusIconSize, !(route.GetFlow() > 0.0f));
    icons->UpdateVertexBuffer();
}

// The first match wins, so the order is the priority: a water route both interrupted and blocked
// by winter shows the blockade. Winter is not asked about for a land route.
int32_t KVTradeRoutePresenter::StatusIcon(const KVTradeRoute& route) {
    if (route.GetState() != KVTradeRoute::RouteState::Active) return kIconBuilding;
    if (route.IsRecentlyInterrupted()) return kIconBlockade;
    if (route.IsWaterRoute()) return route.IsWinterBlocked() ? kIconStorm : kIconWaterRoute;
    return kIconLandRoute;
}

// Nothing is read from the route; the window is only cleared of a portrait and icons that another
// object may have left in it.
void KVTradeRoutePresenter::FillRolloverWindow(KVTradeRoute&, RV3EntityGUIWindow* sceneWindow) {
    if (RV3EntityGUIWindow* portrait = FindPanelItem(sceneWindow, "RolloverPortrait")) portrait->SetVisible(false);
    if (auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(sceneWindow, "RolloverIcons")))
        icons->ClearSprites();
}
