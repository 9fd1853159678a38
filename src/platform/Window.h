#pragma once
// The game's top-level window and its message source: Windows-shaped message
// records (same message numbers and parameter packing) so the engine's input
// code reads as it was written. Window::Create picks the backend: the SDL
// window when a display is available and the null backend is not asked for,
// otherwise the null window of tests and headless runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Message numbers and parameter values the engine reads, with their Win32 values.
inline constexpr uint32_t WM_SIZE        = 0x0005;
inline constexpr uint32_t WM_ACTIVATE    = 0x0006;
inline constexpr uint32_t WM_CLOSE       = 0x0010;
inline constexpr uint32_t WM_QUIT        = 0x0012;
// lParam holds the new left and top of the window, packed like co-ordinates
// (MakeLParam), rather than the address of a position record.
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr uint32_t WM_KEYDOWN     = 0x0100;
inline constexpr uint32_t WM_KEYUP       = 0x0101;
inline constexpr uint32_t WM_CHAR        = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN  = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP    = 0x0105;
inline constexpr uint32_t WM_UNICHAR     = 0x0109;
inline constexpr uint32_t WM_MOUSEMOVE   = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP   = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP   = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP   = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL  = 0x020A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP   = 0x020C;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;

// WM_UNICHAR's probe: no character.
inline constexpr uintptr_t UNICODE_NOCHAR = 0xFFFF;
// WM_XBUTTON*'s high word of wParam.
inline constexpr uint16_t XBUTTON1 = 0x0001;
inline constexpr uint16_t XBUTTON2 = 0x0002;
// WM_DEVICECHANGE's wParam.
inline constexpr uintptr_t DBT_DEVICEARRIVAL        = 0x8000;
inline constexpr uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

inline constexpr uintptr_t SIZE_RESTORED  = 0;
inline constexpr uintptr_t SIZE_MINIMIZED = 1;
inline constexpr uintptr_t SIZE_MAXIMIZED = 2;
inline constexpr uintptr_t WA_INACTIVE    = 0;
inline constexpr uintptr_t WA_ACTIVE      = 1;

inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT   = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// One notch of the wheel in WM_MOUSEWHEEL's high word of wParam.
inline constexpr int WHEEL_DELTA = 120;

// Message box styles and answers.
inline constexpr uint32_t MB_OK              = 0x00000000;
inline constexpr uint32_t MB_OKCANCEL        = 0x00000001;
inline constexpr uint32_t MB_YESNO           = 0x00000004;
inline constexpr uint32_t MB_RETRYCANCEL     = 0x00000005;
inline constexpr uint32_t MB_ICONERROR       = 0x00000010;
inline constexpr uint32_t MB_ICONQUESTION    = 0x00000020;
inline constexpr uint32_t MB_ICONWARNING     = 0x00000030;
inline constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
inline constexpr uint32_t MB_DEFBUTTON2      = 0x00000100;
inline constexpr int      IDOK               = 1;
inline constexpr int      IDCANCEL           = 2;
inline constexpr int      IDRETRY            = 4;
inline constexpr int      IDYES              = 6;
inline constexpr int      IDNO               = 7;

// One message as the window procedure receives it.
struct Msg {
    uint32_t  message = 0;
    uintptr_t wParam = 0;
    intptr_t  lParam = 0;
    uint32_t  time = 0;
};

// Two signed 16-bit values packed as Windows packs co-ordinates into lParam.
constexpr intptr_t MakeLParam(int low, int high) {
    return static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) |
                                                      ((static_cast<uint32_t>(high) & 0xFFFFu) << 16)));
}

constexpr uint16_t LoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
// Signed client co-ordinates of a mouse message's lParam.
constexpr int XFromLParam(intptr_t lParam) { return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))); }
constexpr int YFromLParam(intptr_t lParam) { return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))); }
// A key message's lParam: repeat count (bits 0-15), scan code (16-23),
// extended key (24), previous state (30) and transition (31, set on key up).
constexpr intptr_t KeyLParam(uint32_t repeat, uint32_t scanCode, bool extended, bool wasDown, bool goingUp) {
    return static_cast<intptr_t>(static_cast<int32_t>((repeat & 0xFFFFu) | ((scanCode & 0xFFu) << 16) |
                                                      (extended ? 1u << 24 : 0u) | (wasDown ? 1u << 30 : 0u) |
                                                      (goingUp ? 1u << 31 : 0u)));
}

