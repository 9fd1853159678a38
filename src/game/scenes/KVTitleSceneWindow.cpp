/*
 * Runs the title menu: its links, credits, slideshow and the fades into and out of the game. Think
 * drives these frame by frame. StartFade sets fadeState and turns the links off, AdvanceFade moves
 * the fade on, and EndFade either brings the links back or closes the window. BeginLoad records a
 * load, and AdvanceFade carries it out once the screen is black. Init locks the pause during play
 * or holds the world at start-up, and the ways back into the game have to release these. The
 * newest saved game decides which links work, so it is looked up again when the menu returns.
 */
#include "game/scenes/KVTitleSceneWindow.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/app/settings/KVSettings.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVSavedGameList.h"
#include "game/scenes/KVTitleMenuPage.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSessionSound.h"
#include "platform/Clock.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"

namespace {

constexpr uint32_t kTextCredits = 588;
constexpr uint32_t kTextMenuLinks = 1240;
constexpr uint32_t kTextQuitQuestion = 1706;
constexpr uint32_t kTextVersion = 2292;
constexpr float kSlideMs = 30000.0f;
constexpr float kTitleFadeMs = 1000.0f;

// The six links, and when each is a link rather than a placeholder.
enum class LinkRule { Always, PlayOrSaved, Saved, Play };
struct MenuLink {
    const wchar_t* id;
    LinkRule       rule;
};
constexpr MenuLink kMenuLinks[] = {{L"continue", LinkRule::PlayOrSaved}, {L"new", LinkRule::Always},
                                   {L"load", LinkRule::Saved},           {L"save", LinkRule::Play},
                                   {L"options", LinkRule::Always},       {L"quit", LinkRule::Always}};

// The pages the menu opens, by link.
struct MenuPage {
    const wchar_t* id;
    const char*    className;
};
constexpr MenuPage kMenuPages[] = {
    {L"load", "KVLoadGameScene"}, {L"save", "KVSaveGameScene"}, {L"options", "KVOptionsScene"}};

std::wstring AttributeText(const RV3XMLTree& element, const wchar_t* name) {
    const RV3XMLDataAny* value = element.FindAttribute(name);
    return value ? std::wstring(value->GetString().Get()) : std::wstring();
}

// Paths as the engine compares them: "/" and "\" alike, case kept.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const wchar_t x = a[i] == L'\\' ? L'/' : a[i];
        const wchar_t y = b[i] == L'\\' ? L'/' : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

KVTitleSceneWindow::KVTitleSceneWindow(RV3EntityBaseType* type)
    : RV3GUIDialog(type), m_random(static_cast<std::minstd_rand::result_type>(plat::MsecNow())) {
    ReadCredits(KVGameText(kTextCredits), creditsEntries);
}

KVTitleSceneWindow::~KVTitleSceneWindow() = default;

// Files each entry under the time it ends, alternating between the two pages so that neighbours
// can overlap. Three plain entries end at one, two and three times kCreditsEntryMs, on pages 0, 1
// and 0. A start attribute sets the running time before the length is added; a cross transition
// moves the entry kCreditsCrossMs earlier, so that it begins while the one before is still on the
// other page.
void KVTitleSceneWindow::ReadCredits(const std::wstring& text, std::map<float, RV3XMLTree> (&pages)[2]) {
    RV3XMLTree document;
    try {
        // The wrapper gives the text a single root, which entries side by side lack. Markup that
        // fails to parse leaves both pages empty.
        document.LoadTextFromMemory(ToUTF8(L"<credits>" + text + L"</credits>"));
    } catch (const RV3Exception&) {
        return;
    }
    float time = 0.0f;
    int page = 0;
    for (RV3XMLElement* node : document.GetChildren()) {
        const RV3XMLTree* entry = node->AsTree();
        if (!entry) continue;
        if (const RV3XMLDataAny* start = entry->FindAttribute(L"start")) time = start->GetFloat();
        time += kCreditsEntryMs;
        if (AttributeText(*entry, L"transition") == L"cross") time -= kCreditsCrossMs;
        pages[page][time] = *entry;
        page = 1 - page;
    }
}

std::wstring KVTitleSceneWindow::VersionLine(std::wstring text) {
    ReplaceAll(text, L"%VERSION%", RV3App::GetFileVersion());
    return text;
}

// The length is taken off the end to find the entry's age: one second fading in, three at full,
// one fading out. Age 500 gives 0.5, 2500 gives 1 and 4750 gives 0.25. Before the start the age is
// held at 0, so an entry to come is invisible.
float KVTitleSceneWindow::CreditsOpacity(float endMs, float clockMs) {
    const float age = std::max(0.0f, clockMs - (endMs - kCreditsEntryMs));
    if (age < 1000.0f) return age / 1000.0f;
    if (age < 4000.0f) return 1.0f;
    if (age < 5000.0f) return (5000.0f - age) / 1000.0f;
    return 0.0f;
}

bool KVTitleSceneWindow::Init() {
    if (!RV3GUIDialog::Init()) return false;
    fadeState = Idle;
    const KVGame* game = Game();
    // EndFade stores the clock in the game, so the credits go on where the last menu left them.
    if (game) creditsClock = game->GetTitleCreditsClock();

    if (RV3EntityGUIPageLayout* version = FindPage("Version", true)) {
        version->SetText(EscapeMarkup(VersionLine(KVGameText(kTextVersion))));
    }
    if (RV3EntityGUIPageLayout* buttons = FindPage("Buttons", true)) {
        RV3XMLTree links;
        try {
            links.LoadTextFromMemory(ToUTF8(KVGameText(kTextMenuLinks)));
        } catch (const RV3Exception&) {
            // A text that is no markup offers no links.
            links = RV3XMLTree(L"p");
        }
        buttons->TakeXML(links, true);
        buttons->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
            OnMenuCommand(anchor);
        };
    }
    // Has to come before the first fade ends, since the links shown then depend on it.
    FindNewestSavedGame();

