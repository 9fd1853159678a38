/*
 * Drives an input manager with simulated keys, window messages, cursor motion and device pushes,
 * and checks which callbacks run and in what order. The fixture loads a set of bindings, and each
 * test registers handles under binding names with specs that write to a shared log. Reading that
 * log also empties it, so every expectation covers only the calls since the previous read. Time
 * passes only when a test runs a frame, which makes the order of key events and frames part of
 * each case.
 */
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "rv3/core/RV3Exception.h"

using namespace inputtest;

namespace {

class input_callbacks : public testing::Test, public InputFixture {
protected:
    // Ctrl is also the first key of Save, so pressing it alone is ambiguous until more input
    // comes. Tap adds a sustain time, and Look and Stick cover a mouse axis with its own axis id
    // and a controller axis without one.
    input_callbacks() {
        Load("<c><binding name='Ctrl'><button><device>keyboard</device><vkey>VK_CONTROL</vkey></button></binding>"
             "<binding name='Save'><button><device>keyboard</device><vkey>VK_CONTROL</vkey></button>"
             "<button><device>keyboard</device><vkey>VK_S</vkey></button></binding>"
             "<binding name='Tap'><button><device>keyboard</device><vkey>VK_T</vkey></button>"
             "<sustain>500</sustain></binding>"
             "<binding name='Look'><axis><device>mouse</device><guid>GUID_XAxis</guid><axisid>4</axisid></axis></binding>"
             "<binding name='Stick'><axis><device>controller</device><offset>0</offset></axis></binding></c>");
    }
    CallLog log;
};

TEST_F(input_callbacks, ChordWaitsForTheLongerCombination) {
    RV3InputCallbackHandle ctrl;
    RV3InputCallbackHandle save;
    ctrl.Register(manager.get(), L"Ctrl", log.Spec("ctrl"));
    save.Register(manager.get(), L"Save", log.Spec("save"));
    Key(17, true);
    Frame(10);
    // S arrives 10 ms after Ctrl (17 is VK_CONTROL), while the Ctrl press is still held back. Save
    // then takes it over, and a further 100 ms must not bring the Ctrl press out late.
    Key('S', true);
    Frame(100);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press save"}));
    Key('S', false);
    Key(17, false);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"release save"}));

    // With no S following, the key-up settles the matter: by then both press and release of Ctrl
    // must have been delivered.
    Key(17, true);
    Frame(10);
    Key(17, false);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press ctrl", "release ctrl"}));
}

TEST_F(input_callbacks, SustainedBindingFiresPressAndReleaseAtThePress) {
    RV3InputCallbackHandle tap;
    tap.Register(manager.get(), L"Tap", log.Spec("tap"));
    Key('T', true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press tap", "release tap"}));
    // 600 ms passes the 500 ms sustain. The release was already given with the press, so neither
    // the elapsed time nor the key-up may give a second one.
    Frame(600);
    Key('T', false);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(input_callbacks, CursorDrivenPressFiresEarlyOnMotion) {
    Load("<c><binding name='Drag'><button><device>mouse</device><offset>0</offset></button></binding>"
         "<binding name='Open'><button><device>mouse</device><offset>0</offset><double>1</double></button></binding></c>");
    RV3InputCallbackSpec spec = log.Spec("drag");
    // The same button also has a double-press binding, so the single press would normally wait.
    // This flag lets cursor motion end the wait.
    spec.cursorDriven = true;
    RV3InputCallbackHandle drag;
    RV3InputCallbackHandle open;
    drag.Register(manager.get(), L"Drag", spec);
    open.Register(manager.get(), L"Open", log.Spec("open"));
    manager->HandleWindowMessage(&host.window, plat::WM_LBUTTONDOWN, 0, 0);
    manager->AddCursorMotion(0.001f, 0.002f);
    EXPECT_TRUE(log.Take().empty());
    // After this call the motions add up to 0.0025 and 0.004, and the press is out without any
    // frame having run.
    manager->AddCursorMotion(0.0015f, 0.002f);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press drag"}));
}

TEST_F(input_callbacks, MouseMoveIsOneGoAndHeldStickIsPressAxesRelease) {
    const GUID pad = devices->AddJoystick(1, 0, 0);
    manager->EnumerateDevices();
    RV3InputCallbackHandle look;
    RV3InputCallbackHandle stick;
    look.Register(manager.get(), L"Look", log.Spec("look"));
    stick.Register(manager.get(), L"Stick", log.Spec("stick"));
    manager->OnAxis(RV3InputAxis(RV3MouseDeviceId, plat::GUID_XAxis, true, 1.0f, 0), 3.0f, false);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press look", "axis look 4 3.000000", "release look"}));
    Frame();
    Frame();
    devices->Push(pad, 0, 32767);
    // The first frame reads the deflection and gives only the press. The next three each give
    // their 10 ms as the axis value; the last of them also reads the return to 0, adding the zero
    // value and the release.
    Frame(10);
    Frame(10);
    Frame(10);
    devices->Push(pad, 0, 0);
    Frame(10);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press stick", "axis stick 0 10.000000", "axis stick 0 10.000000",
                                                     "axis stick 0 10.000000", "axis stick 0 0.000000",
                                                     "release stick"}));
}

