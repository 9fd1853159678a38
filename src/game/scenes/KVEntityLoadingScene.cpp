/*
 * Runs a queue of load steps, one Step call a frame, behind fading splash windows and then a
 * loading screen, and puts the next scene under the root when the queue is empty. Think is a state
 * machine: a splash fades in, the steps are initialised, steps run, the splash fades out, and this
 * repeats for each further splash before the loading screen takes over. No step runs while
 * anything fades. Init must come before the first Think, since it frames the queued steps with an
 * empty and a closing one and collects the splashes. A step that throws an engine exception is
 * dropped and its message kept, to be shown over the title menu at the end.
 */
#include "game/scenes/KVEntityLoadingScene.h"

#include <algorithm>
#include <cmath>

#include "game/audio/KVSoundDesigner.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionHost.h"
#include "platform/Clock.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/gui/RV3GUIElementLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

// The game text of the closing step's title ("Strings::LoadingDone").
constexpr uint32_t kTextLoadingDone = 5390;

constexpr float    kFadeMs = 2000.0f;       // each splash and the screen fade in and out over 2 s
constexpr float    kSceneFadeMs = 1000.0f;  // the scene's own fade-out
constexpr double   kSplashSeconds = 3.0;    // a splash shows at least this long while steps run
constexpr float    kShieldTurnMs = 1000.0f;
// One such turn a second brings the shield round in eight seconds.
constexpr float    kShieldTurn = 0.785398f;  // an eighth of a turn
constexpr float    kFullTurn = 6.283185f;
constexpr float    kTipMs = 15000.0f;
// How often one frame asks steps that answer false from Init again. A step that answers false 60
// times is asked 50 times in one frame and passes in the next.
constexpr int      kInitAttempts = 50;
constexpr float    kNextSceneDepth = 100.0f;
constexpr int32_t  kAllCursorLayers = -1;
const char* const  kShieldNames[] = {"Shield", "Shield2", "Shield3"};
const std::wstring kCancelBinding = L"CancelAndMenu";

// A missing text gives an empty string, so a language without the entry still loads.
std::wstring GameTextOrEmpty(uint32_t index) {
    const RV3LanguageEntry* entry = nullptr;
    return GetLanguage(kLanguageKV).TryGetString(index, entry) ? LanguageEntryText(entry) : std::wstring();
}

// A splash for the language: "Splash" and at least one more character,
// and when the name holds a '_', the language's name after the last one.
bool IsSplashFor(const std::string& name, const std::string& language) {
    // For the language "English", "Splash2" fits because it has no underscore, "Splash_a_English"
    // fits by its last part, and "Splash_German" does not. The bare name "Splash" is refused by
    // its length.
    if (name.size() <= 6 || name.compare(0, 6, "Splash") != 0) return false;
    const std::size_t underscore = name.find_last_of('_');
    return underscore == std::string::npos || name.substr(underscore + 1) == language;
}

}  // namespace

KVEntityLoadingScene::KVEntityLoadingScene(RV3EntityBaseType* type)
    : RV3GUIDialog(type), m_initCursor(m_items.end()) {
    // Stays null when there is no type or its host is not an RV3App; Init then returns false.
    m_app = type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
    if (const auto* loading = dynamic_cast<const KVEntityLoadingSceneType*>(type)) m_defaultText = loading->GetDefaultText();
}

// The call names the class because a destructor does not dispatch to derived overrides. The cancel
// handler captures this scene, so it is unregistered before the members go.
KVEntityLoadingScene::~KVEntityLoadingScene() {
    KVEntityLoadingScene::ReleaseScreenResource();
    m_cancelHandle.Unregister();
}

bool KVEntityLoadingScene::ReleaseScreenResource() {
    m_items.clear();
    // Clearing the list invalidates a cursor that stood on a step; the end position is valid for
    // an empty list.
    m_initCursor = m_items.end();
    return RV3GUIDialog::ReleaseScreenResource();
}

