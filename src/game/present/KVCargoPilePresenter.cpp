// What the selection interface shows of a cargo pile: its rollover, and its side panel with
// the portraits of what it holds.
#include "game/present/KVCargoPilePresenter.h"

#include "game/present/KVCmdObjectPresenter.h"
#include "game/present/KVPanelItems.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

// Empties the hover icons for a cargo pile, and fills the selection panel in two steps: a row of
// portraits for the pile's contents, then the portrait slot with its status rows. What gets
// redrawn follows the pile's refresh mask. A full refresh first hides the right pillars, control
// buttons and info panels, while the portrait and status parts test their own bits. One width
// function serves both portraits and status rows, so the two stay aligned.
void KVEntityCargoPile::FillRolloverWindow(RV3EntityGUIWindow& window) {
    RV3EntityGUIWindow* items = window.FindChild("Items", kRV3ClassUNKN, false);
    auto* icons = items ? dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("RolloverIcons", kRV3ClassUNKN, false))
                        : nullptr;
    if (icons) icons->ClearSprites();
}

namespace {

// The side panel's layout, in the interface's screen units.
constexpr float kPileListLeft = 0.41093746f;
constexpr float kPileListTop = 0.925f;

// What remains of the scene's width after the fixed right-hand parts and the list's left edge. A
// scene 1.5 wide leaves 0.871875, which FillPortraitIcons turns into 13 columns.
float PileListWidth(const KVSelectionPanel& panel) {
    return PanelSceneWidth(panel.sceneWindow) - 0.196875f - 0.0140625f - 0.00625f - kPileListLeft;
}

}  // namespace

void KVCargoPilePresenter::FillSidePanel(KVEntityCargoPile& pile, KVSelectionPanel& panel) {
    const uint32_t mask = SelectionRefreshMask(pile);
    if (mask == KVSelectionRefresh::kRefreshAll) {
        for (const char* pillar : {"NearRightPillar", "MidRightPillar"})
            if (RV3EntityGUIWindow* window = FindPanelItem(panel.sceneWindow, pillar)) window->SetVisible(false);
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        panel.HideInfoPanels();
    }
    if (mask & KVSelectionRefresh::kRefreshPortraits) {
        const float at[2] = {kPileListLeft, kPileListTop};
        pile.FillPortraitIcons(panel, at, PileListWidth(panel), 1, pile.GetContents(), 1);
    }
    pile.FillPortraitSlot(panel);
}

void KVCargoPilePresenter::FillPortraitSlot(KVEntityCargoPile& pile, KVSelectionPanel& panel) {
    KVCmdObjectPresenter::FillPortraitSlot(pile, panel);
    if (!(SelectionRefreshMask(pile) & KVSelectionRefresh::kRefreshStatusIcons)) return;
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(panel.sceneWindow, "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    icons->ClearSprites();
    // A count of 0 makes FillPortraitBars hide its text rows and reset their rectangles, so rows
    // filled for an earlier selection do not linger.
    pile.FillPortraitBars(panel, *icons, 0, PileListWidth(panel));
    icons->UpdateVertexBuffer();
}