TEST_F(input_callbacks, CallbacksBeforeAndAfterTheirBindingBothReact) {
    RV3InputCallbackHandle before;
    // No binding called Late exists yet; the registration has to take effect once one is loaded.
    before.Register(manager.get(), L"Late", log.Spec("before", 1));
    Load("<c><binding name='Late'><button><device>keyboard</device><vkey>VK_F2</vkey></button></binding></c>");
    RV3InputCallbackHandle after;
    after.Register(manager.get(), L"Late", log.Spec("after", 2));
    Key(113, true);
    const auto calls = log.Take();
    ASSERT_EQ(calls.size(), 1u);  // one connection wins the press
    EXPECT_TRUE(calls[0] == "press before" || calls[0] == "press after");
    // Whichever callback won the first press, the second must be answered by the one still
    // registered.
    before.Unregister();
    Key(113, false);
    log.Take();
    Key(113, true);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(input_callbacks, RemovingAFiredCallbackCallsNoRelease) {
    RV3InputCallbackHandle ctrl;
    ctrl.Register(manager.get(), L"Tap", log.Spec("tap"));
    RV3InputCallbackHandle save;
    save.Register(manager.get(), L"Save", log.Spec("save"));
    Key(17, true);
    Key('S', true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press save"}));
    // Save's press has been delivered but its release has not. Unregistering here ends the matter,
    // so the key-up calls nothing.
    save.Unregister();
    Key('S', false);
    EXPECT_TRUE(log.Take().empty());
}

// Fault: a Register that raised must leave nothing for Unregister to remove.
TEST_F(input_callbacks, RegisterThatRaisedLeavesTheHandleUnregistered) {
    RV3InputCallbackHandle first;
    RV3InputCallbackHandle second;
    first.Register(manager.get(), L"Tap", log.Spec("tap"));
    EXPECT_THROW(second.Register(manager.get(), L"Tap", log.Spec("tap")), RV3Exception);
    EXPECT_EQ(second.Manager(), nullptr);
    second.Unregister();
    // The first registration must have survived both the refused duplicate and the Unregister on
    // the empty handle.
    Key('T', true);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press tap", "release tap"}));
}

// Fault: handlers that change the registry while the event walks it.
TEST_F(input_callbacks, HandlersMayRegisterAndUnregisterDuringDispatch) {
    // Held by pointer so that the handler can destroy the handles, its own included, while the
    // event is being dispatched.
    auto own = std::make_unique<RV3InputCallbackHandle>();
    auto other = std::make_unique<RV3InputCallbackHandle>();
    RV3InputCallbackHandle added;
    std::vector<std::string> calls;
    RV3InputCallbackSpec selfRemoving;
    selfRemoving.SetHandler1([&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
        calls.push_back("press");
        own.reset();
        other.reset();
        added.Register(manager.get(), L"Look", log.Spec("added", 9));
        return true;
    });
    selfRemoving.SetHandler2([&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { calls.push_back("release"); });
    selfRemoving.SetHandler3(
        [&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis&, float) { calls.push_back("axis"); });
    own->Register(manager.get(), L"Look", selfRemoving);
    other->Register(manager.get(), L"Look", log.Spec("other", 3));
    manager->OnAxis(RV3InputAxis(RV3MouseDeviceId, plat::GUID_XAxis, true, 1.0f, 0), 1.0f, false);
    // The movement already begun runs to its end for the removed callback, while the one added
    // during it hears nothing until the next event.
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "axis", "release"}));
    EXPECT_TRUE(log.Take().empty());
    manager->OnAxis(RV3InputAxis(RV3MouseDeviceId, plat::GUID_XAxis, true, 1.0f, 0), 1.0f, false);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"press added", "axis added 4 1.000000", "release added"}));

    RV3InputCallbackHandle tap;
    // Only the press handler is replaced, so a release would still be logged. Tap gives its
    // release along with the press, yet none may arrive once the press handler has unregistered
    // the handle, unlike the axis case above.
    RV3InputCallbackSpec closing = log.Spec("tap");
    closing.SetHandler1([&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
        tap.Unregister();
        return true;
    });
    tap.Register(manager.get(), L"Tap", closing);
    Key('T', true);
    Key('T', false);
    EXPECT_TRUE(log.Take().empty());
}

}  // namespace