bool KVEntityLoadingScene::Init() {
    RV3ScreenResource* screen = m_app ? m_app->GetPrimaryScreen() : nullptr;
    if (!screen) return false;
    // Taking the screen drops the old one through ReleaseScreenResource,
    // which would delete the steps already queued.
    std::list<std::unique_ptr<LoadItem>> queued;
    queued.swap(m_items);
    SetScreenResource(screen);
    m_items.swap(queued);
    if (!RV3GUIDialog::Init()) return false;

    // StepItems shows the notice of whichever step is at the front after each call. The empty
    // first step therefore puts the first real step's notice on the page before that step runs,
    // and the closing step leaves its title standing once the real ones are gone.
    m_items.push_front(std::make_unique<NullLoadItem>(m_app, std::wstring(), std::wstring()));
    m_items.push_back(std::make_unique<NullLoadItem>(m_app, GameTextOrEmpty(kTextLoadingDone), std::wstring()));
    m_initCursor = m_items.begin();

    const std::string& language = GetLanguage(kLanguageKV).Language();
    m_splashWindows.clear();
    // Splashes of other languages are made transparent too but not listed, so they stay hidden.
    // The list holds plain pointers; the windows belong to the scene's children.
    for (const auto& child : GetChildren()) {
        const std::string& name = child->GetName();
        if (name.size() <= 6 || name.compare(0, 6, "Splash") != 0) continue;
        child->SetAlpha(0.0f);
        if (IsSplashFor(name, language)) m_splashWindows.push_back(child.get());
    }
    for (const char* name : {"Background", "Title", "LoadingShield"}) SetChildAlpha(name, 0.0f);
    for (const char* name : kShieldNames) SetChildAlpha(name, 0.0f);
    // Every start draws afresh from the time, the shield's choice first: a start does not go on
    // with what an earlier one in this process drew. The time is the program's clock, so that a
    // start under a virtual clock draws the same on every run.
    const uint32_t seed = plat::MsecNow();
    plat::crt::srand(seed);
    plat::crt::showSrand(seed);
    // The 3 has to match the number of names in kShieldNames. A draw of 7 gives index 1,
    // "Shield2"; the other two shields stay transparent.
    m_shieldName = kShieldNames[plat::crt::rand() % 3];
    SetChildAlpha("Status", 0.0f);
    if (m_app) m_app->GetCursorManager().SetVisible(false, kAllCursorLayers);
    m_itemProgress = 0.0f;

    if (m_app) {
        RV3InputCallbackSpec spec(this);
        spec.SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { OnCancelAndMenu(); });
        m_cancelHandle.Register(&m_app->GetInputManager(), kCancelBinding, spec);
    }
    return true;
}

// Null when there is no such child. The callers accept that, so a layout may leave out any of
// these windows.
RV3EntityGUIWindow* KVEntityLoadingScene::Child(const std::string& name) const {
    return FindChild(name, kRV3ClassUNKN, false);
}

void KVEntityLoadingScene::SetChildAlpha(const std::string& name, float alpha) {
    if (RV3EntityGUIWindow* window = Child(name)) window->SetAlpha(alpha);
}

void KVEntityLoadingScene::SetStatusText(const std::string& name, const std::wstring& text) {
    if (auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(Child(name))) page->SetText(text);
}

// The row spans from m_stamp to now, so a phase's row has to be written before the stamp is set
// again.
void KVEntityLoadingScene::WriteRow(const std::string& name) { WriteLoadTimeRow(name, m_stamp, plat::MsecNow()); }

// Until the host has a sound designer, neither the cancel key nor the splash time ends a splash.
// If none appears, the steps all run under the splash and the loading screen is skipped.
bool KVEntityLoadingScene::SoundDesignerExists() const {
    const auto* host = dynamic_cast<const KVSessionHost*>(m_app);
    return host && host->GetSoundDesigner();
}

std::wstring KVEntityLoadingScene::MakeTipText() const {
    auto* game = KVGame::OfApp(m_app);
    const std::wstring tip = game ? LanguageEntryText(game->NextLoadingTip()) : std::wstring();
    return L"<p align=\"center\">" + tip + L"</p>";
}

