/*
 * Puts the player's HUD on top of the world scene and ties it to buttons, hotkeys and the session.
 * The constructors create the HUD helpers; Init later makes or finds their windows, binds them,
 * starts the session's sound state, script and menu, and ends with one Think. The order matters,
 * since windows must be looked up before they are bound and helpers must exist before their own
 * Init. The setters swap single helpers and ignore null, because the code here uses those helpers
 * unchecked. Layout changes, release and the terrain overlay extend what the base scene does.
 */
#include "game/scenes/KVEntityGameScene.h"

#include "game/audio/KVSoundDesigner.h"

#include "game/hud/KVAlertManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVPortraitSlot.h"
#include "game/hud/KVResourceBar.h"
#include "game/hud/KVSelectBar.h"
#include "game/session/KVGame.h"
#include "game/app/settings/KVSettings.h"
#include "game/commands/KVEntityCommand.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVTimeControls.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVSessionHost.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTagBase.h"
#include "game/present/KVWindowParams.h"
#include "game/camera/CameraLogic.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/gui/text/RV3FontManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3ExpressionManager.h"

#include <cmath>
#include <functional>

// FindHudButtons stores the window for name i in hudButtons[i], so the order here has to match
// HudRow. BindHudButtons also shows and hides whole ranges of rows, so moving an entry can change
// which buttons start visible.
const char* const KVEntityGameScene::kHudRowNames[kHudRowCount] = {
    "ScrollPortraitsUp", "ScrollPortraitsDown", "IncreaseStockpile", "DecreaseStockpile", "CamNorth",
    "ZoomAll",           "SelectKing",          "SelectCapital",     "HistoryBack",       "HistoryForward",
    "TradeRouteStartText", "TradeRouteEndText", "TradeRouteStatusText", "EscMenu",        "Pause",
    "Pedia",             "QuestLog",            "GeneralPool",       "Skills",            "Diplomacy",
    "Assets",            "Graphs",              "ResourceSummary"};

KVEntityGameScene::KVEntityGameScene(RV3EntityBaseType* type) : KVEntityWorldScene(type) { ConstructHud(); }

// The base takes the game before ConstructHud runs, so the alert manager made there can already be
// handed to the session if GetSession finds one.
KVEntityGameScene::KVEntityGameScene(RV3EntityBaseType* type, KVGame* game) : KVEntityWorldScene(type, game) {
    ConstructHud();
}

void KVEntityGameScene::ConstructHud() {
    m_dialogManager = std::make_unique<KVDialogManager>();
    for (std::unique_ptr<KVCommandSlot>& slot : m_commandSlots) slot = std::make_unique<KVCommandSlot>(this);
    m_contextWheel = std::make_unique<KVContextWheel>(this);
    // Goes through the setter instead of assigning the member, because the game keeps its own
    // pointer to the alert manager and has to receive it too.
    SetAlertManager(std::make_unique<KVAlertManager>(this));
    m_resourceBar = std::make_unique<KVResourceBar>(this);
    m_captionManager = std::make_unique<KVCaptionManager>(this);
    m_selectBar = std::make_unique<KVSelectBar>(this);
    sceneWindow = this;
}

// Gives callers a usable reference even when no world is bound. Marks set on the fallback stay
// there; this method does not carry them over to a world's selection that appears later.
KVSelectionRefresh& KVEntityGameScene::SelectionRefresh() {
    KVWorldContext* world = Roles();
    return world ? world->Selection().GetSelectionRefresh() : m_unboundRefresh;
}

// The game is told to drop the alert manager only if it still points to this scene's one, so a
// manager installed by another scene stays in place. The members are still alive in this body,
// which keeps the comparison valid.
KVEntityGameScene::~KVEntityGameScene() {
    m_life.reset();
    ReleaseScreenResource();
    if (const KVGame* game = GetSession(); game && game->GetAlertManager() == m_alertManager.get())
        Controls()->SetAlertManager(nullptr);
}

// A null wheel is ignored, so the member stays usable for the unchecked call in Init. Replacing
// the wheel does not initialise the new one: Init only does that for the wheel held when it runs.
void KVEntityGameScene::SetContextWheel(std::unique_ptr<KVContextWheel> wheel) {
    if (wheel) m_contextWheel = std::move(wheel);
}