// What a window is created with.
struct WindowDesc {
    std::wstring title;
    int32_t      x = 0;
    int32_t      y = 0;
    uint32_t     width = 0;   // client size
    uint32_t     height = 0;
    bool         fullscreen = false;
    bool         resizable = false;
    bool         openGL = true;  // the window will carry a GL context
    bool         borderless = false;  // no caption and no frame (the launcher draws its own face)
};

class Window {
public:
    virtual ~Window() = default;

    // A window of the process's backend, or null with the reason in `why`.
    static std::unique_ptr<Window> Create(const WindowDesc& desc, std::string& why);

    // Takes the oldest queued message: false when none is waiting.
    virtual bool PeekMessage(Msg& out) = 0;
    // Queues a message.
    virtual void PostMessage(const Msg& msg) = 0;
    // Returns once a message is waiting or `ticks` of the performance
    // counter have passed (a virtual clock is moved on instead of waited
    // for): whether a message is waiting.
    virtual bool WaitMessage(int64_t ticks) = 0;
    // Queues WM_QUIT with the exit code.
    void PostQuitMessage(int exitCode);
    // A frame was presented into the window: counted, and once as many as
    // SetQuitAfterFrames asked for were, WM_QUIT is queued (KESTRION_FRAMES
    // ends a run so, with a window or headless).
    void FramePresented();
    // Posts WM_QUIT once `frames` frames were presented; 0 never does.
    void SetQuitAfterFrames(uint32_t frames) { quitAfterFrames_ = frames; }
    uint32_t FramesPresented() const { return framesPresented_; }

    // The client area's size.
    virtual void ClientSize(uint32_t& width, uint32_t& height) const = 0;
    // The window has the focus and is not minimised.
    virtual bool IsActive() const = 0;
    virtual bool IsFullscreen() const = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // Puts the window in or out of full screen and gives it a new place and
    // client size, as a change of display mode asks: (x, y) is the outer
    // top-left corner of a window that is not full screen.
    virtual void Restyle(int32_t x, int32_t y, uint32_t width, uint32_t height, bool fullscreen) = 0;
    // Shows the window, hides it, or brings it back from minimised or maximised.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Restore() = 0;

    // The cursor in client co-ordinates.
    virtual void CursorPosition(int& x, int& y) const = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
    virtual void ShowCursor(bool show) = 0;
    // Holds the mouse to the window and reports only its motion (an exclusive mouse device).
    virtual void CaptureRelativeMouse(bool capture) = 0;

    // A window without GL shows pixels the program drew: `pixels` is width *
    // height 32-bit words, 0xAARRGGBB (in memory blue, green, red, alpha),
    // rows packed top down; alpha is ignored. Counts as a presented frame.
    virtual void PresentPixels(const uint32_t* pixels, uint32_t width, uint32_t height) = 0;
    // What the window shows of the last PresentPixels, read back in the same
    // form; false before the first.
    virtual bool ReadPresentedPixels(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
    // The outer top-left corner on the desktop, and moving it there.
    virtual void Position(int32_t& x, int32_t& y) const = 0;
    virtual void Move(int32_t x, int32_t y) = 0;
    // Mouse messages keep coming while the pointer is outside the window,
    // until released (a press dragged off a control or the window).
    virtual void CaptureMouse(bool capture) = 0;
    virtual void Minimise() = 0;
    virtual bool IsMinimised() const = 0;
    // The window's icon, pixels as for PresentPixels (alpha kept).
    virtual void SetIcon(const uint32_t* pixels, uint32_t width, uint32_t height) = 0;

    // Shows a message box owned by the window: the button pressed (IDOK ...).
    virtual int MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) = 0;

private:
    uint32_t framesPresented_ = 0;
    uint32_t quitAfterFrames_ = 0;
};

// A message box without an owner window.
int MessageBoxNoWindow(const std::wstring& text, const std::wstring& caption, uint32_t type);

}  // namespace plat