    slideshowNames = {"Starburst", "Lambda", "Owl"};
    // Starts in the middle of a slide, at 0.5, 1.5 or 2.5, where that slide is fully opaque and
    // its neighbours have opacity 0.
    slideshowPosition = static_cast<float>(m_random() % slideshowNames.size()) + 0.5f;

    // At start-up the menu stands ready under the black, which lifts; over a running game the
    // screen is clear and the menu fades in while the game scene fades out.
    if (startUpMode) {
        SetScreenFade(0.0f);
        SetMenuFade(1.0f);
        StartFade(FromBlack, false);
    } else {
        SetMenuFade(0.0f);
        SetScreenFade(1.0f);
        StartFade(MenuIn, false);
    }
    focusPending = true;
    // PlayerControls() looks up the same game as Game(), so the test on game covers it too.
    if (!startUpMode && game) PlayerControls()->SetPauseLock(true);
    // Nothing of the campaign behind the menu may happen before the player picks it: another
    // campaign picked replaces it, and what its scripts said or did would outlive it.
    if (startUpMode && game) PlayerControls()->SetWorldHeld(true);
    return true;
}

void KVTitleSceneWindow::Think(float frameMs) {
    creditsClock += frameMs;
    if (focusPending) {
        SetFocus();
        focusPending = false;
    }
    if (!slideshowNames.empty()) {
        const KVGame* game = Game();
        const float gameFrame = game ? game->GetFrameTime().realMs : 0.0f;
        // A slide lasts kSlideMs, 30 seconds of the game's real frame time, and fmod wraps the
        // position from the last slide to the first.
        slideshowPosition = std::fmod(slideshowPosition + gameFrame / kSlideMs, static_cast<float>(slideshowNames.size()));
        UpdateSlideshow();
    }
    StepCredits();
    if (skipFadeFrame)
        skipFadeFrame = false;
    else
        AdvanceFade(frameMs / 1000.0f);
    RV3GUIDialog::Think(frameMs);
}

void KVTitleSceneWindow::StepCredits() {
    static const char* const kPages[] = {"Credits1", "Credits2"};
    bool finished = true;
    for (int page = 0; page < 2; ++page) {
        const auto& entries = creditsEntries[page];
        // Keys are end times, so this is the entry now running or, in a gap, the next one, which
        // is laid out early and has opacity 0 until it starts.
        const auto entry = entries.lower_bound(creditsClock);
        if (entry != entries.end()) finished = false;
        RV3EntityGUIPageLayout* layout = FindPage(kPages[page], false);
        if (!layout) continue;
        if (entry == entries.end()) {
            layout->SetAlpha(0.0f);
            shownCredits[page] = -1.0f;
            continue;
        }
        // A page is laid out again only when a new entry comes to it.
        if (shownCredits[page] != entry->first) {
            layout->SetXML(entry->second, true);
            shownCredits[page] = entry->first;
        }
        layout->SetAlpha(CreditsOpacity(entry->first, creditsClock));
    }
    // The clock restarts when both pages have run out, so the page that ends first waits for the
    // other.
    if (finished) creditsClock = 0.0f;
}

