/*
 * Turns the portraits of a scene's panel into controls: clicks and key bindings select, toggle or
 * jump to the object a portrait shows, or order the selected brigade and the one under the mouse
 * to board or merge. Each slot finds its object through its index in the scene's slot list and
 * acts on the selection held by the scene's player controls. The pending order is one record
 * shared by all slots: UpdateSpecialCommand works it out from the hover and the selection, the
 * tooltip and cursor methods read it, and IssueSpecialCommand carries it out. The update therefore
 * has to run before the others for them to match the current hover.
 */
#include "game/hud/KVPortraitSlot.h"

#include <list>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSelection.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/types/RV3MacroString.h"

namespace {

constexpr int32_t kPortraitBrigadeKind = KVWorldObject::kTypeBrigade;
constexpr int32_t kPortraitNotAvailable = 7;
constexpr int32_t kPortraitSoundDefault = 0;        // "buttondefault"
constexpr int32_t kPortraitSoundSelect = 11;        // "commandselect"
constexpr uint32_t kPortraitHintText = 3621;        // "%KEY%: %COMMAND%"
constexpr uint32_t kPortraitHintErrorText = 3623;   // "%KEY%: %COMMAND% (%ERROR%)"
constexpr uint32_t kPortraitNameField = 2;
constexpr const wchar_t* kPortraitIssueOrderBinding = L"IssueOrder";

// Null for a dead reference or another kind of object, so callers need only test the result.
KVBrigade* PortraitAsBrigade(const KVCmdObject::Ref& object) {
    return object.IsValid() && object->IsKindOf(kPortraitBrigadeKind) ? dynamic_cast<KVBrigade*>(object.Get()) : nullptr;
}

bool PortraitIsGeneral(const KVBrigade& brigade) { return brigade.IsOfSubclass(KVBrigadeType::Subclass::General); }

// A brigade without a type counts as carrying no troops.
bool PortraitCarriesTroops(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->CarriesTroops();
}

bool PortraitIsSlave(const KVBrigade& brigade) { return brigade.GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Slave; }

// The object lies inside a live container whose ID is that of the panel's object.
bool PortraitInsidePanelObject(const KVCmdObject& object, const KVEntityGameScene& scene) {
    const KVCmdObject* container = object.GetContainer().Get();
    return container && container->GetID() == scene.panelObjectId;
}

KVCmdObject::Ref PortraitRefOf(KVWorldContext& world, const KVCmdObject& object) {
    return world.Objects().FindCmdObject(object.GetID());
}

// Zero means the brigade may enter; any other value is the reason it may not, and 7 makes
// UpdateSpecialCommand try the next possibility.
int32_t PortraitEnterCode(KVBrigade& into, KVBrigade& entering, KVWorldContext& world) {
    return into.CanBeEnteredBy({PortraitRefOf(world, entering)});
}

// Silent when the scene has no game or the game has no sound designer.
void PortraitPlaySound(const KVEntityGameScene& scene, int32_t sound) {
    const KVGame* game = scene.GetSession();
    if (KVSessionSound* sounds = game ? game->GetSoundDesigner() : nullptr) sounds->PlayGUISound(sound);
}

void PortraitRefreshInterface(KVWorldContext& world) {
    world.Selection().GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshAll);
}

// The scene's selection; null for no scene or a scene without a game.
KVSelection* PortraitSelectionOf(const KVEntityGameScene* scene) {
    KVPlayerControls* controls = scene ? scene->Controls() : nullptr;
    return controls ? &controls->GetSelection() : nullptr;
}

}  // namespace

// The function-local static outlives scenes and slots, so the hovered reference in it can go dead
// between frames and is tested before each use.
KVPortraitSlot::SpecialCommand& KVPortraitSlot::GetSpecialCommand() {
    static SpecialCommand special;
    return special;
}

KVPortraitSlot::~KVPortraitSlot() = default;

// The reference points into the scene's own list, or to a shared empty one when there is no scene
// or the index is past the end. It shows whatever the entry holds at the time of reading.
const KVCmdObject::Ref& KVPortraitSlot::GetObject() const {
    static const KVCmdObject::Ref none;
    if (!scene || index >= scene->portraitSlots.size()) return none;
    return scene->portraitSlots[index].object;
}

