#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "platform/Keyboard.h"
#include "platform/input/DirectInput.h"
#include "rv3/core/RV3Language.h"

using namespace inputtest;
using plat::GUID_XAxis;
using plat::GUID_YAxis;

namespace {

class input_manager : public testing::Test, public InputFixture {
protected:
    void Activate() {
        manager->UpdateActiveState();
        Frame();  // the first sample after activation only re-centres
    }
    // A frame in which every device is read (devices are made, then acquired, then read).
    void Settle() {
        Frame();
        Frame();
    }
    // Single and double clicks of the left button bound, singles held back.
    void WaitForDoubleClicks() {
        Load("<c><waitForDoubleClick>true</waitForDoubleClick>"
             "<binding name='Click'><button><device>mouse</device><offset>0</offset></button></binding>"
             "<binding name='Double'><button><device>mouse</device><offset>0</offset><double>1</double></button>"
             "</binding></c>");
        click.Register(manager.get(), L"Click", log.Spec("click"));
        twice.Register(manager.get(), L"Double", log.Spec("double"));
    }
    CallLog                log;
    RV3InputCallbackHandle click;
    RV3InputCallbackHandle twice;
};

TEST_F(input_manager, WindowMouseGivesDeltasFromTheCentreAndRecentres) {
    Load("<c><binding name='Cursor'><axis><device>mouse</device><guid>GUID_XAxis</guid><axisid>4</axisid></axis>"
         "<axis><device>mouse</device><guid>GUID_YAxis</guid><positive>false</positive><axisid>2</axisid></axis>"
         "</binding></c>");
    RV3InputCallbackHandle handle;
    handle.Register(manager.get(), L"Cursor", log.Spec("c"));
    Activate();
    EXPECT_FALSE(host.window.CursorShown());
    host.window.SetCursorPosition(405, 297);
    Frame();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press c", "axis c 4 5.000000", "release c", "press c",
                                                     "axis c 2 3.000000", "release c"}));
    int x = 0;
    int y = 0;
    host.window.CursorPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(400, 300));

    host.window.SetActive(false);
    manager->UpdateActiveState();
    EXPECT_TRUE(host.window.CursorShown());
    host.window.SetActive(true);
    manager->UpdateActiveState();
    host.window.SetCursorPosition(450, 300);
    Frame();
    EXPECT_TRUE(log.Take().empty());
}

// The drawn cursor starts where the system pointer stands when the window becomes active, and
// again after the window was left; a pointer outside the client area puts it in the middle. A
// pointer held still afterwards moves it no more.
TEST_F(input_manager, TheCursorTakesThePointersPlaceWhenTheWindowBecomesActive) {
    Load("<c><binding name='Cursor'><axis><device>mouse</device><guid>GUID_XAxis</guid><axisid>4</axisid></axis>"
         "<axis><device>mouse</device><guid>GUID_XAxis</guid><positive>false</positive><axisid>3</axisid></axis>"
         "<axis><device>mouse</device><guid>GUID_YAxis</guid><axisid>1</axisid></axis>"
         "<axis><device>mouse</device><guid>GUID_YAxis</guid><positive>false</positive><axisid>2</axisid></axis>"
         "</binding></c>");
    RV3InputCallbackHandle handle;
    RV3InputCallbackSpec moves;
    moves.SetHandler3([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                             float value) { host.cursor.OnCursorAxis(axis, value); });
    handle.Register(manager.get(), L"Cursor", moves);
    const auto at = [this] { return std::make_pair(host.cursor.GetX(), host.cursor.GetY()); };
    host.window.SetCursorPosition(120, 80);
    manager->UpdateActiveState();
    EXPECT_EQ(at(), std::make_pair(120.0f, 80.0f));
    for (int frame = 0; frame < 600; ++frame) Frame();
    EXPECT_EQ(at(), std::make_pair(120.0f, 80.0f)) << "the pointer was held still";
    host.window.SetCursorPosition(410, 295);
    Frame();
    EXPECT_EQ(at(), std::make_pair(130.0f, 75.0f));

    host.window.SetActive(false);
    manager->UpdateActiveState();
    host.window.SetCursorPosition(640, 20);
    host.window.SetActive(true);
    manager->UpdateActiveState();
    EXPECT_EQ(at(), std::make_pair(640.0f, 20.0f));
    Frame();
    EXPECT_EQ(at(), std::make_pair(640.0f, 20.0f)) << "the first sample only re-centres";

    for (const auto& [x, y] : {std::pair{-3, 100}, std::pair{100, 600}, std::pair{800, 5}}) {
        host.window.SetActive(false);
        manager->UpdateActiveState();
        host.window.SetCursorPosition(x, y);
        host.window.SetActive(true);
        manager->UpdateActiveState();
        EXPECT_EQ(at(), std::make_pair(400.0f, 300.0f)) << x << ", " << y;
    }
}

