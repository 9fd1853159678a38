#pragma once
// The launcher's one window: a borderless 640 x 480 dialog whose controls
// are all made in code and drawn by the launcher over a background picture,
// in pages (main, graphics, advanced graphics, sound) that a page switch
// hides and shows. It owns the settings, the engine application and every
// control. Escape ends it; Play and Exit quit with 0 (Escape and Exit undo an
// unfinished update first, and Play waits while one moves files); a start-up failure
// shows one box with its reason and quits with 1.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVLApp.h"
#include "KVLButton.h"
#include "KVLCheckBox.h"
#include "KVLDropDown.h"
#include "KVLImage.h"
#include "KVLNetwork.h"
#include "KVLResources.h"
#include "KVLSlider.h"
#include "KVLStatic.h"
#include "KVLUpdateCrypto.h"
#include "KVLUpdateList.h"
#include "rv3/app/RV3Timer.h"
#include "game/app/settings/KVSettings.h"
#include "ui/Button.h"
#include "ui/Dialog.h"

struct KVLDialogueOptions {
    // The folder of the game's files and program; empty for the current folder.
    std::string gameFolder;
    KVLApp::FileManagerFactory makeFileManager;
    // The public keys update lists must be signed with; the built-in ones when not given.
    std::optional<std::vector<KVLUpdateKey>> updateKeys;
    // The launcher's own program file; the running program's when empty.
    std::string programPath;
};

class KVLDialogue : public ui::Dialog {
public:
    static constexpr uint32_t kWidth = 640;
    static constexpr uint32_t kHeight = 480;

    // The command ids of the controls and of the commands no control carries.
    enum : uint16_t {
        IDC_RESOLUTION = 2000, IDC_PLAY = 2003, IDC_OPTIONS = 2004, IDC_FULLSCREEN = 2005, IDC_UPDATE = 2006,
        IDC_EXIT = 2007, IDC_APPLY = 2008, IDC_CANCEL = 2009, IDC_DEFAULTS = 2010, IDC_SIMPLE = 2011,
        IDC_ADVANCED = 2012, IDC_FOOTER = 2013, IDC_TEXTURE = 2014, IDC_SHADOW = 2015, IDC_WATER = 2016,
        IDC_GRASS = 2017, IDC_SHADER = 2018, IDC_DETAIL = 2019, IDC_SPECFILE = 2028, IDC_GRAPHICS_TAB = 2029,
        IDC_SOUND_TAB = 2030, IDC_DETECT = 2031, IDC_SOUND_DETAIL = 2036, IDC_MODEL = 2038,
        IDC_VOLUME_MASTER = 2039, IDC_VOLUME_MUSIC = 2040, IDC_VOLUME_EFFECTS = 2041, IDC_VOLUME_AMBIENT = 2042,
        IDC_VOLUME_GUI = 2043, IDC_VOLUME_CUTSCENE = 2044, IDC_PERFORMANCE = 2050, IDC_MANUAL = 2051,
        IDC_FOCUS_SINK = 4095, IDC_NONE = 0xFFFF
    };

    // Makes the window and the application and initialises it; a failure is
    // kept and shown when the dialog starts.
    explicit KVLDialogue(KVLDialogueOptions options = {});
    ~KVLDialogue() override;

    KVLResources& Resources() { return m_resources; }
    KVSettings& Settings() { return m_settings; }
    KVLApp& App() { return m_app; }

    // Hides every control of the page shown and forgets them.
    void HidePage();
    // Shows the control as the next of the page's.
    void ShowControl(ui::Control& control);
    // The common end of the settings pages: the footer, the controls set from
    // the settings, the sea picture, the focus on the sink.
    void ShowSettingsFooter();
    void InvalidatePage();
    // Reads "Settings.xml" of the user's folder into the settings, or detects
    // them when there is none; raises what the readers raise, the settings
    // then as they were.
    void LoadSettings();
    void ShowMainPage();
    void ShowGraphicsPage();
    void ShowAdvancedPage();
    void ShowSoundPage();
    void ShowFooterPage();
    void RefreshSettingsControls();

    // The controls of the page shown, in the order shown.
    const std::vector<ui::Control*>& ShownControls() const { return m_shown; }
    ui::Control& FocusSink() { return m_focusSink; }
    // The control made with that id (the first, for labels without one).
    ui::Control* ControlById(uint16_t id);
    const KVLImage& Background() const { return m_background; }

    // The update run's states (the status line shows each).
    enum UpdateState : int {
        UPDATE_IDLE = 0, UPDATE_FAILED = 1, UPDATE_TIMED_OUT = 4, UPDATE_CHECKING = 5, UPDATE_NO_SERVER = 6,
        UPDATE_NONE = 7, UPDATE_DOWNLOADING = 10, UPDATE_RETRYING = 11, UPDATE_ARCHIVING = 12, UPDATE_COMMITTING = 13,
        UPDATE_FINISHING = 14, UPDATE_DONE = 15
    };
    static constexpr uintptr_t kUpdateTimer = 1;
    // A download or check that brings no new byte for this long has failed.
    static constexpr double kStallSeconds = 10.0;
    // How long one tick goes on moving and downloading files.
    static constexpr double kTickBudgetSeconds = 0.05;
    int UpdateStateNow() const { return m_updateState; }
    int RetryCount() const { return m_retryCounter; }
    const KVLStatic& StatusLine() const { return m_statusLine; }
    const KVLStatic& FileLine() const { return m_fileLine; }
    KVLNetwork& Network() { return m_network; }

