#include "PlayTest.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <system_error>

#include "game/app/KVApp.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/scenes/KVLoadGameScene.h"
#include "game/scenes/KVSaveGameScene.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "platform/WindowedGraphics.h"
#include "platform/gfx9/BackBufferPixels.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/PngWriter.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/xml/RV3XMLCData.h"

namespace playtest {

namespace {

namespace fs = std::filesystem;

// How many frames the pointer may take to reach a pixel.
constexpr int kPointerFrames = 4;
// Virtual keys of the control characters Windows sends after their key.
struct ControlKey {
    uint32_t virtualKey;
    wchar_t  character;
};
constexpr ControlKey kControlKeys[] = {{0x08, L'\b'}, {0x09, L'\t'}, {0x0D, L'\r'}, {0x1B, 0x1B}};

// The running test's name as a folder name.
std::string TestName() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

plat::KeyCodes CodesOf(uint32_t virtualKey) {
    for (const plat::KeyRow& row : plat::KeyboardTable())
        if (row.codes.virtualKey == virtualKey) return row.codes;
    return {static_cast<uint8_t>(virtualKey), 0, false};
}

void Walk(RV3EntityGUIWindow& window, std::vector<RV3EntityGUIWindow*>& out) {
    for (const auto& child : window.GetChildren()) {
        out.push_back(child.get());
        Walk(*child, out);
    }
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_previous)
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

PlayTest::PlayTest() : m_folder(std::string(KESTRION_TEST_HOME) + "/" + TestName()) {
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    fs::create_directories(m_folder + "/user");
    fs::create_directories(m_folder + "/common");
    fs::create_directories(m_folder + "/saves");
    m_oldWorkingFolder = fs::current_path().string();
}

PlayTest::~PlayTest() { EndGame(); }

void PlayTest::StartGame(const Start& start) {
    ASSERT_FALSE(m_app) << "the game runs already";
    const bool offscreen = start.device == Device::Offscreen;
    if (offscreen) {
        std::string why;
        gfx9::Direct3D* d3d = gfx9::gl::CreateDirect3D(&why);
        if (!d3d) GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
        d3d->Release();
    }
    // The program's environment as a headless run of a player has it, with the test's folders.
    const std::pair<const char*, std::optional<std::string>> env[] = {
        {"KESTRION_BACKEND", std::string(offscreen ? "offscreen" : "null")},
        {"KESTRION_FRAMES", std::nullopt},
        {"KESTRION_CAPTURE", std::nullopt},
        {"KESTRION_USER_DIR", m_folder + "/user"},
        {"KESTRION_COMMON_DIR", m_folder + "/common"},
        {"KESTRION_SAVES_DIR", m_folder + "/saves"},
    };
    for (const auto& [name, value] : env) m_env.push_back(std::make_unique<ScopedEnv>(name, value));
    if (!start.settings.empty()) {
        fs::create_directories(UserDataFolder());
        std::ofstream(UserDataFolder() + "/Settings.xml", std::ios::binary) << start.settings;
    }

    // The program loads the string tables as it starts; loaded over the tables of an earlier
    // start, every text would be there twice over.
    for (const uint32_t id : {kLanguageKV, kLanguageRV3, kLanguageRV3C, kLanguageRV3X}) GetLanguage(id) = RV3Language();
    // As main prepares the process: the program's folder as the working
    // folder, the graphics of the backend, the virtual clock.
    fs::current_path(start.programFolder.empty() ? std::string(KESTRION_BUILD_DATA_DIR) : start.programFolder);
    if (offscreen) {
        gfx9::SetBackend(gfx9::Backend::Real);
        plat::InstallOffscreenGraphics();
    } else {
        gfx9::SetBackend(gfx9::Backend::Null);
    }
    m_clock = std::make_unique<plat::ManualClock>();
    m_previousClock = plat::SetClock(m_clock.get());

    m_app = std::make_unique<KVApp>();
    SetTheApp(m_app.get());
    std::vector<std::wstring> arguments{L"kestrion"};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    m_app->SetArguments(arguments);
    try {
        m_app->InitSystems();
        m_app->Initialize();
    } catch (const std::exception& error) {
        FAIL() << "the program did not start: " << error.what();
    }
    if (plat::Window* window = m_app->GetGameWindow()) window->Show();
    m_loop = std::make_unique<KVFrameLoop>(*m_app);
    m_clicked = false;
    m_frameWorkMs = 0;
    m_app->GetFrameTimer().Restart();
}

// Everything the start changed in the process goes back, in the reverse order.
void PlayTest::EndGame() {
    if (m_app) {
        if (plat::Window* window = m_app->GetGameWindow()) {
            window->Hide();
            window->ShowCursor(true);
        }
        m_loop.reset();
        m_app.reset();
        SetTheApp(nullptr);
    }
    if (m_clock) {
        plat::SetClock(m_previousClock);
        m_clock.reset();
        m_previousClock = nullptr;
    }
    std::error_code ignored;
    fs::current_path(m_oldWorkingFolder, ignored);
    gfx9::SetBackend(gfx9::Backend::Null);
    gfx9::null::ResetSettings();
    while (!m_env.empty()) m_env.pop_back();
}

// ---- Frames -------------------------------------------------------------------------------------

bool PlayTest::RunFrames(int count) {
    if (!m_loop) return false;
    for (int ran = 0; ran < count;) {
        if (m_app->GetQuit()) return false;
        const KVFrameLoop::Pass pass = m_loop->RunPass();
        if (pass == KVFrameLoop::Pass::Frame) {
            ++ran;
            ++m_frames;
            if (m_frameWorkMs > 0) m_clock->Advance(m_frameWorkMs);
        } else if (pass == KVFrameLoop::Pass::TooEarly || pass == KVFrameLoop::Pass::Suspended) {
            m_loop->Wait(pass);
        }
    }
    return !m_app->GetQuit();
}

bool PlayTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame <= maxFrames; ++frame) {
        if (done()) return true;
        if (frame == maxFrames || !RunFrames(1)) return false;
    }
    return false;
}

