/*
 * Runs the launcher's window from construction through its pages. The constructor makes the window
 * and starts the engine application, holding a failure back for OnInitDialog, which loads the
 * settings and pictures, creates the controls and opens the main page. A page is the set of
 * controls listed in m_shown, swapped by HidePage and ShowControl. Notifications arrive in
 * OnCommand, which hands them to the page and action methods, while WindowProc handles dragging
 * and supplies the background behind the controls.
 */
#include "KVLDialogue.h"

#include <cmath>
#include <stdexcept>

#include "platform/SystemInfo.h"
#include "rv3/app/RV3Caps.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr const wchar_t* kFace = L"Times New Roman";
constexpr uint32_t kIconId = 102;
constexpr uint32_t kMainBackground = 1036;

}  // namespace

KVLDialogue::KVLDialogue(KVLDialogueOptions options)
    : m_gameFolder(options.gameFolder), m_app(options.gameFolder, std::move(options.makeFileManager)) {
    m_resources.gameFolder = m_gameFolder;
    // Keys given in the options replace the default set entirely; they are not added to it.
    m_updateKeys = options.updateKeys ? *options.updateKeys : KVLUpdateCrypto::TrustedKeys();
    m_programPath = options.programPath.empty() ? plat::ProgramPath() : options.programPath;
    // Without a '/' in the path, find_last_of returns npos and npos + 1 wraps to 0, so the whole
    // path becomes the name.
    m_programName = m_programPath.substr(m_programPath.find_last_of('/') + 1);
    std::string why;
    // With no window there is nowhere to show an error, so this failure is thrown to the caller.
    // Those below wait in m_startupError until OnInitDialog.
    if (!CreateDialogWindow(L"Kestrion", kWidth, kHeight, why)) throw std::runtime_error(why);
    // Nothing of the start-up may leave the dialog's construction: every
    // failure is shown, once, when the dialog starts.
    try {
        if (!m_app.Initialize()) m_startupError = L"The file manager could not be set up.";
    } catch (const std::exception& error) {
        m_startupError = ToWide(error.what());
    }
}

KVLDialogue::~KVLDialogue() { CloseUpdateFile(); }

std::wstring KVLDialogue::Text(const char* key) {
    const RV3LanguageEntry* entry = nullptr;
    if (GetLanguage(kLanguageKV).TryGetEntry(key, entry) && entry) return LanguageEntryText(entry);
    // A key the language table lacks comes back as its own name, so a missing entry shows up on
    // screen as the key.
    return ToWide(key);
}

int32_t KVLDialogue::VolumeToPosition(float decibels) {
    // Ten decibels halve or double the value: -10 gives 0.5 and position 50, 0 gives 100, and +10
    // gives 2.0, which is clamped to 100.
    double linear = std::pow(2.0, static_cast<double>(decibels) / 10.0);
    linear = std::clamp(linear, 0.0, 1.0) * 100.0;
    return static_cast<int32_t>(std::clamp(linear, 0.0, 100.0));
}

float KVLDialogue::PositionToVolume(int32_t position) {
    const double x = position / 100.0;
    // The logarithm has no finite value at 0, so the bottom of the scale gets a fixed -80.
    // Position 1 is 0.01, already above this limit, and gives about -66.4.
    if (x < 0.00390625) return -80.0f;
    return static_cast<float>(10.0 * std::log2(x));
}

// Posting the quit message does not leave the caller, so OnInitDialog has to return by itself
// after each call.
void KVLDialogue::FailStart(const std::wstring& text, const std::wstring& caption) {
    MessageBox(text, caption, plat::MB_OK | plat::MB_ICONERROR);
    PostQuitMessage(1);
}

void KVLDialogue::ShowBadSettings(const std::exception& error) {
    std::wstring text = Text("LauncherErrorBadSettings");
    ReplaceAll(text, L"%REASON%", ToWide(error.what()));
    MessageBox(text, Text("LauncherTitle"), plat::MB_OK | plat::MB_ICONERROR);
}

