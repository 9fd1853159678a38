// What the selection interface shows of a city: its side panel with the portraits of its brigades.
#include "game/present/KVCityPresenter.h"

#include <list>

#include "game/cities/KVCity.h"
#include "game/present/KVPanelItems.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// The portrait row's place, in the interface's screen units: it stands between the panel's left
// pillar and the city's column of figures.
constexpr float kCityListLeft = 0.41093746f;
constexpr float kCityListTop = 0.925f;

float CityListWidth(const KVSelectionPanel& panel) {
    return PanelSceneWidth(panel.sceneWindow) - 0.196875f - 0.140625f - 0.0140625f - 0.00625f - kCityListLeft;
}

}  // namespace

void KVCityPresenter::FillSidePanel(KVCity& city, KVSelectionPanel& panel) {
    const uint32_t mask = SelectionRefreshMask(city);
    if (mask == KVSelectionRefresh::kRefreshAll) {
        if (RV3EntityGUIWindow* near = FindPanelItem(panel.sceneWindow, "NearRightPillar")) near->SetVisible(false);
        if (RV3EntityGUIWindow* mid = FindPanelItem(panel.sceneWindow, "MidRightPillar")) mid->SetVisible(true);
        panel.HideInfoPanels();
    }
    if (mask & KVSelectionRefresh::kRefreshPortraits) {
        std::list<KVCmdObject::Ref> listed;
        city.RebuildPanelBrigades(listed);
        const float at[2] = {kCityListLeft, kCityListTop};
        city.FillPortraitIcons(panel, at, CityListWidth(panel), 1, listed, 1);
    }
    city.FillPortraitSlot(panel);
}
