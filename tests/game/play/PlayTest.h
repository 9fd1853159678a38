#pragma once
// The play tests' fixture: the game's own application started as the program
// starts it (main.cpp), in the program folder the build assembles
// (build/data), with user, common and saved-games folders of the test's own,
// and its frames run by the program's own frame loop on a virtual clock that
// moves one frame at a time. The start goes through the loading scene to the
// title menu, or with a campaign named to the game scene.
//
// Input goes in as a player's does, through the platform window's message
// queue: pointer moves, clicks, keys by the binding names of controls.xml,
// typed text. The test reads what the player would see: the pixels of the
// presented frame, the windows shown, the selection, objects' places.
//
// A picture needs the off-screen OpenGL device (KESTRION_BACKEND=offscreen,
// as gfxdemo --headless draws); a test that asks for it is skipped where
// OpenGL through EGL is not available. The null device is enough for what
// the windows and the game hold.
//
//   class TitleMenu : public playtest::PlayTest {};
//   TEST_F(TitleMenu, OffersANewCampaign) {
//       StartGame();
//       ASSERT_TRUE(RunToTitleMenu());
//       ClickLink(*TitleLinks(), L"new");
//       ...
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ScopedLanguageTables.h"
#include "game/app/KVMainLoop.h"
#include "platform/gfx9/ImageBgra.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3VRect.h"

namespace plat {
class Clock;
class ManualClock;
class Window;
}
class KVApp;
class KVEntityGameScene;
class KVEntityLoadingScene;
class KVGame;
class KVTitleSceneWindow;
class RV3ConsoleWindow;
class RV3EntityGUIMessageBox;
class RV3EntityGUIPageLayout;
class RV3EntityGUIWindow;
class RV3RootWindow;
class RV3XMLTree;

namespace playtest {

// The lines the console shows, oldest first, each its text alone.
std::vector<std::wstring> ConsoleLines(RV3ConsoleWindow& console);

// The first placeholder of the game's texts ("%KEY%") left in a shown text, which the code that
// built the text never filled in; empty when there is none.
std::string LeftPlaceholder(const std::wstring& shown);

// The demo campaign, as the command line names it.
inline const std::wstring kDemoCampaign = L"resources\\entities\\campaigns\\corvane.xml";

// Where the frames are drawn.
enum class Device {
    Null,       // the null device: no pixels
    Offscreen,  // OpenGL without a window
};

// How the program is started.
struct Start {
    Device device = Device::Null;
    // The command line after the program's name (a campaign or saved game to open).
    std::vector<std::wstring> arguments;
    // The user's Settings.xml, written before the start; empty: none, the
    // settings are detected as on a first start.
    std::string settings;
    // The program's folder; empty: the one the build assembles.
    std::string programFolder;
};

// An environment variable set for the fixture's life, and put back after it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string                m_name;
    std::optional<std::string> m_previous;
};

class PlayTest : public testing::Test {
public:
    PlayTest();
    ~PlayTest() override;

    // Starts the program: its two phases as main runs them, then the window
    // shown. A start that fails fails the test (ASSERT_NO_FATAL_FAILURE).
    // With the off-screen device the test is skipped where there is no
    // OpenGL (check IsSkipped()).
    void StartGame(const Start& start = {});
    // The application ends as the program ends it: window hidden, application
    // deleted (the settings written). Run by the fixture's end when still up.
    void EndGame();

    // ---- Frames ---------------------------------------------------------------------------------
    // Runs the program's frame loop until `count` more frames ran; the
    // messages queued are taken as the loop takes them. False when the
    // program asked to quit first.
    bool RunFrames(int count);
    // Runs frames until `done` answers true after a frame (asked once
    // before the first), at most `maxFrames`: whether it did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Frames run since the start.
    int FramesRun() const { return m_frames; }
    // Each later frame's work takes that many milliseconds of the clock, as on a machine that
    // draws 1000 / ms frames a second: the messages queued meanwhile wait for the next frame.
    // 0 (as at the start): the work takes no time.
    void SetFrameWorkMs(uint32_t milliseconds) { m_frameWorkMs = milliseconds; }
    // Through the loading scene to the title menu, faded in with its links offered.
    bool RunToTitleMenu(int maxFrames = 3000);
    // Until the game scene is the player's: no loading scene, no title menu, the scene fully shown.
    bool RunToGameScene(int maxFrames = 3000);

