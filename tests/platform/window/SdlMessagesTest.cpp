/*
 * Feeds hand-made SDL events to the translator and compares the resulting window messages with
 * literal values. Small builders fill in only the event fields that matter, and a helper runs a
 * list of events through one translator and reduces the output to message, wParam and lParam. Most
 * cases sit in one table of event lists and expected lists; the wheel is tested apart because its
 * value is signed. The last test checks the key table itself for collisions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlMessages.h"

namespace {

using namespace plat;

// The window the translator is created for. Events carrying another number must be ignored.
constexpr uint32_t kWindow = 7;

// The window can be overridden to build an event that belongs to a different window.
SDL_Event Key(uint32_t type, SDL_Scancode code, uint8_t repeat = 0, uint32_t window = kWindow) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.timestamp = 42;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event WindowEvent(uint8_t event, int32_t a = 0, int32_t b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = kWindow;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    // The structure is zeroed and the copy stops one byte short of the array, so the text always
    // ends in a zero; longer text is cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event Button(uint32_t type, uint8_t button, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The lParam is kept in 32 bits so that it compares with plain hexadecimal literals. The message
// time is left out and so is not checked.
struct Expected {
    uint32_t  message;
    uintptr_t wParam;
    uint32_t  lParam;
};

std::vector<Expected> Translate(const std::vector<SDL_Event>& events) {
    // One translator handles the whole list, because some results depend on earlier events, such
    // as a quit that follows a close. Each call starts with a fresh one.
    SdlMessages messages(kWindow);
    std::deque<Msg> out;
    for (const SDL_Event& e : events) messages.Translate(e, out);
    std::vector<Expected> got;
    for (const Msg& m : out) got.push_back({m.message, m.wParam, static_cast<uint32_t>(m.lParam)});
    return got;
}

// Lets the test framework compare whole vectors of expected messages; the printer below makes a
// mismatch readable in hexadecimal.
bool operator==(const Expected& a, const Expected& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << std::hex << "{0x" << e.message << ", 0x" << e.wParam << ", 0x" << e.lParam << "}";
}

TEST(SdlMessagesTest, EventsBecomeWindowsMessagesWithTheirPacking) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = kWindow;
    motion.motion.x = 100;
    // A negative position checks that the sign does not spill into the other word: -2 is 0xFFFE
    // and 100 is 0x0064, giving 0xFFFE0064.
    motion.motion.y = -2;
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    // Key values build up by bits: 0x001E0001 is scan code 0x1E with count 1, a repeat adds bit 30
    // for 0x401E0001, and a release adds bit 31 for 0xC01E0001. Sizes put the height on top: 600
    // is 0x0258 and 800 is 0x0320. In the longer close case five events give three closes: each
    // close absorbs the quit right after it, and the last quit, with no close before it, makes its
    // own.
    const struct {
        const char*           name;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    } cases[] = {
        {"key A pressed, repeated, released",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYDOWN, SDL_SCANCODE_A, 1), Key(SDL_KEYUP, SDL_SCANCODE_A)},
         {{WM_KEYDOWN, 0x41, 0x001E0001u}, {WM_KEYDOWN, 0x41, 0x401E0001u}, {WM_KEYUP, 0x41, 0xC01E0001u}}},
        {"extended key", {Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT)}, {{WM_KEYDOWN, 0x27, 0x014D0001u}}},
        {"right control shares the control virtual key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL)},
         {{WM_KEYDOWN, 0x11, 0x011D0001u}}},
        {"return and escape also give their control characters",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)},
         {{WM_KEYDOWN, 0x0D, 0x001C0001u},
          {WM_CHAR, 0x0D, 0x001C0001u},
          {WM_KEYDOWN, 0x1B, 0x00010001u},
          {WM_CHAR, 0x1B, 0x00010001u}}},
        {"unmapped key gives nothing", {Key(SDL_KEYDOWN, SDL_SCANCODE_APPLICATION)}, {}},
        {"text outside the BMP arrives as a surrogate pair",
         {Text("a\xC3\xA9\xF0\x9F\x98\x80")},
         {{WM_CHAR, 'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
        {"malformed text becomes the replacement character and keeps what follows",
         {Text("\xC3(\xE2\x82")},
         {{WM_CHAR, 0xFFFD, 1}, {WM_CHAR, '(', 1}, {WM_CHAR, 0xFFFD, 1}}},
        {"mouse move with buttons held and a negative co-ordinate",
         {motion},
         {{WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 0xFFFE0064u}}},
        {"buttons report the state after the change",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 3, 4)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0x00040003u}, {WM_MBUTTONUP, 0, 0x00040003u}}},
        {"a move gives the new left and top",
         {WindowEvent(SDL_WINDOWEVENT_MOVED, 120, -30)},
         {{WM_WINDOWPOSCHANGED, 0, 0xFFE20078u}}},
        {"resize, minimise, focus",
         {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
          WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{WM_SIZE, SIZE_RESTORED, 0x02580320u},
          {WM_SIZE, SIZE_MINIMIZED, 0},
          {WM_ACTIVATE, WA_INACTIVE, 0},
          {WM_ACTIVATE, WA_ACTIVE, 0}}},
        {"the close box and the quit that follows make one close",
         {WindowEvent(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}},
         {{WM_CLOSE, 0, 0}}},
        {"a close the program declined leaves the next request its own close; a signal's quit closes too",
         {WindowEvent(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}, WindowEvent(SDL_WINDOWEVENT_CLOSE),
          SDL_Event{SDL_QUIT}, SDL_Event{SDL_QUIT}},
         {{WM_CLOSE, 0, 0}, {WM_CLOSE, 0, 0}, {WM_CLOSE, 0, 0}}},
        {"another window's events are not this window's",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A, 0, kWindow + 1)},
         {}},
    };
    for (const auto& c : cases) {
        // Names the table row in a failure message, since all rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translate(c.events), c.expected);
    }
}

TEST(SdlMessagesTest, WheelCarriesSignedNotchesInTheHighWord) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = kWindow;
    wheel.wheel.y = -2;
    const std::vector<Expected> got = Translate({wheel});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
    // The high word is read back as signed: two notches down are -240, with 120 to a notch.
    EXPECT_EQ(static_cast<int16_t>(HiWord(got[0].wParam)), -2 * WHEEL_DELTA);
    // A flipped wheel reports its direction reversed, so the translator has to turn the sign and
    // the same -2 gives 240.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(static_cast<int16_t>(HiWord(Translate({wheel})[0].wParam)), 2 * WHEEL_DELTA);
}

// Every mapped key has a distinct scan code and extended flag, so the input
// code can tell left and right keys apart by them.
TEST(SdlMessagesTest, KeyTableGivesEachKeyItsOwnScanCode) {
    std::vector<int> seen;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        KeyCodes k{};
        // SDL codes without a mapping are skipped and do not count towards the total below.
        if (!KeyCodesOf(code, k)) continue;
        // The extended flag is put above the 8-bit scan code. Right control is 0x11D, so it
        // differs from a plain 0x1D.
        const int id = k.scanCode | (k.extended ? 0x100 : 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "SDL scan code " << code;
        seen.push_back(id);
    }
    // The lower bound keeps the test from passing on an empty or mostly empty table, where no two
    // keys could collide.
    EXPECT_GE(seen.size(), 90u);
}

}  // namespace