// The index is checked by at(), but only when a slot object is passed; null returns without
// looking at the index. The new slot does not take over the hotkey that BindHotkeys gave the old
// one.
void KVEntityGameScene::SetCommandSlot(uint32_t slot, std::unique_ptr<KVCommandSlot> commandSlot) {
    if (commandSlot) m_commandSlots.at(slot) = std::move(commandSlot);
}

// The assignment destroys the old manager, so whether the game was using it must be worked out
// first. The game is re-pointed if this is the scene's first manager or if it held the old one; if
// it holds some other manager, that one is kept.
void KVEntityGameScene::SetAlertManager(std::unique_ptr<KVAlertManager> manager) {
    if (!manager) return;
    const KVGame* game = GetSession();
    const bool held = !m_alertManager || (game && game->GetAlertManager() == m_alertManager.get());
    m_alertManager = std::move(manager);
    if (game && held) Controls()->SetAlertManager(m_alertManager.get());
}

void KVEntityGameScene::SetResourceBar(std::unique_ptr<KVResourceBar> bar) {
    if (bar) m_resourceBar = std::move(bar);
}

void KVEntityGameScene::SetCaptionManager(std::unique_ptr<KVCaptionManager> manager) {
    if (manager) m_captionManager = std::move(manager);
}

void KVEntityGameScene::SetSelectBar(std::unique_ptr<KVSelectBar> bar) {
    if (bar) m_selectBar = std::move(bar);
}

void KVEntityGameScene::QueueCaption(const RV3XMLTree& text, float displayTime) {
    m_captionManager->QueueCaption(text, displayTime);
}

// Empties the alerts, the render list and the buff icons but keeps the HUD objects themselves, so
// the scene can go on without being built again.
void KVEntityGameScene::ForgetWorld() {
    m_alertManager->ClearAlerts();
    GetRenderList().Clear();
    buffIcons.clear();
}

void KVEntityGameScene::ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) {
    if (m_dialogManager) m_dialogManager->ShowQuest(objective, task, open);
}

void KVEntityGameScene::ShowArticleByName(const std::string& key) {
    if (m_dialogManager) m_dialogManager->ShowArticleByName(key);
}

// ---- Init ---------------------------------------------------------------------------------------

namespace {

// The widths of the HUD's fixed parts beside the portraits, in scene units.
constexpr float kFixedHudWidths[] = {0.196875f, 0.00625f, 0.41093746f, 0.0125f};
// Shared by the portrait buttons and the unit text pages, so changing it moves both.
constexpr float kPortraitDepth = 0.5f;
// MakeUnitTexts also gives the same size as the text "0.016f" to the page type, so the two values
// have to be changed together.
constexpr float kUnitTextEm = 0.016f;
constexpr int32_t kUnitTextPixels = 12;
// The four components are passed to "WindowColour" in this order, for the tooltip, quest tracker
// and message log backgrounds alike.
constexpr float kWindowShade[4] = {0.0f, 0.0f, 0.0f, 0.7f};

const std::wstring kStartupScript = L"resources\\scripts\\gamestartup.gsc";

// Does not return, which is why BindHudButtons can use a window straight after its null check.
[[noreturn]] void ThrowMissing(const char* message) {
    RV3_THROW(RV3Exception, std::string(message), "KVGameScene");
}

}  // namespace

// Takes the fixed parts, about 0.6266 in all, off the width and fits columns of 1/16 unit into the
// rest, three slots to a column. A width of 1.3333 leaves about 0.7068, which gives 11.3, so 11
// columns and 33 slots. The sign is tested before the cast because converting a negative float to
// unsigned is undefined; a width too small for one column gives 0.
uint32_t KVEntityGameScene::PortraitSlotCountForWidth(float width) {
    float free = width;
    for (float part : kFixedHudWidths) free -= part;
    const float columns = std::floor(free * 16.0f);
    return columns > 0.0f ? 3u * static_cast<uint32_t>(columns) : 0u;
}