void KVTitleSceneWindow::UpdateSlideshow() {
    RV3EntityGUIWindow* items = FindItems();
    if (!items || slideshowNames.empty()) return;
    const int n = static_cast<int>(slideshowNames.size());
    const int current = std::clamp(static_cast<int>(std::floor(slideshowPosition)), 0, n - 1);
    // Neighbouring slides cross over in the quarters around a whole number, their opacities adding
    // up to 1. At 0.9 slide 0 has 2 * (1.25 - 0.9) = 0.7 and slide 1 has 2 * (0.9 - 0.75) = 0.3;
    // at 1.1 slide 1 has 0.5 + 0.2 = 0.7 and slide 0 has 0.5 - 0.2 = 0.3. At the whole number both
    // have 0.5, so the change of the current slide makes no jump.
    const float f = slideshowPosition - std::floor(slideshowPosition);
    for (int i = 0; i < n; ++i) {
        RV3EntityGUIWindow* slide = items->FindChild(slideshowNames[i], kRV3ClassUNKN, false);
        if (!slide) continue;
        float opacity = 0.0f;
        if (i == current)
            opacity = f <= 0.75f ? std::min(0.5f + 2.0f * f, 1.0f) : 2.0f * (1.25f - f);
        else if (i == (current + 1) % n)
            opacity = std::max(2.0f * (f - 0.75f), 0.0f);
        else if ((i + 1) % n == current)
            opacity = std::max(0.5f - 2.0f * f, 0.0f);
        slide->SetAlpha(opacity);
    }
}

void KVTitleSceneWindow::StartFade(FadeState state, bool close) {
    fadeState = state;
    closeWhenFaded = close;
    // Think leaves out one step after this, so a long frame before the fade, such as one that
    // loaded a game, does not use the fade up at once.
    skipFadeFrame = true;
    HideMenuButtons();
}

// The rate is the frame's share of a second, so a full fade takes about one second. The exact
// comparisons with 0 and 1 rely on the clamping in the setters. The end is noticed on the frame
// after it is reached, so a load waits until the fade has been at full black for a frame.
void KVTitleSceneWindow::AdvanceFade(float rate) {
    switch (fadeState) {
    case Idle: return;
    case ToBlack:
        if (GetScreenFade() != 0.0f) {
            SetScreenFade(GetScreenFade() - rate);
            return;
        }
        if (pendingLoad.fileName.empty()) {
            EndFade();
            return;
        }
        if (KVPlayerControls* game = PlayerControls()) {
            // Copied and cleared first, so that a refused load leaves no request behind for a
            // later fade to black.
            const LoadRequest request = pendingLoad;
            pendingLoad.fileName.clear();
            try {
                game->LoadGame(request.fileName, request.isPath);
            } catch (const RV3Exception& error) {
                RefuseLoad(error.WideMessage());
                return;
            }
            if (request.difficulty != kKeepDifficulty)
                game->SetDifficulty(static_cast<KVGame::Difficulty>(request.difficulty));
            if (KVQuestManager* quests = Game()->GetQuestManager()) quests->MarkChanged();
            game->SetWorldHeld(false);
        }
        pendingLoad.fileName.clear();
        // Hides the menu and brings the game scene to full alpha while the screen is still black,
        // so the fade from black uncovers the game.
        SetMenuFade(0.0f);
        StartFade(FromBlack, true);
        return;
    case FromBlack:
        if (GetScreenFade() == 1.0f)
            EndFade();
        else
            SetScreenFade(GetScreenFade() + rate);
        return;
    case MenuOut:
        if (GetMenuFade() == 0.0f)
            EndFade();
        else
            SetMenuFade(GetMenuFade() - rate);
        return;
    case MenuIn:
        if (GetMenuFade() == 1.0f)
            EndFade();
        else
            SetMenuFade(GetMenuFade() + rate);
        return;
    }
}

void KVTitleSceneWindow::EndFade() {
    fadeState = Idle;
    if (!closeWhenFaded) {
        ShowMenuButtons();
        return;
    }
    if (KVPlayerControls* game = PlayerControls()) {
        // The pause lock taken in Init is released here and nowhere else in this window, so a way
        // back into the game that skipped EndFade would leave it locked.
        game->SetPauseLock(false);
        game->SetWorldHeld(false);
        game->SetTitleCreditsClock(creditsClock);
    }
    Close();
}

