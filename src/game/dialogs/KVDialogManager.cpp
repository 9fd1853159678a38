/*
 * Opens the game's dialogs by slot, keeps them side by side and forgets them when their windows
 * are destroyed. Opening creates the window, hangs it under the scene's Items window, closes what
 * no longer fits and then places the row. An entry holds its window pointer until the destroy
 * callback clears it, so a closing dialog still occupies its slot but no longer counts for the
 * row. Init has to run first, as it supplies the scene and the class names.
 */
#include "game/dialogs/KVDialogManager.h"

#include <algorithm>
#include <list>
#include <memory>

#include "game/KVLanguageModule.h"
#include "game/dialogs/KVAssetList.h"
#include "game/dialogs/KVDialogBase.h"
#include "game/dialogs/KVDiplomacyWindow.h"
#include "game/dialogs/KVLevelUpWindow.h"
#include "game/dialogs/KVMessageWindow.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/dialogs/KVQuestWindow.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

// Named rather than anonymous: unity builds put this file beside others.
namespace dialogmanager {

// One fixed line of the registry; Init copies its values into the DialogDef of the same slot.
struct Registration {
    uint32_t    slot;
    const char* className;
    const char* typeName;
    float       width;
    float       keepPriority;
    float       orderKey;
};

// The order of the lines has no effect, since each names its slot. Slots 0, 2 and 8 have no line
// and keep an empty class name.
const Registration kRegistry[] = {
    {KVDialogManager::kQuestLog, "KVQuestWindow", "KVQuestWindow", 0.5f, 5.0f, 25.0f},
    {KVDialogManager::kPedia, "KVPediaWindow", "KVPediaWindow", 0.5f, 8.0f, 1.0f},
    {KVDialogManager::kMessage, "KVMessageWindow", "KVMessageWindow", 0.5f, 20.0f, 2.0f},
    {KVDialogManager::kLevelUp, "KVLevelUpWindow", "levelup", 0.5f, 15.0f, 5.0f},
    {KVDialogManager::kAssetList, "KVAssetList", "KVAssetList", 1.0f, 10.0f, 6.0f},
    {KVDialogManager::kDiplomacy, "diplomacywindow", "diplomacywindow", 0.5f, 10.0f, 5.0f},
};

// The dialog being opened and the one the caller keeps outrank every registered priority.
constexpr float kOpenedPriority = 100.0f;
// One step below the opened dialog, so if room runs out the kept dialog goes before the new one
// but after all others.
constexpr float kKeptPriority = 99.0f;
constexpr float kDialogDepth = 0.1f;
constexpr int32_t kOpenSound = 0;

// Never returns, which is why callers use the checked pointer straight after the test.
[[noreturn]] void Fail(const char* message) { RV3_THROW(RV3Exception, std::string(message), "KVDialogManager"); }

}  // namespace dialogmanager

// ---- The registry's entries ---------------------------------------------------------------------

bool KVDialogManager::DialogDef::IsOpen() const { return dialog && !dialog->IsClosing(); }

void KVDialogManager::DialogDef::Close() {
    if (dialog) dialog->Close();
}

// Tests the pointer, not IsOpen: while the window is still closing, a second press asks it to
// close again instead of trying to open another.
void KVDialogManager::DialogDef::Toggle() {
    if (dialog)
        Close();
    else if (manager)
        manager->OpenDialog(*this, kKeepNone);
}

// ---- Set-up -------------------------------------------------------------------------------------

KVDialogManager::KVDialogManager() {
    // Every slot gets its back pointer and number here, registered or not; Init does not set them.
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        defs[slot].manager = this;
        defs[slot].slot = slot;
    }
}

// The callback is withdrawn with the same arguments that OpenUnplaced registered it with.
KVDialogManager::~KVDialogManager() {
    // The scene's children outlive its members: a dialog destroyed after the
    // manager must not call back into it.
    for (DialogDef& def : defs)
        if (def.dialog) def.dialog->RemoveDestroyCallback(this, &KVDialogManager::OnDialogDestroyed, 0, std::string());
}