bool PlayTest::RunToTitleMenu(int maxFrames) {
    return RunUntil(
        [this] {
            const KVTitleSceneWindow* menu = TitleMenu();
            return !LoadingScene() && menu && menu->GetFadeState() == KVTitleSceneWindow::Idle &&
                   menu->GetScreenFade() == 1.0f && menu->GetMenuFade() == 1.0f;
        },
        maxFrames);
}

bool PlayTest::RunToGameScene(int maxFrames) {
    return RunUntil(
        [this] {
            const KVEntityGameScene* scene = GameScene();
            return !LoadingScene() && !TitleMenu() && scene && ShownAlpha(*scene) == 1.0f;
        },
        maxFrames);
}

// ---- Input --------------------------------------------------------------------------------------

// The cursor follows the pointer's motion: the pointer is moved by what is
// left to go, whether the platform reports where it is or how far it went.
bool PlayTest::MovePointer(int x, int y) {
    plat::Window& window = Window();
    for (int frame = 0; frame < kPointerFrames; ++frame) {
        const RV3Vector cursor = CursorPixel();
        const int dx = x - static_cast<int>(std::lround(cursor.x));
        const int dy = y - static_cast<int>(std::lround(cursor.y));
        if (dx == 0 && dy == 0) return true;
        int px = 0, py = 0;
        window.CursorPosition(px, py);
        window.SetCursorPosition(px + dx, py + dy);
        window.PostMessage({plat::WM_MOUSEMOVE, 0, plat::MakeLParam(px + dx, py + dy), plat::MsecNow()});
        if (!RunFrames(1)) return false;
    }
    const RV3Vector cursor = CursorPixel();
    return std::lround(cursor.x) == x && std::lround(cursor.y) == y;
}