// Cuts the splash's minimum time short. In any other state the key does nothing, so it cannot
// interrupt a fade or the steps' Init.
void KVEntityLoadingScene::OnCancelAndMenu() {
    if (m_state == LoadingState::SplashLoading && SoundDesignerExists()) m_state = LoadingState::SplashFadeOut;
}

void KVEntityLoadingScene::Think(float frameMs) {
    // With four steps, one done and the current one half through, this is 0.25 * 0.5 + 0.25 =
    // 0.375. The zero test covers the first frame, before Start has counted the steps.
    m_overallProgress = m_totalItems == 0 ? 0.0f
                                          : (1.0f / static_cast<float>(m_totalItems)) * m_itemProgress +
                                                static_cast<float>(m_doneItems) / static_cast<float>(m_totalItems);
    const RV3EntityGUISceneType* type = GetSceneType();
    const RV3GUIElementLayout* barLayout = type ? type->FindElementLayout("ProgressBar") : nullptr;
    if (RV3EntityGUIWindow* bar = Child("ProgressBar"); bar && barLayout) {
        // The full width is evaluated from the layout each frame because the bar's own width has
        // already been scaled; scaling that again would shrink it further every frame.
        const float fullWidth = barLayout->w ? barLayout->w->Evaluate(bar, nullptr) : 0.0f;
        bar->SetSize(fullWidth * m_overallProgress, bar->GetHeight());
    }

    switch (m_state) {
    case LoadingState::Start:
        if (m_app) m_app->GetCursorManager().SetVisible(false, kAllCursorLayers);
        m_itemProgress = 0.0f;
        m_initCursor = m_items.begin();
        // Counts the two steps Init added: five queued steps make seven.
        m_totalItems = static_cast<uint32_t>(m_items.size());
        m_state = LoadingState::SplashFadeIn;
        m_stamp = plat::MsecNow();
        break;
    case LoadingState::SplashFadeIn: {
        // Without a splash for the language this goes straight on to the steps' Init. A 16 ms
        // frame adds 0.008, so a full fade takes about 125 frames.
        RV3EntityGUIWindow* splash = m_splashWindows.empty() ? nullptr : m_splashWindows.front();
        if (splash && splash->GetAlpha() < 1.0f) {
            splash->SetAlpha(std::min(splash->GetAlpha() + frameMs / kFadeMs, 1.0f));
            SetChildAlpha("Status", splash->GetAlpha());
        } else {
            m_state = LoadingState::InitItems;
        }
        break;
    }
    case LoadingState::InitItems:
        // Also passed after each later splash. The cursor is then already at the end, so the state
        // only restarts the splash's clock and moves on.
        if (m_initCursor == m_items.end()) {
            WriteRow("InitLoad");
            m_itemProgress = 0.0f;
            m_state = LoadingState::SplashLoading;
            m_stamp = plat::MsecNow();
            break;
        }
        // The inner loop runs on through steps whose Init succeeds, and a false answer uses up one
        // attempt. The cursor stays on the unfinished step, so the next frame resumes there and
        // the order is kept.
        for (int attempt = 0; attempt < kInitAttempts && m_initCursor != m_items.end(); ++attempt)
            while (m_initCursor != m_items.end() && (*m_initCursor)->Init()) {
                plat::DebugOutput("Init load item...\n");
                ++m_initCursor;
            }
        break;
    case LoadingState::SplashLoading:
        StepItems(frameMs, true);
        break;
    case LoadingState::ScreenLoading:
        StepItems(frameMs, false);
        break;
    case LoadingState::SplashFadeOut: {
        RV3EntityGUIWindow* splash = m_splashWindows.empty() ? nullptr : m_splashWindows.front();
        if (splash && splash->GetAlpha() > 0.0f) {
            splash->SetAlpha(std::max(splash->GetAlpha() - frameMs / kFadeMs, 0.0f));
            SetChildAlpha("Status", splash->GetAlpha());
            break;
        }
        // Dropped only once it is transparent, so that the next SplashFadeIn finds the following
        // splash at the front. After the last one the status line, transparent by now, takes a tip
        // and fades in with the loading screen.
        if (splash) m_splashWindows.pop_front();
        if (m_splashWindows.empty()) {
            SetStatusText("Status", MakeTipText());
            m_state = LoadingState::ScreenFadeIn;
            const auto* host = dynamic_cast<const KVSessionHost*>(m_app);
            if (auto* designer = host ? dynamic_cast<KVSoundDesigner*>(host->GetSoundDesigner()) : nullptr)
                designer->SetState(KVSoundDesigner::kStateLoading);
        } else {
            m_state = LoadingState::SplashFadeIn;
        }
        break;
    }
    case LoadingState::ScreenFadeIn: {
        // "Background" drives the fade and the others copy its alpha. Without it the state ends at
        // once and they stay transparent.
        RV3EntityGUIWindow* background = Child("Background");
        if (background && background->GetAlpha() < 1.0f) {
            const float alpha = std::min(background->GetAlpha() + frameMs / kFadeMs, 1.0f);
            background->SetAlpha(alpha);
            for (const std::string& name : {std::string("Title"), std::string("LoadingShield"), std::string("Status"), m_shieldName})
                SetChildAlpha(name, alpha);
        } else {
            m_state = LoadingState::ScreenLoading;
        }
        break;
    }
    case LoadingState::Finished:
        if (auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr)
            entities->ClearIncludeCache();
        WriteRow("TotalLoad");
        m_state = LoadingState::FadeOut;
        break;
    case LoadingState::FadeOut:
        if (GetAlpha() > 0.0f)
            SetAlpha(std::max(GetAlpha() - frameMs / kSceneFadeMs, 0.0f));
        else
            FinishFadeOut();
        break;
    }
    // Also runs after FinishFadeOut has called Close, so the scene has to be alive up to here.
    RV3GUIDialog::Think(frameMs);
}