    // A launcher text by its key in the game's table (the key itself when the table lacks it).
    static std::wstring Text(const char* key);
    // The slider position of a volume in decibels, and the decibels of a position.
    static int32_t VolumeToPosition(float decibels);
    static float PositionToVolume(int32_t position);

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(const plat::Msg& msg) override;
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool OnCommand(uint16_t id, uint16_t notification, ui::Control* from) override;
    // Escape and closing the window undo an unfinished update first.
    void OnCancel() override;

private:
    struct PresetList;
    static const std::vector<PresetList>& PresetLists();

    void FailStart(const std::wstring& text, const std::wstring& caption);
    void CreateControls();
    void CreateSettingsControls();
    // LoadSettings for the pages: a broken file is shown and the settings kept.
    void ReloadSettingsShowingErrors();
    void ShowBadSettings(const std::exception& error);
    void FillDropDown(KVLDropDown& dropDown, const std::vector<const std::wstring*>& names, int32_t current);
    KVLDropDown* DropDownById(uint16_t id);
    KVLSlider* SliderById(uint16_t id);

    void OnPlay();
    void OnManual();
    void OnPerformanceTool();
    void OnSaveSpecFile();
    void OnOptions();
    void OnSaveSettings();
    void OnDetect();
    void OnDefaults();
    void OnFullScreen();
    void OnSelectionChanged(uint16_t id);
    void OnVolume(uint16_t id);
    void OnMouseDown(int32_t x, int32_t y);
    void OnMouseMove(int32_t x, int32_t y);

    // The update run (KVLDialogueUpdate.cpp).
    void OnUpdate();
    void EnterUpdateState(int state);
    void OnTimer();
    void RefreshUpdateStatus();
    void RollBackUpdate();
    // Undoes or finishes a run that was cut short; false when it cannot be
    // undone, everything of it then left where it is.
    bool RecoverInterruptedRun();
    static std::wstring InterruptedRunText();
    void OnExit();
    void UpdateTick(std::wstring& error);
    void UpdateStep(std::wstring& error);
    // Waits, at most that long, until the client has a reply to hand over; false when it has none.
    bool WaitForNetwork(double seconds);
    void CheckTick(std::wstring& error);
    void FinishCheck(std::wstring& error);
    void DownloadTick(std::wstring& error);
    bool StartDownloadPhase(std::wstring& error);
    void DownloadChunk(std::wstring& error);
    void DownloadFinished(std::wstring& error);
    void StartNextDownload(std::wstring& error);
    void DownloadError(std::wstring& error, const std::wstring& text);
    void ArchiveTick(std::wstring& error);
    void CommitTick(std::wstring& error);
    void FinishTick(std::wstring& error);
    void Fail(std::wstring& error, const std::wstring& text);
    void StopUpdateTimer();
    bool CloseUpdateFile();
    std::string GamePath(const std::string& path) const;
    bool IsLauncherFile(const std::string& path) const;
    // False when a folder on the path is a link or the file is no regular file.
    bool StaysInGameFolder(const std::string& path) const;
    bool RemoveRunFolders(bool keepLauncher);
    bool MakeFoldersFor(const std::string& folder, const std::string& path);
    bool DownloadMatches(const std::string& path);

    std::string  m_gameFolder;
    std::wstring m_startupError;
    KVLResources m_resources;
    ui::Canvas   m_icon;

    ui::Button  m_focusSink;
    KVLButton   m_play, m_options, m_manual, m_update, m_exit;
    KVLStatic   m_statusLine, m_fileLine;
    KVLButton   m_graphicsTab, m_soundTab, m_apply, m_cancel, m_detect, m_advanced, m_simple;
    KVLDropDown m_resolution, m_detail, m_texture, m_shader, m_shadow, m_water, m_grass, m_model, m_soundDetail;
    KVLCheckBox m_fullScreen;
    KVLStatic   m_link;
    KVLSlider   m_volumes[6];
    KVLStatic   m_graphicsLabels[3];
    KVLStatic   m_advancedLabels[6];
    KVLStatic   m_soundLabels[7];

    std::vector<ui::Control*> m_shown;
    KVSettings                m_settings;
    KVLApp                    m_app;
    KVLImage                  m_background;

    // The update run.
    bool                      m_newlyEntered = false;
    int                       m_updateState = UPDATE_IDLE;
    bool                      m_launcherReplaced = false;
    RV3Timer                  m_stopwatch;
    int32_t                   m_totalSize = 0;
    int64_t                   m_downloadedBytes = 0;
    std::wstring              m_availableVersion;
    std::vector<std::string>  m_downloadList, m_archiveList, m_archivedList, m_committedList;
    std::wstring              m_statusText;
    size_t                    m_currentEntry = 0;
    std::FILE*                m_updateFile = nullptr;
    int                       m_retryCounter = 0;
    KVLNetwork                m_network;
    double                    m_markSeconds = 0.0;
    int64_t                   m_markBytes = 0;
    bool                      m_timerRunning = false;
    bool                      m_downloadDue = false;
    bool                      m_keepInstalled = false;
    std::vector<KVLUpdateKey> m_updateKeys;
    std::string               m_programPath, m_programName;
    std::string               m_installedVersion;
    std::string               m_listBytes;
    std::map<std::string, KVLUpdateList::FileCheck> m_fileChecks;
    std::unique_ptr<KVLSha256> m_downloadHash;

    // Dragging the window by its background.
    int32_t m_dragStartX = 0, m_dragStartY = 0;    // the cursor on the desktop
    int32_t m_windowStartX = 0, m_windowStartY = 0;
};