float KVTitleSceneWindow::GetScreenFade() const {
    const RV3EntityGUIWindow* blackout = FindChild("Blackout", kRV3ClassUNKN, false);
    return blackout ? 1.0f - blackout->GetAlpha() : 1.0f;
}

void KVTitleSceneWindow::SetScreenFade(float fade) {
    RV3EntityGUIWindow* blackout = FindChild("Blackout", kRV3ClassUNKN, false);
    if (!blackout) return;
    blackout->SetAlpha(1.0f - std::clamp(fade, 0.0f, 1.0f));
}

float KVTitleSceneWindow::GetMenuFade() const {
    const RV3EntityGUIWindow* items = FindItems();
    return items ? items->GetAlpha() : 0.0f;
}

void KVTitleSceneWindow::SetMenuFade(float fade) {
    fade = std::clamp(fade, 0.0f, 1.0f);
    if (RV3EntityGUIWindow* items = FindItems()) items->SetAlpha(fade);
    if (RV3GUIWindowHierarchy* root = GetParent()) {
        // The menu and the game scene beside it cross over: a fade of 0.25 gives the items 0.25
        // and the scene 0.75. The search stops at the first game scene among the siblings.
        for (const auto& child : root->GetChildren()) {
            if (auto* scene = dynamic_cast<KVEntityGameScene*>(child.get())) {
                scene->SetAlpha(1.0f - fade);
                break;
            }
        }
    }
}

// At start-up with no saved game, new, options and quit are active; during play with none,
// continue and save are too. An unknown id is not active.
bool KVTitleSceneWindow::IsLinkActive(const std::wstring& id) const {
    for (const MenuLink& link : kMenuLinks) {
        if (id != link.id) continue;
        switch (link.rule) {
        case LinkRule::Always: return true;
        case LinkRule::PlayOrSaved: return !startUpMode || !newestSavedGame.empty();
        case LinkRule::Saved: return !newestSavedGame.empty();
        case LinkRule::Play: return !startUpMode;
        }
    }
    return false;
}

// A link's state is its element's name: "a" reacts, "placeholder-a" is idle and "colour" marks the
// one chosen. OnMenuCommand tests for the same "a". Elements are found by their id, which stays,
// so they can be renamed back and forth; an empty selected matches no id.
void KVTitleSceneWindow::NameMenuButtons(const std::wstring& selected, bool active) {
    RV3EntityGUIPageLayout* buttons = FindPage("Buttons", true);
    if (!buttons) return;
    RV3XMLTree& markup = buttons->GetPageTexture().GetXML();
    for (const MenuLink& link : kMenuLinks) {
        RV3XMLTree* element = markup.FindChildById(link.id, true);
        if (!element) continue;
        if (link.id == selected)
            element->SetName(L"colour");
        else
            element->SetName(active && IsLinkActive(link.id) ? L"a" : L"placeholder-a");
    }
    buttons->InvalidateLayout();
}

void KVTitleSceneWindow::HideMenuButtons() { NameMenuButtons(L"", false); }

void KVTitleSceneWindow::ShowMenuButtons() { NameMenuButtons(L"", true); }

void KVTitleSceneWindow::SelectMenuButton(const std::wstring& id) {
    RV3EntityGUIWindow* items = FindItems();
    if (RV3EntityGUIWindow* title = items ? items->FindChild("TitleOnly", kRV3ClassUNKN, false) : nullptr)
        title->FadeOut(kTitleFadeMs);
    NameMenuButtons(id, false);
}

void KVTitleSceneWindow::ShowMenu() {
    // The page now closing may have written or deleted a saved game, which changes the links that
    // work.
    FindNewestSavedGame();
    ShowMenuButtons();
    RV3EntityGUIWindow* items = FindItems();
    if (RV3EntityGUIWindow* title = items ? items->FindChild("TitleOnly", kRV3ClassUNKN, false) : nullptr)
        title->FadeIn(kTitleFadeMs);
}

// The load did not happen, or left only the map: the menu comes back from
// black with the refusal over it, its page closed, and the player chooses again.
void KVTitleSceneWindow::RefuseLoad(const std::wstring& refusal) {
    // Replaces the fade that was to close the window with one that does not. BeginLoad left the
    // menu at full alpha, so lifting the black is enough to show it.
    StartFade(FromBlack, false);
    FindNewestSavedGame();
    RV3EntityGUIWindow* items = FindItems();
    // The page that asked for the load waits for the menu to close over it.
    if (items)
        for (const auto& child : items->GetChildren())
            if (dynamic_cast<KVTitleMenuPage*>(child.get())) child->Close();
    if (RV3EntityGUIWindow* title = items ? items->FindChild("TitleOnly", kRV3ClassUNKN, false) : nullptr)
        title->FadeIn(kTitleFadeMs);
    ShowRefusal(refusal);
}

