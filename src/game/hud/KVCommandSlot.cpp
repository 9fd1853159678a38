/*
 * Joins one command to a button and a hotkey: both lead to OnClick, which refuses or issues the
 * command. The slot keeps the command, so it can be clicked again.
 */
#include "game/hud/KVCommandSlot.h"

#include "game/commands/KVEntityCommand.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/input/RV3InputCallbackSpec.h"

namespace {

constexpr int32_t kSlotSoundDefault = 0;  // "buttondefault"

}  // namespace

KVCommandSlot::KVCommandSlot(KVEntityGameScene* scene) : scene(scene) {}

KVCommandSlot::~KVCommandSlot() = default;

void KVCommandSlot::AttachButton(RV3EntityGUIButton* attached) {
    button = attached;
    // The callback holds this slot's address, so the slot must outlive the button's clicks.
    if (button) button->SetClickCallback([this](const RV3EntityGUIButton&) { OnClick(); });
}

void KVCommandSlot::BindHotkey(const std::wstring& bindingName) {
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (!app) return;
    RV3InputCallbackSpec spec(scene);
    spec.SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { OnClick(); });
    hotkey.Register(&app->GetInputManager(), bindingName, spec);
}

void KVCommandSlot::OnClick() {
    if (!command || !button || !button->IsVisible() || !scene) return;
    const KVGame* game = scene->GetSession();
    // Comes before the error test, so a refused command ends the previews too.
    if (KVPlayerControls* controls = scene->Controls()) controls->ReleaseMarkedObjects();
    // The refusal returns before the default sound, so that sound accompanies issued commands
    // alone.
    if (command->HasError()) {
        scene->ShowCommandRefusal(command->GetErrorCode());
        return;
    }
    if (KVSessionSound* sound = game ? game->GetSoundDesigner() : nullptr) sound->PlayGUISound(kSlotSoundDefault);
    scene->IssueCommand(command.get());
}

bool KVCommandSlot::ContainsPoint(const RV3Vector& screen) const {
    return button && button->IsVisible() && button->ContainsScreenPoint(screen);
}