// A player's clicks on two things are further apart than a double click: the
// input manager would take the second press for the first's second.
bool PlayTest::Click(int x, int y, Button button) {
    struct Messages {
        uint32_t  down, up;
        uintptr_t held;
    };
    static constexpr Messages kMessages[] = {{plat::WM_LBUTTONDOWN, plat::WM_LBUTTONUP, plat::MK_LBUTTON},
                                             {plat::WM_RBUTTONDOWN, plat::WM_RBUTTONUP, plat::MK_RBUTTON},
                                             {plat::WM_MBUTTONDOWN, plat::WM_MBUTTONUP, plat::MK_MBUTTON}};
    const Messages& messages = kMessages[static_cast<int>(button)];
    const uint32_t apart = App().GetInputManager().GetDoubleClickTime();
    if (m_clicked)
        RunUntil([&] { return plat::MsecNow() - m_lastClickMs > apart; }, static_cast<int>(apart / 16) + 2);
    if (!MovePointer(x, y)) return false;
    // The hovered window and link are found in the frame after the move.
    RunFrames(1);
    // A player's click is shorter than a frame: both messages wait for the same frame.
    Window().PostMessage({messages.down, messages.held, plat::MakeLParam(x, y), plat::MsecNow()});
    Window().PostMessage({messages.up, 0, plat::MakeLParam(x, y), plat::MsecNow()});
    m_clicked = true;
    m_lastClickMs = plat::MsecNow();
    RunFrames(1);
    return true;
}

bool PlayTest::Drag(int fromX, int fromY, int toX, int toY, Button button) {
    static constexpr uint32_t kDown[] = {plat::WM_LBUTTONDOWN, plat::WM_RBUTTONDOWN, plat::WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[] = {plat::WM_LBUTTONUP, plat::WM_RBUTTONUP, plat::WM_MBUTTONUP};
    static constexpr uintptr_t kHeld[] = {plat::MK_LBUTTON, plat::MK_RBUTTON, plat::MK_MBUTTON};
    const auto which = static_cast<std::size_t>(button);
    const uint32_t apart = App().GetInputManager().GetDoubleClickTime();
    if (m_clicked)
        RunUntil([&] { return plat::MsecNow() - m_lastClickMs > apart; }, static_cast<int>(apart / 16) + 2);
    if (!MovePointer(fromX, fromY)) return false;
    RunFrames(1);
    Window().PostMessage({kDown[which], kHeld[which], plat::MakeLParam(fromX, fromY), plat::MsecNow()});
    RunFrames(1);
    constexpr int kSteps = 8;
    bool arrived = true;
    for (int step = 1; step <= kSteps && arrived; ++step) {
        const int x = fromX + (toX - fromX) * step / kSteps, y = fromY + (toY - fromY) * step / kSteps;
        if (button == Button::Middle) {
            // The grab pan holds the drawn cursor on the ground point it took (the map moves under
            // it): the hand moves the mouse as far as the drag goes, wherever the cursor stays.
            const int lastX = fromX + (toX - fromX) * (step - 1) / kSteps, lastY = fromY + (toY - fromY) * (step - 1) / kSteps;
            arrived = MovePointerBy(x - lastX, y - lastY);
        } else {
            arrived = MovePointer(x, y);
        }
    }
    RunFrames(1);
    // The button comes up whatever happened on the way: one left held would keep its action (a
    // pan holding the cursor, a box being drawn) going through everything after.
    Window().PostMessage({kUp[which], 0, plat::MakeLParam(toX, toY), plat::MsecNow()});
    m_clicked = true;
    m_lastClickMs = plat::MsecNow();
    RunFrames(1);
    return arrived;
}

bool PlayTest::MovePointerBy(int dx, int dy) {
    plat::Window& window = Window();
    int px = 0, py = 0;
    window.CursorPosition(px, py);
    window.SetCursorPosition(px + dx, py + dy);
    window.PostMessage({plat::WM_MOUSEMOVE, 0, plat::MakeLParam(px + dx, py + dy), plat::MsecNow()});
    return RunFrames(1);
}

// The wheel's messages carry the notches in units of WHEEL_DELTA and the pointer in screen co-ordinates.
void PlayTest::Wheel(int notches) {
    int x = 0, y = 0;
    Window().CursorPosition(x, y);
    const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * plat::WHEEL_DELTA));
    Window().PostMessage(
        {plat::WM_MOUSEWHEEL, static_cast<uintptr_t>(delta) << 16, plat::MakeLParam(x, y), plat::MsecNow()});
    RunFrames(1);
}

bool PlayTest::ClickWindow(const RV3EntityGUIWindow& window) {
    const RV3Vector middle = MiddleOf(window);
    return Click(static_cast<int>(std::lround(middle.x)), static_cast<int>(std::lround(middle.y)));
}