TEST_F(input_manager, HeldStickGivesFrameTimeUntilItReturnsToRest) {
    const GUID pad = devices->AddJoystick(2, 0, 0, 0, 65535);
    manager->EnumerateDevices();
    Load("<c><binding name='Stick'><axis><device>controller</device><guid>GUID_XAxis</guid></axis></binding></c>");
    RV3InputCallbackHandle handle;
    handle.Register(manager.get(), L"Stick", log.Spec("s"));
    Settle();
    devices->Push(pad, 0, 65535);
    Frame(10);  // the deflection is read: held from now on
    Frame(16);
    Frame(20);
    devices->Push(pad, 0, 32767);
    Frame(10);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press s", "axis s 0 16.000000", "axis s 0 20.000000",
                                                     "axis s 0 10.000000", "axis s 0 0.000000", "release s"}));
    EXPECT_TRUE(manager->GetHeldAxes().empty());
}

TEST_F(input_manager, HatDirectionsAreButtonsAfterTheRoundedButtonCount) {
    const GUID pad = devices->AddJoystick(0, 1, 13);
    manager->EnumerateDevices();
    Settle();
    devices->Push(pad, 0, 4500);
    Frame();
    const RV3InputButton up{RV3ControllerDeviceId, 16, 0, false};
    const RV3InputButton right{RV3ControllerDeviceId, 17, 0, false};
    EXPECT_EQ(manager->GetPressedButtons(), (std::set<RV3InputButton>{up, right}));
    devices->Push(pad, 0, 9000);
    Frame();
    EXPECT_EQ(manager->GetPressedButtons(), (std::set<RV3InputButton>{right}));
}

TEST_F(input_manager, DirectInputMouseAndKeyboardReportEachEventBothWays) {
    Load("<c><useDirectInputMouse>1</useDirectInputMouse><useDirectInputKeyboard>1</useDirectInputKeyboard>"
         "<binding name='ByOffset'><axis><device>mouse</device><offset>0</offset></axis></binding>"
         "<binding name='ByGuid'><axis><device>mouse</device><guid>GUID_XAxis</guid></axis></binding></c>");
    RV3InputCallbackHandle byOffset;
    RV3InputCallbackHandle byGuid;
    byOffset.Register(manager.get(), L"ByOffset", log.Spec("offset"));
    byGuid.Register(manager.get(), L"ByGuid", log.Spec("guid"));
    Settle();
    devices->Push(mouse, 0, 7);
    devices->PushKey(keyboard, 0x1E, true);  // A
    Frame();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press offset", "axis offset 0 7.000000", "release offset",
                                                     "press guid", "axis guid 0 7.000000", "release guid"}));
    const auto& pressed = manager->GetPressedButtons();
    EXPECT_EQ(pressed.count({RV3KeyboardDeviceId, 65, 1, false}), 1u);
    EXPECT_EQ(pressed.size(), 2u);  // and the key's button number
}

TEST_F(input_manager, ShiftIsDownWhileEitherShiftIsHeldOnBothPaths) {
    for (const uint32_t scan : {0x2Au, 0x36u}) {
        uint32_t vkey = 0;
        for (const plat::KeyRow& row : plat::KeyboardTable())
            if (row.dik == scan) vkey = row.codes.virtualKey;
        Key(vkey, true);
        EXPECT_TRUE(manager->IsKeyDown(16));
        Key(vkey, false);
        EXPECT_FALSE(manager->IsKeyDown(16));
    }
    manager->SetUseDirectInputKeyboard(true);
    Settle();
    for (const uint32_t scan : {0x2Au, 0x36u}) {
        devices->PushKey(keyboard, scan, true);
        Frame();
        EXPECT_TRUE(manager->IsKeyDown(16)) << scan;
        devices->PushKey(keyboard, scan, false);
        Frame();
        EXPECT_FALSE(manager->IsKeyDown(16)) << scan;
    }
}