bool KVDialogManager::Init(KVEntityGameScene* scene) {
    owner = scene;
    for (const dialogmanager::Registration& entry : dialogmanager::kRegistry) {
        // The slot is used as an index unchecked, so a registry line must name one below
        // kSlotCount.
        DialogDef& def = defs[entry.slot];
        def.className = entry.className;
        def.typeName = entry.typeName;
        def.width = entry.width;
        def.keepPriority = entry.keepPriority;
        def.orderKey = entry.orderKey;
    }
    return true;
}

// ---- Opening, room and the row ------------------------------------------------------------------

void KVDialogManager::OpenDialog(DialogDef& def, int32_t keepSlot) {
    // The row is placed only if a window was really opened. Only the message slot asks to be
    // centred when it stands alone.
    if (OpenUnplaced(def, keepSlot)) ArrangeDialogs(def.slot == kMessage);
}

bool KVDialogManager::OpenUnplaced(DialogDef& def, int32_t keepSlot) {
    // A window that is still closing also counts, so its entry cannot be opened again until the
    // destroy callback has cleared it.
    if (def.dialog) return false;
    // A manager without a scene ends in the same error as a scene without the window, so owner
    // needs no further check below.
    RV3EntityGUIWindow* items = owner ? owner->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    if (!items) dialogmanager::Fail("Cannot open dialog. 'Items' window not found.");
    RV3App* app = owner->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    std::unique_ptr<RV3EntityBase> entity =
        entities ? entities->CreateEntity(def.className, def.typeName, kRV3ClassUNKN) : nullptr;
    auto* dialog = dynamic_cast<KVDialogBase*>(entity.get());
    // The entity is still owned by its unique pointer here, so one that is no dialog is destroyed
    // as the error is raised.
    if (!dialog) dialogmanager::Fail("Error opening dialog.");
    (void)entity.release();
    // Set before the window joins the tree, because OnDialogDestroyed recognises a window by
    // comparing it with this pointer.
    def.dialog = dialog;
    // Registered before the tree takes the window: a dialog whose elements
    // fail to load is taken out again, and the entry must not keep it.
    dialog->AddDestroyCallback(this, &KVDialogManager::OnDialogDestroyed, 0, std::string());
    try {
        items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(dialog), std::string(), dialogmanager::kDialogDepth);
    } catch (...) {
        // Takes the half-added dialog out of the tree, and the entry is cleared by hand as well,
        // so it can be opened again after the error reaches the caller.
        items->RemoveChild(dialog);
        def.dialog = nullptr;
        throw;
    }
    // The button is optional. The click handler holds a plain pointer to the dialog the button was
    // found under.
    if (auto* close = dynamic_cast<RV3EntityGUIButton*>(dialog->FindChild("CloseButton", kRV3ClassUNKN, false)))
        close->SetClickCallback([dialog](const RV3EntityGUIButton&) { dialog->Close(); });
    dialog->BringToFront();
    // Runs once the entry holds its window, so the new dialog is counted in the width that has to
    // fit.
    MakeRoom(static_cast<int32_t>(def.slot), keepSlot);
    if (const KVGame* game = owner->GetSession(); game && game->GetSoundDesigner())
        game->GetSoundDesigner()->PlayGUISound(dialogmanager::kOpenSound);
    return true;
}

void KVDialogManager::MakeRoom(int32_t openedSlot, int32_t keepSlot) {
    struct Entry {
        float    priority;
        uint32_t slot;
    };
    std::list<Entry> listed;
    for (const DialogDef& def : defs) {
        if (!def.IsOpen()) continue;
        const auto slot = static_cast<int32_t>(def.slot);
        // The opened slot is tested first, so it wins if it is also the kept one. kKeepNone is 10
        // and matches no slot, as they end at 8.
        const float priority = slot == openedSlot ? dialogmanager::kOpenedPriority
                               : slot == keepSlot ? dialogmanager::kKeptPriority
                                                  : def.keepPriority;
        // Before the first of lower or equal priority: of equal ones the higher slot stands first.
        const auto at = std::find_if(listed.begin(), listed.end(),
                                     [priority](const Entry& entry) { return entry.priority <= priority; });
        listed.insert(at, Entry{priority, def.slot});
    }
    const auto total = [&] {
        float sum = 0.0f;
        for (const Entry& entry : listed) {
            // A gap is added only between dialogs: one of 0.5 needs 0.5, two need 1.005.
            if (sum != 0.0f) sum += kRowGap;
            sum += defs[entry.slot].width;
        }
        return sum;
    };
    const float usable = Aspect() - 2.0f * kRowLeft;
    // The floor of 1.0 equals the widest registered dialog, so one dialog alone always fits and
    // the newly opened one, first in the list, is not closed here. It also covers an aspect of 0,
    // where usable would be -0.12.
    const float available = usable > kMinUsableWidth ? usable : kMinUsableWidth;
    while (!listed.empty() && total() > available) {
        // The entry is dropped from the list by hand, so the sum does not depend on when the
        // window is actually destroyed.
        defs[listed.back().slot].Close();
        listed.pop_back();
    }
}