bool PlayTest::ClickLink(RV3EntityGUIPageLayout& page, const std::wstring& id) {
    return ClickLinkWith(page, L"id", id);
}

// A page is laid out in screen pixels, one to one: a link's place on the screen is the page's
// text area corner plus the link's place in the page, less the scrolling.
std::optional<RV3Vector> PlayTest::LinkPixelWhere(RV3EntityGUIPageLayout& page,
                                                  const std::function<bool(const RV3XMLTree&)>& which) {
    page.UpdateLayout();
    // The links are found by the walk that draws the page.
    if (page.GetPageTexture().GetAnchors().empty()) RunFrames(1);
    for (const RV3PageLayoutTexture::AnchorRecord& anchor : page.GetPageTexture().GetAnchors()) {
        if (!anchor.element || !which(*anchor.element)) continue;
        for (const RV3PageLayoutTexture::Rect& rect : anchor.rects) {
            if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
            const RV3Vector origin(page.GetPos().x + page.GetTextAreaOrigin().x, page.GetPos().y);
            const RV3Vector corner = PixelOf(page, origin);
            const float x = corner.x + static_cast<float>(rect.left + rect.right) * 0.5f -
                            static_cast<float>(page.GetScrollX());
            const float y = corner.y + static_cast<float>(rect.top + rect.bottom) * 0.5f -
                            static_cast<float>(page.GetScrollY());
            return RV3Vector(std::round(x), std::round(y));
        }
    }
    return std::nullopt;
}

bool PlayTest::ClickLinkWhere(RV3EntityGUIPageLayout& page, const std::function<bool(const RV3XMLTree&)>& which) {
    const std::optional<RV3Vector> at = LinkPixelWhere(page, which);
    return at && Click(static_cast<int>(at->x), static_cast<int>(at->y));
}

bool PlayTest::ClickLinkWith(RV3EntityGUIPageLayout& page, const std::wstring& name, const std::wstring& value) {
    return ClickLinkWhere(page, [&](const RV3XMLTree& element) {
        const RV3XMLDataAny* found = element.FindAttribute(name);
        return found && (value.empty() || found->GetString().Get() == value);
    });
}

bool PlayTest::PointAtLinkWith(RV3EntityGUIPageLayout& page, const std::wstring& name, const std::wstring& value) {
    const std::optional<RV3Vector> at = LinkPixelWhere(page, [&](const RV3XMLTree& element) {
        const RV3XMLDataAny* found = element.FindAttribute(name);
        return found && (value.empty() || found->GetString().Get() == value);
    });
    return at && MovePointer(static_cast<int>(at->x), static_cast<int>(at->y)) && RunFrames(1);
}

void PlayTest::PressBinding(const std::wstring& name) {
    RV3InputManager& input = App().GetInputManager();
    const auto found = input.GetBindings().find(name);
    ASSERT_NE(found, input.GetBindings().end()) << "controls.xml binds nothing to " << ToUTF8(name);
    std::vector<uint32_t> keys;
    for (const RV3InputButton& button : found->second.buttons) {
        ASSERT_TRUE(button.device == RV3KeyboardDeviceId && button.isVKey != 0)
            << ToUTF8(name) << " is bound to more than keys";
        keys.push_back(button.code);
    }
    ASSERT_FALSE(keys.empty()) << ToUTF8(name) << " is bound to no key";
    for (const uint32_t key : keys) KeyDown(key);
    RunFrames(1);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) KeyUp(*it);
    RunFrames(1);
}

void PlayTest::PressKey(uint32_t virtualKey) {
    KeyDown(virtualKey);
    RunFrames(1);
    KeyUp(virtualKey);
    RunFrames(1);
}

void PlayTest::KeyDown(uint32_t virtualKey) {
    const plat::KeyCodes codes = CodesOf(virtualKey);
    Window().PostMessage({plat::WM_KEYDOWN, virtualKey,
                          plat::KeyLParam(1, codes.scanCode, codes.extended, false, false), plat::MsecNow()});
    for (const ControlKey& control : kControlKeys)
        if (control.virtualKey == virtualKey)
            Window().PostMessage({plat::WM_CHAR, static_cast<uintptr_t>(control.character),
                                  plat::KeyLParam(1, codes.scanCode, codes.extended, false, false), plat::MsecNow()});
}