bool KVLDialogue::OnInitDialog() {
    // Tested first and worded literally: when the start-up failed, the language tables that Text
    // reads may not be loaded.
    if (!m_startupError.empty()) {
        FailStart(L"Kestrion's launcher could not start:\n" + m_startupError, L"Kestrion");
        return true;
    }
    if (m_settings.GetAdapters().GetAdapters().empty()) {
        FailStart(Text("LauncherErrorNoDirectX"), Text("LauncherErrorNoDirectX::Caption"));
        return true;
    }
    KVLImage icon;
    icon.Load(kIconId, false, "IMAGE", this);
    m_icon = icon.Pixels();
    SetIcon(m_icon);
    MoveWindowTo(0, 0);
    SetWindowTitle(Text("LauncherTitle"));
    CenterWindow();
    try {
        // An error here ends the launcher. ShowMainPage reads the settings again later, but there
        // an error is only shown and the launcher goes on.
        LoadSettings();
    } catch (const std::exception& error) {
        ShowBadSettings(error);
        PostQuitMessage(1);
        return true;
    }
    // Has to precede CreateControls: a check box takes its window size from the shared pictures
    // when it is created, and a button asks the resources for its font path.
    m_resources.Load(this);
    CreateControls();
    ShowMainPage();
    // An update killed while it moved files is undone before anything else
    // can touch its folders.
    if (!RecoverInterruptedRun()) {
        // ShowMainPage has already drawn the status once, so the failed state and its text need a
        // second refresh to appear.
        m_updateState = UPDATE_FAILED;
        m_statusText = InterruptedRunText();
        RefreshUpdateStatus();
    }
    // Every paint draws the whole face, backgrounds and controls together, so
    // the window needs no minimise and restore to draw itself afresh (which a
    // window manager may leave minimised).
    SendMessage(ui::WM_NEXTDLGCTL, reinterpret_cast<uintptr_t>(&m_focusSink), 1);
    // By the WM_INITDIALOG convention, false says that the handler has placed the focus itself,
    // here on the sink.
    return false;
}

void KVLDialogue::CreateControls() {
    // The sink ends at 0, 0 and so lies wholly outside the client area. Giving it the focus leaves
    // every visible button without its focused face, and its window also tells OnCommand that the
    // controls exist.
    m_focusSink.CreateControl(*this, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {-10, -10, 0, 0}, IDC_FOCUS_SINK,
                              std::wstring());
    m_play.Create(Text("LauncherButtonPlay"), 144, 10, *this, IDC_PLAY);
    m_options.Create(Text("LauncherButtonOptions"), 31, 130, *this, IDC_OPTIONS);
    m_manual.Create(Text("LauncherButtonManual"), 16, 190, *this, IDC_MANUAL);
    // The update run has no control of its own in the dialog's table: it sits
    // in the gap between Manual and Exit.
    m_update.Create(Text("LauncherButtonUpdate"), 24, 250, *this, IDC_UPDATE);
    m_exit.Create(Text("LauncherButtonExit"), 31, 310, *this, IDC_EXIT);
    m_statusLine.Create(std::wstring(), {0, 415, 640, 435}, *this, 20, ui::DT_CENTER, kFace, IDC_NONE);
    m_fileLine.Create(std::wstring(), {20, 440, 620, 460}, *this, 20, ui::DT_CENTER, kFace, IDC_NONE);
    m_graphicsTab.Create(Text("MenuOptionsHeaderGraphics"), 210, 20, *this, IDC_GRAPHICS_TAB);
    m_soundTab.Create(Text("MenuOptionsHeaderSound"), 330, 20, *this, IDC_SOUND_TAB);
    CreateSettingsControls();
    m_apply.Create(Text("MenuOptionsFooterApply"), 140, 410, *this, IDC_APPLY);
    m_cancel.Create(Text("MenuOptionsFooterCancel"), 260, 410, *this, IDC_CANCEL);
    m_detect.Create(Text("MenuOptionsFooterDetect"), 390, 410, *this, IDC_DETECT);
}