// Positions and sizes the windows that are open and not closing; a closing one keeps its last
// place and leaves no gap in the row.
void KVDialogManager::ArrangeDialogs(bool messageAlone) {
    std::list<uint32_t> row;
    for (const DialogDef& def : defs) {
        if (!def.IsOpen()) continue;
        const float key = def.orderKey;
        // Inserting before the first lower or equal key puts the higher slot further left on a
        // tie: with key 5 for both, diplomacy (slot 7) stands left of level-up (slot 5).
        const auto at = std::find_if(row.begin(), row.end(), [&](uint32_t slot) { return defs[slot].orderKey <= key; });
        row.insert(at, def.slot);
    }
    if (messageAlone && row.size() == 1 && row.front() == kMessage) {
        RV3EntityGUIWindow& message = *defs[kMessage].dialog;
        // The text is measured at the width it is shown at, not at the width the window had before.
        message.SetSize(kMessageWidth, message.GetHeight());
        // The elements must take the new width before the text height is asked for, since the line
        // breaks depend on it.
        if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(&message)) scene->LayoutElements();
        // Preset so that a window reporting no text height still gets a usable size.
        float textHeight = kMessageTextHeight;
        message.ResolveExpression("self.controls.Message.textheight", &textHeight, RV3ValueFloat, false);
        // With the preset 0.4 the window is 0.59 high and its top lies at (1 - 0.59) / 2 = 0.205.
        const float height = textHeight + kMessageExtraHeight;
        message.SetSize(kMessageWidth, height);
        // Centred by the width it is given, not by its width in the row.
        message.SetPos(Aspect() * 0.5f - 0.5f * kMessageWidth, (1.0f - height) * 0.5f);
        // Laid out a second time because the height has changed since the first.
        if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(&message)) scene->LayoutElements();
        return;
    }
    // With the quest log and the asset list open, the first stands at 0.06 and the second at 0.06
    // + 0.5 + 0.005 = 0.565.
    float x = kRowLeft;
    for (uint32_t slot : row) {
        RV3EntityGUIWindow& dialog = *defs[slot].dialog;
        dialog.SetSize(defs[slot].width, kRowHeight);
        dialog.SetPos(x, kRowTop);
        if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(&dialog)) scene->LayoutElements();
        x += defs[slot].width + kRowGap;
    }
}

// Compares addresses only, so it can be asked about a window that is being destroyed. The argument
// must not be null, as null would match the first entry with no window.
KVDialogManager::DialogDef* KVDialogManager::FindDialogDef(const RV3EntityGUIWindow* dialog) {
    for (DialogDef& def : defs)
        if (def.dialog == dialog) return &def;
    return nullptr;
}

void KVDialogManager::OnDialogDestroyed(void* manager, RV3EntityGUIWindow& dialog) {
    auto* self = static_cast<KVDialogManager*>(manager);
    DialogDef* def = self->FindDialogDef(&dialog);
    if (!def) return;
    // Cleared before the row is placed, so that ArrangeDialogs does not touch the dying window.
    // With false passed on, a message window left over alone takes its place in the row.
    def->dialog = nullptr;
    self->ArrangeDialogs(false);
}

// Gives 0 without a scene or with one of no height, which avoids the division.
float KVDialogManager::Aspect() const {
    if (!owner || owner->GetHeight() == 0.0f) return 0.0f;
    return owner->GetWidth() / owner->GetHeight();
}

template <class Window>
Window* KVDialogManager::OpenWindow(uint32_t slot) const {
    // A closing window gives null, so the services below do not fill one that is on its way out.
    return defs[slot].IsOpen() ? dynamic_cast<Window*>(defs[slot].dialog) : nullptr;
}