// A step stays at the front over as many frames as it needs until IsDone. True means that a step
// left the queue in this call, finished or refused.
bool KVEntityLoadingScene::StepItems(float frameMs, bool underSplash) {
    bool completed = false;
    if (!m_items.empty()) {
        LoadItem& front = *m_items.front();
        bool refused = false;
        try {
            front.Step(&m_itemProgress);
        } catch (const RV3Exception& error) {
            // A data file, map or scenario that is refused is the player's
            // to be told of, not a crash: the step is given up and the
            // steps after it run.
            m_refusals.push_back(error.WideMessage());
            plat::DebugOutput(L"Load step refused: " + error.WideMessage() + L"\n");
            refused = true;
        }
        if (refused || front.IsDone()) {
            completed = true;
            // A refused step counts as done, so the bar still fills. The progress goes back to
            // zero in the same place, or the finished step would be counted twice.
            ++m_doneItems;
            m_itemProgress = 0.0f;
            // Popping the front would leave a cursor standing on it invalid, so it moves on first.
            if (m_initCursor == m_items.begin()) ++m_initCursor;
            m_items.pop_front();
            // Tested only when a step completes, so a long step keeps its splash up beyond the
            // three seconds.
            if (underSplash && SoundDesignerExists() &&
                static_cast<double>(plat::MsecNow() - m_stamp) / 1000.0 > kSplashSeconds)
                m_state = LoadingState::SplashFadeOut;
        }
    }
    m_shieldTimer += frameMs;
    if (m_shieldTimer > kShieldTurnMs) {
        if (RV3EntityGUIWindow* shield = Child("LoadingShield"))
            shield->SetRotation(std::fmod(shield->GetRotation() + kShieldTurn, kFullTurn));
        // Keeps the remainder: 1020 ms turns the shield once and leaves 20. A 3500 ms frame also
        // gives a single turn and leaves 500.
        m_shieldTimer = std::fmod(m_shieldTimer, kShieldTurnMs);
    }
    if (!underSplash) {
        m_tipTimer += frameMs;
        if (m_tipTimer > kTipMs) {
            SetStatusText("Status", MakeTipText());
            m_tipTimer = 0.0f;
        }
    }
    // Comes after the splash test so that Finished overrides a SplashFadeOut chosen for the same,
    // last step.
    if (m_items.empty()) {
        m_state = LoadingState::Finished;
    } else {
        LoadItem& next = *m_items.front();
        SetStatusText("ImportantStatus",
                      L"<p align='centre'>" + next.GetNoticeTitle() + L"<br/>" + next.GetNoticeText() + L"</p>");
    }
    return completed;
}