    // ---- Input ----------------------------------------------------------------------------------
    // Moves the pointer until the game's cursor stands at the window pixel,
    // a frame at a time (at most a few): false when it did not get there.
    bool MovePointer(int x, int y);
    // The mouse buttons, as the window's messages number them.
    enum class Button { Left, Right, Middle };
    // The button pressed and released at the pixel within one frame, as short
    // as a player's click, once the double-click time has passed since the
    // last click, and a frame run after: false when the pointer did not get
    // there (nothing was clicked).
    bool Click(int x, int y, Button button = Button::Left);
    // The button pressed at the first pixel, the pointer moved to the second in a few steps with
    // the button held, and released there, a frame after each: false when the pointer did not get
    // to either (the button is released all the same). With the middle button, which grabs the
    // map and holds the drawn cursor on it, the mouse is moved by the drag's length instead.
    bool Drag(int fromX, int fromY, int toX, int toY, Button button = Button::Left);
    // The mouse moved by that many window pixels, as a hand moves it, and a frame run.
    bool MovePointerBy(int dx, int dy);
    // The wheel turned by whole notches (positive: away from the player) where
    // the pointer is, one frame after.
    void Wheel(int notches);
    // The window's middle, or a local point of it in its parent's units, clicked.
    bool ClickWindow(const RV3EntityGUIWindow& window);
    // Where the page shows the link with that id, clicked; false when it shows none.
    bool ClickLink(RV3EntityGUIPageLayout& page, const std::wstring& id);
    // Where the page shows the first link whose markup element passes `which`, clicked; false
    // when it shows none.
    bool ClickLinkWhere(RV3EntityGUIPageLayout& page, const std::function<bool(const RV3XMLTree&)>& which);
    // The first link whose attribute `name` is there (with the text `value` unless that is empty).
    bool ClickLinkWith(RV3EntityGUIPageLayout& page, const std::wstring& name, const std::wstring& value = {});
    // The pointer brought to the middle of that link, with no click, and a frame run for the page to
    // see it there; false when the page shows no such link or the pointer did not get there.
    bool PointAtLinkWith(RV3EntityGUIPageLayout& page, const std::wstring& name, const std::wstring& value = {});
    // The keys of the binding of controls.xml (its first binding of that
    // name) pressed in their order and released in the reverse order, a
    // frame after the presses and one after the releases. Fails the test for
    // a name controls.xml does not bind to keys alone.
    void PressBinding(const std::wstring& name);
    // A key by virtual-key code, down and up as the keyboard sends it (with
    // the control character Windows adds for Escape, Return, Tab, Backspace).
    void PressKey(uint32_t virtualKey);
    // A key held down, or let up, with no frame run: a test that holds keys
    // runs the frames it needs between.
    void KeyDown(uint32_t virtualKey);
    void KeyUp(uint32_t virtualKey);
    // Text typed: each character as the keyboard's text input, one frame after all.
    void TypeText(const std::wstring& text);

    // ---- The menu, as the player goes through it ------------------------------------------------
    // Each waits for what it opens to be ready and answers whether it got there.
    // The menu key (the binding CancelAndMenu) in the game scene, until the menu is ready.
    bool OpenGameMenu();
    // The menu's link with that id clicked, until the page of that class is open and faded in.
    template <class Page>
    Page* OpenMenuPage(const std::wstring& link) {
        return dynamic_cast<Page*>(OpenMenuPage(link, typeid(Page)));
    }
    RV3EntityGUIWindow* OpenMenuPage(const std::wstring& link, const std::type_info& pageClass);
    // Save game, New saved game, the name typed and Return: until the file is written.
    bool SaveFromMenu(const std::wstring& name);
    // Load game, the saved game clicked in the list, then Load.
    bool ChooseSavedGameToLoad(const std::wstring& name);
    // From the game scene: the in-game menu opened, the saved game chosen as above, until the
    // loaded game is the player's (it opens paused).
    bool LoadFromMenu(const std::wstring& name);
    // New campaign: the campaign box's entry of that link id (the first: "0"), Next, the
    // difficulty, Start.
    bool StartNewCampaignFromMenu(const std::wstring& difficulty = L"normal", const std::wstring& campaign = L"0");
    // Time let run as a player lets it: the pause key pressed when the HUD shows the pause icon,
    // and after it the icon gone and time running. Fails the test otherwise.
    void LetTimeRun();
    // The saved game's file of that name.
    std::string SavedGamePath(const std::wstring& name) const;
    // Before the start: the world of one of the play tests' own fixtures (fixtures/NAME.xml, a
    // scenario document in text) kept in the saves folder as a player keeps a saved game there.
    // Its name, which the command line names to start the program on it.
    std::wstring PlaceSavedGame(const std::string& fixture) const;

