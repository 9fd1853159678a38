// The command grid, the quick selections of the capital and the king, the
// HUD buttons' small actions and the information panels.

#include <algorithm>
#include <map>
#include <string>

#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVHabitation.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

constexpr const char* kInfoPanels[] = {"TradeRouteStartText", "TradeRouteEndText", "TradeRouteStatusText"};
constexpr int32_t kSoundDefault = 0;  // "buttondefault"
constexpr int32_t kSoundSmall = 1;    // "buttonsmall"
constexpr uint32_t kRefreshHud = 0x02;

void PlaySound(KVGame& game, int32_t sound) {
    if (KVSessionSound* sounds = game.GetSoundDesigner()) sounds->PlayGUISound(sound);
}

void JumpTo(KVGame& game, RV3EntityGUIScene* scene, const KVCmdObject& object) {
    if (KVGameCamera* camera = game.GetCameraLogic())
        camera->MoveTo(scene, object.GetPosition(), true, camera->GetZoom(), camera->GetAngle(), 1.0f);
}

// The city or fort whose stockpile the HUD buttons set: the primary
// selection, or the object that holds it.
KVHabitation* StockpileOwner(KVGame& game) {
    KVCmdObject* primary = game.GetSelection().GetPrimarySelection(0);
    for (KVCmdObject* object : {primary, primary ? primary->GetContainer().Get() : nullptr})
        if (object && (object->IsKindOf(KVWorldObject::kTypeFort) || object->IsKindOf(KVWorldObject::kTypeCity)))
            if (auto* place = dynamic_cast<KVHabitation*>(object)) return place;
    return nullptr;
}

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

void KVEntityGameScene::SelectCapital(bool jump) {
    KVGame* game = GetGame();
    KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    if (!faction) return;
    const KVEntityFaction::CityRef& capital = faction->GetCapital();
    if (capital.IsValid()) {
        game->GetSelection().SetSelection({KVCmdObject::Ref(capital)}, false, false);
        if (jump) JumpTo(*game, this, *capital);
    }
    KVSelectionRefresh::AddBits(kRefreshHud);
    PlaySound(*game, kSoundSmall);
}

void KVEntityGameScene::SelectKing(bool jump) {
    KVGame* game = GetGame();
    KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    if (!faction || !faction->GetKing().IsValid()) return;
    const KVCmdObject::Ref& king = faction->GetKing();
    const KVCmdObject::Ref& carrier = king->GetContainer();
    const bool carried = carrier.IsValid() && carrier->IsKindOf(KVWorldObject::kTypeBrigade);
    if (carried)
        game->GetSelection().SetSelection({carrier}, false, false);
    else
        game->GetSelection().SetSelection({king}, false, true);
    if (jump) JumpTo(*game, this, carried ? *carrier : *king);
    KVSelectionRefresh::AddBits(kRefreshHud);
    PlaySound(*game, kSoundSmall);
}

void KVEntityGameScene::StepPanelBack() {
    portraitScrollTarget = std::max(portraitScrollTarget - 1.0f, 0.0f);
    KVSelectionRefresh::AddBits(kRefreshHud);
}

void KVEntityGameScene::RaiseStockpileLevel() {
    KVGame* game = GetGame();
    KVHabitation* place = game ? StockpileOwner(*game) : nullptr;
    if (!place) return;
    if (place->GetStockpileLevel() < static_cast<uint32_t>(KVHabitation::kMaxStockpileLevel))
        place->SetStockpileLevel(static_cast<int32_t>(place->GetStockpileLevel()) + 1);
    KVSelectionRefresh::AddBits(kRefreshHud);
    PlaySound(*game, kSoundDefault);
}

void KVEntityGameScene::LowerStockpileLevel() {
    KVGame* game = GetGame();
    KVHabitation* place = game ? StockpileOwner(*game) : nullptr;
    if (!place) return;
    if (place->GetStockpileLevel() > 0) place->SetStockpileLevel(static_cast<int32_t>(place->GetStockpileLevel()) - 1);
    KVSelectionRefresh::AddBits(kRefreshHud);
    PlaySound(*game, kSoundDefault);
}

void KVEntityGameScene::DoOwnerUnitAction(int32_t unit, const RV3XMLTree& anchor) {
    KVGame* game = GetGame();
    if (!game) return;
    const KVCmdObject::Ref owner = game->FindCmdObject(panelObjectId);
    if (!owner.IsValid()) return;
    std::map<std::wstring, std::wstring> params;
    for (const auto& [name, value] : anchor.GetAttributes())
        if (value) params[name.Get()] = value->GetString().Get();
    owner->HandleGUIAction(unit, params);
}
