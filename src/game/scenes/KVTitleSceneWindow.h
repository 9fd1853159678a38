#pragma once
// The title menu: a dialog over the game scene with a slideshow, the title,
// the version line, two cross-fading credits pages and the six menu links
// (continue, new, load, save, options, quit). The load, save and options
// pages open inside its "Items" window. Every change of what is shown runs
// as a one-second fade of the black cover "Blackout" or of "Items" itself,
// and a game loads only once the screen is black. While a title menu is in
// the window tree the world scene and the sound designer hold back
// (KVApp::IsTitleSceneShown).
//
// Elements that its type lacks are skipped.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/xml/RV3XMLTree.h"

class KVGame;
class KVPlayerControls;
class RV3App;

class KVTitleSceneWindow : public RV3GUIDialog {
public:
    enum FadeState : int32_t { Idle = 0, ToBlack = 1, FromBlack = 2, MenuOut = 3, MenuIn = 4 };

    // A game to load once the screen is black.
    struct LoadRequest {
        std::wstring fileName;
        // The name is a path as given; otherwise a saved game's name.
        bool         isPath = false;
        // A KVGame::Difficulty value; kKeepDifficulty leaves the game's.
        int32_t      difficulty = kKeepDifficulty;
    };
    static constexpr int32_t kKeepDifficulty = 3;
    // How long a credits entry shows, and how much earlier a crossing one begins (ms).
    static constexpr float kCreditsEntryMs = 5000.0f;
    static constexpr float kCreditsCrossMs = 1000.0f;

    // An idle menu with the credits read from the game's text 588.
    explicit KVTitleSceneWindow(RV3EntityBaseType* type);
    ~KVTitleSceneWindow() override;

    // The dialog's Init, then the version line, the links, the newest saved
    // game, the slideshow's start and the opening fade; false when the dialog refuses.
    bool Init() override;
    // Credits, slideshow and fade, then the scene's think.
    void Think(float frameMs) override;

    // The anchor callback of "Buttons".
    void OnMenuCommand(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // Loads a game behind a fade to black and closes the menu after it; the
    // campaign the loading scene read at start-up only fades the menu away.
    // A load that is refused (KVGame::LoadGame raises) brings the menu back
    // from black with the refusal in a box over it.
    virtual void BeginLoad(const LoadRequest& request);
    // A box over the menu that tells why a game was not loaded.
    void ShowRefusal(const std::wstring& refusal);
    // A page closed: the links come back and the title fades in.
    void ShowMenu();
    // The menu fades away and closes; play goes on.
    void FadeOutAndClose();

    // The menu opened over the world holds the input until it closes.
    void MakeModal() { SetModal(true); }
    // Opened at program start, before any game was played.
    bool IsStartUpMode() const { return startUpMode; }
    void SetStartUpMode(bool startUp) { startUpMode = startUp; }

    // 1: nothing covered, 0: black.
    float GetScreenFade() const;
    void SetScreenFade(float fade);
    // The opacity of "Items"; the game scene shows through as it falls.
    float GetMenuFade() const;
    void SetMenuFade(float fade);

    // Whether nothing behind the menu shows: its black cover, or the menu itself over its opaque
    // backdrop ("Backdrop" below "Items"), fully faded in over the whole window.
    bool CoversScreen() const;

    FadeState GetFadeState() const { return fadeState; }
    const std::wstring& GetNewestSavedGame() const { return newestSavedGame; }
    float GetCreditsClock() const { return creditsClock; }
    // Page 0 or 1: entry end time (ms) to the entry's markup.
    const std::map<float, RV3XMLTree>& GetCreditsEntries(int page) const { return creditsEntries[page]; }
    float GetSlideshowPosition() const { return slideshowPosition; }
    void SetSlideshowPosition(float position) { slideshowPosition = position; }
    // Sets the slides' opacities from the slideshow position.
    void UpdateSlideshow();

    // The entry's markup and its end time of the credits text, alternating between the two pages.
    static void ReadCredits(const std::wstring& text, std::map<float, RV3XMLTree> (&pages)[2]);
    // The version line's text: every "%VERSION%" replaced by the program's file version.
    static std::wstring VersionLine(std::wstring text);
    // The opacity of a credits entry ending at endMs, at the credits time.
    static float CreditsOpacity(float endMs, float clockMs);

private:
    void StartFade(FadeState state, bool close);
    void RefuseLoad(const std::wstring& refusal);
    void AdvanceFade(float rate);
    void EndFade();
    void StepCredits();
    void HideMenuButtons();
    void ShowMenuButtons();
    void SelectMenuButton(const std::wstring& id);
    // Names each of the six links by the rule, then lays the links out again.
    void NameMenuButtons(const std::wstring& selected, bool active);
    void OpenPage(const std::wstring& id, const std::string& className);
    void OpenCampaignBox();
    void Quit();
    void SaveAndQuit();
    void FindNewestSavedGame();
    bool IsLinkActive(const std::wstring& id) const;
    void PlayGUISound();

    RV3EntityGUIWindow* FindItems() const;
    RV3EntityGUIPageLayout* FindPage(const std::string& name, bool belowItems) const;
    // The game of the type's program through its const view, and what the menu changes of it;
    // null without one.
    const KVGame* Game() const;
    KVPlayerControls* PlayerControls() const;
    RV3App* App() const;

    FadeState                      fadeState = Idle;
    bool                           closeWhenFaded = false;
    bool                           skipFadeFrame = false;
    bool                           startUpMode = false;
    bool                           focusPending = false;
    std::wstring                   newestSavedGame;
    LoadRequest                    pendingLoad;
    std::vector<std::string>       slideshowNames;
    float                          slideshowPosition = 0.0f;
    std::map<float, RV3XMLTree>    creditsEntries[2];
    float                          creditsClock = 0.0f;
    // The end time of the entry each credits page holds; -1 for none.
    float                          shownCredits[2] = {-1.0f, -1.0f};
    // The start slide's chooser; seeded once from the platform clock.
    std::minstd_rand               m_random;
};

class KVTitleSceneWindowType : public RV3EntityGUISceneType {
public:
    KVTitleSceneWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVTitleSceneWindowPrototype = RV3EntityTypePrototypeOf<KVTitleSceneWindowType>;