void PlayTest::KeyUp(uint32_t virtualKey) {
    const plat::KeyCodes codes = CodesOf(virtualKey);
    Window().PostMessage(
        {plat::WM_KEYUP, virtualKey, plat::KeyLParam(1, codes.scanCode, codes.extended, true, true), plat::MsecNow()});
}

void PlayTest::TypeText(const std::wstring& text) {
    for (const wchar_t unit : text)
        Window().PostMessage({plat::WM_CHAR, static_cast<uintptr_t>(static_cast<uint16_t>(unit)), 1, plat::MsecNow()});
    RunFrames(1);
}

// ---- The menu ----------------------------------------------------------------------------------

namespace {

// A frame count that covers any of the menu's fades (one second each) with room to spare.
constexpr int kFadeFrames = 180;

RV3EntityGUIPageLayout* PageOf(const RV3EntityGUIWindow* window, const std::string& name) {
    return window ? dynamic_cast<RV3EntityGUIPageLayout*>(window->FindChild(name, kRV3ClassGPLO, true)) : nullptr;
}

}  // namespace

bool PlayTest::OpenGameMenu() {
    if (!GameScene() || TitleMenu()) return false;
    PressBinding(L"CancelAndMenu");
    return RunToTitleMenu(kFadeFrames);
}

RV3EntityGUIWindow* PlayTest::OpenMenuPage(const std::wstring& link, const std::type_info& pageClass) {
    RV3EntityGUIPageLayout* links = TitleLinks();
    if (!links || !ClickLink(*links, link)) return nullptr;
    RV3EntityGUIWindow* page = nullptr;
    RunUntil(
        [&] {
            page = FindWindow(pageClass);
            return page && ShownAlpha(*page) == 1.0f;
        },
        kFadeFrames);
    return page && ShownAlpha(*page) == 1.0f ? page : nullptr;
}

bool PlayTest::SaveFromMenu(const std::wstring& name) {
    RV3EntityGUIWindow* page = OpenMenuPage(L"save", typeid(KVSaveGameScene));
    RV3EntityGUIPageLayout* files = PageOf(page, "Files");
    if (!files || !ClickLinkWith(*files, L"newgame")) return false;
    if (!RunUntil([this] { return Find<RV3EntityGUIInputBox>() != nullptr; }, kFadeFrames)) return false;
    TypeText(name);
    PressBinding(L"DefaultButton");
    const std::string path = SavedGamePath(name);
    return RunUntil([&] { return fs::exists(path); }, kFadeFrames);
}

bool PlayTest::ChooseSavedGameToLoad(const std::wstring& name) {
    RV3EntityGUIWindow* page = OpenMenuPage(L"load", typeid(KVLoadGameScene));
    RV3EntityGUIPageLayout* files = PageOf(page, "Files");
    if (!files || !ClickLinkWith(*files, L"filename", name)) return false;
    RV3EntityGUIPageLayout* activate = PageOf(page, "Activate");
    if (!activate || !RunUntil([&] { return IsShown(*activate); }, kFadeFrames)) return false;
    return ClickLink(*activate, L"activate");
}

bool PlayTest::LoadFromMenu(const std::wstring& name) {
    if (!OpenGameMenu() || !ChooseSavedGameToLoad(name)) return false;
    // The load page goes with the click, and a loading scene may cover the game until it is read.
    if (!RunUntil([this] { return Find<KVLoadGameScene>() == nullptr; }, 600)) return false;
    return RunToGameScene(600);
}

void PlayTest::LetTimeRun() {
    ASSERT_NE(GameScene(), nullptr) << "no game to let run";
    if (ShowsPauseIcon()) ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
    ASSERT_FALSE(ShowsPauseIcon()) << "the pause key left the pause icon standing";
    ASSERT_FALSE(Game().GetGameTime().IsPaused()) << "time stands still with no pause icon shown";
}

