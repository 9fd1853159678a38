// What the selection interface shows of a trade route: its ends, its status line and its
// portrait slot.
#include "game/present/KVTradeRoutePresenter.h"

#include <list>

#include "game/present/KVCmdObjectPresenter.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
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

RV3EntityGUIWindow* FindItem(RV3EntityGUIWindow* sceneWindow, const char* name) {
    RV3EntityGUIWindow* items = sceneWindow ? sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    return items ? items->FindChild(name, kRV3ClassUNKN, false) : nullptr;
}

float EndsWidth(const KVSelectionPanel& panel) {
    const float width = panel.sceneWindow ? panel.sceneWindow->GetSize().x : 0.0f;
    return width - 0.196875f - 0.0140625f - 0.00625f - kEndsLeft;
}

}  // namespace

void KVTradeRoutePresenter::FillSidePanel(KVTradeRoute& route, KVSelectionPanel& panel) {
    const uint32_t mask = SelectionRefreshMask(route);
    if (mask == KVSelectionRefresh::kRefreshAll) {
        for (const char* pillar : {"NearRightPillar", "MidRightPillar"})
            if (RV3EntityGUIWindow* window = FindItem(panel.sceneWindow, pillar)) window->SetVisible(false);
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        panel.HideInfoPanels();
    }
    if (mask & KVSelectionRefresh::kRefreshPortraits) {
        std::list<KVCmdObject::Ref> ends;
        for (const KVCmdObject::Ref* end : {&route.GetStartObject(), &route.GetEndObject()})
            if (end->IsValid()) ends.push_back(*end);
        const float at[2] = {kEndsLeft, kEndsTop};
        route.FillPortraitIcons(panel, at, EndsWidth(panel), 1, ends, 1);
    }
    if (mask & KVSelectionRefresh::kRefreshStatusIcons) {
        // Laid out again only when the line changed.
        const RV3MacroString& status = route.GetStatusLine();
        if (!status.Equals(panel.unitTextMacros[kStatusRow])) {
            panel.unitTextMacros[kStatusRow].Assign(status);
            if (RV3EntityGUIPageLayout* window = panel.unitTexts[kStatusRow]) {
                window->SetVisible(true);
                window->SetText(status.Expand());
            }
        }
    }
    route.FillPortraitSlot(panel);
}

void KVTradeRoutePresenter::FillPortraitSlot(KVTradeRoute& route, KVSelectionPanel& panel) {
    KVCmdObjectPresenter::FillPortraitSlot(route, panel);
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindItem(panel.sceneWindow, "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    icons->ClearSprites();
    icons->UpdateVertexBuffer();
}

void KVTradeRoutePresenter::FillRolloverWindow(KVTradeRoute&, RV3EntityGUIWindow* sceneWindow) {
    if (RV3EntityGUIWindow* portrait = FindItem(sceneWindow, "RolloverPortrait")) portrait->SetVisible(false);
    if (auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindItem(sceneWindow, "RolloverIcons")))
        icons->ClearSprites();
}
