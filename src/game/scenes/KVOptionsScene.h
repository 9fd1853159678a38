#pragma once
// The title menu's options page: a header of tab links, the controls of the
// current tab (graphics in a simple and an advanced view, sound, gameplay,
// controls) and a footer with "apply", "cancel" and "detect". Every control
// edits a working copy of the settings and the three options of the game in
// progress; "apply" writes "Settings.xml", makes the copy the running
// settings (five graphics presets only at the next start) and asks before
// keeping a new display mode, which returns to the old one when nobody
// answers within about 16 seconds.

#include <cstdint>
#include <memory>

#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVTitleMenuPage.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class RV3EntityGUIMessageBox;

class KVOptionsScene : public KVTitleMenuPage {
public:
    enum Tab : int32_t { Graphics = 0, Sound = 1, Gameplay = 2, Controls = 3 };
    // The display-mode question: Yes and No, blocking.
    static constexpr uint16_t kModeConfirmFlags = 76;
    // The time to answer it (ms): the box first counts 15.
    static constexpr float kModeConfirmMs = 15999.0f;

    // The working copy: the running settings with the graphics presets the stored file will start with.
    explicit KVOptionsScene(RV3EntityBaseType* type);
    ~KVOptionsScene() override;

    // The dialog's Init, then the header, footer and list; false when the dialog refuses.
    bool Init() override;
    // The page's closing, the display-mode question, then the scene's think.
    void Think(float frameMs) override;

    // Lays the current tab's controls out from the working copy.
    void BuildPage();
    void OnHeaderLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    void OnFooterLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    void OnListLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor);
    // Saves and applies the working copy and closes the page.
    void Apply();
    // One step of five percent of gain, wrapping at either end.
    void StepVolumeUp(uint32_t index);
    void StepVolumeDown(uint32_t index);

    // The index before (after) current among count values, wrapping; from -1 to the last (the first).
    static int32_t CyclePrevious(int32_t current, int32_t count);
    static int32_t CycleNext(int32_t current, int32_t count);

    KVSettings& GetSettings() { return settings; }
    Tab GetTab() const { return tab; }
    bool IsAdvancedGraphics() const { return advancedGraphics; }
    int32_t GetDifficulty() const { return difficulty; }
    int32_t GetRecruitment() const { return recruitment; }
    int32_t GetFoodProduction() const { return foodProduction; }
    RV3EntityGUIMessageBox* GetModeConfirmBox() const { return modeConfirmBox; }
    float GetModeConfirmTime() const { return modeConfirmTime; }
    // Whether the game's options may change: only with a game in progress.
    bool AreGameOptionsEditable() const;

private:
    struct ListControl;
    static const ListControl kListControls[];

    void ThinkModeConfirmation(float frameMs);
    void CloseModeConfirmation();
    void RequestRunningMode();
    KVSettings* RunningSettings() const;

    int32_t                 difficulty = 1;
    int32_t                 recruitment = 1;
    int32_t                 foodProduction = 0;
    KVSettings              settings;
    Tab                     tab = Graphics;
    bool                    advancedGraphics = false;
    RV3EntityGUIMessageBox* modeConfirmBox = nullptr;  // a child while set
    float                   modeConfirmTime = -1.0f;
};

class KVOptionsSceneType : public RV3EntityGUISceneType {
public:
    KVOptionsSceneType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

using KVOptionsScenePrototype = RV3EntityTypePrototypeOf<KVOptionsSceneType>;