// Returns false only when the base scene fails, and throws when a button required by
// BindHudButtons is absent. Several steps accept a null "Items" window, but the button lookup then
// yields nothing and the binding step throws.
bool KVEntityGameScene::Init() {
    if (!KVEntityWorldScene::Init()) return false;
    const KVGame* game = GetSession();
    RV3EntityGUIWindow* items = FindChild("Items", kTagAny, false);
    m_dialogManager->Init(this);
    if (RV3App* app = GetApp(); app && game && game->GetSettings()) game->GetSettings()->SaveKeepingGraphicsPresets(*app);

    largePortrait = dynamic_cast<RV3EntityGUIButton*>(FindChild("Large Portrait", kRV3ClassGBTN, true));
    if (largePortrait) {
        largePortrait->SetDisabled(true);
        largePortrait->SetVisible(false);
    }
    if (items) {
        MakePortraitSlots(*items);
        MakeUnitTexts(*items);
        if (RV3EntityGUIWindow* title = items->FindChild("DetailsTitle", kTagAny, false)) {
            title->SetVisible(false);
            title->SetDisabled(true);
        }
        if (RV3EntityGUIWindow* pauseIcon = items->FindChild("PauseIcon", kTagAny, false)) pauseIcon->SetVisible(false);
        if (RV3EntityGUIWindow* icons = items->FindChild("RolloverIcons", kTagAny, false)) icons->SetDisabled(true);
    }
    if (RV3EntityGUIWindow* tooltip = FindChild("Tooltip", kTagAny, false)) tooltip->SetRect(0.0f, 0.0f, 0.475f, 0.225f);
    SetWindowVector(FindChild("TooltipBackground", kTagElement, false), "WindowColour", kWindowShade[0],
                    kWindowShade[1], kWindowShade[2], kWindowShade[3]);
    for (const char* name : {"QuestTrackerBackground", "MessageLogBackground"}) {
        RV3EntityGUIWindow* background = items ? items->FindChild(name, kTagElement, false) : nullptr;
        if (!background) continue;
        SetWindowVector(background, "WindowColour", kWindowShade[0], kWindowShade[1], kWindowShade[2],
                        kWindowShade[3]);
        // The shade is set now, but alpha 0 keeps the background invisible until something raises
        // it.
        background->SetAlpha(0.0f);
    }

    // Must come before BindHudButtons, which reads the hudButtons array filled here.
    FindHudButtons(items);
    BindHudButtons();

    m_alertManager->Init();
    m_resourceBar->Init();
    m_captionManager->Init();
    m_selectBar->Init();
    // The unit text pages have just been made, so a scale remembered from before says nothing
    // about them; -1 discards it ahead of ApplyFontScale.
    appliedFontScale = -1.0f;
    ApplyFontScale();
    UpdateSeasonText();
    RefreshResourceBar(true);
    SelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);

    if (game) {
        game->GetVectorMap().ClearMapTexture();
        if (CameraLogic* camera = GetCameraLogic()) camera->UpdateTransform(0, this);
        // Both casts may give null, for an app that is not a session host or a designer of another
        // kind. The sound state is then simply left alone.
        const auto* host = dynamic_cast<const KVSessionHost*>(GetApp());
        if (auto* designer = host ? dynamic_cast<KVSoundDesigner*>(host->GetSoundDesigner()) : nullptr)
            designer->SetState(KVSoundDesigner::kStateGame);
        // A saved game already holds what its own start-up script made, and the script's rest
        // when it was still running: running it again would add its troop a second time.
        if (!game->CommandLineSavedGame()) RunStartupScript();
        // Clears the row rectangles so that none from an earlier layout stays behind.
        RowRects().fill(RV3VRect{});
        if (KVQuestManager* quests = game->GetQuestManager()) quests->MarkChanged();
    }
    // From here on the steps run without a session too; OpenTitleOrPause and the pause check test
    // for one themselves.
    m_contextWheel->Init();
    BindHotkeys();
    RestoreSavedLog();
    OpenTitleOrPause();
    // A game paused before this scene was made, as a saved game read in from the menu is, shows
    // the icon that Init hid above.
    if (const KVGame* paused = GetSession(); paused && paused->GetGameTime().IsPaused()) Controls()->SetPaused(true);
    Think(0.0f);
    return true;
}

