// What the selection interface shows of a building: its side panel with the portraits of what
// it holds (a fort's garrison, a farm's or a mine's piles), and its portrait slot with its rows.
#include "game/present/KVBuildingPresenter.h"

#include "game/cities/KVEntityBuilding.h"
#include "game/present/KVCmdObjectPresenter.h"
#include "game/present/KVPanelItems.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// The side panel's layout, in the interface's screen units.
constexpr float kBuildingListLeft = 0.41093746f;
constexpr float kBuildingListTop = 0.925f;

float BuildingListWidth(const KVSelectionPanel& panel) {
    return PanelSceneWidth(panel.sceneWindow) - 0.196875f - 0.0140625f - 0.00625f - kBuildingListLeft;
}

}  // namespace

void KVBuildingPresenter::FillSidePanel(KVEntityBuilding& building, KVSelectionPanel& panel) {
    if (SelectionRefreshMask(building) == KVSelectionRefresh::kRefreshAll) {
        for (const char* pillar : {"NearRightPillar", "MidRightPillar"})
            if (RV3EntityGUIWindow* window = FindPanelItem(panel.sceneWindow, pillar)) window->SetVisible(false);
        for (RV3EntityGUIWindow* window : panel.controlButtons)
            if (window) window->SetVisible(false);
        panel.HideInfoPanels();
    }
    const float at[2] = {kBuildingListLeft, kBuildingListTop};
    building.FillPortraitIcons(panel, at, BuildingListWidth(panel), 1, building.GetContents(), 1);
    building.FillPortraitSlot(panel);
}

void KVBuildingPresenter::FillPortraitSlot(KVEntityBuilding& building, KVSelectionPanel& panel) {
    KVCmdObjectPresenter::FillPortraitSlot(building, panel);
    if (!(SelectionRefreshMask(building) & KVSelectionRefresh::kRefreshStatusIcons)) return;
    auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(FindPanelItem(panel.sceneWindow, "GUIIcons"));
    if (!icons) return;
    icons->SetVisible(panel.IsShown());
    icons->ClearSprites();
    building.FillPortraitBars(panel, *icons, building.GetUnitCount(), BuildingListWidth(panel));
    icons->UpdateVertexBuffer();
}

void KVBuildingPresenter::FillRolloverWindow(KVEntityBuilding& building, RV3EntityGUIWindow* sceneWindow) {
    const float shownAbove = building.IsKindOf(KVWorldObject::kTypeMine) ? 1.0f : 0.0f;
    if (building.GetConstructionStage() > shownAbove) {
        KVCmdObjectPresenter::FillRolloverWindow(building, sceneWindow);
        return;
    }
    RV3EntityGUIWindow* items = sceneWindow ? sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    if (!items) return;
    if (auto* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("RolloverIcons", kRV3ClassUNKN, false)))
        icons->ClearSprites();
    // The portrait would otherwise stay where the last hovered object put it, with that owner's shield.
    if (RV3EntityGUIWindow* portrait = items->FindChild("RolloverPortrait", kRV3ClassUNKN, false))
        portrait->SetVisible(false);
}