void KVPortraitSlot::BindCallbacks(RV3EntityGUIButton* portrait) {
    button = portrait;
    if (!button) {
        selectionToggle.Unregister();
        issueOrder.Unregister();
        return;
    }
    // The lambda captures this slot's address, as do the handlers below, so the slot must stay in
    // place while the button or a binding can call it.
    button->SetClickCallback([this](const RV3EntityGUIButton&) { OnClick(); });
    RV3App* app = scene ? scene->GetApp() : nullptr;
    // Without an app there is no input manager, and the portrait answers to clicks only.
    if (!app) return;
    RV3InputManager& input = app->GetInputManager();
    // Builds one spec per binding from a member function pointer; the mouse-over filter is added
    // only on request, and the jump goes without it.
    const auto spec = [this](void (KVPortraitSlot::*handler)(), bool overButton) {
        RV3InputCallbackSpec made(button);
        made.cursorDriven = true;
        made.SetHandler2([this, handler](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { (this->*handler)(); });
        if (overButton)
            made.SetHandler4([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
                return IsMouseOver();
            });
        return made;
    };
    quickSelectJump.Register(&input, L"QuickSelectJump", spec(&KVPortraitSlot::OnQuickSelectJump, false));
    issueOrder.Register(&input, kPortraitIssueOrderBinding, spec(&KVPortraitSlot::OnIssueOrder, true));
    selectionToggle.Register(&input, L"SelectionPrimaryToggle", spec(&KVPortraitSlot::OnSelectionToggle, true));
}

bool KVPortraitSlot::IsMouseOver() const {
    if (!button || !button->IsVisible() || !scene) return false;
    RV3App* app = scene->GetApp();
    return button->ContainsScreenPoint(app ? app->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f));
}

void KVPortraitSlot::OnClick() {
    const KVCmdObject::Ref& object = GetObject();
    KVSelection* selection = PortraitSelectionOf(scene);
    // A valid object and a selection together prove that the scene and its controls exist, which
    // is why the scene is dereferenced below without another test.
    if (!object.IsValid() || !selection) return;
    const KVBrigade* brigade = PortraitAsBrigade(object);
    selection->SetSelection({object}, false, brigade && brigade->IsGrouped(0));
    PortraitPlaySound(*scene, kPortraitSoundSelect);
    PortraitRefreshInterface(*scene->Roles());
}

void KVPortraitSlot::OnQuickSelectJump() {
    // A copy, not a reference into the scene's list, so the target stays the same through the
    // selection changes and the camera move.
    const KVCmdObject::Ref object = GetObject();
    KVSelection* selection = PortraitSelectionOf(scene);
    if (!object.IsValid() || !selection) return;
    selection->ClearSelection();
    selection->SetSelection({object}, false, true);
    PortraitRefreshInterface(*scene->Roles());
    const KVCmdObject* container = object->GetContainer().Get();
    // An object inside a container is shown by moving to the container's position. Zoom and angle
    // are handed back as they are, so the jump keeps the current view.
    if (KVGameCamera* camera = scene->GetSession()->GetCameraLogic())
        camera->MoveTo(scene, (container ? container : object.Get())->GetPosition(), true, camera->GetZoom(),
                       camera->GetAngle(), 1.0f);
    PortraitPlaySound(*scene, kPortraitSoundDefault);
}

void KVPortraitSlot::OnSelectionToggle() {
    const KVCmdObject::Ref& object = GetObject();
    KVSelection* selection = PortraitSelectionOf(scene);
    if (!object.IsValid() || !selection) return;
    selection->SetSelection({object}, true, false);
    PortraitPlaySound(*scene, kPortraitSoundDefault);
    PortraitRefreshInterface(*scene->Roles());
}

void KVPortraitSlot::OnIssueOrder() {
    // This slot's object only gates the call; the order itself works on the shared record's
    // hovered object.
    if (GetObject().IsValid() && PortraitSelectionOf(scene)) IssueSpecialCommand();
}

void KVPortraitSlot::UpdateSpecialCommand() {
    SpecialCommand& special = GetSpecialCommand();
    // Emptied first, so that leaving the portraits drops the old target; the first slot under the
    // mouse then wins.
    special.hovered = KVCmdObject::Ref();
    if (scene)
        for (const std::unique_ptr<KVPortraitSlot>& slot : scene->GetPortraitSlots())
            if (slot && slot->GetObject().IsValid() && slot->IsMouseOver()) {
                special.hovered = slot->GetObject();
                break;
            }
    KVBrigade*   h = PortraitAsBrigade(special.hovered);
    KVSelection* selection = PortraitSelectionOf(scene);
    // An order needs exactly one selected brigade and a hovered, player-controlled brigade inside
    // the panel's object; otherwise type and code are cleared together.
    if (!selection || !h || selection->CountSelected(kPortraitBrigadeKind) != 1 || !h->IsPlayerControlled() ||
        !PortraitInsidePanelObject(*h, *scene)) {
        special.type = nullptr;
        special.code = 0;
        return;
    }
    KVWorldContext& world = *scene->Roles();
    auto* s = dynamic_cast<KVBrigade*>(selection->GetPrimarySelection(kPortraitBrigadeKind));
    std::string name;
    int32_t code = 0;
    // The selected brigade must also lie inside the panel's object and not be that object itself;
    // failing this, the name stays empty and no order is offered.
    if (s && s->GetID() != scene->panelObjectId && PortraitInsidePanelObject(*s, *scene)) {
        // A code of 7 (not available) moves on to the next case, as when the type carries no troops.
        if (PortraitCarriesTroops(*s) && (code = PortraitEnterCode(*s, *h, world)) != kPortraitNotAvailable) {
            name = "boardship";
        } else if (PortraitCarriesTroops(*h) && (code = PortraitEnterCode(*h, *s, world)) != kPortraitNotAvailable) {
            name = "boardship";
        } else if (s->CanMergeWith(h)) {
            // An earlier boarding test may have left 7 here. For example, if the selected brigade
            // carries troops but answers 7 and the two can merge, the code must return to 0, or
            // the merge would be shown and refused as an error.
            code = 0;
            if (PortraitIsGeneral(*s) || PortraitIsGeneral(*h))
                name = "attachleader";
            else if (PortraitIsSlave(*s) || PortraitIsSlave(*h))
                name = "slavemerge";
        }
    }
    // Also covers an empty name: the previous order is dropped here, before the return below.
    if (special.type && special.type->GetTypeName() != name) {
        special.type = nullptr;
        special.code = 0;
    }
    if (name.empty()) return;
    RV3App* app = scene->GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    // A definition that is not found, or is of another class, leaves the type null, and then no
    // order is offered in spite of the name.
    special.type = entities ? dynamic_cast<KVEntityCommandType*>(
                                  entities->FindEntityType("command", name, KVEntityCommand::kClassId))
                            : nullptr;
    special.code = special.type ? code : 0;
}