bool PlayTest::StartNewCampaignFromMenu(const std::wstring& difficulty, const std::wstring& campaign) {
    RV3EntityGUIPageLayout* links = TitleLinks();
    if (!links || !ClickLink(*links, L"new")) return false;
    KVEntityCampaignBox* box = nullptr;
    if (!RunUntil([&] { return (box = Find<KVEntityCampaignBox>()) != nullptr && IsShown(*box); }, kFadeFrames))
        return false;
    RV3EntityGUIPageLayout* list = PageOf(box, "List");
    RV3EntityGUIPageLayout* buttons = PageOf(box, "Buttons");
    return list && buttons && ClickLink(*list, campaign) && ClickLink(*buttons, L"next") && ClickLink(*list, difficulty) &&
           ClickLink(*buttons, L"next");
}

std::string PlayTest::SavedGamePath(const std::wstring& name) const {
    return ToUTF8(Game().GetSaveGamePath(name, false));
}

// A saved game needs no header: without one its body is read as the document it is.
std::wstring PlayTest::PlaceSavedGame(const std::string& fixture) const {
    // The saved-games folder is the product's own below the user's.
    const fs::path folder = fs::path(SavesFolder()) / "Kestrion";
    const fs::path to = folder / (fixture + ".KestrionSaveGame");
    std::error_code failed;
    fs::create_directories(folder, failed);
    fs::copy_file(fs::path(KESTRION_PLAY_FIXTURES) / (fixture + ".xml"), to, fs::copy_options::overwrite_existing,
                  failed);
    EXPECT_FALSE(failed) << "no fixture " << fixture << ": " << failed.message();
    return ToWide(fixture);
}

// ---- What the player sees -----------------------------------------------------------------------

KVApp& PlayTest::App() const { return *m_app; }

KVGame& PlayTest::Game() const { return *m_app->GetGame(); }

RV3RootWindow& PlayTest::Root() const { return *m_app->GetRootWindow(); }

plat::Window& PlayTest::Window() const { return *m_app->GetGameWindow(); }

KVTitleSceneWindow* PlayTest::TitleMenu() const { return Find<KVTitleSceneWindow>(); }

KVEntityGameScene* PlayTest::GameScene() const { return Find<KVEntityGameScene>(); }

KVEntityLoadingScene* PlayTest::LoadingScene() const { return Find<KVEntityLoadingScene>(); }

RV3EntityGUIPageLayout* PlayTest::TitleLinks() const {
    KVTitleSceneWindow* menu = TitleMenu();
    return menu ? dynamic_cast<RV3EntityGUIPageLayout*>(menu->FindChild("Buttons", kRV3ClassGPLO, true)) : nullptr;
}

std::vector<RV3EntityGUIWindow*> PlayTest::Windows() const {
    std::vector<RV3EntityGUIWindow*> windows;
    if (m_app && m_app->GetRootWindow()) Walk(*m_app->GetRootWindow(), windows);
    return windows;
}

std::vector<RV3EntityGUIMessageBox*> PlayTest::MessageBoxes() const {
    std::vector<RV3EntityGUIMessageBox*> boxes;
    for (RV3EntityGUIWindow* window : Windows())
        if (auto* box = dynamic_cast<RV3EntityGUIMessageBox*>(window)) boxes.push_back(box);
    return boxes;
}

RV3EntityGUIWindow* PlayTest::FindWindow(const std::type_info& windowClass) const {
    for (RV3EntityGUIWindow* window : Windows())
        if (typeid(*window) == windowClass) return window;
    return nullptr;
}

bool PlayTest::IsShown(const RV3EntityGUIWindow& window) {
    for (const RV3EntityGUIWindow* at = &window; at; at = at->GetParent())
        if (!at->IsVisible() || at->GetAlpha() <= 0.0f) return false;
    return true;
}

float PlayTest::ShownAlpha(const RV3EntityGUIWindow& window) {
    float alpha = 1.0f;
    for (const RV3EntityGUIWindow* at = &window; at; at = at->GetParent()) alpha *= at->IsVisible() ? at->GetAlpha() : 0.0f;
    return alpha;
}

RV3Vector PlayTest::PixelOf(const RV3EntityGUIWindow& window, const RV3Vector& parentPoint) const {
    RV3Vector clip = parentPoint;
    if (const RV3EntityGUIWindow* parent = window.GetParent()) parent->LocalToScreen(clip, parentPoint);
    int32_t x = 0, y = 0;
    if (const RV3ScreenResource* screen = m_app->GetPrimaryScreen()) screen->ClipToPixel(clip.x, clip.y, x, y);
    return RV3Vector(static_cast<float>(x), static_cast<float>(y));
}