ui::Control* KVLDialogue::ControlById(uint16_t id) {
    // m_statusLine and m_fileLine share IDC_NONE, so an id search cannot tell them apart.
    for (ui::Control* child : Children())
        if (child->GetDlgCtrlID() == id) return child;
    return nullptr;
}

// Only controls shown through ShowControl are in the list. One made visible in another way would
// stay on screen when the page changes.
void KVLDialogue::HidePage() {
    for (ui::Control* control : m_shown) control->ShowWindow(false);
    m_shown.clear();
}

void KVLDialogue::ShowControl(ui::Control& control) {
    control.ShowWindow(true);
    m_shown.push_back(&control);
}

void KVLDialogue::InvalidatePage() {
    for (ui::Control* control : m_shown) control->Invalidate(true);
}

void KVLDialogue::LoadSettings() {
    // Reading into a copy keeps m_settings whole if ReadFile throws part of the way. When it
    // returns false, detection fills m_settings directly.
    KVSettings loaded = m_settings;
    if (loaded.ReadFile(m_app)) {
        m_settings = loaded;
        return;
    }
    m_settings.AutoDetect(m_app);
}

void KVLDialogue::ReloadSettingsShowingErrors() {
    try {
        LoadSettings();
    } catch (const std::exception& error) {
        ShowBadSettings(error);
    }
}

void KVLDialogue::ShowMainPage() {
    HidePage();
    // Cancel also leads here, so values read from the settings file replace edits that were not
    // applied.
    ReloadSettingsShowingErrors();
    ShowControl(m_play);
    ShowControl(m_options);
    ShowControl(m_manual);
    ShowControl(m_update);
    ShowControl(m_exit);
    ShowControl(m_statusLine);
    // Controls fetch what lies behind them from this picture while erasing, so it is changed
    // before the repaint is requested.
    m_background.Load(kMainBackground, false, "IMAGE", this);
    SendMessage(ui::WM_NEXTDLGCTL, reinterpret_cast<uintptr_t>(&m_focusSink), 1);
    Invalidate(true);
    RefreshUpdateStatus();
}

bool KVLDialogue::PreTranslateMessage(const plat::Msg& msg) {
    if (msg.message != ui::WM_KEYDOWN || msg.wParam != ui::VK_RETURN) return false;
    ui::Control* focus = GetFocus();
    // An open list takes its own Return: it chooses the row.
    if (focus && focus->WantsKey(ui::VK_RETURN)) return false;
    // Return clicks whichever control has the focus, not a default button. The key is consumed
    // even when nothing has the focus.
    if (focus) focus->SendMessage(ui::BM_CLICK);
    return true;
}

void KVLDialogue::OnMouseDown(int32_t x, int32_t y) {
    if (!DialogHasCapture()) SetDialogCapture();
    GetWindowPosition(m_windowStartX, m_windowStartY);
    // The drag start is kept in screen co-ordinates, window position plus client point, because
    // client co-ordinates shift as the window moves.
    m_dragStartX = m_windowStartX + x;
    m_dragStartY = m_windowStartY + y;
}

void KVLDialogue::OnMouseMove(int32_t x, int32_t y) {
    // The capture doubles as the drag flag: OnMouseDown takes it and WM_LBUTTONUP gives it back.
    if (!DialogHasCapture()) return;
    int32_t windowX = 0, windowY = 0;
    GetWindowPosition(windowX, windowY);
    const int32_t cursorX = windowX + x, cursorY = windowY + y;
    // Pressed at client x 30 with the window at 100, the drag starts at 130. A move to client x 35
    // puts the cursor at 135 and the window at 100 + 135 - 130 = 105. The pointer is then at
    // client x 30 again, which still gives 135, so the window rests.
    MoveWindowTo(m_windowStartX + cursorX - m_dragStartX, m_windowStartY + cursorY - m_dragStartY);
}