void KVTitleSceneWindow::ShowRefusal(const std::wstring& refusal) {
    ShowMessageBox(L"<p align='left'>" + EscapeMarkup(refusal) + L"</p>", L"",
                   MsgBox{MsgBox::kOK | MsgBox::kAutoClose | MsgBox::kModal});
}

void KVTitleSceneWindow::FadeOutAndClose() {
    if (KVPlayerControls* game = PlayerControls()) game->SetWorldHeld(false);
    SetMenuFade(1.0f);
    SetScreenFade(1.0f);
    StartFade(MenuOut, true);
}

void KVTitleSceneWindow::BeginLoad(const LoadRequest& request) {
    const KVGame* game = Game();
    // At start-up the scenario picked may already be the one behind the menu; it is then
    // uncovered, with the difficulty asked for, instead of being loaded again. During play the
    // same path goes through a load.
    const bool loaded = request.isPath && startUpMode && game && SamePath(request.fileName, game->GetScenarioFile());
    if (loaded) {
        if (request.difficulty != kKeepDifficulty)
            PlayerControls()->SetDifficulty(static_cast<KVGame::Difficulty>(request.difficulty));
        PlayerControls()->SetWorldHeld(false);
        SetMenuFade(1.0f);
        SetScreenFade(1.0f);
        StartFade(MenuOut, true);
        return;
    }
    pendingLoad = request;
    SetScreenFade(1.0f);
    SetMenuFade(1.0f);
    StartFade(ToBlack, true);
}

void KVTitleSceneWindow::OnMenuCommand(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    // A null anchor gives an empty id, which ends the test below before the anchor is read.
    const std::wstring id = anchor.anchor ? AttributeText(*anchor.anchor, L"id") : std::wstring();
    // A link shows as one only while no fade runs and its rule allows it.
    if (fadeState == Idle && !id.empty() && anchor.anchor->GetName() == L"a") {
        if (id == L"continue") {
            // At start-up this loads the newest saved game by its stem, not as a path; during play
            // it goes back to the running game.
            if (startUpMode && !newestSavedGame.empty())
                BeginLoad({SavedGameStem(newestSavedGame), false, kKeepDifficulty});
            else
                FadeOutAndClose();
        } else if (id == L"new") {
            OpenCampaignBox();
        } else if (id == L"quit") {
            Quit();
        } else {
            for (const MenuPage& page : kMenuPages)
                if (id == page.id) OpenPage(id, page.className);
        }
    }
    PlayGUISound();
}

void KVTitleSceneWindow::OpenPage(const std::wstring& id, const std::string& className) {
    RV3EntityGUIWindow* items = FindItems();
    RV3EntityManagerServices* entities = App() ? App()->GetEntityManager() : nullptr;
    // The class name is also given to the page as its name below, which is how this search keeps a
    // page from being opened twice.
    if (!items || !entities || items->FindChild(className, kRV3ClassUNKN, false)) return;
    std::unique_ptr<RV3EntityBase> entity = entities->CreateEntity(className, className, kRV3ClassSCNE);
    auto* page = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
    // The entity still owns the object here, so one that is no window is destroyed on this return.
    // After the cast has succeeded, ownership moves to a pointer of the window type for AddChild.
    if (!page) return;
    (void)entity.release();
    std::unique_ptr<RV3EntityGUIWindow> owned(page);
    owned->SetName(className);
    if (auto* menuPage = dynamic_cast<KVTitleMenuPage*>(page)) menuPage->SetOwnerTitle(this);
    items->AddChild(std::move(owned), "", 0.0f);
    SelectMenuButton(id);
}

void KVTitleSceneWindow::OpenCampaignBox() {
    RV3EntityGUIWindow* box = CreateChildDialog({"campaignbox", "campaignbox"});
    if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(box)) scene->SetFocus();
}

