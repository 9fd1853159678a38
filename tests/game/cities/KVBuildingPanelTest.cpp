// The selection panel of a selected building: its side panel and its portrait slot.

#include <gtest/gtest.h>

#include <memory>

#include "../world/SidePanelWindows.h"
#include "BuildingKinds.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

using namespace kvbuildingtest;

namespace {

// The side panel with the large portrait and the strip of what the building holds.
struct BuildingPanel : SidePanelWindows {
    BuildingPanel() {
        largePortrait = Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "LargePortrait");
        largePortrait->SetVisible(false);
        contents = Add(std::make_unique<RV3EntityGUISpriteGroup>(nullptr), "GUIPortraitIcons");
        contents->SetVisible(false);
    }
    RV3EntityGUISpriteGroup* contents = nullptr;
};

TEST(BuildingPanel, AFullRebuildClearsThePanelForTheBuildingAndShowsItsPortraitAndContents) {
    BuildingWorld world;
    TestPlain& fort = world.Make<TestPlain>("barracks", "building", 1, 1);
    BuildingPanel panel;
    panel.panelFlags = KVSelectionPanel::kDetailsPanel;
    world.game->GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    fort.FillSidePanel(panel);
    EXPECT_FALSE(panel.nearPillar->IsVisible());
    EXPECT_FALSE(panel.midPillar->IsVisible());
    EXPECT_FALSE(panel.controlButtons[0]->IsVisible());
    EXPECT_FALSE(panel.controlButtons[1]->IsVisible());
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_TRUE(panel.largePortrait->IsVisible()) << "the portrait slot is filled";
    EXPECT_TRUE(panel.contents->IsVisible()) << "the portraits of what it holds are laid out";
    EXPECT_TRUE(panel.statusIcons->IsVisible());

    // The status rows alone: the pillars stay as they are and the rows are laid out afresh.
    panel.nearPillar->SetVisible(true);
    panel.statusIcons->AddSprite(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    world.game->GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshStatusIcons);
    fort.FillSidePanel(panel);
    EXPECT_TRUE(panel.nearPillar->IsVisible());
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_TRUE(panel.statusIcons->GetQuads().empty());
}

}  // namespace
