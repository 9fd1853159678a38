// The command grid, the quick selections of the capital and the king, the
// HUD buttons' small actions and the information panels.

#include <algorithm>
#include <map>
#include <string>

#include "game/cities/KVCity.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVResourceBar.h"
#include "game/world/KVTarget.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVSessionSound.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

// Small HUD actions resolve the session, the player's faction or the selection first and return
// quietly when it is missing; those that change the selection, a stockpile level or the panel
// scroll then add a refresh bit. The command grid is rebuilt from the panel's owner, which is
// looked up by panelObjectId, and from the offers that object gives for the current command page.
// A slot keeps its command and button between updates and goes through MakeSlotCommand when the
// offered name differs. The slot owns the command, while the "Items" window owns the button, so
// the two must be replaced together.
constexpr const char* kInfoPanels[] = {"TradeRouteStartText", "TradeRouteEndText", "TradeRouteStatusText"};
constexpr int32_t kSoundDefault = 0;  // "buttondefault"
constexpr int32_t kSoundSmall = 1;    // "buttonsmall"
constexpr uint32_t kRefreshHud = 0x02;
// The grid: rows of 0.05 buttons every 0.05625 up from the bottom, right of the right panel's edge.
constexpr float kGridBottom = 0.9875f;
constexpr float kGridStep = 0.05625f;
constexpr float kGridButton = 0.05f;
constexpr float kGridRightPanelWidth = 0.196875f;
constexpr float kGridInsetX = 0.0140625f + 0.003125f;

// A session without a sound designer makes this a silent no-op, so callers need no check of their
// own.
void PlaySound(const KVGame& game, int32_t sound) {
    if (KVSessionSound* sounds = game.GetSoundDesigner()) sounds->PlayGUISound(sound);
}

// Only the position changes: the camera's present zoom and angle are passed back to it. Without a
// camera nothing moves, and the caller's selection change still stands.
void JumpTo(const KVGame& game, RV3EntityGUIScene* scene, const KVCmdObject& object) {
    if (KVGameCamera* camera = game.GetCameraLogic())
        camera->MoveTo(scene, object.GetPosition(), true, camera->GetZoom(), camera->GetAngle(), 1.0f);
}

// The city or fort whose stockpile the HUD buttons set: the primary
// selection, or the object that holds it.
KVHabitation* StockpileOwner(KVSelection& selection) {
    // The primary selection comes before its container, so a selected city or fort wins over
    // whatever holds it. The search goes one container out and no further.
    KVCmdObject* primary = selection.GetPrimarySelection(0);
    for (KVCmdObject* object : {primary, primary ? primary->GetContainer().Get() : nullptr})
        if (object && (object->IsKindOf(KVWorldObject::kTypeFort) || object->IsKindOf(KVWorldObject::kTypeCity)))
            if (auto* place = dynamic_cast<KVHabitation*>(object)) return place;
    return nullptr;
}

}  // namespace

// Missing windows are skipped. Each panel found is both hidden and disabled, so code that shows
// one again has to undo both.
void KVEntityGameScene::HideInfoPanels() {
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    if (!items) return;
    for (const char* name : kInfoPanels)
        if (RV3EntityGUIWindow* panel = items->FindChild(name, kRV3ClassUNKN, false)) {
            panel->SetVisible(false);
            panel->SetDisabled(true);
        }
}

// A faction without a valid capital keeps its present selection, but the refresh and the click
// sound still follow. SelectKing differs here: without a king it does nothing at all.
void KVEntityGameScene::SelectCapital(bool jump) {
    const KVGame* game = GetSession();
    KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    if (!faction) return;
    const KVEntityFaction::CityRef& capital = faction->GetCapital();
    if (capital.IsValid()) {
        Controls()->GetSelection().SetSelection({KVCmdObject::Ref(capital)}, false, false);
        if (jump) JumpTo(*game, this, *capital);
    }
    SelectionRefresh().AddBits(kRefreshHud);
    PlaySound(*game, kSoundSmall);
}