bool KVPortraitSlot::FormatSpecialCommandTooltip(RV3MacroString& text, RV3InputManager& input) {
    const SpecialCommand& special = GetSpecialCommand();
    if (!special.type) {
        text.ClearArguments();
        return false;
    }
    const uint32_t line = special.code == 0 ? kPortraitHintText : kPortraitHintErrorText;
    // Switching between the plain and the error line drops the old arguments, so an error's text
    // does not linger in the plain hint.
    if (text.StringIndex() != static_cast<int32_t>(line)) text.ClearArguments();
    text.SetStringRef(static_cast<int32_t>(line), static_cast<int32_t>(kLanguageKV));
    text.SetArgument(L"%KEY%", input.FormatBindingText(kPortraitIssueOrderBinding, 0, false));
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const uint32_t article = special.type->GetArticle();
    // A command without an article, or whose article lacks the name field, gets an empty name.
    text.SetArgument(L"%COMMAND%", article && texts.HasPairString(article, kPortraitNameField)
                                       ? texts.GetString(texts.GetPairIndex(article, kPortraitNameField))->text
                                       : std::wstring());
    // The error's title, as the game words it when it overrides the code's text.
    if (special.code != 0)
        FormatCommandErrorText(special.hovered.IsValid() ? special.hovered->GetWorld() : nullptr, special.code, text, 0);
    return true;
}

int32_t KVPortraitSlot::GetSpecialCommandCursor() {
    const SpecialCommand& special = GetSpecialCommand();
    return special.type ? static_cast<int32_t>(special.type->GetCursor()) : 0;
}

void KVPortraitSlot::IssueSpecialCommand() {
    SpecialCommand& special = GetSpecialCommand();
    KVBrigade*   h = PortraitAsBrigade(special.hovered);
    KVSelection* selection = PortraitSelectionOf(scene);
    // Checked again because the selection or the hovered object may have changed since the last
    // update.
    if (!selection || !h || !special.type || !PortraitInsidePanelObject(*h, *scene) ||
        selection->CountSelected(kPortraitBrigadeKind) != 1)
        return;
    // Any nonzero code, say 5 from a boarding test, ends here with the refusal shown and neither
    // brigade touched.
    if (special.code != 0) {
        scene->ShowCommandRefusal(special.code);
        return;
    }
    auto* s = dynamic_cast<KVBrigade*>(selection->GetPrimarySelection(kPortraitBrigadeKind));
    if (!s) return;
    KVWorldContext&   world = *scene->Roles();
    KVPlayerControls& controls = *scene->Controls();
    // The entry codes are asked afresh, the selected brigade as carrier first, then the hovered
    // one, and merging comes last. The last argument of TakeIntoBrigade is true exactly where the
    // selected brigade is the one passed second.
    if (PortraitEnterCode(*s, *h, world) == 0) {
        controls.TakeIntoBrigade(*s, *h, false);
    } else if (PortraitEnterCode(*h, *s, world) == 0) {
        controls.TakeIntoBrigade(*h, *s, true);
    } else if (s->CanMergeWith(h)) {
        // A selected slave brigade goes through the slave merge and a selected general is passed
        // as the one to be taken in; in the remaining cases the hovered brigade is.
        if (PortraitIsSlave(*s))
            controls.MergeSlavesInto(*h, *s);
        else if (PortraitIsGeneral(*s))
            controls.TakeIntoBrigade(*h, *s, true);
        else
            controls.TakeIntoBrigade(*s, *h, false);
    } else {
        // Nothing was possible any more: the sound still answers the key, but the interface is not
        // refreshed since nothing changed.
        PortraitPlaySound(*scene, kPortraitSoundDefault);
        return;
    }
    PortraitRefreshInterface(world);
    PortraitPlaySound(*scene, kPortraitSoundDefault);
}