    // ---- What the player sees -------------------------------------------------------------------
    KVApp& App() const;
    KVGame& Game() const;
    RV3RootWindow& Root() const;
    plat::Window& Window() const;
    KVTitleSceneWindow* TitleMenu() const;
    KVEntityGameScene* GameScene() const;
    KVEntityLoadingScene* LoadingScene() const;
    // The title menu's links page.
    RV3EntityGUIPageLayout* TitleLinks() const;
    // The message boxes in the window tree, in tree order.
    std::vector<RV3EntityGUIMessageBox*> MessageBoxes() const;
    // The first window of that run-time class anywhere in the tree; null for none.
    RV3EntityGUIWindow* FindWindow(const std::type_info& windowClass) const;
    template <class T>
    T* Find() const {
        return dynamic_cast<T*>(FindWindow(typeid(T)));
    }
    // Whether the window and each of its parents are visible and not fully
    // transparent: the player can see it.
    static bool IsShown(const RV3EntityGUIWindow& window);
    // The alpha the window is drawn with: its own times its parents'.
    static float ShownAlpha(const RV3EntityGUIWindow& window);
    // A point in a window's parent's units (the units of GetPos and
    // GetSize) as a pixel of the screen.
    RV3Vector PixelOf(const RV3EntityGUIWindow& window, const RV3Vector& parentPoint) const;
    // The middle of the window as a pixel of the screen.
    RV3Vector MiddleOf(const RV3EntityGUIWindow& window) const;
    // The game's cursor in window pixels.
    RV3Vector CursorPixel() const;
    // Whether the game scene's HUD shows the pause icon, which stands while time stands still.
    bool ShowsPauseIcon() const;
    // The words the game scene's tooltip shows; empty while it shows none.
    std::wstring ShownTooltipText() const;
    // The presented frame's pixels (off-screen device only; empty otherwise).
    std::optional<gfx9::ImageBgra> Picture() const;
    // Writes the presented frame as a PNG file in the test's folder (for a
    // look when a test fails): the path written, or empty.
    std::string SavePicture(const std::string& name) const;

    // ---- The test's folders ---------------------------------------------------------------------
    // The test's own folder; the program's user, common and saved-games folders are below it.
    std::string TestFolder() const { return m_folder; }
    // Where the game writes and lists its saved games.
    std::string SavesFolder() const;
    // Where the settings and the user's files go.
    std::string UserDataFolder() const;
    // A copy of the program folder the build assembles (the program itself
    // left out) in the test's folder, for a test that changes its data.
    std::string CopyProgramFolder() const;

private:
    std::vector<RV3EntityGUIWindow*> Windows() const;
    // Where the page shows the first link whose markup element passes `which`, as a pixel.
    std::optional<RV3Vector> LinkPixelWhere(RV3EntityGUIPageLayout& page,
                                            const std::function<bool(const RV3XMLTree&)>& which);

    ScopedLanguageTables                    m_tables;
    std::string                             m_folder;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    std::string                             m_oldWorkingFolder;
    std::unique_ptr<plat::ManualClock>      m_clock;
    plat::Clock*                            m_previousClock = nullptr;
    std::unique_ptr<KVApp>                  m_app;
    std::unique_ptr<KVFrameLoop>            m_loop;
    int                                     m_frames = 0;
    bool                                    m_clicked = false;  // since the start
    uint32_t                                m_lastClickMs = 0;
    uint32_t                                m_frameWorkMs = 0;
};

}  // namespace playtest