namespace {
void CollectWords(const RV3XMLTree& tree, std::wstring& words) {
    for (const RV3XMLElement* child : tree.GetChildren()) {
        if (const RV3XMLTree* element = child->AsTree())
            CollectWords(*element, words);
        else if (const auto* data = dynamic_cast<const RV3XMLCData*>(child))
            words += data->GetString().Get();
    }
}
}  // namespace

std::string LeftPlaceholder(const std::wstring& shown) {
    static const std::wregex placeholder(L"%[A-Z][A-Z0-9_]*%");
    std::wsmatch found;
    return std::regex_search(shown, found, placeholder) ? ToUTF8(found.str()) : std::string();
}

// The icon is a line of text: shown, it draws words.
bool PlayTest::ShowsPauseIcon() const {
    KVEntityGameScene* scene = GameScene();
    RV3EntityGUIWindow* items = scene ? scene->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    auto* icon = dynamic_cast<RV3EntityGUIPageLayout*>(items ? items->FindChild("PauseIcon", kRV3ClassUNKN, false) : nullptr);
    if (!icon || !IsShown(*icon)) return false;
    std::wstring words;
    CollectWords(icon->GetXML(), words);
    return !words.empty();
}

std::wstring PlayTest::ShownTooltipText() const {
    KVEntityGameScene* scene = GameScene();
    if (!scene) return {};
    RV3EntityGUIWindow* items = scene->FindChild("Items", kRV3ClassUNKN, false);
    RV3EntityGUIWindow* found = items ? items->FindChild("Tooltip", kRV3ClassGPLO, false) : nullptr;
    if (!found) found = scene->FindChild("Tooltip", kRV3ClassGPLO, false);
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(found);
    if (!page || !IsShown(*page)) return {};
    std::wstring words;
    CollectWords(page->GetXML(), words);
    return words;
}

RV3Vector PlayTest::MiddleOf(const RV3EntityGUIWindow& window) const {
    const RV3Vector& pos = window.GetPos();
    const RV3Vector& size = window.GetSize();
    return PixelOf(window, RV3Vector(pos.x + size.x * 0.5f, pos.y + size.y * 0.5f));
}

RV3Vector PlayTest::CursorPixel() const {
    const RV3CursorManager& cursor = m_app->GetCursorManager();
    return RV3Vector(cursor.GetX(), cursor.GetY());
}

std::optional<gfx9::ImageBgra> PlayTest::Picture() const {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    if (!device || gfx9::CurrentBackend() != gfx9::Backend::Real) return std::nullopt;
    std::unique_ptr<gfx9::ImageBgra> pixels = gfx9::ReadBackBufferPixels(*device);
    if (!pixels) return std::nullopt;
    return std::move(*pixels);
}

std::string PlayTest::SavePicture(const std::string& name) const {
    const std::optional<gfx9::ImageBgra> picture = Picture();
    if (!picture) return {};
    const std::vector<uint8_t> png = gfx9::WritePng(*picture, false);
    const std::string path = m_folder + "/" + name + ".png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return path;
}

std::string PlayTest::SavesFolder() const { return m_folder + "/saves"; }

std::string PlayTest::UserDataFolder() const { return m_folder + "/user/Kestrion/Kestrion"; }

std::string PlayTest::CopyProgramFolder() const {
    const fs::path built(KESTRION_BUILD_DATA_DIR);
    const fs::path copy = fs::path(m_folder) / "program";
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "kestrion")
            fs::copy(entry.path(), copy / entry.path().filename(), fs::copy_options::recursive);
    return copy.string();
}

std::vector<std::wstring> ConsoleLines(RV3ConsoleWindow& console) {
    std::vector<std::wstring> lines;
    for (const RV3XMLElement* paragraph : console.GetOutput().GetPageTexture().GetXML().GetChildren()) {
        std::wstring text;
        if (const RV3XMLTree* tree = paragraph->AsTree())
            for (const RV3XMLElement* part : tree->GetChildren())
                if (const auto* data = dynamic_cast<const RV3XMLCData*>(part)) text += data->GetString().Get();
        lines.push_back(text);
    }
    return lines;
}

}  // namespace playtest