void KVEntityLoadingScene::FinishFadeOut() {
    const auto* host = dynamic_cast<const KVSessionHost*>(m_app);
    if (auto* designer = host ? dynamic_cast<KVSoundDesigner*>(host->GetSoundDesigner()) : nullptr) {
        designer->SetState(KVSoundDesigner::kStateGame);
        designer->SetLoadingSoundGroups(true);
    }
    auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr;
    // Without an entity manager or a window as the next scene there is nothing to go on to, so
    // both cases raise instead of leaving a blank screen.
    if (!entities) RV3_THROW(RV3Exception, std::string("The loading screen has no entity manager."), "KVLoadingScene");
    std::unique_ptr<RV3EntityBase> made =
        entities->CreateEntityFromRef(RV3EntityTypeKey{m_nextSceneClass, m_nextSceneType}, kRV3ClassSCNE);
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(made.get());
    if (!window)
        RV3_THROW(RV3Exception, "The scene after loading (" + m_nextSceneClass + ", " + m_nextSceneType + ") is no window.",
                  "KVLoadingScene");
    // The new owner takes the pointer before the old one releases it, so the scene is owned
    // throughout. When the cast fails, the old owner still deletes the entity as the exception
    // leaves.
    std::unique_ptr<RV3EntityGUIWindow> next(window);
    made.release();
    // Height is 1 and width the aspect ratio: a parent of 1280 by 720 gives about 1.78.
    if (const RV3EntityGUIWindow* parent = GetParent()) next->SetSize(parent->GetWidth() / parent->GetHeight(), 1.0f);
    plat::DebugOutput("Loading done: the scene " + m_nextSceneType + " is made.\n");
    GetRoot()->AddChild(std::move(next), std::string(), kNextSceneDepth);
    // The smart pointer is empty after the move; the plain pointer still reaches the scene, which
    // the root now owns.
    window->SetFocus();
    // Has to follow AddChild, as the menu is looked for under the root and may be opened over the
    // new scene.
    if (!m_refusals.empty()) ShowRefusal(*window);
    if (m_app) {
        RV3CursorManager& cursors = m_app->GetCursorManager();
        cursors.SetVisible(true, kAllCursorLayers);
        if (!cursors.GetIdMap().empty() && cursors.GetIdMap()[0]) cursors.SetCursor(0);
    }
    Close();
}

// What the steps refused is told over the title menu, which the player is
// left in: a game asked for on the command line did not load, so the menu
// opens as it does without one.
void KVEntityLoadingScene::ShowRefusal(RV3EntityGUIWindow& next) {
    // A title menu that is already open is used first; otherwise a game scene is asked to open
    // one. If neither gives a menu, the message is not shown.
    auto* menu = dynamic_cast<KVTitleSceneWindow*>(GetRoot()->FindChildByClass(typeid(KVTitleSceneWindow), false));
    if (!menu)
        if (auto* scene = dynamic_cast<KVEntityGameScene*>(&next)) menu = scene->OpenStartUpMenu();
    // Only the first refusal is told, however many steps were refused.
    if (menu) menu->ShowRefusal(m_refusals.front());
}

KVEntityLoadingSceneType::KVEntityLoadingSceneType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUISceneType(app, definition) {
    if (!definition) return;
    // The definition is read through a position of its own, so it is rewound before the search and
    // again afterwards for whoever reads it next. Without a "defaulttext" entry the default text
    // is left as it was.
    definition->Rewind();
    if (definition->FindChild("defaulttext")) definition->Scan("%s", &m_defaultText);
    definition->Rewind();
}

std::unique_ptr<RV3EntityBase> KVEntityLoadingSceneType::CreateInstance() {
    return std::make_unique<KVEntityLoadingScene>(this);
}