// ---- Services -----------------------------------------------------------------------------------

void KVDialogManager::ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) {
    // Opening an open log does nothing, so the selection below works for both cases; with open
    // unset and the log closed, the call has no effect.
    if (open) OpenDialog(defs[kQuestLog], kKeepNone);
    if (auto* log = OpenWindow<KVQuestWindow>(kQuestLog)) log->SelectQuest(objective, task);
}

void KVDialogManager::ShowArticle(int32_t article) {
    OpenDialog(defs[kPedia], kKeepNone);
    // The window is fetched again after opening, because OpenDialog returns quietly when the old
    // window is still closing.
    if (auto* pedia = OpenWindow<KVPediaWindow>(kPedia)) pedia->OpenArticle(article);
}

// The encyclopedia is opened before the key is looked up, so it appears even for an unknown key,
// with the caption reporting the error.
void KVDialogManager::ShowArticleByName(const std::string& key) {
    OpenDialog(defs[kPedia], kKeepNone);
    auto* pedia = OpenWindow<KVPediaWindow>(kPedia);
    if (!pedia) return;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    uint32_t index = 0;
    if (texts.TryGetIndex(key, index)) {
        pedia->OpenArticle(static_cast<int32_t>(index));
        return;
    }
    std::wstring text = KVGameText("Strings::ErrorPediaArticleNotFound");
    ReplaceAll(text, L"%NAME%", ToWide(key));
    // Builds a centred paragraph around a red colour element that holds the message text.
    auto* colour = new RV3XMLTree(L"colour");
    colour->SetAttribute(L"value", new RV3XMLCData(L"#f00"));
    colour->AddChild(new RV3XMLCData(text));
    RV3XMLTree caption(L"p");
    caption.SetAttribute(L"align", new RV3XMLCData(L"center"));
    caption.AddChild(colour);
    // The scene needs no check: the encyclopedia is open at this point, and OpenUnplaced raises an
    // error without a scene.
    owner->GetCaptionManager().AddCaption(caption);
}

void KVDialogManager::ShowLevelUp(KVBrigade& brigade) {
    OpenDialog(defs[kLevelUp], kKeepNone);
    // Also reached when the window was already open, which then switches to this brigade.
    if (auto* window = OpenWindow<KVLevelUpWindow>(kLevelUp)) window->SetBrigade(brigade);
}

void KVDialogManager::ShowMessage(const std::wstring& text, const std::wstring& title, bool arrange) {
    // The row is placed once, with the text in: the message alone is sized to it.
    OpenUnplaced(defs[kMessage], kKeepNone);
    if (auto* window = OpenWindow<KVMessageWindow>(kMessage)) window->SetMessageMarkup(text, title);
    // Runs even if the window was open before, since a new text can need another height.
    ArrangeDialogs(arrange);
}

void KVDialogManager::RefreshAssetList() {
    if (auto* list = OpenWindow<KVAssetList>(kAssetList)) list->Refresh();
}

void KVDialogManager::RefreshDiplomacy() {
    if (auto* window = OpenWindow<KVEntityDiplomacyWindow>(kDiplomacy)) window->BuildPage();
}

// ---- Queries ------------------------------------------------------------------------------------

bool KVDialogManager::GetTooltip(KVEntityGameScene* scene, KVTooltipText& tooltip) {
    // The first dialog to answer wins, so the lower slot goes first; the cast turns an empty entry
    // into null and skips it.
    for (const DialogDef& def : defs)
        if (auto* dialog = dynamic_cast<KVDialogBase*>(def.dialog); dialog && dialog->GetTooltip(scene, tooltip))
            return true;
    return false;
}

bool KVDialogManager::IsMouseOverDialog() {
    RV3App* app = owner ? owner->GetApp() : nullptr;
    if (!app) return false;
    // Read once in clip coordinates and converted for each dialog, as every window tests points in
    // its own space.
    const RV3Vector cursor = app->GetCursorManager().GetClipPosition();
    for (const DialogDef& def : defs) {
        if (!def.dialog) continue;
        RV3Vector local;
        if (def.dialog->ContainsPoint(def.dialog->ScreenToLocal(local, cursor))) return true;
    }
    return false;
}
