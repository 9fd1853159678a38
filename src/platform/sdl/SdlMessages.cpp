/*
 * Each SDL event is turned into zero or more window messages, appended to the caller's queue.
 * Translate drops events of other windows, then either builds the message itself or hands the
 * event to a helper for its kind, which takes codes from a table and packs them into wParam and
 * lParam. The only state kept between events is the flag linking a close request to the quit event
 * after it, so events must arrive in SDL's order. Mouse messages read the modifiers from SDL at
 * translation time, while key messages use those stored in the event.
 */
#include "platform/sdl/SdlMessages.h"

#include "base/RV3UTF8.h"
#include "platform/sdl/SdlKeys.h"

namespace plat {

namespace {

// Control characters Windows sends as WM_CHAR after their key, which SDL's
// text input leaves out.
struct ControlChar {
    SDL_Scancode key;
    wchar_t      character;
};
constexpr ControlChar kControlChars[] = {
    {SDL_SCANCODE_BACKSPACE, L'\b'}, {SDL_SCANCODE_TAB, L'\t'},     {SDL_SCANCODE_RETURN, L'\r'},
    {SDL_SCANCODE_KP_ENTER, L'\r'},  {SDL_SCANCODE_ESCAPE, 0x1B},
};

struct ButtonMessages {
    uint8_t  sdlButton;
    uint32_t down;
    uint32_t up;
};
// The two X buttons have no row because they share one message pair and name the button in wParam;
// Button deals with them before it searches here.
constexpr ButtonMessages kButtons[] = {
    {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

}  // namespace

// KMOD_SHIFT and KMOD_CTRL cover the left and right keys alike. Left button held with Shift gives
// MK_LBUTTON | MK_SHIFT, that is 1 | 4 = 5.
uintptr_t MouseKeyFlags(uint32_t sdlButtons, uint16_t keyMods) {
    uintptr_t flags = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    if (keyMods & KMOD_SHIFT) flags |= MK_SHIFT;
    if (keyMods & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

void SdlMessages::Translate(const SDL_Event& event, std::deque<Msg>& out) {
    // The flag is read and cleared before the switch, so it lasts for exactly one event. Close
    // then quit posts a single WM_CLOSE; with any other event between them, the quit posts its
    // own.
    const bool closeJustPosted = closeJustPosted_;
    closeJustPosted_ = false;
    switch (event.type) {
    case SDL_QUIT:
        // A signal, or SDL's echo of the last window's close request (already
        // posted): the window is asked to close, as its close box would.
        if (!closeJustPosted) out.push_back({WM_CLOSE, 0, 0, event.quit.timestamp});
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == windowId_) WindowEvent(event.window, event.window.timestamp, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID == windowId_) Key(event.key, out);
        break;
    case SDL_TEXTINPUT:
        if (event.text.windowID == windowId_) Text(event.text, out);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == windowId_)
            out.push_back({WM_MOUSEMOVE, MouseKeyFlags(event.motion.state, SDL_GetModState()),
                           MakeLParam(event.motion.x, event.motion.y), event.motion.timestamp});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == windowId_) Button(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID == windowId_) Wheel(event.wheel, out);
        break;
    case SDL_JOYDEVICEADDED:
        // Joystick events carry no window id, so they pass without a window check.
        out.push_back({WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, event.jdevice.timestamp});
        break;
    case SDL_JOYDEVICEREMOVED:
        out.push_back({WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0, event.jdevice.timestamp});
        break;
    default: break;
    }
}

void SdlMessages::WindowEvent(const SDL_WindowEvent& event, uint32_t time, std::deque<Msg>& out) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL sends this event for every size change, including those the program makes itself.
        // SDL_WINDOWEVENT_RESIZED comes in addition when the user or system resizes, so handling
        // it too would post WM_SIZE twice.
        out.push_back({WM_SIZE, SIZE_RESTORED, MakeLParam(event.data1, event.data2), time});
        break;
    case SDL_WINDOWEVENT_MOVED:
        // lParam holds the packed position itself, not the structure pointer that Windows passes
        // with this message, so the receiver must unpack it.
        out.push_back({WM_WINDOWPOSCHANGED, 0, MakeLParam(event.data1, event.data2), time});
        break;
    case SDL_WINDOWEVENT_MINIMIZED: out.push_back({WM_SIZE, SIZE_MINIMIZED, 0, time}); break;
    case SDL_WINDOWEVENT_MAXIMIZED: out.push_back({WM_SIZE, SIZE_MAXIMIZED, 0, time}); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({WM_ACTIVATE, WA_ACTIVE, 0, time}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({WM_ACTIVATE, WA_INACTIVE, 0, time}); break;
    case SDL_WINDOWEVENT_CLOSE:
        // Every request: a close the program declined must not swallow the next.
        out.push_back({WM_CLOSE, 0, 0, time});
        closeJustPosted_ = true;
        break;
    default: break;
    }
}

void SdlMessages::Key(const SDL_KeyboardEvent& event, std::deque<Msg>& out) {
    KeyCodes codes{};
    // Leaving here also skips the control character below, which needs the scan code from the
    // table.
    if (!KeyCodesOf(event.keysym.scancode, codes)) return;
    const bool down = event.type == SDL_KEYDOWN;
    // Becomes the previous-state bit of lParam: false for a first press, true for an auto-repeat
    // and for a release.
    const bool wasDown = !down || event.repeat != 0;
    // Windows sends keys typed with Alt (and Alt and F10 themselves) as system keys.
    const SDL_Scancode key = event.keysym.scancode;
    // Ctrl with Alt counts as ordinary typing, as on Windows, where AltGr arrives as that pair:
    // Alt+X gives WM_SYSKEYDOWN, Ctrl+Alt+X gives WM_KEYDOWN. The Alt keys are tested by scan code
    // as well, since the modifier state may no longer include Alt when its own release arrives.
    const bool system = ((event.keysym.mod & KMOD_ALT) && !(event.keysym.mod & KMOD_CTRL)) || key == SDL_SCANCODE_F10 ||
                        key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT;
    const uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    out.push_back({message, codes.virtualKey,
                   KeyLParam(1, codes.scanCode, codes.extended, wasDown, !down), event.timestamp});
    if (!down) return;
    for (const ControlChar& c : kControlChars)
        if (c.key == event.keysym.scancode)
            out.push_back({WM_CHAR, static_cast<uintptr_t>(c.character),
                           KeyLParam(1, codes.scanCode, codes.extended, wasDown, false), event.timestamp});
}

// The text event does not say which key produced it, so lParam is just a repeat count of 1 with no
// scan code.
void SdlMessages::Text(const SDL_TextInputEvent& event, std::deque<Msg>& out) {
    // One message per UTF-16 code unit, as a character beyond U+FFFF arrives on Windows.
    for (const wchar_t unit : RV3WideFromStandardUTF8(event.text))
        out.push_back({WM_CHAR, static_cast<uintptr_t>(static_cast<uint16_t>(unit)), 1, event.timestamp});
}

void SdlMessages::Button(const SDL_MouseButtonEvent& event, std::deque<Msg>& out) {
    if (event.button == SDL_BUTTON_X1 || event.button == SDL_BUTTON_X2) {
        // The high word of wParam names the button, the low word holds the MK_* flags: XBUTTON2 is
        // 2, giving 0x20000 before the flags are added.
        const uintptr_t which = event.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2;
        out.push_back({event.type == SDL_MOUSEBUTTONDOWN ? WM_XBUTTONDOWN : WM_XBUTTONUP,
                       (which << 16) | MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState()),
                       MakeLParam(event.x, event.y), event.timestamp});
        return;
    }
    for (const ButtonMessages& b : kButtons) {
        if (b.sdlButton != event.button) continue;
        // wParam is the state after the change, as Windows reports it.
        uint32_t state = SDL_GetMouseState(nullptr, nullptr);
        // SDL's live state may already include later events, so this button's bit is forced to
        // match the event in hand. SDL_BUTTON(n) is 1 << (n - 1): the right button, number 3, has
        // mask 4.
        const uint32_t mask = SDL_BUTTON(event.button);
        state = event.type == SDL_MOUSEBUTTONDOWN ? state | mask : state & ~mask;
        out.push_back({event.type == SDL_MOUSEBUTTONDOWN ? b.down : b.up, MouseKeyFlags(state, SDL_GetModState()),
                       MakeLParam(event.x, event.y), event.timestamp});
    }
}

void SdlMessages::Wheel(const SDL_MouseWheelEvent& event, std::deque<Msg>& out) {
    // A flipped wheel reports its values negated, and the sign turns them back.
    const int sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    // Two notches with y = -2 give -240. A diagonal scroll makes both messages, the vertical one
    // first.
    const std::pair<uint32_t, int> wheels[] = {{WM_MOUSEWHEEL, event.y * WHEEL_DELTA * sign},
                                               {WM_MOUSEHWHEEL, event.x * WHEEL_DELTA * sign}};
    for (const auto& [message, delta] : wheels) {
        if (delta == 0) continue;
        // The wheel messages carry screen coordinates, unlike the other mouse messages.
        int x = 0, y = 0;
        const uint32_t buttons = SDL_GetGlobalMouseState(&x, &y);
        // Going through uint16_t keeps a negative delta from sign-extending past the high word:
        // -120 becomes 0xFF88, then 0xFF880000, with the low word free for the flags.
        const uintptr_t wParam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) |
                                 MouseKeyFlags(buttons, SDL_GetModState());
        out.push_back({message, wParam, MakeLParam(x, y), event.timestamp});
    }
}

}  // namespace plat
