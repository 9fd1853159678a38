/*
 * Wraps one SDL window and a queue of the messages made from its events. Create starts SDL video
 * on first use, opens the window and gives it a translator bound to its id. PeekMessage and
 * WaitMessage fill the queue through Pump, PostMessage adds to the same queue, and a pending quit
 * request is reported ahead of it. PresentPixels keeps a software renderer and a texture between
 * frames, and ReadPresentedPixels draws that texture again to read it back. The free functions for
 * desktop figures and message boxes need no window.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "base/RV3UTF8.h"
#include "platform/Clock.h"
#include "platform/QuitSignals.h"
#include "platform/null/NullWindow.h"
#include "platform/sdl/SdlMessages.h"

namespace plat {

namespace {

// The back buffer is drawn off-screen by the device and copied onto the
// window, so the window's own framebuffer needs colour only.
void RequestGlAttributes() {
    // SDL reads these process-wide settings when it creates an OpenGL window, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// SDL's video and the GL driver are started once and kept for the process:
// windows come and go (the launcher's, then the game's), and a GL driver
// unloaded and loaded again gains nothing.
bool StartVideo(std::string& why) {
    // The static initialiser runs once, even with several threads calling. Its result is kept
    // either way: after a failure later calls give the same text and do not try again. An empty
    // string means success.
    static const std::string failure = [] {
        // The GL backend's off-screen contexts are EGL's; a GLX context on
        // the same thread would be refused while one of them is current, so
        // the window's context comes from EGL too.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("SDL video: ") + SDL_GetError();
        // When no display answers, SDL falls back to drivers that show
        // nothing: a window nobody can see, never focused, would look like
        // a program that hangs. Only a person who names one gets them.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        // An SDL_VIDEODRIVER that is set but empty counts as not asked for.
        if (driver && (!asked || !*asked) &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            const std::string why = std::string("SDL video: no display answers (SDL chose its '") + driver +
                                    "' driver, which shows no window)";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return why;
        }
        // SDL counts loads of the GL library. This one has no matching unload, so destroying the
        // last OpenGL window does not unload the driver. Since Create goes through here, a failure
        // also stops windows that asked for no OpenGL.
        if (SDL_GL_LoadLibrary(nullptr) != 0) return std::string("SDL GL library: ") + SDL_GetError();
        return std::string();
    }();
    why = failure;
    return failure.empty();
}

// `count` tells how many of the two slots are real. Their order matters to SdlMessageBox: the
// first is the usual default and the last answers Escape.
struct ButtonSet {
    uint32_t style;
    struct {
        int         answer;
        const char* text;
    } buttons[2];
    int count;
};
// The first row also serves any style that has no row of its own.
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {{IDOK, "OK"}, {0, nullptr}}, 1},
    {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, 2},
    {MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}, 2},
    {MB_RETRYCANCEL, {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, 2},
};

// The icon sits in the second hex digit of `type`: MB_YESNO | MB_ICONWARNING is 0x34, and masking
// leaves 0x30. SDL has no question icon, so a question shows as information.
uint32_t BoxFlags(uint32_t type) {
    switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

// Returns null with the reason in `why`; on success `why` is left empty, because StartVideo clears
// it.
std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowDesc& desc, std::string& why) {
    if (!StartVideo(why)) return nullptr;
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (desc.openGL) {
        RequestGlAttributes();
        flags |= SDL_WINDOW_OPENGL;
    }
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(RV3StandardUTF8(desc.title).c_str(), desc.x, desc.y,
                                          static_cast<int>(desc.width), static_cast<int>(desc.height), flags);
    if (!window) {
        why = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL sends text events only while text input is on, and the translator makes the WM_CHAR
    // messages of ordinary typing from them.
    SDL_StartTextInput();
    auto messages = std::make_unique<SdlMessages>(SDL_GetWindowID(window));
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, std::move(messages)));
}

SdlWindow::SdlWindow(SDL_Window* window, std::unique_ptr<SdlMessages> messages)
    : window_(window), messages_(std::move(messages)) {}

// The order follows ownership: the texture belongs to the renderer and the renderer draws on the
// window. Destroying the renderer first would free the texture and leave `texture_` dangling.
SdlWindow::~SdlWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

// Expects tightly packed 32-bit ARGB rows and stretches the frame over the whole window. When the
// renderer or texture can't be made it returns without calling FramePresented, and the next frame
// tries again.
void SdlWindow::PresentPixels(const uint32_t* pixels, uint32_t width, uint32_t height) {
    // The software renderer needs no GL context, and its target is the
    // window's own surface, which the read-back sees as the screen does.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    // The texture is reused from frame to frame and remade only when the frame size changes.
    if (texture_ && (textureWidth_ != width || textureHeight_ != height)) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(width), static_cast<int>(height));
        if (!texture_) return;
        textureWidth_ = width;
        textureHeight_ = height;
    }
    // The last argument is the length of a row in bytes: 640 pixels make 2560.
    SDL_UpdateTexture(texture_, nullptr, pixels, static_cast<int>(width * 4));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    FramePresented();
}

// Gives the picture at the renderer's output size, not the frame's: a 640x480 frame in a 1280x960
// window reads back as 1280x960. Returns false before the first frame. On failure `width` and
// `height` stay as they were, but `pixels` may already have been resized.
bool SdlWindow::ReadPresentedPixels(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    if (!renderer_ || !texture_) return false;
    // SDL does not promise the renderer's contents after a present, so the last frame is drawn
    // again and read before it is presented.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) return false;
    SDL_RenderPresent(renderer_);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

void SdlWindow::Position(int32_t& x, int32_t& y) const {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    x = wx;
    y = wy;
}

void SdlWindow::Move(int32_t x, int32_t y) { SDL_SetWindowPosition(window_, x, y); }

void SdlWindow::CaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void SdlWindow::Minimise() { SDL_MinimizeWindow(window_); }

bool SdlWindow::IsMinimised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

void SdlWindow::SetIcon(const uint32_t* pixels, uint32_t width, uint32_t height) {
    // The surface borrows the caller's pixels without copying them. SDL_SetWindowIcon makes its
    // own copy, so the surface can be freed at once and the caller need not keep the pixels.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), static_cast<int>(width),
                                                           static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlWindow::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) messages_->Translate(event, queue_);
}

bool SdlWindow::PeekMessage(Msg& out) {
    // Checked before the queue, so a quit request does not wait behind queued messages.
    if (TakeQuitRequest()) {
        out = {WM_CLOSE, 0, 0, MsecNow()};
        return true;
    }
    // SDL is polled only once the queue has run dry, so messages already queued or posted go out
    // before newer SDL events.
    if (queue_.empty()) Pump();
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void SdlWindow::PostMessage(const Msg& msg) { queue_.push_back(msg); }

bool SdlWindow::WaitMessage(int64_t ticks) {
    if (!queue_.empty() || QuitRequestPending()) return true;
    const int64_t frequency = PerformanceFrequency();
    // Rounds up so that a short wait does not become zero: at 10,000,000 ticks a second, 15,000
    // ticks are 1.5 ms and give 2. A frequency of zero or less skips the wait and only pumps.
    const int64_t ms = frequency > 0 ? (ticks * 1000 + frequency - 1) / frequency : 0;
    SDL_Event event;
    // SDL_WaitEventTimeout removes the event it returns, so it must be translated here, ahead of
    // those Pump takes, or it would be lost. One call waits a second at most.
    if (ms > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>(ms, 1000))) != 0)
        messages_->Translate(event, queue_);
    Pump();
    // False can come before the requested time is up, either through the cap or because the event
    // made no message, so a caller that needs the full wait must call again.
    return !queue_.empty() || QuitRequestPending();
}

void SdlWindow::Restyle(int32_t x, int32_t y, uint32_t width, uint32_t height, bool fullscreen) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (fullscreen) {
        // Starting from the window's current mode keeps its pixel format; a refresh rate of 0
        // leaves the rate to SDL. The mode is set before the switch so that full screen is entered
        // with it. `x` and `y` are not used on this path.
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(window_, &mode) == 0) {
            mode.w = w;
            mode.h = h;
            mode.refresh_rate = 0;
            SDL_SetWindowDisplayMode(window_, &mode);
        }
        SDL_SetWindowSize(window_, w, h);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
        return;
    }
    // Full screen is left first so that the size and position apply to the ordinary window.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, x, y);
}

void SdlWindow::Show() { SDL_ShowWindow(window_); }

void SdlWindow::Hide() { SDL_HideWindow(window_); }

void SdlWindow::Restore() { SDL_RestoreWindow(window_); }

void SdlWindow::ClientSize(uint32_t& width, uint32_t& height) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
}

bool SdlWindow::IsActive() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// SDL's desktop full-screen flag contains this bit too, so both kinds count.
bool SdlWindow::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::SetTitle(const std::wstring& title) { SDL_SetWindowTitle(window_, RV3StandardUTF8(title).c_str()); }

// Worked out from screen coordinates, so it also holds while the cursor is outside the window.
// With the cursor at 500,300 and the window at 400,250 the result is 100,50; left of or above the
// window it is negative.
void SdlWindow::CursorPosition(int& x, int& y) const {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
}

void SdlWindow::SetCursorPosition(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

void SdlWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::CaptureRelativeMouse(bool capture) { SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE); }

int SdlWindow::MessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) {
    return SdlMessageBox(this, text, caption, type);
}

// Gives the rectangle enclosing the displays and the desktop size of display 0. With two 1920x1080
// displays, the second to the left, the rectangle is -1920,0 to 1920,1080 and the stored size
// 1920x1080. The early failures leave the outputs untouched.
bool SdlDesktopFigures(Rect& virtualDesktop, uint32_t& storedWidth, uint32_t& storedHeight) {
    std::string why;
    if (!StartVideo(why)) return false;
    const int displays = SDL_GetNumVideoDisplays();
    SDL_DisplayMode mode{};
    if (displays < 1 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        const Rect display{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        // The first display replaces whatever rectangle the caller passed in; the others widen it.
        if (i == 0) {
            virtualDesktop = display;
            continue;
        }
        virtualDesktop = {std::min(virtualDesktop.left, display.left), std::min(virtualDesktop.top, display.top),
                          std::max(virtualDesktop.right, display.right),
                          std::max(virtualDesktop.bottom, display.bottom)};
    }
    storedWidth = static_cast<uint32_t>(mode.w);
    storedHeight = static_cast<uint32_t>(mode.h);
    return true;
}

// `window` may be null, which gives a box without a parent. The low hex digit of `type` picks the
// buttons: MB_YESNO | MB_ICONERROR is 0x14, and masking leaves 4, MB_YESNO.
int SdlMessageBox(SdlWindow* window, const std::wstring& text, const std::wstring& caption, uint32_t type) {
    const ButtonSet* set = &kButtonSets[0];
    for (const ButtonSet& s : kButtonSets)
        if (s.style == (type & 0x0F)) set = &s;
    std::vector<SDL_MessageBoxButtonData> buttons;
    // MB_DEFBUTTON2 is ignored for a box with a single button.
    const int defaultButton = (type & MB_DEFBUTTON2) != 0 && set->count > 1 ? 1 : 0;
    for (int i = 0; i < set->count; ++i) {
        uint32_t flags = i == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // Escape picks the last button: No in a Yes/No box, and OK where it stands alone, which
        // then has both flags.
        if (i == set->count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, set->buttons[i].answer, set->buttons[i].text});
    }
    // The box data only points at these strings and at `buttons`, so they need to be named locals
    // that outlive the call.
    const std::string title = RV3StandardUTF8(caption), message = RV3StandardUTF8(text);
    const SDL_MessageBoxData data{BoxFlags(type), window ? window->Handle() : nullptr, title.c_str(),
                                  message.c_str(), static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int answer = 0;
    // Button ids are the Windows answers themselves, all above zero. SDL gives -1 when the box is
    // closed without a choice, so that takes the default answer too.
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0) {
        // Nobody could be asked: say so where a person may read it.
        WriteMessageBoxToStderr(text, caption);
        return DefaultMessageBoxAnswer(type);
    }
    return answer;
}

}  // namespace plat