void KVTitleSceneWindow::Quit() {
    if (startUpMode) {
        if (RV3App* app = App()) app->SetQuit(true);
        return;
    }
    RV3EntityGUIMessageBox* box =
        ShowMessageBox(KVGameText(kTextQuitQuestion), L"", MsgBox{MsgBox::kYes | MsgBox::kNo | MsgBox::kCancel | MsgBox::kAutoClose | MsgBox::kModal});
    if (!box) return;
    // Yes saves before quitting and No quits at once; Cancel has no callback, so the game goes on.
    box->SetButtonCallback(MsgBox::kYes, [this] { SaveAndQuit(); });
    box->SetButtonCallback(MsgBox::kNo, [this] {
        if (RV3App* app = App()) app->SetQuit(true);
    });
}

void KVTitleSceneWindow::SaveAndQuit() {
    const KVGame* game = Game();
    RV3App*       app = App();
    try {
        if (game && app) {
            if (KVSettings* settings = game->GetSettings())
                PlayerControls()->SaveGame(settings->NextQuickSaveName(*app), false, false);
        }
    } catch (const RV3Exception& error) {
        // The player asked to keep the game: a save that failed must not end it unsaved.
        ShowMessageBox(L"<p align='left'>" + EscapeMarkup(error.WideMessage()) + L"</p>", L"",
                       MsgBox{MsgBox::kOK | MsgBox::kAutoClose | MsgBox::kModal});
        return;
    }
    if (app) app->SetQuit(true);
}

void KVTitleSceneWindow::FindNewestSavedGame() {
    // Cleared first, so that an early return below leaves no saved game and the links that need
    // one stay idle.
    newestSavedGame.clear();
    RV3FileManager* files = App() ? App()->GetFileManager() : nullptr;
    if (!files) return;
    // Of saved games written in the same second the first listed stands for them.
    std::set<RV3FileReference, RV3FileReference::TimeModifiedPredicate> saved;
    // A saves folder that cannot be made holds no game to continue; the load
    // and save pages say why when the player opens them.
    try {
        FindSavedGames(*files, saved);
    } catch (const RV3Exception&) {
        return;
    }
    if (!saved.empty()) newestSavedGame = saved.rbegin()->path;
}

void KVTitleSceneWindow::PlayGUISound() {
    const KVGame* game = Game();
    if (KVSessionSound* sound = game ? game->GetSoundDesigner() : nullptr) sound->PlayGUISound(0);
}

bool KVTitleSceneWindow::CoversScreen() const {
    // Opaque, shown, and over the whole of its parent.
    const auto covers = [](const RV3EntityGUIWindow* window, const RV3EntityGUIWindow& parent) {
        return window && window->IsVisible() && window->GetAlpha() >= 1.0f && window->GetPos().x <= 0.0f &&
               window->GetPos().y <= 0.0f && window->GetPos().x + window->GetWidth() >= parent.GetWidth() &&
               window->GetPos().y + window->GetHeight() >= parent.GetHeight();
    };
    if (!IsVisible() || GetAlpha() < 1.0f) return false;
    // An opaque Blackout is enough by itself. Otherwise Items has to cover the window and Backdrop
    // has to cover Items, both opaque, since a backdrop in a faded parent would let the scene
    // through. The check gives false for null, so items is not used when it is missing.
    if (covers(FindChild("Blackout", kRV3ClassUNKN, false), *this)) return true;
    const RV3EntityGUIWindow* items = FindItems();
    return covers(items, *this) && covers(items->FindChild("Backdrop", kRV3ClassUNKN, false), *items);
}

RV3EntityGUIWindow* KVTitleSceneWindow::FindItems() const { return FindChild("Items", kRV3ClassUNKN, false); }

RV3EntityGUIPageLayout* KVTitleSceneWindow::FindPage(const std::string& name, bool belowItems) const {
    const RV3EntityGUIWindow* parent = belowItems ? FindItems() : this;
    if (!parent) return nullptr;
    // A page below Items is looked for among its direct children alone, one in the window at any
    // depth.
    return dynamic_cast<RV3EntityGUIPageLayout*>(parent->FindChild(name, kRV3ClassGPLO, !belowItems));
}

RV3App* KVTitleSceneWindow::App() const {
    const RV3EntityBaseType* type = GetType();
    return type ? dynamic_cast<RV3App*>(type->GetApp()) : nullptr;
}

const KVGame* KVTitleSceneWindow::Game() const { return KVGame::OfType(GetType()); }

KVPlayerControls* KVTitleSceneWindow::PlayerControls() const { return KVGame::OfType(GetType()); }

std::unique_ptr<RV3EntityBase> KVTitleSceneWindowType::CreateInstance() {
    return std::make_unique<KVTitleSceneWindow>(this);
}