// Keeps the two lists the same length, so index i means the same portrait in both. Null entries
// are allowed and keep their place. The plain records are reset to defaults: their window pointers
// are not taken from the slots' buttons.
void KVEntityGameScene::SetPortraitSlots(std::vector<std::unique_ptr<KVPortraitSlot>> slots) {
    m_portraitSlots = std::move(slots);
    portraitSlots.assign(m_portraitSlots.size(), PortraitSlot{});
    for (uint32_t i = 0; i < m_portraitSlots.size(); ++i)
        if (m_portraitSlots[i]) {
            m_portraitSlots[i]->scene = this;
            m_portraitSlots[i]->index = i;
        }
}

// Pushes a slot for every index even if its button could not be made; such a slot has no button
// and its record no window, but the numbering of the later ones still holds.
void KVEntityGameScene::MakePortraitSlots(RV3EntityGUIWindow& items) {
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    const uint32_t count = PortraitSlotCountForWidth(GetWidth());
    m_portraitSlots.clear();
    portraitSlots.assign(count, PortraitSlot{});
    for (uint32_t i = 0; i < count; ++i) {
        auto slot = std::make_unique<KVPortraitSlot>();
        slot->scene = this;
        slot->index = i;
        std::unique_ptr<RV3EntityBase> made =
            entities ? entities->CreateEntity("guibutton", "brigadeportrait", kRV3ClassGBTN) : nullptr;
        if (auto* button = dynamic_cast<RV3EntityGUIButton*>(made.get())) {
            // Ownership moves from the entity pointer to a window pointer and then to items. The
            // pointers kept in the slot and in portraitSlots do not own the button. If the cast
            // had failed, made would still own the entity and destroy it at the end of the pass.
            made.release();
            std::unique_ptr<RV3EntityGUIWindow> owned(button);
            slot->button = button;
            slot->BindCallbacks(button);
            items.AddChild(std::move(owned), "Portrait", kPortraitDepth);
            button->SetVisible(false);
            portraitSlots[i].window = button;
        }
        m_portraitSlots.push_back(std::move(slot));
    }
}

void KVEntityGameScene::MakeUnitTexts(RV3EntityGUIWindow& items) {
    RV3App* app = GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    // Cleared first, so a row whose type or page cannot be made, or all rows when there is no
    // entity manager, reads as null instead of keeping an old pointer.
    unitTexts.fill(nullptr);
    if (!entities) return;
    for (uint32_t i = 0; i < kRowCount; ++i) {
        // Each row gets a page type of its own, so the font, em size and wrap set below belong to
        // that row's type.
        auto* type = dynamic_cast<RV3EntityGUIPageLayoutType*>(entities->DefineAnonymousType("guipage"));
        if (!type) continue;
        RV3ColourRamp white(255, 255, 255, 255);
        type->GetFont() = RV3Font(app->GetFontManager().FindFontFamily("Day Roman"), kUnitTextPixels, white, 1.0f,
                                  false, false, false, false);
        if (RV3ExpressionManager* expressions = RV3ExpressionManager::Instance())
            type->SetEmSizeExpression(expressions->ParseExpression("0.016f"));
        type->SetWrap(false);
        std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
        auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(made.get());
        if (!page) continue;
        made.release();
        std::unique_ptr<RV3EntityGUIWindow> owned(page);
        page->SetEmSize(kUnitTextEm);
        items.AddChild(std::move(owned), "Stat Text", kPortraitDepth);
        page->SetVisible(false);
        // The row number is captured by value because the loop variable is gone by the time the
        // callback runs.
        page->anchorCallback = [this, i](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            DoOwnerUnitAction(i, anchor);
        };
        unitTexts[i] = page;
    }
}

// Stores null for a name that is not found and does not throw; BindHudButtons decides which rows
// are required.
void KVEntityGameScene::FindHudButtons(RV3EntityGUIWindow* items) {
    for (uint32_t row = 0; row < kHudRowCount; ++row)
        hudButtons[row] = items ? items->FindChild(kHudRowNames[row], kTagAny, false) : nullptr;
}