intptr_t KVLDialogue::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case ui::WM_ERASEBKGND:
        if (m_background.IsNull()) return ui::Dialog::WindowProc(message, wParam, lParam);
        m_background.CopyTo(*reinterpret_cast<ui::Canvas*>(wParam), 0, 0);
        return 1;
    case WM_KVL_BACKGROUND: {
        // The rectangle is a local variable of the control that is erasing, so it is valid only
        // during the call: this message must be sent, never posted.
        const ui::Rect& rect = *reinterpret_cast<const ui::Rect*>(lParam);
        // The control's place in the dialog selects the part of the picture, which is drawn at the
        // corner of the control's own canvas.
        m_background.CopyPartTo(*reinterpret_cast<ui::Canvas*>(wParam), 0, 0, rect.left, rect.top, rect.Width(),
                                rect.Height());
        return 0;
    }
    case ui::WM_PAINT:
        if (IsMinimised() && !m_icon.Empty()) {
            KVLImage icon;
            icon.Pixels() = m_icon;
            icon.CopyTo(*reinterpret_cast<ui::Canvas*>(wParam), (static_cast<int32_t>(kWidth) - m_icon.Width()) / 2,
                        (static_cast<int32_t>(kHeight) - m_icon.Height()) / 2);
        }
        return 0;
    case ui::WM_TIMER: OnTimer(); return 0;
    // In the Win32 answer the low word is the default button's id and the high word DC_HASDEFID,
    // so this reports a default button with id 0.
    case ui::DM_GETDEFID: return static_cast<intptr_t>(ui::MakeCommand(0, ui::DC_HASDEFID));
    case ui::WM_LBUTTONDOWN: OnMouseDown(plat::XFromLParam(lParam), plat::YFromLParam(lParam)); return 0;
    case ui::WM_MOUSEMOVE: OnMouseMove(plat::XFromLParam(lParam), plat::YFromLParam(lParam)); return 0;
    case ui::WM_LBUTTONUP:
        if (DialogHasCapture()) ReleaseCapture();
        return 0;
    default: return ui::Dialog::WindowProc(message, wParam, lParam);
    }
}

bool KVLDialogue::OnCommand(uint16_t id, uint16_t notification, ui::Control*) {
    // Reported as handled without doing anything, even after a failed start.
    if (id == ui::IDOK) return true;
    // After a start that failed there are no pages to act on.
    if (!m_focusSink.HasWindow()) return false;
    switch (notification) {
    case ui::BN_CLICKED:  // also STN_CLICKED
        switch (id) {
        case IDC_PLAY: OnPlay(); return true;
        case IDC_OPTIONS: OnOptions(); return true;
        case IDC_MANUAL: OnManual(); return true;
        case IDC_EXIT: OnExit(); return true;
        case IDC_UPDATE: OnUpdate(); return true;
        case IDC_GRAPHICS_TAB:
        case IDC_SIMPLE: ShowGraphicsPage(); return true;
        case IDC_SOUND_TAB: ShowSoundPage(); return true;
        case IDC_FOOTER: ShowFooterPage(); return true;
        case IDC_APPLY: OnSaveSettings(); return true;
        case IDC_CANCEL: ShowMainPage(); return true;
        case IDC_DEFAULTS: OnDefaults(); return true;
        case IDC_DETECT: OnDetect(); return true;
        case IDC_FULLSCREEN: OnFullScreen(); return true;
        case IDC_ADVANCED: ShowAdvancedPage(); return true;
        case IDC_PERFORMANCE: OnPerformanceTool(); return true;
        case IDC_SPECFILE: OnSaveSpecFile(); return true;
        default: return false;
        }
    case ui::CBN_SELCHANGE:
        // Notification codes are unique only within one kind of control, so the id must belong to
        // a drop-down before the code is taken as a selection change. The slider case below checks
        // its id in the same way.
        if (!DropDownById(id)) return false;
        OnSelectionChanged(id);
        return true;
    case KVL_SLIDER_CHANGED:
        if (!SliderById(id)) return false;
        OnVolume(id);
        return true;
    default: return false;
    }
}