TEST_F(input_manager, WaitForDoubleClickDelaysASingleClickAndSwallowsItInADouble) {
    WaitForDoubleClicks();
    auto mouseButton = [&](bool down) {
        manager->HandleWindowMessage(&host.window, down ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP, 0, 0);
    };
    mouseButton(true);
    mouseButton(false);
    Frame(100);
    EXPECT_TRUE(log.Take().empty());
    Frame(100);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press click", "release click"}));

    mouseButton(true);
    mouseButton(false);
    Frame(50);
    mouseButton(true);
    mouseButton(false);
    Frame(300);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press double", "release double"}));
}

// A pointer button bound alone and as a double press, with double presses not waited for (as the
// game binds its left button), read from window messages at eight frames a second. A player's
// click is a press and a release between two frames, handled when it comes, most of a frame
// after the last one at worst.
class slow_clicks : public testing::Test, public InputFixture {
protected:
    static constexpr uint32_t kFrameMs = 125;
    slow_clicks() {
        Load("<c><binding name='GUI'><button><device>mouse</device><offset>0</offset></button></binding>"
             "<binding name='Double'><button><device>mouse</device><offset>0</offset><double>1</double></button>"
             "</binding></c>");
        twice.Register(manager.get(), L"Double", log.Spec("double"));
        Frame(kFrameMs);
    }
    // Time passes; a frame runs at every frame's end.
    void Pass(uint32_t ms) {
        while (sinceFrame + ms >= kFrameMs) {
            ms -= kFrameMs - sinceFrame;
            Frame(kFrameMs - sinceFrame);
            sinceFrame = 0;
        }
        clock.Advance(ms);
        sinceFrame += ms;
    }
    void Click() {
        manager->HandleWindowMessage(&host.window, plat::WM_LBUTTONDOWN, 0, 0);
        manager->HandleWindowMessage(&host.window, plat::WM_LBUTTONUP, 0, 0);
    }
    CallLog                log;
    RV3InputCallbackHandle gui;
    RV3InputCallbackHandle gui2;
    RV3InputCallbackHandle twice;
    uint32_t               sinceFrame = 0;
};

// Fault: the press waiting to see whether a double press follows was pressed again once the
// double-click time had passed, routed anew: to what the pointer was over by then, not to what
// it was over at the click.
TEST_F(slow_clicks, AClickGoesToWhatThePointerWasOverWhenItWasMade) {
    std::string under = "link";
    for (const std::string name : {"link", "other"}) {
        RV3InputCallbackSpec spec = log.Spec(name, name == "link" ? 1 : 2);
        spec.SetHandler4([&under, name](const RV3InputCallbackBinding&, const RV3InputCallbackSpec&, int32_t) {
            return under == name;
        });
        (name == "link" ? gui : gui2).Register(manager.get(), L"GUI", spec);
    }
    Pass(100);
    Click();
    under = "other";  // the pointer moves on at once
    Pass(4 * kFrameMs);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press link", "release link"}));
}