// Registers the action under a binding name and keeps the registration in the handle. With no
// owner window given, the scene itself is the owner. Without an app nothing is registered and the
// handle is left as it was.
void KVEntityGameScene::RegisterHotkey(RV3InputCallbackHandle& handle, const std::wstring& name,
                                       std::function<void()> action, RV3EntityGUIWindow* owner, bool ownerFlag) {
    RV3App* app = GetApp();
    if (!app) return;
    RV3InputCallbackSpec spec(owner ? owner : this);
    spec.cursorDriven = ownerFlag;
    spec.SetHandler2([action = std::move(action)](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { action(); });
    handle.Register(&app->GetInputManager(), name, spec);
}

void KVEntityGameScene::BindHudButtons() {
    struct Row {
        HudRow                row;
        const char*           missing;
        std::function<void()> click;
        const wchar_t*        hotkey;  // null: none
        std::function<void()> action;
    };
    KVPlayerControls* controls = Controls();
    // The scene's manager at the time of the press: a test or the scene may have replaced it since.
    const auto toggle = [this](uint32_t slot) {
        return [this, slot] {
            if (m_dialogManager) m_dialogManager->defs[slot].Toggle();
        };
    };
    // A null hotkey goes with an empty action, which is not called because the loop tests the
    // hotkey first. Click and key may differ: the Pedia button toggles its dialog, while the key
    // calls ShowTooltipArticle. Rows not listed here, such as GeneralPool, Graphs and the trade
    // route texts, may be absent without an exception.
    const std::vector<Row> rows = {
        {kHudCamNorth, "CamNorth button not found.", [this] { FaceNorth(); }, L"CamNorth", [this] { FaceNorth(); }},
        {kHudZoomAll, "ZoomAll button not found.", [this] { ZoomAll(); }, L"CamZoomAll", [this] { ZoomAll(); }},
        {kHudSelectCapital, "SelectCapital button not found.", [this] { SelectCapital(false); }, L"SelectCapital",
         [this] { SelectCapital(false); }},
        {kHudSelectKing, "SelectKing button not found.", [this] { SelectKing(false); }, L"SelectKing",
         [this] { SelectKing(false); }},
        {kHudHistoryBack, "CamHistoryBack button not found.", [this] { CameraHistoryBack(); }, L"HistoryBack",
         [this] { CameraHistoryBack(); }},
        {kHudHistoryForward, "CamHistoryForward button not found.", [this] { CameraHistoryForward(); },
         L"HistoryForward", [this] { CameraHistoryForward(); }},
        {kHudEscMenu, "Menu button not found.", [this] { OpenTitleScene(); }, L"CancelAndMenu",
         [this, controls] {
             if (controls)
                 controls->SkipCutscene();
             else
                 CancelOrOpenMenu();
         }},
        {kHudPause, "Pause button not found.", [this] { TogglePause(); }, L"Pause", [this] { TogglePause(); }},
        {kHudPedia, "Pedia button not found.", toggle(KVDialogManager::kPedia), L"Pedia",
         [this] { ShowTooltipArticle(); }},
        {kHudQuestLog, "QuestLog button not found.", toggle(KVDialogManager::kQuestLog), L"QuestLog",
         toggle(KVDialogManager::kQuestLog)},
        {kHudSkills, "Skills button not found.", toggle(KVDialogManager::kLevelUp), L"Skills",
         toggle(KVDialogManager::kLevelUp)},
        {kHudDiplomacy, "Diplomacy button not found.", toggle(KVDialogManager::kDiplomacy), L"Diplomacy",
         toggle(KVDialogManager::kDiplomacy)},
        {kHudAssets, "Assets button not found.", toggle(KVDialogManager::kAssetList), L"Assets",
         toggle(KVDialogManager::kAssetList)},
        {kHudScrollPortraitsDown, "ScrollPortraitsDown button not found.", [this] { StepPanelForward(); }, nullptr, {}},
        {kHudScrollPortraitsUp, "ScrollPortraitsUp button not found.", [this] { StepPanelBack(); }, nullptr, {}},
        {kHudIncreaseStockpile, "IncreaseStockpile button not found.", [this] { RaiseStockpileLevel(); }, nullptr,
         {}},
        {kHudDecreaseStockpile, "DecreaseStockpile button not found.", [this] { LowerStockpileLevel(); }, nullptr,
         {}},
    };
    for (const Row& row : rows) {
        RV3EntityGUIWindow* window = hudButtons[row.row];
        // Stops at the first absent window in table order, leaving the bindings of earlier rows in
        // place. A window that exists but is not a button passes; it gets its hotkey but no click
        // callback.
        if (!window) ThrowMissing(row.missing);
        if (auto* button = dynamic_cast<RV3EntityGUIButton*>(window))
            button->SetClickCallback([click = row.click](const RV3EntityGUIButton&) { click(); });
        if (row.hotkey) RegisterHotkey(hudBindings[row.row], row.hotkey, row.action);
        if (row.row == kHudSelectKing) {
            // The king and capital rows both register "QuickSelectJump"; the registrations differ
            // in their owner window and in the handle that keeps them. The separate jump keys
            // below belong to the scene and leave the cursor flag off.
            RegisterHotkey(quickJumpKingBinding, L"QuickSelectJump", [this] { SelectKing(true); }, window, true);
            RegisterHotkey(jumpKingBinding, L"JumpKing", [this] { SelectKing(true); });
        } else if (row.row == kHudSelectCapital) {
            RegisterHotkey(quickJumpCapitalBinding, L"QuickSelectJump", [this] { SelectCapital(true); }, window, true);
            RegisterHotkey(jumpCapitalBinding, L"JumpCapital", [this] { SelectCapital(true); });
        }
    }
    // These rows all passed the check in the loop above, so no null test is needed.
    for (uint32_t row = kHudCamNorth; row <= kHudHistoryForward; ++row) hudButtons[row]->SetVisible(true);
    // The null test stays because this range takes in GeneralPool, which has no table row. That
    // window is skipped, so it keeps the visibility it already had.
    for (uint32_t row = kHudEscMenu; row <= kHudAssets; ++row)
        if (hudButtons[row] && row != kHudGeneralPool) hudButtons[row]->SetVisible(true);
    for (uint32_t row = kHudScrollPortraitsUp; row <= kHudDecreaseStockpile; ++row) hudButtons[row]->SetVisible(false);
}

// An absent script is normal and returns quietly. Only RV3Exception is caught; any other exception
// type passes on to Init's caller.
void KVEntityGameScene::RunStartupScript() {
    RV3App* app = GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files || !files->NamedFileExists(kStartupScript)) return;
    // A mod may bring the file: a line it cannot read is the mod's fault, and the game goes on
    // without the script.
    try {
        app->GetScriptManager().LoadNamedScriptFile(kStartupScript);
    } catch (const RV3Exception& error) {
        app->PrintConsoleLine(kStartupScript + std::wstring(L": ") + error.WideMessage());
    }
}

