#include "game/hud/KVCommandSlot.h"

#include "game/commands/KVEntityCommand.h"
#include "game/scenes/KVEntityGameScene.h"
#include "rv3/app/RV3App.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/input/RV3InputCallbackSpec.h"

KVCommandSlot::KVCommandSlot(KVEntityGameScene* scene) : scene(scene) {}

KVCommandSlot::~KVCommandSlot() = default;

void KVCommandSlot::AttachButton(RV3EntityGUIButton* attached) {
    button = attached;
    if (button) button->SetClickCallback([this](const RV3EntityGUIButton&) { OnClick(); });
}

void KVCommandSlot::BindHotkey(const std::wstring& bindingName) {
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (!app) return;
    RV3InputCallbackSpec spec(scene);
    spec.SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { OnClick(); });
    hotkey.Register(&app->GetInputManager(), bindingName, spec);
}