// Fault: a message was timed by the last frame, up to a frame before it came, so the double-click
// time ran short and a second click within it counted as a click of its own. Whichever part of a
// frame a click comes in, it counts once, within the double-click time and two frames; a second
// click within the double-click time of the first makes a double click, one later a second click.
TEST_F(slow_clicks, EveryClickCountsOnceAndTwoMakeADoubleClickOnlyWithinItsTime) {
    gui.Register(manager.get(), L"GUI", log.Spec("gui"));
    const std::vector<std::string> one{"press gui", "release gui"};
    for (const uint32_t at : {5u, 60u, 120u}) {
        SCOPED_TRACE(at);
        Pass(at);
        Click();
        Pass(kFrameMs - at + 2 * kFrameMs);
        EXPECT_EQ(log.Take(), one) << "in the frames after the click";
        Pass(4 * kFrameMs);
        EXPECT_TRUE(log.Take().empty()) << "again later";
    }
    struct Case {
        uint32_t                 apartMs;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {150, {"press double", "release double"}},
        {190, {"press double", "release double"}},
        {300, {"press gui", "release gui", "press gui", "release gui"}},
        {600, {"press gui", "release gui", "press gui", "release gui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apartMs);
        Pass(100);
        Click();
        Pass(c.apartMs);
        Click();
        Pass(4 * kFrameMs);
        EXPECT_EQ(log.Take(), c.calls);
    }
}

// Fault: a release inside an overflowing read must still end its press.
TEST_F(input_manager, EventsOfAnOverflowingReadAreHandled) {
    manager->SetUseDirectInputKeyboard(true);
    Settle();
    devices->PushKey(keyboard, 0x1E, true);
    Frame();
    EXPECT_TRUE(manager->IsKeyDown(65));
    for (int i = 0; i < 600; ++i) devices->PushKey(keyboard, 0x1E, i % 2 == 0);  // 512 fit, the last a release
    Frame();
    EXPECT_FALSE(manager->IsKeyDown(65));
}

// Fault: a click pending when the window goes inactive would come back as a press without release.
TEST_F(input_manager, ResetInputDropsPendingClicks) {
    WaitForDoubleClicks();
    manager->UpdateActiveState();
    manager->HandleWindowMessage(&host.window, plat::WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(manager->PendingClickCount(), 1u);
    host.window.SetActive(false);
    manager->UpdateActiveState();
    Frame(500);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(manager->GetPressedButtons().empty());
}

TEST_F(input_manager, RemovedDeviceIsDroppedAndLostDevicesAreReacquired) {
    const GUID pad = devices->AddJoystick(1, 0, 2);
    manager->EnumerateDevices();
    EXPECT_TRUE(manager->ControllerInstance() == pad);
    Settle();
    devices->ForceNextRead(pad, plat::DIERR_INPUTLOST);
    Frame();
    devices->Push(pad, 1, 0x80);
    Frame();
    EXPECT_EQ(manager->GetPressedButtons().count({RV3ControllerDeviceId, 0, 0, false}), 1u);
    devices->Remove(pad);
    manager->HandleWindowMessage(&host.window, plat::WM_DEVICECHANGE, plat::DBT_DEVICEREMOVECOMPLETE, 0);
    EXPECT_TRUE(manager->ControllerInstance() == GUID{});
    manager->SetUseDirectInputKeyboard(true);
    Frame();
    devices->ForceNextRead(keyboard, static_cast<plat::HRESULT>(0x80004005u));
    try {
        Frame();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error while parsing input.");
    }
}

// An options screen may change the input settings from a key handler, which
// enumerates the devices again in the middle of reading them.
TEST_F(input_manager, HandlerThatChangesTheSettingsMidReadIsSafe) {
    const GUID pad = devices->AddJoystick(1, 0, 2);
    manager->EnumerateDevices();
    Load("<c><useDirectInputKeyboard>1</useDirectInputKeyboard>"
         "<binding name='Options'><button><device>keyboard</device><vkey>VK_A</vkey></button></binding></c>");
    RV3InputCallbackSpec spec;
    spec.SetHandler1([&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
        devices->Remove(pad);
        manager->SetUseDirectInputMouse(true);
        return true;
    });
    RV3InputCallbackHandle options;
    options.Register(manager.get(), L"Options", spec);
    Settle();
    devices->PushKey(keyboard, 0x1E, true);
    devices->PushKey(keyboard, 0x1E, false);
    Frame();
    EXPECT_TRUE(manager->ControllerInstance() == GUID{});
    EXPECT_FALSE(manager->IsKeyDown(65));
}

std::wstring typedText;
bool TypeInto(wchar_t c, void*) {
    typedText += c;
    return true;
}

TEST_F(input_manager, CharactersReachEveryListenerAndNoCharProbeIsAnswered) {
    RV3TextListenerHandle handle;
    manager->AddTextListener(&TypeInto, nullptr, handle);
    EXPECT_EQ(manager->HandleWindowMessage(&host.window, plat::WM_CHAR, L'x', 0), 1);
    EXPECT_EQ(manager->HandleWindowMessage(&host.window, plat::WM_UNICHAR, plat::UNICODE_NOCHAR, 0), 0);
    EXPECT_EQ(typedText, L"x");
    GetLanguage(kLanguageRV3).LoadFile(KESTRION_TOOLS_DIR "/../data/Resources/Entities/rv3strings.str", "English");
    RV3TextListenerHandle again;
    EXPECT_THROW(manager->AddTextListener(&TypeInto, nullptr, again), RV3Exception);
    EXPECT_FALSE(again.IsSet());
    handle.Remove();
    EXPECT_EQ(manager->HandleWindowMessage(&host.window, plat::WM_CHAR, L'y', 0), -1);
}

}  // namespace