void KVEntityGameScene::BindHotkeys() {
    static const wchar_t* const kSlotBindings[kCommandSlotCount] = {
        L"CommandBottomLeft", L"CommandBottomMiddle", L"CommandBottomRight",
        L"CommandMiddleLeft", L"CommandMiddle",       L"CommandMiddleRight",
        L"CommandTopLeft",    L"CommandTopMiddle",    L"CommandTopRight"};
    // The list visits every slot once, from the top row of names to the bottom one. The names are
    // indexed by slot, not by position in this list: slot 6 comes first and gets "CommandTopLeft",
    // slot 0 comes seventh and gets "CommandBottomLeft".
    for (uint32_t slot : {6u, 7u, 8u, 3u, 4u, 5u, 0u, 1u, 2u}) m_commandSlots[slot]->BindHotkey(kSlotBindings[slot]);
    // The controls pointer is read once, at binding time; without controls the quick save key is
    // not registered at all.
    if (KVPlayerControls* controls = Controls())
        RegisterHotkey(quickSaveBinding, L"QuickSave", [controls] { controls->QuickSave(); });
    RegisterHotkey(selectGroupBinding, L"SelectGroup", [this] { IssueNamedCommand("selectgroup", KVCmdObject::Ref()); });
    // Only an app that implements the time controls gets these keys. Their handles belong to that
    // object, not to the scene, although the scene is the owner named in the registrations.
    if (auto* time = dynamic_cast<KVTimeControls*>(GetApp())) {
        RegisterHotkey(time->GetSlowTimeHandle(), L"SlowTime", [time] { time->ToggleSlowTime(); });
        RegisterHotkey(time->GetStepTimeHandle(), L"StepTime", [time] { time->StepTime(); });
        RegisterHotkey(time->GetPauseTimeHandle(), L"PauseTime", [time] { time->TogglePause(); });
    }
}

