// Operations of the game scene whose work comes with its message log, panels,
// command grid, tags, mouse commands and previews. Until then each leaves the
// scene as it is: no tag, no log line, no grid, no preview.

#include "game/scenes/KVEntityGameScene.h"

// ---- Message log, panels, grid and tags ---------------------------------------------------------

// body: h65c
RV3PtrListIterTypes::tracked_iterator<KVTagBase> KVEntityGameScene::AddObjectTag(
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>&) {
    return {};
}
// body: h65c
void KVEntityGameScene::AddFloatingTag(const RV3MacroString&, const RV3Vector3D&, const RV3Vector3D&) {}
// body: h65c
void KVEntityGameScene::AddLogMessage(MessageLogItem) {}
// body: h65c
void KVEntityGameScene::HideInfoPanels() {}
// body: h65c
void KVEntityGameScene::UpdateLogMessages() {}
// body: h65c
void KVEntityGameScene::UpdateLogBackground() {}
// body: h65c
void KVEntityGameScene::UpdateSeasonText() {}
// body: h65c
void KVEntityGameScene::ApplyFontScale() {}
// body: h65c
void KVEntityGameScene::UpdateRegionName() {}
// body: h65c
void KVEntityGameScene::RefreshResourceBar(bool) {}
// body: h65c
void KVEntityGameScene::UpdateCommandGrid() {}
// body: h65c
void KVEntityGameScene::StepPanelBack() {}
// body: h65c
void KVEntityGameScene::RaiseStockpileLevel() {}
// body: h65c
void KVEntityGameScene::LowerStockpileLevel() {}
// body: h65c
void KVEntityGameScene::ZoomAll() {}
// body: h65c
void KVEntityGameScene::SelectKing(bool) {}
// body: h65c
void KVEntityGameScene::SelectCapital(bool) {}
// body: h65c
void KVEntityGameScene::DoOwnerUnitAction(uint32_t, const RV3EntityGUIPageLayout::AnchorCallbackStruct&) {}

// ---- Mouse commands and previews ----------------------------------------------------------------

// body: h65b
bool KVEntityGameScene::FormatContextCommandHint(RV3MacroString&) const { return false; }
// body: h65b
void KVEntityGameScene::DrawFormationOutlines() {}