void KVEntityGameScene::SelectKing(bool jump) {
    const KVGame* game = GetSession();
    KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    if (!faction || !faction->GetKing().IsValid()) return;
    const KVCmdObject::Ref& king = faction->GetKing();
    const KVCmdObject::Ref& carrier = king->GetContainer();
    // Only a brigade counts as a carrier. A king inside anything else, such as a city, is selected
    // himself.
    const bool carried = carrier.IsValid() && carrier->IsKindOf(KVWorldObject::kTypeBrigade);
    if (carried)
        Controls()->GetSelection().SetSelection({carrier}, false, false);
    else
        Controls()->GetSelection().SetSelection({king}, false, true);
    // The camera goes to the object that was just selected, so a carried king is shown at his
    // brigade's position.
    if (jump) JumpTo(*game, this, carried ? *carrier : *king);
    SelectionRefresh().AddBits(kRefreshHud);
    PlaySound(*game, kSoundSmall);
}

// The target stops at zero: 2 becomes 1, and 0 stays 0. StepPanelForward is the opposite step.
void KVEntityGameScene::StepPanelBack() {
    portraitScrollTarget = std::max(portraitScrollTarget - 1.0f, 0.0f);
    SelectionRefresh().AddBits(kRefreshHud);
}

void KVEntityGameScene::RaiseStockpileLevel() {
    const KVGame* game = GetSession();
    KVHabitation* place = game ? StockpileOwner(Controls()->GetSelection()) : nullptr;
    if (!place) return;
    // The level is unsigned, so the limit is cast to match. At kMaxStockpileLevel the level stays
    // put, yet the HUD refresh and the sound still happen.
    if (place->GetStockpileLevel() < static_cast<uint32_t>(KVHabitation::kMaxStockpileLevel))
        place->SetStockpileLevel(static_cast<int32_t>(place->GetStockpileLevel()) + 1);
    SelectionRefresh().AddBits(kRefreshHud);
    PlaySound(*game, kSoundDefault);
}

void KVEntityGameScene::LowerStockpileLevel() {
    const KVGame* game = GetSession();
    KVHabitation* place = game ? StockpileOwner(Controls()->GetSelection()) : nullptr;
    if (!place) return;
    // The test for zero comes before the subtraction, which keeps the level from going below 0. As
    // in RaiseStockpileLevel, a press at the limit still sounds.
    if (place->GetStockpileLevel() > 0) place->SetStockpileLevel(static_cast<int32_t>(place->GetStockpileLevel()) - 1);
    SelectionRefresh().AddBits(kRefreshHud);
    PlaySound(*game, kSoundDefault);
}

// Passes a click on an anchor in the owner's panel on to the owner itself, with the anchor's
// attributes as named parameters.
void KVEntityGameScene::DoOwnerUnitAction(uint32_t unit, const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const KVGame* game = GetSession();
    if (!game || !anchor.anchor) return;
    // The owner is found by id at the time of the click, so one that has since gone gives an
    // invalid reference and the click is dropped.
    const KVCmdObject::Ref owner = Roles()->Objects().FindCmdObject(panelObjectId);
    if (!owner.IsValid()) return;
    std::map<std::wstring, std::wstring> params;
    // Attributes without a value are left out, so the handler can't tell them from absent ones.
    for (const auto& [name, value] : anchor.anchor->GetAttributes())
        if (value) params[name.Get()] = value->GetString().Get();
    owner->HandleGUIAction(static_cast<int32_t>(unit), params);
}

void KVEntityGameScene::RefreshResourceBar(bool snap) {
    const KVGame* game = GetSession();
    const KVEntityFaction* faction = game ? game->GetFaction(game->GetPlayerFactionIndex()) : nullptr;
    if (!faction) return;
    // The bar's first value is the expense, its second the income: it pulses red while the second is lower.
    GetResourceBar().SetValues(0, static_cast<float>(faction->GetExpenses()), static_cast<float>(faction->GetIncome()),
                               snap);
    GetResourceBar().Update();
}