// Decides by the host's argument count. With 0 or 1 arguments, or no host, which counts as 1, the
// start-up menu opens; with 2 or more the game is paused and marked as post-load pending. Without
// a session neither happens.
void KVEntityGameScene::OpenTitleOrPause() {
    const KVGame* game = GetSession();
    if (!game) return;
    const KVSessionHost* host = game->GetHost();
    const std::size_t arguments = host ? host->GetArguments().size() : 1;
    if (arguments <= 1) {
        OpenStartUpMenu();
    } else {
        Controls()->SetPaused(true);
        Controls()->SetPostLoadPending(true);
    }
}

// Returns a pointer that does not own the menu, since the root window does. Null means that
// nothing was added, or that the window was added but is not a KVTitleSceneWindow. On the early
// return the entity is still held by made and is destroyed with it.
KVTitleSceneWindow* KVEntityGameScene::OpenStartUpMenu() {
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    RV3EntityGUIWindow* root = GetRoot();
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity("KVTitleSceneWindow", "KVTitleSceneWindow", kTagScene) : nullptr;
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(made.get());
    if (!window || !root) return nullptr;
    made.release();
    std::unique_ptr<RV3EntityGUIWindow> owned(window);
    // The height is fixed at 1 and the width is the scene's aspect ratio, so a scene of 4 by 3
    // gives a menu about 1.333 wide.
    owned->SetSize(GetWidth() / GetHeight(), 1.0f);
    auto* title = dynamic_cast<KVTitleSceneWindow*>(window);
    if (title) {
        title->MakeModal();
        // No game has been played yet: the menu offers no "save" and "continue" loads the newest save.
        title->SetStartUpMode(true);
    }
    root->AddChild(std::move(owned), std::string(), 0.0f);
    // Makes the scene itself transparent behind the menu. This comes after the early return, so a
    // menu that could not be created leaves the scene visible.
    SetAlpha(0.0f);
    return title;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void KVEntityGameScene::RecomputeLayout() {
    // The base recomputes first, so the bars laid out below work from the new sizes.
    KVEntityWorldScene::RecomputeLayout();
    appliedFontScale = -1.0f;  // the pages' em sizes may follow the new size
    m_selectBar->Layout();
    m_resourceBar->Layout();
    for (std::unique_ptr<KVCommandSlot>& slot : m_commandSlots) {
        // Each slot lets go of its command, button and hotkey registration before UpdateGUI runs,
        // so nothing tied to the old layout is carried into it.
        slot->command.reset();
        slot->button = nullptr;
        slot->hotkey.Unregister();
    }
    UpdateGUI();
}

// Empties both portrait lists together, since they share their indices and hold bare button
// pointers. The destructor calls this as well, and clearing lists that are already empty does no
// harm.
bool KVEntityGameScene::ReleaseScreenResource() {
    tags.Clear();
    m_portraitSlots.clear();
    portraitSlots.clear();
    return KVEntityWorldScene::ReleaseScreenResource();
}

void KVEntityGameScene::DrawTerrainOverlay(bool strategyPass) {
    RV3ProfileScope section("KVEntityGameScene::DrawTerrainOverlay", __LINE__);
    KVEntityWorldScene::DrawTerrainOverlay(strategyPass);
    const float blend = strategyBlend;
    if (strategyPass) {
        if (blend <= 0.75f) return;
    } else {
        if (blend <= 0.0f) DrawFormationOutlines();
        if (blend >= 0.25f) return;
    }
    const CameraLogic* camera = GetCameraLogic();
    // Paths also need a camera with a zoom below 200, in both passes; exactly 200 draws none.
    if (camera && camera->GetZoom() < 200.0f) DrawCommandPaths();
}

// ---- The scene's type ---------------------------------------------------------------------------

std::unique_ptr<RV3EntityBase> KVEntityGameSceneType::CreateInstance() {
    // The new scene gets this type but no game, so the one-argument constructor runs.
    return std::make_unique<KVEntityGameScene>(this);
}

// Accepts the scene's own class id and passes any other to the base type, so a lookup by a base
// class id still matches this scene.
bool KVEntityGameSceneType::IsA(uint32_t classId) const {
    return classId == KVEntityGameScene::kClassId || KVEntityWorldSceneType::IsA(classId);
}
