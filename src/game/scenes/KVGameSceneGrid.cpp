// The command grid, the quick selections of the capital and the king, the
// HUD buttons' small actions and the information panels.

#include "game/scenes/KVEntityGameScene.h"
#include "rv3/entities/RV3EntityClassIds.h"

namespace {

constexpr const char* kInfoPanels[] = {"TradeRouteStartText", "TradeRouteEndText", "TradeRouteStatusText"};

}  // namespace

void KVEntityGameScene::HideInfoPanels() {
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    if (!items) return;
    for (const char* name : kInfoPanels)
        if (RV3EntityGUIWindow* panel = items->FindChild(name, kRV3ClassUNKN, false)) {
            panel->SetVisible(false);
            panel->SetDisabled(true);
        }
}