// Brings the slots in line with what the panel's owner offers now. Offer i belongs to slot i, so
// the owner's order decides where a button stands.
void KVEntityGameScene::UpdateCommandGrid() {
    const KVGame* game = GetSession();
    const KVCmdObject::Ref owner = game ? Roles()->Objects().FindCmdObject(panelObjectId) : KVCmdObject::Ref();
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    if (!owner.IsValid()) {
        // Without an owner the buttons are only hidden. Their commands stay in the slots and can
        // be reused when the same names are offered again.
        for (uint32_t i = 0; i < kCommandSlotCount; ++i)
            if (RV3EntityGUIButton* button = GetCommandSlot(i).button) button->SetVisible(false);
        return;
    }
    KVCommandPanelButtons offers{};
    owner->GetCommands(offers, commandPage);
    const bool gridShown = (KVEntityWorldScene::panelFlags & kPanelCommands) != 0;
    for (uint32_t i = 0; i < kCommandSlotCount; ++i) {
        KVCommandSlot& slot = GetCommandSlot(i);
        const KVCommandButtonInfo& offer = offers[i];
        // An empty name marks an unused place. The slot keeps its old command, so a later offer of
        // the same name needs no new entities.
        if (offer.name.empty()) {
            if (slot.button) slot.button->SetVisible(false);
            continue;
        }
        // The type name is the key for reuse: an offer whose name matches keeps its command and
        // button, and only the state below is renewed.
        if (!slot.command || slot.command->GetCommandType()->GetTypeName() != offer.name)
            MakeSlotCommand(slot, i, offer.name, items, gridShown);
        // MakeSlotCommand either fills both or throws, so this catches a reused slot whose command
        // matches but whose button is gone.
        if (!slot.command || !slot.button)
            RV3_THROW(RV3Exception, FormatString("Command or Button is missing for slot command (%s).", offer.name.c_str()),
                      "KVGameScene");
        // The error code must be set before HasError is asked below, since that answer decides
        // whether the button is disabled.
        slot.command->SetErrorCode(offer.errorCode);
        slot.command->GetVariables() = offer.variables;
        // The owner is the target and is marked as chosen, so the command already has its target
        // when the button is pressed.
        slot.command->SetTarget(KVTarget(owner));
        slot.command->SetTargetChosen(true);
        slot.button->SetVisible(true);
        slot.button->SetDisabled(slot.command->HasError());
        slot.button->Think(0.0f);
    }
}

void KVEntityGameScene::MakeSlotCommand(KVCommandSlot& slot, uint32_t index, const std::string& name,
                                        RV3EntityGUIWindow* items, bool gridShown) {
    // The window tree owns the button and the slot holds a plain pointer, so the button leaves the
    // tree before the pointer is cleared.
    if (slot.button && items) items->RemoveChild(slot.button);
    slot.button = nullptr;
    // Emptying the slot first means that a throw further down leaves it empty rather than half
    // filled, and the next update tries again.
    slot.command.reset();
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    std::unique_ptr<RV3EntityBase> made;
    try {
        if (entities) made = entities->CreateEntity("command", name, KVEntityCommand::kClassId);
    } catch (const RV3Exception&) {
        // The entity manager's refusal of an unknown definition is reported by the grid's own text.
    }
    // A missing entity manager, a refused definition and an entity of another class all end as
    // null here and share one error. An entity of the wrong class is still owned by made and is
    // freed as the exception unwinds.
    auto* command = dynamic_cast<KVEntityCommand*>(made.get());
    if (!command)
        RV3_THROW(RV3Exception, FormatString("Unrecognized context command: %s", name.c_str()), "KVGameScene");
    // Ownership passes from the base pointer to the typed one. Nothing that can throw stands
    // between the release and the new owner.
    made.release();
    std::unique_ptr<KVEntityCommand> owned(command);
    KVEntityCommandType* type = owned->GetCommandType();
    std::unique_ptr<RV3EntityBase> buttonEntity;
    if (type->EnsureButton() && type->GetButton()) {
        // The instance is counted on the button's type before it is created from it; keep the two
        // calls paired.
        type->GetButton()->AddInstance();
        buttonEntity = type->GetButton()->CreateInstance();
    }
    auto* button = dynamic_cast<RV3EntityGUIButton*>(buttonEntity.get());
    if (!button || !items)
        RV3_THROW(RV3Exception, FormatString("Error creating button for context command: %s", name.c_str()),
                  "KVGameScene");
    // Released only after the check, so a failed cast or a missing parent window still frees the
    // entity. From here the "Items" window takes the button over.
    buttonEntity.release();
    items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(button), std::string(), 0.0f);
    slot.command = std::move(owned);
    slot.AttachButton(button);
    // Slots fill three to a row, from the bottom row up. Index 4 gives row 2 and column 1, so its
    // top is 0.9875 - 2 * 0.05625 = 0.875 and its left edge lies one step of 0.05625 right of the
    // first column.
    const auto row = static_cast<float>(index / 3 + 1), column = static_cast<float>(index % 3);
    button->SetRect(column * kGridStep + (GetWidth() - kGridRightPanelWidth + kGridInsetX), kGridBottom - row * kGridStep,
                    kGridButton, kGridButton);
    button->SetVisible(gridShown);
    button->Think(0.0f);
}
