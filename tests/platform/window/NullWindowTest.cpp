/*
 * Exercises the window that has no display: tests change its state by direct calls and then read
 * back both that state and the messages the calls queued. Most tests empty the queue through one
 * helper and compare the whole list, so an extra message fails as surely as a missing one. Windows
 * are built directly or through the factory, which also covers the frame limit taken from the
 * environment. The last tests check how message parameters are packed and how presented pixels are
 * kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Window.h"
#include "platform/null/NullWindow.h"

namespace {

using namespace plat;

// Only the title and size are set; the other fields keep the defaults of the description.
WindowDesc Desc(uint32_t width, uint32_t height) {
    WindowDesc desc;
    desc.title = L"test";
    desc.width = width;
    desc.height = height;
    return desc;
}

// Takes messages until none is left, so a later call returns only what was queued in between.
std::vector<Msg> Drain(Window& window) {
    std::vector<Msg> out;
    Msg msg;
    while (window.PeekMessage(msg)) out.push_back(msg);
    return out;
}

TEST(NullWindowTest, QueueGivesMessagesInOrderAndQuitCarriesExitCode) {
    NullWindow window(Desc(320, 200));
    Msg msg;
    EXPECT_FALSE(window.PeekMessage(msg));
    // The last member is the message time, which has to come through the queue unchanged.
    window.PostMessage({WM_KEYDOWN, 0x41, KeyLParam(1, 0x1E, false, false, false), 5});
    window.PostQuitMessage(-3);
    const std::vector<Msg> got = Drain(window);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[0].wParam, 0x41u);
    EXPECT_EQ(got[0].time, 5u);
    EXPECT_EQ(got[1].message, WM_QUIT);
    // The exit code travels in an unsigned wParam. Going back through the signed type of the same
    // width restores -3 instead of a huge positive number.
    EXPECT_EQ(static_cast<int>(static_cast<intptr_t>(got[1].wParam)), -3);
    EXPECT_FALSE(window.PeekMessage(msg));
}

TEST(NullWindowTest, ScriptedResizeAndFocusChangeStateAndQueueTheirMessages) {
    NullWindow window(Desc(320, 200));
    // Both changes are made before the queue is read, so the messages must also arrive in the
    // order of the calls.
    window.SetClientSize(1024, 768);
    window.SetActive(false);
    uint32_t w = 0, h = 0;
    window.ClientSize(w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    EXPECT_FALSE(window.IsActive());
    const std::vector<Msg> got = Drain(window);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_SIZE);
    EXPECT_EQ(got[0].wParam, SIZE_RESTORED);
    // The width is in the low word and the height in the high word.
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(got[0].lParam)), 1024);
    EXPECT_EQ(HiWord(static_cast<uintptr_t>(got[0].lParam)), 768);
    EXPECT_EQ(got[1].message, WM_ACTIVATE);
    EXPECT_EQ(LoWord(got[1].wParam), WA_INACTIVE);
}

// A change of display mode: what changed is recorded and reported as a real
// window reports it; full screen sits at the corner of the screen.
TEST(NullWindowTest, RestyleMovesResizesAndSwitchesFullScreen) {
    NullWindow window(Desc(320, 200));
    window.Restyle(15, 25, 640, 480, false);
    window.Restyle(15, 25, 640, 480, false);
    uint32_t w = 0, h = 0;
    window.ClientSize(w, h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(window.X(), 15);
    EXPECT_EQ(window.Y(), 25);
    EXPECT_FALSE(window.IsFullscreen());
    std::vector<Msg> got = Drain(window);
    ASSERT_EQ(got.size(), 2u) << "the second restyle changed nothing";
    EXPECT_EQ(got[0].message, WM_SIZE);
    // The size message carries width and height, while the position message carries left and top,
    // packed the same way.
    EXPECT_EQ(got[0].lParam, MakeLParam(640, 480));
    EXPECT_EQ(got[1].message, WM_WINDOWPOSCHANGED);
    EXPECT_EQ(got[1].lParam, MakeLParam(15, 25));

    // The position 300, 200 is passed on purpose: full screen has to ignore it and report 0, 0.
    window.Restyle(300, 200, 1024, 768, true);
    window.ClientSize(w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(window.X(), 0);
    EXPECT_EQ(window.Y(), 0);
    got = Drain(window);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].lParam, MakeLParam(0, 0));
}

// KESTRION_FRAMES ends a headless run: the quit message comes once, after
// exactly that many presented frames; text that is not a whole positive
// number means no limit.
TEST(NullWindowTest, QuitsAfterTheFramesTheEnvironmentGives) {
    // For "3", frames 1 and 2 queue nothing, frame 3 queues the quit, and frames 4 to 6 must not
    // queue another.
    const struct {
        const char* frames;
        int         quitAfter;  // 0: never within the frames tried
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 0}, {"", 0}, {"abc", 0}, {"3x", 0}, {"-2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        // The variable is set before the window is created, and each case gets a new window, so
        // the frame count starts afresh.
        setenv("KESTRION_FRAMES", c.frames, 1);
        std::string why;
        std::unique_ptr<Window> window = Window::Create(Desc(64, 64), why);
        ASSERT_TRUE(window);
        int quitAt = 0, quits = 0;
        for (int frame = 1; frame <= 6; ++frame) {
            window->FramePresented();
            for (const Msg& m : Drain(*window))
                if (m.message == WM_QUIT) {
                    ++quits;
                    // Only the first quit sets the frame number, while every quit is counted, so a
                    // repeated one is caught separately.
                    if (!quitAt) quitAt = frame;
                }
        }
        EXPECT_EQ(quitAt, c.quitAfter);
        EXPECT_EQ(quits, c.quitAfter ? 1 : 0);
    }
    // The environment belongs to the whole process; left set, the limit could reach windows
    // created by later tests.
    unsetenv("KESTRION_FRAMES");
}

TEST(NullWindowTest, MessageBoxesAreLoggedAndAnswerTheirFirstButtonUnlessScripted) {
    NullWindow window(Desc(64, 64));
    // Capturing starts before the first box and lasts until the text is collected below, so the
    // log of all six boxes is in one string.
    testing::internal::CaptureStderr();
    EXPECT_EQ(window.MessageBox(L"Disk full", L"Kestrion", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(window.MessageBox(L"Quit?", L"Kestrion", MB_YESNO), IDYES);
    EXPECT_EQ(window.MessageBox(L"Go on?", L"Kestrion", MB_OKCANCEL), IDOK);
    // Nobody there takes the default button, and never retries.
    EXPECT_EQ(window.MessageBox(L"Full image?", L"Kestrion", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(window.MessageBox(L"Retry?", L"Kestrion", MB_RETRYCANCEL), IDCANCEL);
    // The scripted answer wins over the first button: the same kind of box gave IDYES above.
    window.QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(window.MessageBox(L"Save\u00e9?", L"Kestrion", MB_YESNO), IDNO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Kestrion] Disk full"), std::string::npos);
    // The log is UTF-8, so é is the two bytes C3 A9 there, while the recorded text below stays
    // wide.
    EXPECT_NE(err.find("Save\xC3\xA9?"), std::string::npos);
    // Scripted and unscripted boxes are both recorded, in call order, so the scripted one is last
    // at index 5.
    ASSERT_EQ(window.MessageBoxes().size(), 6u);
    EXPECT_EQ(window.MessageBoxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(window.MessageBoxes()[5].text, L"Save\u00e9?");
}

TEST(NullWindowTest, UnderTheNullBackendCreateGivesTheNullWindow) {
    std::string why;
    std::unique_ptr<Window> window = Window::Create(Desc(320, 240), why);
    // The cast gives null both when creation failed and when another kind of window came back, so
    // one check covers both.
    ASSERT_NE(dynamic_cast<NullWindow*>(window.get()), nullptr);
    uint32_t w = 0, h = 0;
    window->ClientSize(w, h);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
}

// Mouse co-ordinates are signed 16-bit values in lParam; key lParams pack
// repeat, scan code, extended, previous-state and transition bits.
TEST(MessagePackingTest, PacksAsTheDocumentedLayouts) {
    // Each value is cut to 16 bits: -5 becomes 0xFFFB in the low word and -70 becomes 0xFFBA in
    // the high word. The readers must extend the sign, or -5 would come back as 65531.
    const intptr_t negative = MakeLParam(-5, -70);
    EXPECT_EQ(XFromLParam(negative), -5);
    EXPECT_EQ(YFromLParam(negative), -70);
    EXPECT_EQ(XFromLParam(MakeLParam(1919, 1079)), 1919);
    const struct {
        intptr_t packed;
        uint32_t expected;
    } keys[] = {
        {KeyLParam(1, 0x01, false, false, false), 0x00010001u},  // Escape pressed
        {KeyLParam(1, 0x01, false, true, true), 0xC0010001u},    // Escape released
        {KeyLParam(1, 0x4B, true, true, false), 0x414B0001u},    // left arrow held (repeat)
    };
    // Only the low 32 bits are compared, since intptr_t may be wider. The held arrow is repeat
    // count 1, scan code 0x4B from bit 16, the extended flag at bit 24 and the previous state at
    // bit 30, giving 0x414B0001.
    for (const auto& k : keys) EXPECT_EQ(static_cast<uint32_t>(k.packed), k.expected);
}

}  // namespace

namespace {

using namespace plat;

// What a window the program draws itself asks of the null window: its face
// kept and counted as a frame, its place, minimising and restoring.
TEST(NullWindowTest, KeepsThePresentedFaceAndReportsMovesAndMinimising) {
    WindowDesc desc;
    desc.width = 3;
    desc.height = 2;
    desc.openGL = false;
    desc.borderless = true;
    NullWindow window(desc);
    EXPECT_TRUE(window.Borderless());
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // Before the first face is presented there is nothing to read, and the call says so by
    // returning false.
    EXPECT_FALSE(window.ReadPresentedPixels(pixels, width, height));
    window.SetQuitAfterFrames(2);
    const std::vector<uint32_t> face = {1, 2, 3, 4, 5, 6};
    window.PresentPixels(face.data(), 3, 2);
    ASSERT_TRUE(window.ReadPresentedPixels(pixels, width, height));
    EXPECT_EQ(pixels, face);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(window.FramesPresented(), 1u);
    window.PresentPixels(face.data(), 3, 2);
    // The second face reaches the limit of two. The quit is taken out here so that it does not
    // appear in the message list checked below.
    Msg msg;
    ASSERT_TRUE(window.PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT) << "the frame limit counts presented faces";

    window.Move(40, -5);
    // Repeating a move to the same place must queue nothing; the list below has only one position
    // message.
    window.Move(40, -5);
    int32_t x = 0, y = 0;
    window.Position(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, -5);
    window.Minimise();
    EXPECT_TRUE(window.IsMinimised());
    window.Restore();
    EXPECT_FALSE(window.IsMinimised());
    std::vector<uint32_t> messages;
    while (window.PeekMessage(msg)) messages.push_back(msg.message);
    // One message for the two moves, then one size message for minimising and one for restoring.
    EXPECT_EQ(messages, (std::vector<uint32_t>{WM_WINDOWPOSCHANGED, WM_SIZE, WM_SIZE}));
    window.CaptureMouse(true);
    EXPECT_TRUE(window.MouseHeld());
}

}  // namespace
